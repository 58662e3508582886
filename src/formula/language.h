// Formula languages: the separators, decimal mark, error literals and boolean
// words of each language, the one case-insensitive rule for user-given names,
// and the translation of worksheet-function names through the name tables.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "core/value.h"

namespace tabloom::formula {

// Canonical formulas are English; every other language writes ";" between
// arguments, "," as the decimal mark and a backslash between the elements of
// an array-constant row.
enum class FormulaLanguage : std::uint8_t { English = 0, Spanish = 1, German = 2, Ukrainian = 3 };

// "," in English, ";" in every other language.
char argument_separator(FormulaLanguage lang);
// "." in English, "," in every other language.
char decimal_separator_for(FormulaLanguage lang);
// Separates the elements of one array-constant row: "," in English, a
// backslash in every other language. Rows are separated by ";" everywhere.
char array_column_separator(FormulaLanguage lang);

// The text of an error literal in the language (static storage). Only German
// has its own texts, for five errors; everything else is canonical.
std::string_view error_text_in(FormulaLanguage lang, core::CellError error);
// "TRUE"/"FALSE", "VERDADERO"/"FALSO" or "WAHR"/"FALSCH" (static storage).
std::string_view boolean_word(FormulaLanguage lang, bool value);
// The value of one of the language's two boolean words, compared by
// names_equal_ignore_case; the English words count only in English and Ukrainian.
std::optional<bool> parse_boolean_word(std::string_view text, FormulaLanguage lang);

// Whether two user-given names (sheet, defined, table, LET and LAMBDA names)
// are the same name. ASCII names compare in place with ASCII case folding;
// others are folded per code point (sharp s to "ss", long s to "s", final
// sigma to sigma, else the full lower case). Allocates only when a name holds
// a non-ASCII character and the two differ in bytes.
bool names_equal_ignore_case(std::string_view a, std::string_view b);
// The folded form under that rule: two names are the same name exactly when
// their keys are equal bytes.
std::string name_key(std::string_view name);

// One row of a function-name table; both columns upper case.
struct FunctionNamePair {
  std::string_view english;
  std::string_view local;
};

// The rows of the language's function-name table: Spanish and German have
// one, English and Ukrainian an empty list.
std::span<const FunctionNamePair> function_name_table(FormulaLanguage lang);

// The local name of a canonical function name (the table's upper-case form),
// or `name` itself when the table has no row for it or the language has no
// table. Case is ignored; the result views either static data or `name`.
std::string_view localize_function_name(FormulaLanguage lang, std::string_view name);
// The canonical name of a local function name, or `name` itself.
std::string_view canonical_function_name(FormulaLanguage lang, std::string_view name);

}  // namespace tabloom::formula
