// The text family's implementations by function name. The byte forms
// (LEFTB ...), JIS and USDOLLAR share the implementations of LEFT ..., DBCS
// and DOLLAR.
#include "functions/named_impl.h"
#include "functions/text_common.h"

namespace tabloom::functions {

namespace {

// Rows repeat a function where two names must behave alike, so a change to left_fn also changes
// LEFTB, and LENB gives what LEN gives, a count of characters and not of bytes. To give one of the
// paired names a behaviour of its own, point its row at a separate function.
constexpr NamedImpl kTextImpls[] = {
    {"CONCATENATE", concatenate_fn},
    {"CONCAT", concat_fn},
    {"TEXTJOIN", textjoin_fn},
    {"LEFT", left_fn},
    {"LEFTB", left_fn},
    {"RIGHT", right_fn},
    {"RIGHTB", right_fn},
    {"MID", mid_fn},
    {"MIDB", mid_fn},
    {"LEN", len_fn},
    {"LENB", len_fn},
    {"LOWER", lower_fn},
    {"UPPER", upper_fn},
    {"PROPER", proper_fn},
    {"TRIM", trim_fn},
    {"CLEAN", clean_fn},
    {"SUBSTITUTE", substitute_fn},
    {"REPLACE", replace_fn},
    {"REPLACEB", replace_fn},
    {"REPT", rept_fn},
    {"FIND", find_fn},
    {"FINDB", find_fn},
    {"SEARCH", search_fn},
    {"SEARCHB", search_fn},
    {"EXACT", exact_fn},
    {"CHAR", char_fn},
    {"CODE", code_fn},
    {"UNICHAR", unichar_fn},
    {"UNICODE", unicode_fn},
    {"VALUE", value_fn},
    {"NUMBERVALUE", numbervalue_fn},
    {"FIXED", fixed_fn},
    {"DOLLAR", dollar_fn},
    {"USDOLLAR", dollar_fn},
    {"BAHTTEXT", bahttext_fn},
    {"T", t_fn},
    {"TEXTBEFORE", textbefore_fn},
    {"TEXTAFTER", textafter_fn},
    {"TEXTSPLIT", textsplit_fn},
    {"VALUETOTEXT", valuetotext_fn},
    {"ARRAYTOTEXT", arraytotext_fn},
    {"REGEXTEST", regextest_fn},
    {"REGEXEXTRACT", regexextract_fn},
    {"REGEXREPLACE", regexreplace_fn},
    {"ASC", asc_fn},
    {"DBCS", dbcs_fn},
    {"JIS", dbcs_fn},
    {"PHONETIC", phonetic_fn},
};

}  // namespace

// The span views the table itself and takes its length from the array, so a new row needs no edit
// here. The table has static storage, so the span stays valid for the whole run.
std::span<const NamedImpl> text_impls() { return kTextImpls; }

}  // namespace tabloom::functions
