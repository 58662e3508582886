// Checks of the translation tables against the rules of the catalogue.
#include "gui/i18n/catalogue_rules.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <optional>
#include <set>

namespace tabloom::gui::i18n {

namespace {

// Checks a language's translation table and returns each broken rule as an English sentence.
// table_problems walks the table once, passes each entry to entry_problems, and gathers the keys
// seen, the texts left equal to their key and the count of kept line breaks. It then compares
// these with the expected keys and with the facts fixed for the language. Faults are collected
// rather than thrown, so one run reports them together. The brace and shortcut parsers return
// views into the caller's text, which must outlive them.
constexpr std::string_view kEllipsis = "\u2026";

// Per language: of the two-line common keys, how many keep their break,
// and which keys (common or extended) have a translation equal to the key.
struct LanguageFacts {
  Language language;
  // Compared for exact equality, so a table edit that adds or drops a break in a common two-line
  // key needs this number changed too.
  std::size_t two_line_kept;
  // Checked both ways: an equal text missing from this list is a fault, and so is a listed key
  // whose text differs. The order is free, as the list is made into a set.
  std::vector<std::string_view> equal_to_key;
};

// Built on the first call and kept for the rest of the program, so the pointers facts_for returns
// into it stay valid.
const std::vector<LanguageFacts>& language_facts() {
  static const std::vector<LanguageFacts> kFacts = {
      {Language::es, 67, {"{label}: {value}", "Horizontal", "Normal", "Manual", "Subtotal", "Zoom", "Solver", "100%",
                          "General", "Tabular", "Color", "Color:", "Vertical", "Web", "Macros", "\u20ac Euro", "XML",
                          "Decimal", "Series\u2026", "Series", "Scripts", "Simplex LP"}},
      {Language::zh, 57, {"100%", "XML"}},
      {Language::ja, 13, {"100%", "XML", "OK", "Visual Basic"}},
      {Language::ko, 62, {"{label}: {value}", "100%", "XML"}},
      {Language::ru, 66, {"{label}: {value}", "100%", "XML"}},
      {Language::pt, 66, {"{label}: {value}", "Horizontal", "Normal", "Manual", "Subtotal", "Solver", "Zoom", "100%",
                          "OK", "Macros", "Linear", "Zeros", "Decimal", "Vertical", "Diagonal \u2198",
                          "Diagonal \u2197", "Web", "Radar", "Link\u2026", "Zoom\u2026", "\u20ac Euro", "Scripts", "XML",
                          "Tabular"}},
      {Language::de, 67, {"{label}: {value}", "Horizontal", "Format", "PivotTable", "Link", "Symbol", "Sparklines",
                          "Normal", "Zoom", "Solver", "100%", "Text", "System", "Link\u2026", "Version {version}",
                          "Position", "Web", "Cube", "Code", "Links", "Navigation", "\u20ac Euro", "XML", "OK",
                          "Name", "Name:", "Linear", "Interpolation", "Median", "Regression", "Maximum:", "Alpha:",
                          "Zoom\u2026"}},
      {Language::cs, 67, {"{label}: {value}", "Symbol", "Data", "Text", "\u20ac Euro", "XML", "OK", "Maximum:", "Stop",
                          "Interval:"}},
      {Language::fr, 67, {"Horizontal", "Orientation", "Format", "Normal", "Portrait", "Notes", "Zoom", "Animations",
                          "Point", "Date", "Fraction", "Options", "Description", "PDF (*.pdf)", "Position", "Styles",
                          "Version {version}", "Condition", "Radar", "Web", "Cube", "Type", "Agents", "Code",
                          "Illustrations", "Macros", "Navigation", "Page 1", "Rectangle", "Scripts", "Triangle", "Protection",
                          "\u20ac Euro", "XML", "Source", "OK", "Action", "Formats (T)", "Interpolation"}},
      {Language::sr, 67, {"{label}: {value}", "Filter", "100%", "PDF (*.pdf)", "Formula", "Font", "XML", "Formula:",
                          "Interval:", "Filter (\u2318\u21e7F)"}},
  };
  return kFacts;
}

const LanguageFacts* facts_for(Language language) {
  for (const LanguageFacts& f : language_facts()) {
    if (f.language == language) return &f;
  }
  return nullptr;
}

std::string number_text(std::size_t n) {
  // The largest 64-bit number has 20 digits, so 24 characters suffice and the result's error code
  // needs no test.
  std::array<char, 24> buf{};
  const auto res = std::to_chars(buf.data(), buf.data() + buf.size(), n);
  return std::string(buf.data(), res.ptr);
}

// Counts matches that do not overlap. The sought text must not be empty, or the search would find
// the same place without end.
std::size_t count_of(std::string_view text, std::string_view what) {
  std::size_t n = 0;
  for (std::size_t at = text.find(what); at != std::string_view::npos; at = text.find(what, at + what.size())) ++n;
  return n;
}

bool ends_with(std::string_view text, std::string_view tail) {
  // The size test must come first: the subtraction is unsigned and would wrap for a text shorter
  // than the tail.
  return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

// A key shown with its line break written as "\n", for messages.
std::string shown(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '\n') {
      out += "\\n";
    } else {
      out += c;
    }
  }
  out += '"';
  return out;
}

// Gives messages of one shape, such as: pt: "Zoom": the translation is empty.
std::string fault(Language language, std::string_view key, std::string_view what) {
  std::string out(code(language));
  out += ": ";
  out += shown(key);
  out += ": ";
  out += what;
  return out;
}

// The closing mark that an extended translation copies from its key.
std::string_view closing_mark(std::string_view key) {
  // The ellipsis is a single character here, not three full stops, so no mark is the tail of
  // another and the order of the tests does not matter.
  for (std::string_view mark : {std::string_view(":"), kEllipsis, std::string_view("."), std::string_view("?")}) {
    if (ends_with(key, mark)) return mark;
  }
  return {};
}

// The full-width form of a closing mark, which Chinese, Japanese and Korean
// texts end with instead ("。" for ".", "：" for ":"); empty for "…".
std::string_view full_width(std::string_view mark) {
  if (mark == ".") return "\u3002";
  if (mark == ":") return "\uff1a";
  if (mark == "?") return "\uff1f";
  // The mark left over is the ellipsis, returned as itself.
  return "\u2026";
}

// The text with every "{…}" left out.
std::string outside_braces(std::string_view text) {
  std::string out;
  int depth = 0;
  for (char c : text) {
    // Depth rises before the copy and falls after it, so both braces are dropped with what they
    // hold: "a{n|x|y}b" gives "ab". A stray "}" is kept, while an unclosed "{" drops the rest of
    // the text.
    if (c == '{') ++depth;
    if (depth == 0) out += c;
    if (c == '}' && depth > 0) --depth;
  }
  return out;
}

// Keys without a break that one language alone shows on two lines.
bool may_gain_break(Language language, std::string_view key) {
  return language == Language::cs && (key == "AutoSum" || key == "PivotTable");
}

}  // namespace

// Pairs each "{" with the next "}", without nesting, and stops at an unclosed one. Sorting lets a
// translation reorder the names, while keeping repeats shows when one of two is dropped: "{b} of
// {a}, {b}" gives a, b, b.
std::vector<std::string_view> placeholders_of(std::string_view text) {
  std::vector<std::string_view> out;
  std::size_t pos = 0;
  while ((pos = text.find('{', pos)) != std::string_view::npos) {
    const std::size_t close = text.find('}', pos + 1);
    if (close == std::string_view::npos) break;
    const std::string_view inside = text.substr(pos + 1, close - pos - 1);
    if (!plural_choice(inside)) out.push_back(inside);
    pos = close + 1;
  }
  std::sort(out.begin(), out.end());
  return out;
}

// Scans as placeholders_of does and keeps the spans that one leaves out, so a closed span lands in
// exactly one of the two lists.
std::vector<PluralChoice> plural_choices_of(std::string_view text) {
  std::vector<PluralChoice> out;
  std::size_t pos = 0;
  while ((pos = text.find('{', pos)) != std::string_view::npos) {
    const std::size_t close = text.find('}', pos + 1);
    if (close == std::string_view::npos) break;
    if (const std::optional<PluralChoice> c = plural_choice(text.substr(pos + 1, close - pos - 1))) out.push_back(*c);
    pos = close + 1;
  }
  return out;
}

std::string_view closing_shortcut_mark(std::string_view text) {
  if (!ends_with(text, ")")) return {};
  const std::size_t open = text.rfind('(');
  if (open == std::string_view::npos) return {};
  const std::string_view mark = text.substr(open);
  // The text ends in ")" and the "(" lies before it, so the mark has at least two characters and
  // the subtraction cannot wrap.
  const std::string_view inner = mark.substr(1, mark.size() - 2);
  const bool symbol = inner.find("\u2318") != std::string_view::npos || inner.find("\u21e7") != std::string_view::npos ||
                      inner.find("\u2303") != std::string_view::npos;
  const bool modifier = inner.starts_with("Alt+") || inner.starts_with("Ctrl+");
  // Accepts F with one or two digits, so "(F7)" and "(F12)" are marks, while "(T)" or "(F)" is
  // ordinary text in brackets.
  const bool function_key = inner.size() >= 2 && inner.size() <= 3 && inner[0] == 'F' &&
                            std::all_of(inner.begin() + 1, inner.end(), [](char c) { return c >= '0' && c <= '9'; });
  return symbol || modifier || function_key ? mark : std::string_view{};
}

// Compares whole codes between commas: for "pt,cs" it tries "pt", drops three characters and tries
// "cs". Spaces are not trimmed, so the list must hold none, and an empty list belongs to no
// language.
bool extended_key_in(const ExtendedKey& key, Language language) {
  std::string_view rest = key.languages;
  while (!rest.empty()) {
    const std::size_t comma = rest.find(',');
    if (rest.substr(0, comma) == code(language)) return true;
    if (comma == std::string_view::npos) break;
    rest.remove_prefix(comma + 1);
  }
  return false;
}

// The tests do not stop at the first fault, so one entry can yield several: an empty text for a
// key with a placeholder draws at least two.
std::vector<std::string> entry_problems(Language language, const CatalogueEntry& entry, bool extended) {
  std::vector<std::string> out;
  const std::string_view key = entry.key;
  const std::string_view text = entry.text;
  if (text.empty()) out.push_back(fault(language, key, "the translation is empty"));
  if (placeholders_of(key) != placeholders_of(text)) {
    out.push_back(fault(language, key, "the translation's placeholders differ from the key's"));
  }
  if (const std::string_view mark = closing_shortcut_mark(key); !mark.empty() && !ends_with(text, mark)) {
    out.push_back(fault(language, key, "the translation does not end with the shortcut mark " + std::string(mark)));
  }
  if (ends_with(key, kEllipsis) && !ends_with(text, kEllipsis)) {
    out.push_back(fault(language, key, "the translation does not end in \u2026 as the key does"));
  }
  const std::size_t key_breaks = count_of(key, "\n");
  const std::size_t text_breaks = count_of(text, "\n");
  if (text_breaks > 1) out.push_back(fault(language, key, "the translation holds more than one line break"));
  // A common two-line key may lose its break without a fault here; table_problems counts how many
  // keep theirs. Extended entries are held to an equal number of breaks further down.
  if (key_breaks == 0 && text_breaks > 0 && !extended && !may_gain_break(language, key)) {
    out.push_back(fault(language, key, "the translation breaks a one-line key"));
  }
  // A "|" inside braces separates word forms, as in "{count|line|lines}"; one outside them is what
  // divides a context such as "Notice|" from its text.
  if (outside_braces(text).find('|') != std::string_view::npos) {
    out.push_back(fault(language, key, "the translation holds a context prefix"));
  }
  // A key may itself choose English forms by a count it shows nowhere else
  // ("{name} — {count|line|lines} {lines}"); its translations may too.
  std::vector<std::string_view> key_names = placeholders_of(key);
  for (const PluralChoice& c : plural_choices_of(key)) key_names.push_back(c.name);
  // The names just appended break the sorted order that binary_search below relies on.
  std::sort(key_names.begin(), key_names.end());
  for (const PluralChoice& c : plural_choices_of(text)) {
    if (!std::binary_search(key_names.begin(), key_names.end(), c.name)) {
      out.push_back(fault(language, key, "the translation chooses a form by {" + std::string(c.name) +
                                             "}, which the key does not have"));
    }
    // A choice must write as many forms as the language has: two forms where plural_form_count
    // gives three is a fault, even if the key itself has two.
    if (form_count(c) != plural_form_count(language)) {
      out.push_back(fault(language, key, "the translation's choice by {" + std::string(c.name) + "} writes " +
                                             number_text(form_count(c)) + " forms, not the language's " +
                                             number_text(plural_form_count(language))));
    }
  }
  if (key == "About\nYXO Sheets" && text.find("YXO Sheets") == std::string_view::npos) {
    out.push_back(fault(language, key, "the product name YXO Sheets must stay as it is"));
  }
  if (extended) {
    if (key_breaks != text_breaks) out.push_back(fault(language, key, "the translation has another number of line breaks"));
    // Works both ways: a leading space the translation adds is a fault as much as one it drops.
    if (key.starts_with(' ') != text.starts_with(' ')) {
      out.push_back(fault(language, key, "the translation does not keep the key's leading space"));
    }
    if (const std::string_view mark = closing_mark(key); !mark.empty() && !ends_with(text, mark) &&
                                                           !ends_with(text, full_width(mark))) {
      out.push_back(fault(language, key,
                          "the translation does not end with " + std::string(mark) + " (or its full-width form) as the key does"));
    }
    // Compares the number of signs and not their place, so a translation may move the % within the
    // sentence.
    if (count_of(key, "%") != count_of(text, "%")) out.push_back(fault(language, key, "the translation drops or adds a %"));
  }
  return out;
}

// An entry counts as extended when its key is not among the common ones, so a key found in both
// lists is held to the looser common rules, and an unknown key to the stricter ones.
std::vector<std::string> table_problems(Language language, std::span<const CatalogueEntry> table,
                                        std::span<const std::string_view> common_keys,
                                        std::span<const ExtendedKey> extended_keys) {
  std::vector<std::string> out;
  const std::set<std::string_view> common(common_keys.begin(), common_keys.end());
  std::set<std::string_view> expected = common;
  for (const ExtendedKey& k : extended_keys) {
    if (extended_key_in(k, language)) expected.insert(k.key);
  }
  std::set<std::string_view> seen;
  std::set<std::string_view> equal;
  std::size_t two_line_kept = 0;
  for (const CatalogueEntry& e : table) {
    // insert reports false for a key already in the set. The repeated entry is still checked in
    // full and adds to the count of kept breaks again.
    if (!seen.insert(e.key).second) out.push_back(fault(language, e.key, "the key repeats in the table"));
    if (!expected.contains(e.key)) out.push_back(fault(language, e.key, "the key belongs to no list of this language"));
    const bool is_common = common.contains(e.key);
    for (std::string& p : entry_problems(language, e, !is_common)) out.push_back(std::move(p));
    if (e.key == e.text) equal.insert(e.key);
    if (is_common && count_of(e.key, "\n") == 1 && count_of(e.text, "\n") == 1) ++two_line_kept;
  }
  // Walks a sorted set, so missing keys are reported in byte order whatever the order of the key
  // lists.
  for (std::string_view k : expected) {
    if (!seen.contains(k)) out.push_back(fault(language, k, "the table lacks this key"));
  }
  if (const LanguageFacts* facts = facts_for(language)) {
    if (two_line_kept != facts->two_line_kept) {
      out.push_back(std::string(code(language)) + ": " + number_text(two_line_kept) +
                    " two-line keys keep their break, not " + number_text(facts->two_line_kept));
    }
    const std::set<std::string_view> want(facts->equal_to_key.begin(), facts->equal_to_key.end());
    for (std::string_view k : equal) {
      if (!want.contains(k)) out.push_back(fault(language, k, "the translation equals the English text"));
    }
    for (std::string_view k : want) {
      // A listed key that the table lacks was either reported above as missing or is not expected
      // at all, so it draws no second fault here.
      if (!equal.contains(k) && seen.contains(k)) {
        out.push_back(fault(language, k, "the translation should be the English text itself"));
      }
    }
  } else {
    // Reached when language_facts has no row for the language, so a new table needs its facts
    // added there before it can pass.
    out.push_back(std::string(code(language)) + ": the language has no translation table");
  }
  return out;
}

}  // namespace tabloom::gui::i18n
