// The text family's table: its 48 rows in registry order, as data (name,
// argument kinds, help texts, counts, category) with the implementation of
// each row. The byte forms (LEFTB ...), JIS and USDOLLAR share the
// implementations of LEFT ..., DBCS and DOLLAR.
#include <vector>

#include "functions/registry.h"
#include "functions/text_common.h"

namespace tabloom::functions {

namespace {

// Keeps the text functions as rows of a static table and turns them into the FunctionSpec list
// that callers receive. rows() builds the table on first use, and text_functions() walks it and
// copies each row into a fresh spec. The order of the rows is therefore the order of the result. A
// change to a function's name, counts or help belongs in its row; only the category is worked out
// in code.
constexpr ArgKind S = ArgKind::Scalar;
// Marks a position that takes a whole range or array, such as the texts of CONCAT or the
// delimiters of TEXTSPLIT.
constexpr ArgKind A = ArgKind::Array;
// Stands in the max_args column of the joining functions, whose last argument may be repeated
// without a fixed limit.
constexpr std::uint64_t kAny = kUnboundedArgs;

// Rows are filled by position, so the fields must keep this order. The two counts are neighbours
// of the same type, as are the two help texts, and the compiler would accept a swap without
// complaint.
struct Row {
  // A view, not a copy: it must refer to text that lives as long as the table, which string
  // literals do.
  std::string_view name;
  // Kinds by argument position. The list can be shorter than the number of arguments allowed: LEFT
  // gives one kind for up to two arguments, and TEXTJOIN three for an open-ended count. Its length
  // must not be read as an argument count.
  std::vector<ArgKind> kinds;
  // Both counts are inclusive and have to agree with the signature, where brackets mark optional
  // arguments. REGEXREPLACE shows three plain and two bracketed names, hence 3 and 5.
  std::uint64_t min_args;
  std::uint64_t max_args;
  // Rows may share an implementation: LEFT and LEFTB both hold left_fn, so a change to left_fn
  // alters both.
  FunctionImpl implementation;
  // Text for display only. Nothing here is derived from it, so a change to the counts or the
  // argument order needs a matching edit by hand.
  std::string_view signature;
  std::string_view description;
};

// DBCS and JIS share their description.
constexpr std::string_view kConvertToFull =
    "Converts half-width ASCII and mapped Katakana to full-width; hiragana, other scripts, and unmapped marks pass "
    "through.";

// The table is a function-local static: C++ initialises it once, on the first call, even if
// several threads arrive together. This also frees it from the order in which static objects of
// different source files are initialised. Callers get a reference to the one constant table.
const std::vector<Row>& rows() {
  static const std::vector<Row> table = {
      {"CONCATENATE", {S}, 1, kAny, concatenate_fn, "CONCATENATE(text1, [text2], ...)",
       "Joins several text values into one."},
      {"CONCAT", {A}, 1, kAny, concat_fn, "CONCAT(text1, [text2], ...)",
       "Joins text from values and every cell of ranges, without a separator."},
      {"TEXTJOIN", {A, S, A}, 3, kAny, textjoin_fn, "TEXTJOIN(delimiter, ignore_empty, text1, [text2], ...)",
       "Joins text from values and ranges with a delimiter, optionally skipping empty items."},
      {"LEFT", {S}, 1, 2, left_fn, "LEFT(text, [num_chars])", "Returns the first characters of a text."},
      {"LEFTB", {S}, 1, 2, left_fn, "LEFTB(text, [num_bytes])",
       "Byte version of LEFT (same as LEFT for single-byte text)."},
      {"RIGHT", {S}, 1, 2, right_fn, "RIGHT(text, [num_chars])", "Returns the last characters of a text."},
      {"RIGHTB", {S}, 1, 2, right_fn, "RIGHTB(text, [num_bytes])",
       "Byte version of RIGHT (same as RIGHT for single-byte text)."},
      {"MID", {S}, 3, 3, mid_fn, "MID(text, start_num, num_chars)", "Returns characters from the middle of a text."},
      {"MIDB", {S}, 3, 3, mid_fn, "MIDB(text, start_num, num_bytes)",
       "Byte version of MID (same as MID for single-byte text)."},
      {"LEN", {S}, 1, 1, len_fn, "LEN(text)", "Counts the characters in a text."},
      {"LENB", {S}, 1, 1, len_fn, "LENB(text)", "Byte version of LEN (same as LEN for single-byte text)."},
      {"LOWER", {S}, 1, 1, lower_fn, "LOWER(text)", "Converts text to lower case."},
      {"UPPER", {S}, 1, 1, upper_fn, "UPPER(text)", "Converts text to upper case."},
      {"PROPER", {S}, 1, 1, proper_fn, "PROPER(text)",
       "Capitalises the first letter of each word and lower-cases the rest."},
      {"TRIM", {S}, 1, 1, trim_fn, "TRIM(text)",
       "Removes leading and trailing spaces and collapses runs of spaces to one."},
      {"CLEAN", {S}, 1, 1, clean_fn, "CLEAN(text)", "Removes non-printable control characters from text."},
      {"SUBSTITUTE", {S}, 3, 4, substitute_fn, "SUBSTITUTE(text, old_text, new_text, [instance_num])",
       "Replaces occurrences of one text with another, optionally only a given occurrence."},
      {"REPLACE", {S}, 4, 4, replace_fn, "REPLACE(old_text, start_num, num_chars, new_text)",
       "Replaces part of a text by position."},
      {"REPLACEB", {S}, 4, 4, replace_fn, "REPLACEB(old_text, start_num, num_bytes, new_text)",
       "Byte version of REPLACE."},
      {"REPT", {S}, 2, 2, rept_fn, "REPT(text, number_times)", "Repeats a text a given number of times."},
      {"FIND", {S}, 2, 3, find_fn, "FIND(find_text, within_text, [start_num])",
       "Finds the position of one text in another (case-sensitive)."},
      {"FINDB", {S}, 2, 3, find_fn, "FINDB(find_text, within_text, [start_num])", "Byte version of FIND."},
      {"SEARCH", {S}, 2, 3, search_fn, "SEARCH(find_text, within_text, [start_num])",
       "Finds the position of one text in another, ignoring case and allowing wildcards."},
      {"SEARCHB", {S}, 2, 3, search_fn, "SEARCHB(find_text, within_text, [start_num])", "Byte version of SEARCH."},
      {"EXACT", {S}, 2, 2, exact_fn, "EXACT(text1, text2)", "TRUE when two texts are identical, including case."},
      {"CHAR", {S}, 1, 1, char_fn, "CHAR(number)",
       "Returns the character for a code from the Windows-1252 character set."},
      {"CODE", {S}, 1, 1, code_fn, "CODE(text)", "Returns the Windows-1252 code of the first character of a text."},
      {"UNICHAR", {S}, 1, 1, unichar_fn, "UNICHAR(number)", "Returns the character for a Unicode code point."},
      {"UNICODE", {S}, 1, 1, unicode_fn, "UNICODE(text)",
       "Returns the Unicode code point of the first character of a text."},
      {"VALUE", {S}, 1, 1, value_fn, "VALUE(text)",
       "Converts text that looks like a number, date or time into a number."},
      {"NUMBERVALUE", {S}, 1, 3, numbervalue_fn, "NUMBERVALUE(text, [decimal_separator], [group_separator])",
       "Converts text to a number using the given decimal and group separators."},
      {"FIXED", {S}, 1, 3, fixed_fn, "FIXED(number, [decimals], [no_commas])",
       "Rounds a number and formats it as text with fixed decimals and optional thousands separators."},
      {"DOLLAR", {S}, 1, 2, dollar_fn, "DOLLAR(number, [decimals])", "Formats a number as currency text."},
      {"USDOLLAR", {S}, 1, 2, dollar_fn, "USDOLLAR(number, [decimals])",
       "Formats a number as currency text, like DOLLAR."},
      {"BAHTTEXT", {S}, 1, 1, bahttext_fn, "BAHTTEXT(number)", "Spells out a number in Thai words with Baht."},
      {"T", {S}, 1, 1, t_fn, "T(value)", "Returns the value if it is text, otherwise empty text."},
      {"TEXTBEFORE", {S, A, S, S, S, A}, 2, 6, textbefore_fn,
       "TEXTBEFORE(text, delimiter, [instance_num], [match_mode], [match_end], [if_not_found])",
       "Returns the text that comes before a delimiter."},
      {"TEXTAFTER", {S, A, S, S, S, A}, 2, 6, textafter_fn,
       "TEXTAFTER(text, delimiter, [instance_num], [match_mode], [match_end], [if_not_found])",
       "Returns the text that comes after a delimiter."},
      {"TEXTSPLIT", {S, A, A, S, S, A}, 2, 6, textsplit_fn,
       "TEXTSPLIT(text, col_delimiter, [row_delimiter], [ignore_empty], [match_mode], [pad_with])",
       "Splits text into a grid of columns and rows at the given delimiters."},
      {"VALUETOTEXT", {S}, 1, 2, valuetotext_fn, "VALUETOTEXT(value, [format])",
       "Converts any value to text, optionally in strict (quoted) form."},
      {"ARRAYTOTEXT", {A, S}, 1, 2, arraytotext_fn, "ARRAYTOTEXT(array, [format])",
       "Converts an array to text, either as a comma list or as a strict array constant."},
      {"REGEXTEST", {S}, 2, 3, regextest_fn, "REGEXTEST(text, pattern, [case_sensitivity])",
       "TRUE when a regular expression matches somewhere in the text."},
      {"REGEXEXTRACT", {S}, 2, 4, regexextract_fn, "REGEXEXTRACT(text, pattern, [return_mode], [case_sensitivity])",
       "Extracts the first match, all matches or the capture groups of a regular expression."},
      {"REGEXREPLACE", {S}, 3, 5, regexreplace_fn,
       "REGEXREPLACE(text, pattern, replacement, [occurrence], [case_sensitivity])",
       "Replaces matches of a regular expression, all of them or a chosen occurrence."},
      {"ASC", {S}, 1, 1, asc_fn, "ASC(text)",
       "Converts full-width ASCII and mapped Katakana to half-width; hiragana, other scripts, and unmapped marks "
       "pass through."},
      {"DBCS", {S}, 1, 1, dbcs_fn, "DBCS(text)", kConvertToFull},
      {"JIS", {S}, 1, 1, dbcs_fn, "JIS(text)", kConvertToFull},
      {"PHONETIC", {S}, 1, 1, phonetic_fn, "PHONETIC(reference)",
       "Returns the phonetic (furigana) text; here the text itself."},
  };
  return table;
}

}  // namespace

// Makes a new list on every call. The caller owns it and can change its specs without touching the
// table behind them.
std::vector<FunctionSpec> text_functions() {
  std::vector<FunctionSpec> specs;
  // The final size is known, so the list is allocated once and specs are not moved again as it
  // grows.
  specs.reserve(rows().size());
  for (const Row& row : rows()) {
    // A new spec for every row, so nothing carries over from the one before. Fields are assigned
    // by name and need not follow the order of Row; a field added to Row has no effect on the
    // result until it is copied here too.
    FunctionSpec spec;
    spec.name = row.name;
    // Copies the vector, since the table is constant and has to stay intact for later calls.
    spec.arg_kinds = row.kinds;
    spec.signature = row.signature;
    spec.description = row.description;
    spec.min_args = row.min_args;
    spec.max_args = row.max_args;
    spec.implementation = row.implementation;
    // USDOLLAR is the one exception, even though it shares dollar_fn with DOLLAR. The test is on
    // the exact name, so renaming that row would move it to the Text category without any error.
    spec.category = row.name == "USDOLLAR" ? FunctionCategory::Compatibility : FunctionCategory::Text;
    // The spec is given up here and not read again; the next round starts with its own.
    specs.push_back(std::move(spec));
  }
  return specs;
}

}  // namespace tabloom::functions
