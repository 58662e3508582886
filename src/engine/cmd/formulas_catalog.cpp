// The function catalog (registered functions, the evaluator's own
// functions and the external-provider names), formulas.functions and
// formulas.insertFunction.
#include "engine/formulas_catalog.h"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "core/json.h"
#include "core/unicode.h"
#include "engine/args.h"
#include "engine/engine.h"
#include "engine/formulas_handlers.h"
#include "functions/registry.h"

namespace tabloom::engine {

using core::json::JsonValue;

namespace {

// Builds the list of worksheet functions as JSON, narrows it on request, and starts a formula in
// the host's editor. function_catalog_json() merges the function registry, a fixed table and a
// list of bare names into one sorted array. list_functions() lowercases the request's filters and
// hands them with that array to filter_function_catalog(), which keeps the matching entries in
// their order. The catalog is built afresh on each call, so there is no cached copy to invalidate.
// insert_function() stands apart: it doesn't consult the catalog and just queues a request on the
// engine.
struct FixedEntry {
  std::string_view name;
  std::string_view category;
  std::string_view signature;
  std::string_view description;
};

// The functions the evaluator computes itself, as the catalog lists them
// when the registry has no row of that name.
constexpr std::array<FixedEntry, 38> kEvaluatorEntries = {{
    {"IF", "Logical", "IF(logical_test, [value_if_true], [value_if_false])",
     "Returns one value if a condition is true and another if it's false."},
    {"IFS", "Logical", "IFS(test1, value1, ...)", "Returns the value of the first true condition."},
    {"IFERROR", "Logical", "IFERROR(value, value_if_error)", "Returns a fallback when a value is an error."},
    {"IFNA", "Logical", "IFNA(value, value_if_na)", "Returns a fallback when a value is #N/A."},
    {"CHOOSE", "Lookup", "CHOOSE(index_num, value1, [value2], ...)", "Picks a value from a list by position."},
    {"SWITCH", "Logical", "SWITCH(expression, value1, result1, ..., [default])",
     "Matches a value against a list of cases."},
    {"ROW", "Lookup", "ROW([reference])", "Row number of a reference."},
    {"COLUMN", "Lookup", "COLUMN([reference])", "Column number of a reference."},
    {"ROWS", "Lookup", "ROWS(array)", "Number of rows in a reference or array."},
    {"COLUMNS", "Lookup", "COLUMNS(array)", "Number of columns in a reference or array."},
    {"OFFSET", "Lookup", "OFFSET(reference, rows, cols, [height], [width])",
     "A reference shifted from a starting point."},
    {"INDIRECT", "Lookup", "INDIRECT(ref_text, [a1])", "The reference named by a text string."},
    {"INDEX", "Lookup", "INDEX(array, row_num, [column_num], [area_num])", "The value or reference at a position."},
    {"SUBTOTAL", "MathTrig", "SUBTOTAL(function_num, ref1, ...)", "A subtotal that can skip hidden rows."},
    {"AGGREGATE", "MathTrig", "AGGREGATE(function_num, options, ref1, ...)",
     "An aggregate that can skip hidden rows and errors."},
    {"TEXT", "Text", "TEXT(value, format_text)", "Formats a number as text."},
    {"LET", "Logical", "LET(name1, value1, ..., calculation)", "Names intermediate results."},
    {"LAMBDA", "Logical", "LAMBDA([parameter1, ...], calculation)", "Creates a reusable custom function."},
    {"MAP", "Logical", "MAP(array1, ..., lambda)", "Applies a LAMBDA to each value."},
    {"REDUCE", "Logical", "REDUCE(initial_value, array, lambda)", "Accumulates an array into one value."},
    {"SCAN", "Logical", "SCAN(initial_value, array, lambda)", "Running accumulation of an array."},
    {"BYROW", "Logical", "BYROW(array, lambda)", "Applies a LAMBDA to each row."},
    {"BYCOL", "Logical", "BYCOL(array, lambda)", "Applies a LAMBDA to each column."},
    {"MAKEARRAY", "Logical", "MAKEARRAY(rows, cols, lambda)", "Builds an array from a LAMBDA."},
    {"ARRAYFORMULA", "Lookup", "ARRAYFORMULA(expression)",
     "Evaluates a range or expression using the native array and spill engine."},
    {"SPARKLINE", "Web", "SPARKLINE(data, [options])",
     "Draws a line, column, bar or win/loss chart inside a cell."},
    {"GETPIVOTDATA", "Lookup", "GETPIVOTDATA(data_field, pivot_table, [field, item], ...)",
     "Returns a visible PivotTable result from its last report snapshot."},
    {"CELL", "Information", "CELL(info_type, [reference])", "Information about a cell."},
    {"ISDATE", "Information", "ISDATE(value)", "Tests date text or a date-formatted numeric value."},
    {"TO_TEXT", "Text", "TO_TEXT(value)", "Converts numbers to text while retaining their display format."},
    {"ISREF", "Information", "ISREF(value)", "TRUE for references."},
    {"ISFORMULA", "Information", "ISFORMULA(reference)", "TRUE when the cell has a formula."},
    {"FORMULATEXT", "Lookup", "FORMULATEXT(reference)", "The formula of a cell as text."},
    {"SHEET", "Information", "SHEET([value])", "Sheet number."},
    {"SHEETS", "Information", "SHEETS([reference])", "Number of sheets."},
    {"AREAS", "Lookup", "AREAS(reference)", "Number of areas in a reference."},
    {"TRIMRANGE", "Lookup", "TRIMRANGE(range, [trim_rows], [trim_cols])",
     "A range or array without its blank outer rows and columns."},
    {"ISOMITTED", "Information", "ISOMITTED(argument)", "TRUE when a LAMBDA argument was left out."},
}};

// Functions whose results come from the host's external-formula provider.
// (The evaluator's own names are all in the table above, so only these can
// still be missing when the special names are added.)
constexpr std::array<std::string_view, 22> kExternalNames = {
    "AI",          "CALL",          "CUBEKPIMEMBER",   "CUBEMEMBER", "CUBEMEMBERPROPERTY", "CUBERANKEDMEMBER",
    "CUBESET",     "CUBESETCOUNT",  "CUBEVALUE",       "DETECTLANGUAGE", "GOOGLEFINANCE", "GOOGLETRANSLATE",
    "IMAGE",       "IMPORTDATA",    "IMPORTFEED",      "IMPORTHTML", "IMPORTRANGE",        "IMPORTXML",
    "REGISTER.ID", "STOCKHISTORY",  "TRANSLATE",       "WEBSERVICE",
};

// Shared by the rows made from kExternalNames, since that list holds nothing but names.
// function_catalog_json() supplies the rest, so AI without a registry row is listed under Special
// with the signature AI(...).
constexpr std::string_view kSpecialDescription = "Special formula handled by the calculation engine.";

// Owns its text, unlike FixedEntry, whose views point at string literals. A signature such as
// AI(...) is assembled at run time, and a view of it would dangle once the temporary string is
// gone.
struct Entry {
  std::string name;
  std::string category;
  std::string signature;
  std::string description;
};

// filter_function_catalog() looks up category, description and name by these exact keys. A key
// renamed only here would read as empty text there, and filters would stop matching without any
// error.
JsonValue entry_json(const Entry& e) {
  JsonValue out = JsonValue::object();
  out.set_ordered("category", e.category);
  out.set_ordered("description", e.description);
  out.set_ordered("name", e.name);
  out.set_ordered("signature", e.signature);
  return out;
}

// Yields empty text when the entry isn't an object, lacks the key or holds something other than a
// string. A malformed entry therefore fails any non-empty filter instead of raising an error.
std::string lowered_member(const JsonValue& entry, std::string_view key) {
  const JsonValue* v = entry.is_object() ? entry.find(key) : nullptr;
  return v != nullptr && v->is_string() ? core::to_ascii_lower(v->as_string()) : std::string();
}

CommandResult<JsonValue> list_functions(Engine&, const JsonValue& params) {
  std::optional<std::string> category = arg_str(params, "category");
  std::optional<std::string> search = arg_str(params, "search");
  // The filter lowercases the entry's side only, so the request's side has to be lowered before
  // the call. Otherwise a category given as Lookup would be compared with lookup and match
  // nothing.
  if (category) category = core::to_ascii_lower(*category);
  if (search) search = core::to_ascii_lower(*search);
  // The views point into the local strings category and search, which stay alive until the call
  // returns. An absent filter is passed on as nullopt, which means no restriction.
  return filter_function_catalog(function_catalog_json(),
                                 category ? std::optional<std::string_view>(*category) : std::nullopt,
                                 search ? std::optional<std::string_view>(*search) : std::nullopt);
}

// Both branches only queue a host request; no cell is written here, and the command's own result
// carries no data.
CommandResult<JsonValue> insert_function(Engine& engine, const JsonValue& params) {
  if (std::optional<std::string> name = arg_str(params, "name")) {
    // The name changes in case alone: vlookup becomes =VLOOKUP( with the parenthesis left open,
    // ready for the arguments to be typed.
    engine.push_host_request(HostRequest::begin_edit("=" + core::to_ascii_upper(*name) + "("));
  } else {
    engine.push_host_request(HostRequest::open_dialog("insertFunction", JsonValue::object()));
  }
  return JsonValue();
}

// These ids also appear as rows in formulas_commands(), so renaming a command means changing both
// places. The array's length is deduced, so a new handler needs no count to be updated.
constexpr std::array kHandlers = {
    FormulasHandler{"formulas.insertFunction", insert_function},
    FormulasHandler{"formulas.functions", list_functions},
};

}  // namespace

// Sources are read in order of precedence: registry, evaluator table, external names. The first
// source to supply a name decides its category, signature and description.
JsonValue function_catalog_json() {
  std::vector<Entry> entries;
  std::unordered_set<std::string> names;
  for (const functions::FunctionSpec& spec : functions::function_table()) {
    entries.push_back(Entry{std::string(spec.name), std::string(functions::category_text(spec.category)),
                            std::string(spec.signature), std::string(spec.description)});
    // Registry rows are added without a check, but their names are recorded so that the two later
    // loops can recognise them.
    names.insert(std::string(spec.name));
  }
  for (const FixedEntry& fixed : kEvaluatorEntries) {
    // insert() reports false for a name already present. If the registry has a row for IF, the
    // fixed IF row is dropped here and the registry's text stays.
    if (!names.insert(std::string(fixed.name)).second) continue;
    entries.push_back(Entry{std::string(fixed.name), std::string(fixed.category), std::string(fixed.signature),
                            std::string(fixed.description)});
  }
  for (std::string_view name : kExternalNames) {
    if (!names.insert(std::string(name)).second) continue;
    entries.push_back(
        Entry{std::string(name), "Special", std::string(name) + "(...)", std::string(kSpecialDescription)});
  }
  // Names compare byte by byte, so IF, IFERROR, IFNA and IFS come out in that order. Stability
  // keeps rows of equal name in the order they were added.
  std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.name < b.name; });
  JsonValue out = JsonValue::array();
  out.items().reserve(entries.size());
  for (const Entry& e : entries) out.items().push_back(entry_json(e));
  return out;
}

// Expects category and search already in lower case. An entry must pass both filters when both are
// given, and a catalog that isn't an array gives an empty array.
JsonValue filter_function_catalog(const JsonValue& catalog, std::optional<std::string_view> category,
                                  std::optional<std::string_view> search) {
  JsonValue out = JsonValue::array();
  if (!catalog.is_array()) return out;
  for (const JsonValue& entry : catalog.items()) {
    // The whole category has to match: mathtrig selects MathTrig, while math selects nothing from
    // it.
    if (category && lowered_member(entry, "category") != *category) continue;
    // A substring in either the name or the description is enough. Searching for lambda keeps
    // LAMBDA by its name and the fixed MAP row by its description. An empty search is found in any
    // text, so it excludes nothing.
    if (search && lowered_member(entry, "name").find(*search) == std::string::npos &&
        lowered_member(entry, "description").find(*search) == std::string::npos) {
      continue;
    }
    out.items().push_back(entry);
  }
  return out;
}

// The handlers have internal linkage, so this span is how code elsewhere reaches them. It views a
// constant with static lifetime and stays valid after the return.
std::span<const FormulasHandler> catalog_handlers() { return kHandlers; }

}  // namespace tabloom::engine
