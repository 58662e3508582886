// Formula language and regional format of the interface: what is shown of a
// stored formula, and what a committed edit stores.
#include "gui/editor/internal/formula_language.h"

#include <array>
#include <cmath>

#include "core/date.h"
#include "core/general_number.h"
#include "core/typed_input.h"
#include "core/unicode.h"
#include "formula/lexer.h"
#include "formula/parser.h"
#include "formula/printer.h"
#include "formula/translate.h"
#include "functions/catalog.h"
#include "gui/i18n/function_words.h"
#include "model/workbook.h"

namespace tabloom::gui {

using formula::FormulaLanguage;

namespace {

// The Spanish signatures of the most used functions (their descriptions are
// the Spanish interface's, as every function's).
struct SpanishHint {
  std::string_view name;
  std::string_view signature;
};

// Each name is the canonical English one in capitals and is compared exactly, so a caller must
// uppercase its key before the look-up. The signatures already carry ";" and are handed out
// unchanged. The array size has to follow the number of rows: too small does not compile, too
// large leaves rows with empty names.
constexpr std::array<SpanishHint, 10> kSpanishFunctionHints = {{
    {"SUM", "SUMA(número1; [número2]; ...)"},
    {"AVERAGE", "PROMEDIO(número1; [número2]; ...)"},
    {"IF", "SI(prueba_lógica; valor_si_verdadero; [valor_si_falso])"},
    {"COUNT", "CONTAR(valor1; [valor2]; ...)"},
    {"SUMIF", "SUMAR.SI(rango; criterio; [rango_suma])"},
    {"COUNTIF", "CONTAR.SI(rango; criterio)"},
    {"VLOOKUP", "BUSCARV(valor_buscado; matriz; indicador_columnas; [ordenado])"},
    {"TODAY", "HOY()"},
    {"TRUE", "VERDADERO()"},
    {"FALSE", "FALSO()"},
}};

const SpanishHint* spanish_hint_of(std::string_view canonical) {
  for (const SpanishHint& h : kSpanishFunctionHints) {
    if (h.name == canonical) return &h;
  }
  return nullptr;
}

// A name the parser would read as the workbook's own (a defined name seen
// from the sheet, or a table) rather than as a function.
bool is_workbook_name_at(const model::Workbook& wb, std::uint64_t sheet, std::string_view name) {
  // A defined name is looked up from the given sheet, a table by its name alone. One match of
  // either kind is enough.
  return wb.defined_name(name, sheet) != nullptr || wb.table_by_name(name).has_value();
}

// With no workbook, or a sheet the workbook does not have, the answer is "General", so callers can
// test for "@" or search the code without checking for null first.
std::string_view number_format_in_force(const CellInputTarget& at) {
  const model::Sheet* sheet = at.workbook != nullptr ? at.workbook->sheet(at.sheet) : nullptr;
  if (sheet == nullptr) return "General";
  return at.workbook->styles.get(sheet->style_at(at.row, at.col)).num_fmt.code();
}

// A decimal number once one trailing "%" is left out.
bool reads_as_finite_number(std::string_view text) {
  // "12.5%" is tested as "12.5". The sign is dropped only from this local view, so the caller's
  // text keeps it.
  if (!text.empty() && text.back() == '%') text.remove_suffix(1);
  const std::optional<double> x = core::parse_decimal_token(text);
  return x && std::isfinite(*x);
}

// The character is searched for in its UTF-8 form, so a separator of several bytes is replaced as
// one unit and never cut in half. With ',' and '.', "1,5" becomes "1.5".
std::string replace_all(std::string_view text, char32_t from, char to) {
  std::string needle;
  core::append_utf8(needle, from);
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    if (text.compare(i, needle.size(), needle) == 0) {
      out += to;
      i += needle.size();
    } else {
      out += text[i++];
    }
  }
  return out;
}

bool starts_as_formula(std::string_view typed) {
  if (typed.empty()) return false;
  if (typed.front() == '=') return true;
  // A leading sign opens a formula only before an ASCII letter or "(": "+A1" and "-(2+3)" count,
  // while "-5" stays a value and a lone "-" stays text.
  if ((typed.front() == '+' || typed.front() == '-') && typed.size() > 1) {
    const char c = typed[1];
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '(';
  }
  return false;
}

core::Result<std::string> reread_local_formula(std::string_view typed, FormulaLanguage lang,
                                               const CellInputTarget& at) {
  std::string text(typed);
  auto is_name = [&at](std::string_view name) {
    return at.workbook != nullptr && is_workbook_name_at(*at.workbook, at.sheet, name);
  };
  // Unclosed calls are common while typing: up to eight ")" are supplied.
  for (int added = 0;; ++added) {
    // At most nine parses take place: the text as typed, then with one to eight ")" added. The
    // first that succeeds is printed back in canonical form behind a fresh "=", so a formula begun
    // with "+" is stored with "=" in front. If none succeeds, the message comes from the last
    // attempt.
    formula::ParseResult<formula::Expr> tree = formula::parse_local_formula(text, lang, is_name);
    if (tree.ok()) return "=" + formula::print_formula(tree.value());
    if (added == 8) return core::make_error(tree.error().message);
    text += ')';
  }
}

std::optional<std::string> regional_value_text(std::string_view typed, const CellInputTarget& at,
                                               core::Region region) {
  const core::DateSystem ds = at.workbook != nullptr ? at.workbook->date_system : core::DateSystem::D1900;
  const core::ParsedInput parsed = core::parse_typed_input(typed, ds, region);
  // A "y" or "d" in the recognised format marks the value as a date. It is then respelled month
  // first: what the region reads as 3 February 2024 comes back as "2/3/2024". If the serial cannot
  // be turned into a date, the number path below is tried.
  if (parsed.value.is_number() && parsed.number_format &&
      parsed.number_format->find_first_of("yd") != std::string::npos) {
    if (const std::optional<core::DateTimeParts> d = core::serial_to_datetime(ds, parsed.value.number_value())) {
      return std::to_string(d->month) + "/" + std::to_string(d->day) + "/" + std::to_string(d->year);
    }
  }
  std::string text;
  if (std::optional<std::string> canonical = core::canonicalize_region_number(typed, region)) {
    text = std::move(*canonical);
  } else {
    text = replace_all(typed, core::decimal_separator(region), '.');
  }
  // Replacing separators can also alter ordinary text, so the result counts only if all of it
  // reads as a number. Otherwise nullopt tells the caller to go on with its own rules.
  if (reads_as_finite_number(text)) return text;
  return std::nullopt;
}

}  // namespace

FormulaLanguage formula_language_for(std::string_view language_code) {
  if (language_code == "es") return FormulaLanguage::Spanish;
  if (language_code == "de") return FormulaLanguage::German;
  if (language_code == "uk") return FormulaLanguage::Ukrainian;
  return FormulaLanguage::English;
}

bool has_xludf_prefix(std::string_view text) {
  // This is a plain search, which also hits the letters inside a quoted string. It serves as a
  // cheap first test; strip_xludf_prefixes then decides token by token.
  return core::to_ascii_lower(text).find("_xludf.") != std::string::npos;
}

// Works on tokens, so only prefixes on function names go and a string literal containing "_xludf."
// is left intact. Text that is not a formula, or does not lex, comes back unchanged.
std::string strip_xludf_prefixes(std::string_view text, FormulaLanguage lang) {
  if (text.empty() || text.front() != '=' || !has_xludf_prefix(text)) return std::string(text);
  const std::string_view body = text.substr(1);
  formula::ParseResult<std::vector<formula::SpannedToken>> tokens = formula::lex_formula(body, lang);
  if (!tokens.ok()) return std::string(text);
  std::string out = "=";
  // Marks the first byte of the body not yet written out. For "=_xludf.FOO(1)" the token starts at
  // 0, so nothing is copied, the mark moves to 7, and the final append adds "FOO(1)".
  std::size_t copied = 0;
  for (const formula::SpannedToken& t : tokens.value()) {
    if (t.token.kind != formula::TokenKind::FunctionName || t.start + 7 > body.size()) continue;
    if (!core::equals_ascii_ci(body.substr(t.start, 7), "_xludf.")) continue;
    out.append(body.substr(copied, t.start - copied));
    copied = t.start + 7;
  }
  out.append(body.substr(copied));
  return out;
}

std::string display_formula_text(std::string_view text, FormulaLanguage lang, const model::Workbook& workbook,
                                 std::uint64_t sheet) {
  // English formulas are not reprinted, so they keep their stored spelling and spacing apart from
  // the prefixes. Other languages go through parse and print, and if either step fails the stored
  // text is shown instead.
  if (lang == FormulaLanguage::English) return strip_xludf_prefixes(text, lang);
  if (text.empty() || text.front() != '=') return std::string(text);
  std::string shown(text);
  if (formula::ParseResult<formula::Expr> tree = formula::parse_formula(text); tree.ok()) {
    auto is_name = [&workbook, sheet](std::string_view name) { return is_workbook_name_at(workbook, sheet, name); };
    formula::ParseResult<std::string> printed = formula::print_local_formula(tree.value(), lang, is_name);
    if (printed.ok()) shown = "=" + printed.value();
  }
  return strip_xludf_prefixes(shown, lang);
}

std::string display_function_name(std::string_view canonical, FormulaLanguage lang,
                                   const model::Workbook& workbook, std::uint64_t sheet) {
  const std::string_view local = formula::localize_function_name(lang, canonical);
  // A workbook name equal to the local function name would win when the formula is read back. If
  // the workbook defines "SUMA", Spanish therefore shows SUM under its canonical name.
  if (is_workbook_name_at(workbook, sheet, local)) return std::string(canonical);
  return std::string(local);
}

std::string display_formula_input(std::string_view text, FormulaLanguage lang, const model::Workbook& workbook,
                                  std::uint64_t sheet) {
  // An input such as "=SUM(" is not yet a complete formula to parse, so its name is translated
  // directly, giving "=SUMA(" in Spanish. A name with any other character in it, as in "=A1+SUM(",
  // takes the general path below.
  if (text.size() > 2 && text.front() == '=' && text.back() == '(') {
    const std::string_view name = text.substr(1, text.size() - 2);
    bool plain = true;
    for (char c : name) {
      const bool word = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' ||
                        c == '_';
      plain = plain && word;
    }
    if (plain) return "=" + display_function_name(name, lang, workbook, sheet) + "(";
  }
  return display_formula_text(text, lang, workbook, sheet);
}

namespace {

// The Spanish hint row of a function name as typed, else its catalog row.
std::pair<const SpanishHint*, const functions::CatalogRow*> hint_rows(std::string_view name,
                                                                     FormulaLanguage lang) {
  // Both tables are searched by canonical name, and the Spanish one compares exactly, hence the
  // capitals. At most one pointer of the returned pair is set; both are null for an unknown
  // function.
  const std::string canonical = core::to_ascii_upper(formula::canonical_function_name(lang, name));
  if (lang == FormulaLanguage::Spanish) {
    if (const SpanishHint* h = spanish_hint_of(canonical)) return {h, nullptr};
  }
  return {nullptr, functions::find_catalog_row(canonical)};
}

// A byte that continues a word: a letter, a digit, "_" or any byte of a
// character outside ASCII.
bool continues_word(char c) {
  // Plain char may be signed, which would make bytes above 0x7F negative and fail the comparison
  // with 0x80.
  const auto u = static_cast<unsigned char>(c);
  return u >= 0x80 || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

// The description with every function it names ("as LEFT does") written as
// formulas in the language write it ("wie LINKS"). A name is a word of two
// or more capitals, digits and inner dots that the catalog knows.
std::string with_local_function_names(std::string_view text, FormulaLanguage lang) {
  if (lang == FormulaLanguage::English) return std::string(text);
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    // The byte before must not continue a word, so a capital inside a word starts nothing.
    // Excluding "#" protects error values: in "#N/A" the N is passed over, and the A after "/" is
    // a single letter, which is too short to be looked up.
    const bool starts = text[i] >= 'A' && text[i] <= 'Z' && (i == 0 || (!continues_word(text[i - 1]) &&
                                                                       text[i - 1] != '#' && text[i - 1] != '.'));
    if (!starts) {
      out.push_back(text[i++]);
      continue;
    }
    std::size_t end = i;
    // A dot belongs to the name only when a capital follows, so "STDEV.S" stays whole while the
    // full stop ending "as SUM." is left out.
    while (end < text.size() && ((text[end] >= 'A' && text[end] <= 'Z') || (text[end] >= '0' && text[end] <= '9') ||
                                 (text[end] == '.' && end + 1 < text.size() && text[end + 1] >= 'A' &&
                                  text[end + 1] <= 'Z'))) {
      ++end;
    }
    const std::string_view word = text.substr(i, end - i);
    // "Sum" yields the word "S" followed by a lowercase letter, so it is not whole and is copied
    // as it stands. So is a name directly before "(".
    const bool whole = end == text.size() || (!continues_word(text[end]) && text[end] != '(');
    if (whole && word.size() >= 2 && functions::find_catalog_row(word) != nullptr) {
      out.append(formula::localize_function_name(lang, word));
    } else {
      out.append(word);
    }
    i = end;
  }
  return out;
}

}  // namespace

std::optional<std::string> localized_function_description(std::string_view name, FormulaLanguage lang,
                                                          i18n::Language ui) {
  const std::string canonical = core::to_ascii_upper(formula::canonical_function_name(lang, name));
  // The interface language picks the description and the formula language picks the spelling of
  // the function names inside it. The two may differ. The catalog's own description is the
  // fallback.
  if (const std::optional<std::string_view> text = i18n::function_description_in(ui, canonical)) {
    return with_local_function_names(*text, lang);
  }
  const functions::CatalogRow* row = functions::find_catalog_row(canonical);
  if (row == nullptr || row->description.empty()) return std::nullopt;
  return with_local_function_names(row->description, lang);
}

std::optional<std::string> localized_function_signature(std::string_view name, FormulaLanguage lang) {
  const auto [spanish, row] = hint_rows(name, lang);
  if (spanish != nullptr) return std::string(spanish->signature);
  if (row == nullptr || row->signature.empty()) return std::nullopt;
  std::string signature(row->signature);
  const char separator = formula::argument_separator(lang);
  // Catalog signatures separate arguments with commas; each comma becomes the language's
  // separator, so "(a, b)" reads "(a; b)" where that is ";".
  for (char& c : signature) {
    if (c == ',') c = separator;
  }
  return signature;
}

core::Result<std::string> localize_formula_input(std::string_view typed, FormulaLanguage lang,
                                                 const CellInputTarget& at, core::Region region) {
  const model::Sheet* sheet = at.workbook != nullptr ? at.workbook->sheet(at.sheet) : nullptr;
  if (sheet != nullptr) {
    // An edit that changed nothing keeps the stored "_xludf." prefixes.
    if (const std::optional<model::CellView> cell = sheet->cell(at.row, at.col); cell && cell->has_formula()) {
      const std::string stored = sheet->input_text_at(at.row, at.col);
      // The typed text is compared with what the editor displayed, not with what is stored.
      // Otherwise, opening "=_xludf.FOO(1)", shown as "=FOO(1)", and confirming it would lose the
      // prefix. The test stands before the English return because English display strips prefixes
      // too.
      if (has_xludf_prefix(stored) && typed == display_formula_text(stored, lang, *at.workbook, at.sheet)) {
        return stored;
      }
    }
  }
  if (lang == FormulaLanguage::English) return std::string(typed);
  // A cell formatted as text keeps the characters as typed, so neither a leading "=" nor a decimal
  // comma is translated. This must come before the formula and number steps.
  if (number_format_in_force(at) == "@") return std::string(typed);
  if (starts_as_formula(typed)) return reread_local_formula(typed, lang, at);
  if (region != core::Region::EnUS) {
    if (std::optional<std::string> value = regional_value_text(typed, at, region)) return std::move(*value);
  }
  // When the region gives no value, the formula language's decimal separator is tried. The
  // replaced text is kept only if it reads as a number, so "a,b" is returned as typed.
  std::string text = replace_all(typed, static_cast<unsigned char>(formula::decimal_separator_for(lang)), '.');
  if (reads_as_finite_number(text)) return text;
  return std::string(typed);
}

// The cell's own number format, not the region, decides that a date is typed day first.
// Lowercasing lets "DD/MM/YYYY" match as well.
std::optional<double> day_first_date_input(std::string_view typed, const CellInputTarget& at) {
  const std::string code = core::to_ascii_lower(number_format_in_force(at));
  const core::DateSystem ds = at.workbook != nullptr ? at.workbook->date_system : core::DateSystem::D1900;
  for (char sep : {'/', '-', '.'}) {
    const std::string pattern = std::string("dd") + sep + "mm" + sep;
    const std::size_t found = code.find(pattern);
    // For "dd/mm/yyyy" the pattern "dd/mm/" is found at 0 and "yy" must follow at 6. A format
    // without this order moves on to the next separator.
    if (found == std::string::npos || code.compare(found + pattern.size(), 2, "yy") != 0) continue;
    if (std::optional<double> serial = core::parse_day_first_date(typed, ds, static_cast<char32_t>(sep))) {
      return serial;
    }
  }
  return std::nullopt;
}

core::Result<CanonicalInput> canonical_cell_input(std::string_view typed, FormulaLanguage lang,
                                                  const CellInputTarget& at, core::Region region) {
  // Runs first so that a formula that cannot be read ends the commit with its error. Its result is
  // also the answer whenever none of the special cases below applies.
  core::Result<std::string> localized = localize_formula_input(typed, lang, at, region);
  if (!localized.ok()) return core::make_error(localized.error());
  const bool formula_typed = !typed.empty() && typed.front() == '=';
  if (!formula_typed) {
    if (std::optional<double> serial = day_first_date_input(typed, at)) {
      // The serial is written as a plain number, so no later reading can swap day and month. No
      // format is returned, because the cell already has the date format that led here.
      return CanonicalInput{core::shortest_plain_decimal(*serial), std::nullopt};
    }
  }
  if (region == core::Region::EnUS || lang == FormulaLanguage::English || formula_typed ||
      number_format_in_force(at) == "@") {
    return CanonicalInput{std::move(localized.value()), std::nullopt};
  }
  const core::DateSystem ds = at.workbook != nullptr ? at.workbook->date_system : core::DateSystem::D1900;
  const core::ParsedInput parsed = core::parse_typed_input(typed, ds, region);
  // For an amount in euros or hryvnias, the plain number and the recognised format are returned
  // together, since the number alone would drop the currency sign.
  if (parsed.value.is_number() && parsed.number_format &&
      (parsed.number_format->find("€") != std::string::npos ||
       parsed.number_format->find("грн") != std::string::npos)) {
    return CanonicalInput{core::shortest_plain_decimal(parsed.value.number_value()), parsed.number_format};
  }
  if (parsed.value.is_bool()) {
    // Trimming and uppercasing let " verdadero " match. Only these four local words are rewritten
    // to TRUE or FALSE; any other input read as a boolean keeps its localized text.
    const std::string upper = core::to_upper_full(core::trim_white_space(typed));
    if (upper == "VERDADERO" || upper == "FALSO" || upper == "ІСТИНА" || upper == "ХИБНІСТЬ") {
      return CanonicalInput{parsed.value.bool_value() ? "TRUE" : "FALSE", std::nullopt};
    }
  }
  return CanonicalInput{std::move(localized.value()), std::nullopt};
}

}  // namespace tabloom::gui
