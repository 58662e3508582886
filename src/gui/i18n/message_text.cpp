// Composed messages matched against the catalogue's keys and notice
// templates, paragraph by paragraph.
#include "gui/i18n/message_text.h"

#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "gui/i18n/plural.h"
#include "gui/i18n/shown_text.h"
#include "gui/i18n/translate.h"

namespace tabloom::gui::i18n {

namespace {

constexpr std::string_view kParagraphBreak = "\n\n";

// A notice template cut at its placeholders: literals[0] {names[0]}
// literals[1] ... {names[n-1]} literals[n]. A count's English word forms
// in the key ("kept {count} {count|row|rows}") are read as one of their
// forms, written into the literals: each way of choosing them is a template
// of its own, and `forms` says which form each choice took, so that a
// reading is kept only where the count takes that form.
struct ChosenForm {
  PluralChoice choice;
  std::string_view form;
};

struct NoticeTemplate {
  std::string_view key;
  std::vector<std::string> literals;
  std::vector<std::string_view> names;
  std::vector<ChosenForm> forms;
  std::size_t literal_bytes = 0;
};

// The key's pieces: literal text, or a placeholder's inside.
struct KeyPiece {
  std::string_view text;
  bool placeholder = false;
};

std::vector<KeyPiece> key_pieces(std::string_view rest) {
  std::vector<KeyPiece> out;
  for (;;) {
    const std::size_t open = rest.find('{');
    const std::size_t close = open == std::string_view::npos ? open : rest.find('}', open);
    if (close == std::string_view::npos) {
      out.push_back({rest, false});
      return out;
    }
    out.push_back({rest.substr(0, open), false});
    out.push_back({rest.substr(open + 1, close - open - 1), true});
    rest.remove_prefix(close + 1);
  }
}

// The form a choice names by its index, counted from 0.
std::string_view nth_form(const PluralChoice& choice, std::size_t n) {
  std::string_view rest = choice.forms;
  for (;; --n) {
    const std::size_t bar = rest.find('|');
    if (n == 0 || bar == std::string_view::npos) return rest.substr(0, bar);
    rest.remove_prefix(bar + 1);
  }
}

// The template for one way of choosing the key's forms (`picked[i]` for
// its i-th choice); none when two placeholders would stand side by side.
std::optional<NoticeTemplate> cut_template(std::string_view key, const std::vector<KeyPiece>& pieces,
                                           const std::vector<std::size_t>& picked) {
  NoticeTemplate t{key, {std::string()}, {}, {}, 0};
  std::size_t choice_index = 0;
  for (const KeyPiece& p : pieces) {
    if (!p.placeholder) {
      t.literals.back() += p.text;
      continue;
    }
    if (const std::optional<PluralChoice> c = plural_choice(p.text)) {
      const std::string_view form = nth_form(*c, picked[choice_index++]);
      t.literals.back() += form;
      t.forms.push_back({*c, form});
      continue;
    }
    t.names.push_back(p.text);
    t.literals.emplace_back();
  }
  if (t.names.empty()) return std::nullopt;
  // Two placeholders side by side could not be told apart.
  for (std::size_t i = 1; i + 1 < t.literals.size(); ++i) {
    if (t.literals[i].empty()) return std::nullopt;
  }
  for (const std::string& l : t.literals) t.literal_bytes += l.size();
  return t;
}

// Every template a key makes: one per way of choosing its forms.
void cut_templates(std::string_view key, std::size_t context_bytes, std::vector<NoticeTemplate>& out) {
  const std::vector<KeyPiece> pieces = key_pieces(key.substr(context_bytes));
  std::vector<std::size_t> counts;
  for (const KeyPiece& p : pieces) {
    if (!p.placeholder) continue;
    if (const std::optional<PluralChoice> c = plural_choice(p.text)) counts.push_back(form_count(*c));
  }
  std::vector<std::size_t> picked(counts.size(), 0);
  for (;;) {
    if (std::optional<NoticeTemplate> t = cut_template(key, pieces, picked)) out.push_back(std::move(*t));
    std::size_t i = 0;
    while (i < picked.size() && ++picked[i] == counts[i]) picked[i++] = 0;
    if (i == picked.size()) break;
  }
}

// Whether each form the template chose is the one English gives the count
// its placeholder matched.
bool forms_agree(const NoticeTemplate& t, const std::vector<std::string_view>& parts) {
  for (const ChosenForm& f : t.forms) {
    for (std::size_t i = 0; i < t.names.size(); ++i) {
      if (t.names[i] == f.choice.name && chosen_form(Language::en, f.choice, parts[i]) != f.form) return false;
    }
  }
  return true;
}

// The catalogue's templates of one context, those with the most fixed words
// first so that of two readings that cover as much, the most particular is
// taken.
std::vector<NoticeTemplate> templates_of(std::string_view context) {
  std::vector<NoticeTemplate> out;
  for (std::string_view key : catalogue_keys()) {
    if (key.starts_with(context)) cut_templates(key, context.size(), out);
  }
  std::stable_sort(out.begin(), out.end(), [](const NoticeTemplate& a, const NoticeTemplate& b) {
    return a.literal_bytes > b.literal_bytes;
  });
  return out;
}

const std::vector<NoticeTemplate>& notice_templates() {
  static const std::vector<NoticeTemplate> templates = templates_of(kNoticeContext);
  return templates;
}

const std::vector<NoticeTemplate>& detail_templates() {
  static const std::vector<NoticeTemplate> templates = templates_of(kDetailContext);
  return templates;
}

const std::vector<NoticeTemplate>& list_templates() {
  static const std::vector<NoticeTemplate> templates = templates_of(kListContext);
  return templates;
}

// Hands `take` each way the template's placeholders can cut `text` into
// parts, none empty. A literal may recur inside a part ("(" in a notice and
// again after it), so every place it occurs is tried.
template <class Take>
void each_match(const NoticeTemplate& t, std::string_view text, std::size_t i, std::size_t pos,
                std::vector<std::string_view>& parts, Take& take) {
  const std::string_view literal = t.literals[i];
  if (i + 1 == t.literals.size()) {
    if (text.size() < pos + 1 + literal.size() || !text.ends_with(literal)) return;
    parts.push_back(text.substr(pos, text.size() - literal.size() - pos));
    take(parts);
    parts.pop_back();
    return;
  }
  for (std::size_t at = text.find(literal, pos + 1); at != std::string_view::npos;
       at = text.find(literal, at + 1)) {
    parts.push_back(text.substr(pos, at - pos));
    each_match(t, text, i + 1, at + literal.size(), parts, take);
    parts.pop_back();
  }
}

template <class Take>
void each_match(const NoticeTemplate& t, std::string_view text, Take take) {
  if (!text.starts_with(t.literals.front())) return;
  std::vector<std::string_view> parts;
  each_match(t, text, 1, t.literals.front().size(), parts, take);
}

// Placeholders whose parts are messages in turn: a notice must be found too,
// and so must a reason (a lower layer's detail after a path or a part's
// name, which alone makes the sentence); an error's sentence, a feature's words from the reader and the kind of
// damage are translated when the catalogue knows them and otherwise kept as
// they came, like a name; a list of pages, cells or characters, and an
// object's name ("picture 3"), an encryption method ("certificate") and a
// link's target ("sheet \"Plan\"", else a link kept as it is) is read with the list words around
// its items; a list of places is items one after another, each read so.
// A dialog box's name, written without the colon that ends its label, is
// read as that label and shown without its colon in the language.
enum class PartKind { kept, notice, reason, detail, list, places, field };

PartKind part_kind(std::string_view name) {
  if (name == "notice") return PartKind::notice;
  if (name == "reason") return PartKind::reason;
  if (name == "error" || name == "what" || name == "damage") return PartKind::detail;
  if (name == "pages" || name == "cells" || name == "characters" || name == "object" ||
      name == "method" || name == "target")
    return PartKind::list;
  if (name == "places") return PartKind::places;
  if (name == "field") return PartKind::field;
  return PartKind::kept;
}

// Where a part is looked up: a whole notice (keys and "Notice|" templates),
// a detail (those and the lower layers' "Detail|" texts), or list words
// ("List|" only, so that "{list} and {last}" never reads a sentence).
enum class Scope { notice, detail, list };

// The separator of the items of a list of places, and the catalogue's
// joint that puts the next place after those before it in the language.
constexpr std::string_view kPlaceSeparator = "; ";
constexpr std::string_view kPlaceJoint = "List|{place}; {next}";

// The catalogue's own copy of a key, which outlives every caller's text.
std::optional<std::string_view> catalogue_key(std::string_view text) {
  const std::vector<std::string_view>& keys = catalogue_keys();
  const auto it = std::lower_bound(keys.begin(), keys.end(), text);
  if (it == keys.end() || *it != text) return std::nullopt;
  return *it;
}

// A paragraph translated, with how much of it the catalogue's words
// covered: the literal text of the templates that matched it and of those
// that matched the messages within it.
struct Reading {
  TranslatedMessage message;
  std::size_t covered = 0;
};

// Whether `a` is the better reading: whole over partial, then the one whose
// templates cover more of the text, so that "sheet \"{sheet}\": {notice}"
// over a warning the catalogue knows wins over a template that takes the
// sheet's words as one of its names.
bool better(const Reading& a, const Reading& b) {
  if (a.message.whole != b.message.whole) return a.message.whole;
  return a.covered > b.covered;
}

std::optional<std::string_view> key_in_scope(std::string_view text, Scope scope) {
  const auto with = [&](std::string_view context) { return catalogue_key(std::string(context) + std::string(text)); };
  if (scope == Scope::list) return with(kListContext);
  std::optional<std::string_view> key = catalogue_key(text);
  if (!key) key = with(kNoticeContext);
  if (!key && scope == Scope::detail) key = with(kDetailContext);
  return key;
}

Reading read_paragraph(Language language, std::string_view text, Scope scope = Scope::notice);

// A box's name ("Criteria range") in the language: the translation of its
// label ("Criteria range:") without the colon, or of the name itself; the
// name as it came when the catalogue has neither.
Reading read_field(Language language, std::string_view text) {
  std::optional<std::string_view> key = catalogue_key(std::string(text) + ":");
  if (!key) key = catalogue_key(text);
  if (!key) return Reading{TranslatedMessage{std::string(text), {}, true}, 0};
  std::string shown(translate(language, *key));
  for (bool cut = true; cut && !shown.empty();) {
    cut = false;
    for (std::string_view end : {":", "\uFF1A", " ", "\u00A0", "\u202F"}) {
      if (shown.size() >= end.size() && shown.compare(shown.size() - end.size(), end.size(), end) == 0) {
        shown.erase(shown.size() - end.size());
        cut = true;
      }
    }
  }
  return Reading{TranslatedMessage{std::move(shown), *key, true}, text.size()};
}

// A list of places, "A in B3; and in 2 other cells", read item by item.
Reading read_places(Language language, std::string_view text) {
  Reading out{TranslatedMessage{{}, {}, true}, 0};
  for (bool first = true;; first = false) {
    const std::size_t at = text.find(kPlaceSeparator);
    Reading item = read_paragraph(language, text.substr(0, at), Scope::list);
    out.covered += item.covered;
    out.message.text = first ? std::move(item.message.text)
                             : translate_with_args(language, kPlaceJoint,
                                                   {{"place", std::move(out.message.text)}, {"next", std::move(item.message.text)}});
    if (at == std::string_view::npos) break;
    out.covered += kPlaceSeparator.size();
    text.remove_prefix(at + kPlaceSeparator.size());
  }
  return out;
}

Reading read_paragraph(Language language, std::string_view text, Scope scope) {
  if (std::optional<std::string_view> key = key_in_scope(text, scope)) {
    return Reading{TranslatedMessage{std::string(translate(language, *key)), *key, true}, text.size()};
  }
  std::optional<Reading> best;
  const auto try_templates = [&](const std::vector<NoticeTemplate>& templates) {
    for (const NoticeTemplate& t : templates) {
      each_match(t, text, [&](const std::vector<std::string_view>& parts) {
        if (!forms_agree(t, parts)) return;
        Reading reading{TranslatedMessage{{}, t.key, true}, t.literal_bytes};
        std::vector<std::pair<std::string, std::string>> pairs;
        for (std::size_t i = 0; i < parts.size(); ++i) {
          const PartKind kind = part_kind(t.names[i]);
          if (kind == PartKind::kept) {
            pairs.emplace_back(std::string(t.names[i]), std::string(parts[i]));
            continue;
          }
          Reading inner = kind == PartKind::field    ? read_field(language, parts[i])
                          : kind == PartKind::places ? read_places(language, parts[i])
                          : kind == PartKind::list ? read_paragraph(language, parts[i], Scope::list)
                          : read_paragraph(language, parts[i], kind == PartKind::notice ? Scope::notice : Scope::detail);
          if (kind == PartKind::notice || kind == PartKind::reason)
            reading.message.whole = reading.message.whole && inner.message.whole;
          reading.covered += inner.covered;
          pairs.emplace_back(std::string(t.names[i]), std::move(inner.message.text));
        }
        reading.message.text = translate_with_args(language, t.key, pairs);
        if (!best || better(reading, *best)) best = std::move(reading);
      });
    }
  };
  if (scope == Scope::list) {
    try_templates(list_templates());
  } else {
    try_templates(notice_templates());
    if (scope == Scope::detail) try_templates(detail_templates());
  }
  if (best) return std::move(*best);
  return Reading{TranslatedMessage{std::string(text), {}, false}, 0};
}

TranslatedMessage translate_paragraph(Language language, std::string_view text) {
  return read_paragraph(language, text).message;
}

}  // namespace


TranslatedMessage translate_message(Language language, std::string_view text) {
  TranslatedMessage out{{}, {}, true};
  for (;;) {
    const std::size_t at = text.find(kParagraphBreak);
    TranslatedMessage one = translate_paragraph(language, text.substr(0, at));
    out.text += one.text;
    if (out.key.empty()) out.key = one.key;
    out.whole = out.whole && one.whole;
    if (at == std::string_view::npos) break;
    out.text += kParagraphBreak;
    text.remove_prefix(at + kParagraphBreak.size());
  }
  return out;
}

std::string as_sentences(Language language, std::string_view text) {
  std::string out;
  for (;;) {
    const std::size_t at = text.find(kParagraphBreak);
    std::string one(text.substr(0, at));
    if (language == Language::en && !one.empty()) {
      if (one.front() >= 'a' && one.front() <= 'z') one.front() = static_cast<char>(one.front() - 'a' + 'A');
      const char last = one.back();
      if ((last >= 'a' && last <= 'z') || (last >= 'A' && last <= 'Z') || (last >= '0' && last <= '9') || last == ')' ||
          last == '"') {
        one += '.';
      }
    }
    out += one;
    if (at == std::string_view::npos) break;
    out += kParagraphBreak;
    text.remove_prefix(at + kParagraphBreak.size());
  }
  return out;
}

std::string first_of_losses(Language language, const std::vector<std::string>& losses) {
  if (losses.empty()) return {};
  // The loss is named inside a sentence: without the full stop a
  // translation gives it as a sentence of its own.
  std::string first = translate_message(language, losses.front()).text;
  for (std::string_view stop : {".", "\u3002"}) {
    if (first.ends_with(stop)) first.erase(first.size() - stop.size());
  }
  if (losses.size() == 1) return first;
  return translate_with_args(language, "{what}; and {count} more",
                             {{"what", first}, {"count", std::to_string(losses.size() - 1)}});
}

std::string on_one_line(std::string_view text) {
  std::string out;
  for (;;) {
    const std::size_t at = text.find(kParagraphBreak);
    out += text.substr(0, at);
    if (at == std::string_view::npos) break;
    out += ' ';
    text.remove_prefix(at + kParagraphBreak.size());
  }
  return out;
}

}  // namespace tabloom::gui::i18n
