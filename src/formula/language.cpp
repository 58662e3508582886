// Separators, error literals and boolean words of the formula languages, and
// the case-insensitive comparison of user-given names.
#include "formula/language.h"

#include <string>

#include "core/unicode.h"

namespace tabloom::formula {

// Supplies the spelling rules that depend on the formula language, and one case-insensitive rule
// for names. The lookups are stateless, and those that return views point at static text.
// parse_boolean_word reuses that name rule; names_equal_ignore_case and name_key share fold_name
// for non-ASCII input, so comparing two names and comparing their keys must be kept in step.
char argument_separator(FormulaLanguage lang) { return lang == FormulaLanguage::English ? ',' : ';'; }

char decimal_separator_for(FormulaLanguage lang) { return lang == FormulaLanguage::English ? '.' : ','; }

char array_column_separator(FormulaLanguage lang) { return lang == FormulaLanguage::English ? ',' : '\\'; }

std::string_view error_text_in(FormulaLanguage lang, core::CellError error) {
  if (lang == FormulaLanguage::German) {
    switch (error) {
      case core::CellError::Value:
        return "#WERT!";
      case core::CellError::Ref:
        return "#BEZUG!";
      case core::CellError::Num:
        return "#ZAHL!";
      case core::CellError::NA:
        return "#N/V";
      case core::CellError::Spill:
        // The literal is split because a hex escape takes every hex digit that follows it: without
        // the break, the B and E of BERLAUF would be read as part of \x9C.
        return "#\xC3\x9C"
               "BERLAUF!";
      default:
        break;
    }
  }
  return core::as_str(error);
}

std::string_view boolean_word(FormulaLanguage lang, bool value) {
  switch (lang) {
    case FormulaLanguage::Spanish:
      return value ? "VERDADERO" : "FALSO";
    case FormulaLanguage::German:
      return value ? "WAHR" : "FALSCH";
    case FormulaLanguage::English:
    case FormulaLanguage::Ukrainian:
      break;
  }
  return value ? "TRUE" : "FALSE";
}

std::optional<bool> parse_boolean_word(std::string_view text, FormulaLanguage lang) {
  if (names_equal_ignore_case(text, boolean_word(lang, true))) return true;
  if (names_equal_ignore_case(text, boolean_word(lang, false))) return false;
  return std::nullopt;
}

namespace {

bool ascii_equal_ignore_case(std::string_view a, std::string_view b) {
  // The length test also keeps b[i] within bounds in the loop.
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (core::ascii_lower(a[i]) != core::ascii_lower(b[i])) return false;
  }
  return true;
}

std::string fold_name(std::string_view name) {
  std::string out;
  out.reserve(name.size());
  for (std::size_t pos = 0; pos < name.size();) {
    const char32_t cp = core::decode_utf8(name, pos);
    switch (cp) {
      case 0x00DF:  // sharp s
      case 0x1E9E:  // capital sharp s
        // Lower-casing alone would leave the sharp s as one letter; written as "ss", "Straße" and
        // "STRASSE" both fold to "strasse".
        out.append("ss");
        break;
      case 0x017F:  // long s
        // The long s is already lower case, so the default branch would not join it with s.
        out.push_back('s');
        break;
      case 0x03C2:  // final sigma
        core::append_utf8(out, 0x03C3);
        break;
      default:
        core::append_lower_full(out, cp);
    }
  }
  return out;
}

}  // namespace

bool names_equal_ignore_case(std::string_view a, std::string_view b) {
  // Both names must be ASCII for the short cut. If one is not, even different lengths can match,
  // as with "strasse" and "straße".
  if (core::is_ascii(a) && core::is_ascii(b)) return ascii_equal_ignore_case(a, b);
  if (a == b) return true;
  return fold_name(a) == fold_name(b);
}

std::string name_key(std::string_view name) {
  // The ASCII path has to give the same bytes as fold_name would, or an ASCII name would no longer
  // share a key with its non-ASCII equal.
  if (!core::is_ascii(name)) return fold_name(name);
  std::string out(name);
  for (char& c : out) c = core::ascii_lower(c);
  return out;
}

}  // namespace tabloom::formula
