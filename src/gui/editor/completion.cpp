// Completion words and argument hints for typed formulas.
#include "gui/editor/internal/completion.h"

#include <algorithm>

#include "core/unicode.h"
#include "functions/catalog.h"
#include "gui/editor/internal/formula_language.h"
#include "gui/internal/listed_names.h"
#include "model/names.h"
#include "model/workbook.h"

namespace tabloom::gui {

namespace {

// Strips the space character alone; tabs and line breaks stay. The result is a view into the
// caller's text, so that text has to outlive it.
std::string_view trim(std::string_view t) {
  while (!t.empty() && t.front() == ' ') t.remove_prefix(1);
  while (!t.empty() && t.back() == ' ') t.remove_suffix(1);
  return t;
}

// Bytes from 0x80 up count as word characters, which keeps a multi-byte UTF-8 letter in one piece.
// A dot or underscore does not, so a new word starts after it.
bool word_char(char c) {
  const auto u = static_cast<unsigned char>(c);
  return u >= 0x80 || (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// The defined name the sheet sees by that spelling: its own first, then
// the workbook's; hidden names and the file formats' internal ones are not seen.
const model::DefinedName* visible_name(const model::Workbook& wb, std::uint64_t sheet,
                                       std::string_view name) {
  // The scopes are the outer loop, so a sheet-level name wins over a workbook-level one of the
  // same spelling wherever the two stand in `wb.names`. An empty scope means the whole workbook.
  const std::string wanted = core::to_lower_full(name);
  for (const std::optional<std::uint64_t> scope :
       {std::optional<std::uint64_t>(sheet), std::optional<std::uint64_t>()}) {
    for (const model::DefinedName& n : wb.names) {
      if (n.scope == scope && is_listed_name(n) && !core::starts_with_ascii_ci(n.name, "_xlnm.") &&
          core::to_lower_full(n.name) == wanted) {
        return &n;
      }
    }
  }
  return nullptr;
}

// The LAMBDA name the sheet sees: sheet-level first, then workbook-level.
const model::DefinedName* visible_lambda(const model::Workbook& wb, std::uint64_t sheet,
                                         std::string_view name) {
  const model::DefinedName* n = visible_name(wb, sheet, name);
  return n != nullptr && is_lambda_name(*n, sheet) ? n : nullptr;
}

}  // namespace

// Splits the text at the commas of the outermost call and returns every argument but the last:
// "=LAMBDA(x, y, x+y)" gives {"x", "y"}. "=LAMBDA(5)" gives an empty list, which still says that
// this is a LAMBDA, while nullopt says that it is not.
std::optional<std::vector<std::string>> lambda_parameters(std::string_view formula) {
  std::string_view t = trim(formula);
  if (!t.empty() && t.front() == '=') t = trim(t.substr(1));
  const std::size_t open = t.find('(');
  if (open == std::string_view::npos) return std::nullopt;
  std::string_view fn = trim(t.substr(0, open));
  // A prefix up to the last dot is ignored, so "_xlfn.LAMBDA" is read as "LAMBDA".
  if (const std::size_t dot = fn.rfind('.'); dot != std::string_view::npos) fn = fn.substr(dot + 1);
  if (!core::equals_ascii_ci(fn, "LAMBDA")) return std::nullopt;
  std::vector<std::string> args;
  std::string current;
  int depth = 0;
  bool closed = false;
  std::size_t i = open + 1;
  for (; i < t.size(); ++i) {
    const char c = t[i];
    if (c == '"') {
      // A string, doubled quotes inside it.
      std::size_t j = i + 1;
      // Steps over a doubled quote as one unit and stops at a single one. Without a closing quote
      // `j` reaches the end of the text, the outer loop ends unclosed and the result is nullopt.
      while (j < t.size() && !(t[j] == '"' && (j + 1 >= t.size() || t[j + 1] != '"')))
        j += t[j] == '"' ? 2 : 1;
      current.append(t.substr(i, j - i + 1));
      i = j;
      continue;
    }
    if (c == '(' || c == '[' || c == '{') ++depth;
    // The call's own closing parenthesis is tested before the general closing case below, which
    // would take the depth under zero and reject the formula.
    if (c == ')' && depth == 0) {
      args.push_back(current);
      closed = true;
      break;
    }
    if (c == ')' || c == ']' || c == '}') {
      if (--depth < 0) return std::nullopt;
    }
    if (c == ',' && depth == 0) {
      args.push_back(current);
      current.clear();
      continue;
    }
    current += c;
  }
  // Text after the closing parenthesis rejects the formula, so "LAMBDA(x,x)(3)", a call of one,
  // does not count. `closed` has to be tested first: unclosed, `i + 1` lies past the end and
  // `substr` would throw.
  if (!closed || !trim(t.substr(i + 1)).empty()) return std::nullopt;
  // Closing the call pushed at least one entry, so there is one to remove.
  args.pop_back();  // the body
  std::vector<std::string> params;
  for (const std::string& a : args) {
    std::string_view p = trim(a);
    if (core::starts_with_ascii_ci(p, "_xlpm.")) p.remove_prefix(6);
    params.emplace_back(p);
  }
  return params;
}

bool is_lambda_name(const model::DefinedName& name, std::uint64_t sheet) {
  return !name.hidden && (!name.scope || *name.scope == sheet) && lambda_parameters(name.formula).has_value();
}

// Functions go in before names and the sort is stable, so of equal spellings the function's stays:
// a defined name "Sum" beside SUM leaves one entry, SUM. Comparing addresses with `visible_name`
// drops hidden names, other sheets' names and workbook names shadowed by the sheet's own.
std::vector<std::string> completion_candidates(const model::Workbook& wb, std::uint64_t sheet) {
  std::vector<std::string> words;
  for (const functions::CatalogRow& row : functions::function_catalog()) words.emplace_back(row.name);
  for (const model::DefinedName& n : wb.names) {
    if (visible_name(wb, sheet, n.name) == &n) words.push_back(n.name);
  }
  std::vector<std::pair<std::string, std::string>> keyed;
  keyed.reserve(words.size());
  for (std::string& w : words) keyed.emplace_back(core::to_lower_full(w), std::move(w));
  std::stable_sort(keyed.begin(), keyed.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<std::string> out;
  for (std::size_t i = 0; i < keyed.size(); ++i) {
    // Moving out `second` leaves `first` intact, so the previous key can still be compared.
    if (i > 0 && keyed[i].first == keyed[i - 1].first) continue;
    out.push_back(std::move(keyed[i].second));
  }
  return out;
}

// A candidate matches where the typed text begins the name or a later word in it: "dist" finds
// "NORM.DIST" at index 5, "ist" does not. Hits keep the candidates' order up to `kMaxCompletions`.
std::vector<std::string> matching_completions(const std::vector<std::string>& candidates,
                                              std::string_view word) {
  std::vector<std::string> out;
  if (word.empty()) return out;
  const std::string typed = core::to_lower_full(word);
  for (const std::string& c : candidates) {
    const std::string lower = core::to_lower_full(c);
    bool hit = false;
    for (std::size_t start = 0; start < lower.size() && !hit; ++start) {
      if (start > 0 && (word_char(lower[start - 1]) || !word_char(lower[start]))) continue;
      hit = lower.compare(start, typed.size(), typed) == 0;
    }
    if (hit) out.push_back(c);
    if (out.size() == kMaxCompletions) break;
  }
  // The word already written out in full needs no list.
  if (out.size() == 1 && core::to_lower_full(out.front()) == typed) out.clear();
  return out;
}

// False is left for a visible defined name that is neither a LAMBDA nor spelled like a catalog
// function; a word that is no defined name at all opens a call.
bool completion_opens_call(const model::Workbook& wb, std::uint64_t sheet, std::string_view word) {
  const model::DefinedName* n = visible_name(wb, sheet, word);
  if (n == nullptr || is_lambda_name(*n, sheet)) return true;
  // A defined name spelled like a function is still offered as the function.
  const std::string lower = core::to_lower_full(word);
  for (const functions::CatalogRow& row : functions::function_catalog()) {
    if (core::to_lower_full(row.name) == lower) return true;
  }
  return false;
}

std::optional<std::pair<std::string, std::string>> lambda_signature(const model::Workbook& wb,
                                                                    std::uint64_t sheet,
                                                                    std::string_view name,
                                                                    formula::FormulaLanguage lang) {
  const model::DefinedName* n = visible_lambda(wb, sheet, name);
  if (n == nullptr) return std::nullopt;
  // `visible_lambda` has already parsed this formula with success, so the optional holds a value.
  const std::vector<std::string> params = *lambda_parameters(n->formula);
  const std::string separator = std::string(1, formula::argument_separator(lang)) + " ";
  std::string sig = n->name + "(";
  for (std::size_t i = 0; i < params.size(); ++i) sig += (i == 0 ? "" : separator) + params[i];
  sig += ")";
  return std::make_pair(sig, std::string(n->comment.view()));
}

std::optional<std::string> hint_signature(const model::Workbook& wb, std::uint64_t sheet,
                                          std::string_view name, formula::FormulaLanguage lang) {
  // A LAMBDA name comes before a built-in function of the same spelling.
  if (auto lambda = lambda_signature(wb, sheet, name, lang)) return lambda->first;
  return localized_function_signature(name, lang);
}

std::optional<std::string> hint_description(const model::Workbook& wb, std::uint64_t sheet,
                                            std::string_view name, formula::FormulaLanguage lang,
                                            i18n::Language ui) {
  if (auto lambda = lambda_signature(wb, sheet, name, lang)) {
    // A blank comment ends the search here, so the LAMBDA name does not borrow the description of
    // a function spelled alike.
    if (trim(lambda->second).empty()) return std::nullopt;
    return lambda->second;
  }
  return localized_function_description(name, lang, ui);
}

}  // namespace tabloom::gui
