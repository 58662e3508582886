// The function catalog and its listing: every row implemented exactly once
// (by the evaluator or the registry) and no implementation without a row,
// translated names known to the catalog, one listing entry per row in byte
// order, the category and search filters, and the formulas command table.
// Insert Function's host requests are in formulas_catalog.cases.
#include "engine/cmd/internal/module_tables.h"
#include "engine/formulas/internal/formulas_catalog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "calc/dispatch.h"
#include "core/json.h"
#include "engine/engine.h"
#include "engine/executor.h"
#include "engine/registry.h"
#include "engine_test_util.h"
#include "formula/language.h"
#include "functions/catalog.h"
#include "functions/named_impl.h"
#include "functions/registry.h"

namespace tabloom::engine {
namespace formulas_catalog_test {
namespace {

using namespace test_util;

using core::json::JsonValue;

using functions::CallRoute;
using functions::CatalogRow;
using functions::FunctionCategory;
using functions::FunctionFamily;

// The upper argument limit of rows that take any number of arguments.
constexpr std::uint64_t kAny = functions::kUnboundedArgs;

// A catalog of a few rows of each kind, out of name order.
constexpr CatalogRow kRows[] = {
    {"SUM", FunctionFamily::Math, FunctionCategory::MathTrig, 1, kAny, "A", false, CallRoute::Registry,
     "SUM(number1, ...)", "Adds its arguments."},
    {"IF", FunctionFamily::Information, FunctionCategory::Logical, 2, 3, "A", false, CallRoute::Evaluator,
     "IF(x)", "Chooses by a test."},
    {"WEBSERVICE", FunctionFamily::Information, FunctionCategory::Web, 1, 1, "S", false, CallRoute::External,
     "WEBSERVICE(url)", "Fetches a URL."},
    {"IMPORTXML", FunctionFamily::External, FunctionCategory::Special, 0, kAny, "", false,
     CallRoute::External, "IMPORTXML(...)", "Special formula handled by the calculation engine."},
    {"SUBTOTAL", FunctionFamily::Evaluator, FunctionCategory::MathTrig, 0, kAny, "", false,
     CallRoute::Evaluator, "SUBTOTAL(function_num, ref1, ...)", "A subtotal that can skip hidden rows."},
    {"IFNA", FunctionFamily::Information, FunctionCategory::Logical, 2, 2, "S", false, CallRoute::Evaluator,
     "IFNA(value, value_if_na)", "Returns a fallback when a value is #N/A."},
    {"ISOMITTED", FunctionFamily::Evaluator, FunctionCategory::Information, 0, kAny, "", false,
     CallRoute::Evaluator, "ISOMITTED(argument)", "TRUE when a LAMBDA argument was left out."},
};

// Keeps the order of the listing, so comparing the result checks the order as well as the content.
// Each entry must have a "name", as the lookup is used without a null check.
std::vector<std::string> names(const JsonValue& list) {
  std::vector<std::string> out;
  for (const JsonValue& e : list.items()) out.push_back(e.find("name")->as_string());
  return out;
}

// The result points into `list`, which must outlive it; it is null when no entry has that name.
const JsonValue* entry(const JsonValue& list, std::string_view name) {
  for (const JsonValue& e : list.items()) {
    if (e.find("name")->as_string() == name) return &e;
  }
  return nullptr;
}

// kRows is out of name order, so the expected list comes out only if the listing sorts it. A name
// that is the start of another comes first: IF before IFNA.
TEST(CatalogTest, ListsEveryRowSortedByName) {
  const JsonValue catalog = function_catalog_json(kRows);
  EXPECT_EQ(names(catalog), (std::vector<std::string>{"IF", "IFNA", "IMPORTXML", "ISOMITTED", "SUBTOTAL",
                                                      "SUM", "WEBSERVICE"}));
  struct Expected {
    std::string name;
    std::string json;
  };
  // The exact text shows that an entry has four fields only: the family, argument limits and call
  // route of a row are not listed. The rows cover each call route but the registry's.
  const std::vector<Expected> expected = {
      {"IF",
       R"j({"category":"Logical","description":"Chooses by a test.","name":"IF","signature":"IF(x)"})j"},
      {"WEBSERVICE",
       R"j({"category":"Web","description":"Fetches a URL.","name":"WEBSERVICE","signature":"WEBSERVICE(url)"})j"},
      {"IMPORTXML",
       R"j({"category":"Special","description":"Special formula handled by the calculation engine.","name":"IMPORTXML","signature":"IMPORTXML(...)"})j"},
      {"SUBTOTAL",
       R"j({"category":"MathTrig","description":"A subtotal that can skip hidden rows.","name":"SUBTOTAL","signature":"SUBTOTAL(function_num, ref1, ...)"})j"},
  };
  for (const Expected& e : expected) {
    SCOPED_TRACE(e.name);
    const JsonValue* found = entry(catalog, e.name);
    // Stops the test here, since the next line reads through the pointer.
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(core::json::to_string(*found), e.json);
  }
  // The program's listing: one entry per catalog row, in byte order.
  const std::vector<std::string> all = names(function_catalog_json());
  // Without an argument the function lists the program's own catalog; equal sizes mean that no row
  // was dropped or added.
  EXPECT_EQ(all.size(), functions::function_catalog().size());
  EXPECT_TRUE(std::is_sorted(all.begin(), all.end()));
  // is_sorted accepts equal neighbours, so duplicates need this check of their own; in a sorted
  // list they would stand side by side.
  EXPECT_EQ(std::adjacent_find(all.begin(), all.end()), all.end());
}

// The filters are given in lower case here, as the filter function expects them; lower-casing what
// a user typed is left to the command.
TEST(CatalogTest, FiltersByCategoryAndSearch) {
  const JsonValue catalog = function_catalog_json(kRows);
  struct Case {
    std::optional<std::string_view> category;
    std::optional<std::string_view> search;
    std::vector<std::string> names;
  };
  // A category must match as a whole, so "math" finds nothing where "mathtrig" finds two rows. A
  // search matches part of a name or of a description, whatever its case there: "a url" finds
  // WEBSERVICE through "Fetches a URL." Given both, a row must satisfy both.
  const std::vector<Case> cases = {
      {"mathtrig", std::nullopt, {"SUBTOTAL", "SUM"}},
      {"math", std::nullopt, {}},
      {std::nullopt, "sum", {"SUM"}},
      {std::nullopt, "subtot", {"SUBTOTAL"}},
      {std::nullopt, "a url", {"WEBSERVICE"}},
      {"special", "import", {"IMPORTXML"}},
      {std::nullopt, "lambda argument", {"ISOMITTED"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.category.value_or("-")) + " " + std::string(c.search.value_or("-")));
    EXPECT_EQ(names(filter_function_catalog(catalog, c.category, c.search)), c.names);
  }
}

// A search lists the function of that name first, then names starting with
// it, names holding it, and functions found only by their description.
TEST(CatalogTest, SearchListsTheExactNameThenPrefixesThenTheRest) {
  // Runs on the program's catalog, since kRows has only one name with SUM in it and could not show
  // the order of the groups.
  const std::vector<std::string> found = names(filter_function_catalog(function_catalog_json(), std::nullopt, "sum"));
  // Guards the fixed indexes and back() below against a short result.
  ASSERT_GE(found.size(), 4u);
  EXPECT_EQ(found[0], "SUM");
  EXPECT_EQ(found[1], "SUMIF");
  // Restates the expected order independently of the filter: 0 for the exact name, 1 for a name
  // that starts with it, 2 for one that holds it further on, 3 for a match in the description
  // only.
  auto rank = [](const std::string& name) {
    if (name == "SUM") return 0;
    if (name.starts_with("SUM")) return 1;
    return name.find("SUM") != std::string::npos ? 2 : 3;
  };
  for (std::size_t i = 1; i < found.size(); ++i) {
    const int before = rank(found[i - 1]);
    const int now = rank(found[i]);
    // The rank may stay or rise but never fall, so the four groups cannot mix.
    EXPECT_LE(before, now) << found[i - 1] << " before " << found[i];
    if (before == now) {
      // Within a group the names must rise strictly, which also rules out a function listed twice.
      EXPECT_LT(found[i - 1], found[i]);
    }
  }
  // DSUM holds the text past its start, so it shows that the third group is not empty.
  EXPECT_NE(std::find(found.begin(), found.end(), "DSUM"), found.end());
  // The last entry has the highest rank, so a 3 here proves that descriptions were searched too.
  EXPECT_EQ(rank(found.back()), 3) << "some function is found by its description only";
  const JsonValue catalog = function_catalog_json(kRows);
  EXPECT_EQ(names(filter_function_catalog(catalog, std::nullopt, "sub")), (std::vector<std::string>{"SUBTOTAL"}));
  // No name here is "A" or starts with it. IFNA and SUBTOTAL hold an A in the name and come first;
  // the other five match through their descriptions, and each group is in name order.
  EXPECT_EQ(names(filter_function_catalog(catalog, std::nullopt, "a")),
            (std::vector<std::string>{"IFNA", "SUBTOTAL", "IF", "IMPORTXML", "ISOMITTED", "SUM", "WEBSERVICE"}));
}

TEST(CatalogTest, FunctionsCommandLowerCasesItsFilters) {
  Engine engine;  // no workbook: the listing is always available
  struct Case {
    std::string params;
    std::optional<std::string_view> category;
    std::optional<std::string_view> search;
  };
  // A value of the wrong type counts as not given: with category 7 only the search applies and no
  // error is returned.
  const std::vector<Case> cases = {
      {R"j({"category":"MathTrig"})j", "mathtrig", std::nullopt},
      {R"j({"category":"Math"})j", "math", std::nullopt},
      {R"j({"search":"SUBTOT"})j", std::nullopt, "subtot"},
      {R"j({"category":"special","search":"cube"})j", "special", "cube"},
      {R"j({"category":7,"search":"lambda argument"})j", std::nullopt, "lambda argument"},
  };
  const JsonValue catalog = function_catalog_json();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.params);
    CommandResult<JsonValue> r = dispatch_command(engine, "formulas.functions", js(c.params));
    ASSERT_TRUE(r.ok()) << r.error().text();
    // The expected listing uses filters already in lower case, so mixed-case parameters match only
    // if the command lower-cases them. "Math" stays without a match even then, as part of a
    // category is not enough.
    EXPECT_EQ(r.value(), filter_function_catalog(catalog, c.category, c.search));
  }
  // Without parameters nothing is filtered and the whole listing comes back.
  CommandResult<JsonValue> all = dispatch_command(engine, "formulas.functions", JsonValue::object());
  ASSERT_TRUE(all.ok());
  EXPECT_EQ(all.value(), catalog);
}

// Every catalog row has one implementation that takes its calls: the
// evaluator's handler for an evaluator-handled row (one handler per name),
// else the registry's (one implementation per name, in a registry family);
// no handler or implementation is left without a row, and the registry holds
// exactly the registry families' rows, in catalog order.
TEST(CatalogTest, EveryRowHasExactlyOneImplementation) {
  // Counts instead of a plain set, so that a name with two handlers shows as 2.
  std::map<std::string_view, int> handlers;
  for (const calc::SpecialFunction& f : calc::special_function_table()) ++handlers[f.name];
  std::map<std::string_view, int> impls;
  // All tables are counted into one map, so a name repeated in a different table is found as well
  // as one repeated in the same table.
  for (std::span<const functions::NamedImpl> table : functions::implementation_tables()) {
    for (const functions::NamedImpl& impl : table) {
      ++impls[impl.name];
      EXPECT_NE(impl.implementation, nullptr) << impl.name;
    }
  }
  std::set<std::string_view> names;
  // Collected in catalog order during the loop, for the comparison with the function table at the
  // end.
  std::vector<std::string_view> registry_rows;
  for (const CatalogRow& row : functions::function_catalog()) {
    SCOPED_TRACE(std::string(row.name));
    EXPECT_TRUE(names.insert(row.name).second) << "named twice";
    // Checks both directions at once: a handler for a row not marked as evaluator-handled fails
    // just as a marked row without one does. count() looks the name up without adding an entry,
    // which operator[] would do.
    EXPECT_EQ(handlers.count(row.name) != 0, row.evaluator_handled());
    if (row.evaluator_handled()) {
      EXPECT_EQ(handlers[row.name], 1);
    }
    // A row of a registry family needs its registry entry whether or not the evaluator handles it
    // too. A row of another family must have no entry there, so a handler is its only way to be
    // called.
    if (functions::is_registry_family(row.family)) {
      EXPECT_EQ(impls[row.name], 1);
      registry_rows.push_back(row.name);
    } else {
      EXPECT_EQ(impls.count(row.name), 0u);
      EXPECT_TRUE(row.evaluator_handled());
    }
    // The signature must open with the row's own name and a bracket, so a row copied from another
    // with its old signature is caught.
    EXPECT_TRUE(row.signature.starts_with(std::string(row.name) + "(")) << row.signature;
    EXPECT_FALSE(row.description.empty());
    EXPECT_LE(row.min_args, row.max_args);
  }
  // The loop above started from the rows and cannot see a handler whose name has no row; this one
  // starts from the handlers.
  for (const auto& [name, count] : handlers)
    EXPECT_TRUE(names.count(name)) << "handler without a row: " << name;
  for (const auto& [name, count] : impls)
    EXPECT_TRUE(names.count(name)) << "implementation without a row: " << name;
  std::vector<std::string_view> registered;
  for (const functions::FunctionSpec& spec : functions::function_table()) registered.push_back(spec.name);
  // Comparing the vectors checks order as well as membership, so a row moved within the catalog
  // must move in the function table too.
  EXPECT_EQ(registered, registry_rows);
}

// The formula languages translate only names the catalog knows.
TEST(CatalogTest, TranslatedNamesAreCatalogRows) {
  // The languages are listed by hand, so a further one is checked only once it is added here.
  for (formula::FormulaLanguage lang :
       {formula::FormulaLanguage::Spanish, formula::FormulaLanguage::German}) {
    for (const formula::FunctionNamePair& pair : formula::function_name_table(lang)) {
      EXPECT_NE(functions::find_catalog_row(pair.english), nullptr) << pair.english;
    }
  }
}

// Rows are compared by position, so a command added, removed or moved in the table needs the same
// change at the same place in `expected`.
TEST(FormulasTable, RegistersTheBuiltCommandsInTableOrder) {
  struct Row {
    std::string id;
    std::string label;
    std::vector<std::string> menu;
    std::optional<std::string> shortcut;
    bool recordable;
    bool undoable;
    bool needs_workbook;
  };
  const std::vector<Row> expected = {
      {"formulas.autoSum", "AutoSum", {"Formulas", "Function Library"}, "Cmd+Shift+T", true, true, true},
      {"formulas.insertFunction",
       "Insert Function\u2026",
       {"Formulas", "Function Library"},
       "Shift+F3",
       true,
       true,
       true},
      {"formulas.functions", "List Functions", {}, std::nullopt, false, false, false},
      {"formulas.defineName",
       "Define Name\u2026",
       {"Formulas", "Defined Names"},
       std::nullopt,
       true,
       true,
       true},
      {"formulas.deleteName", "Delete Name", {}, std::nullopt, true, true, true},
      {"formulas.nameManager", "Name Manager", {"Formulas", "Defined Names"}, "Cmd+F3", false, false, true},
      {"formulas.createFromSelection",
       "Create from Selection",
       {"Formulas", "Defined Names"},
       "Cmd+Shift+F3",
       true,
       true,
       true},
      {"formulas.tracePrecedents",
       "Trace Precedents",
       {"Formulas", "Formula Auditing"},
       std::nullopt,
       false,
       false,
       true},
      {"formulas.traceDependents",
       "Trace Dependents",
       {"Formulas", "Formula Auditing"},
       std::nullopt,
       false,
       false,
       true},
      {"formulas.traceError",
       "Trace Error",
       {"Formulas", "Formula Auditing"},
       std::nullopt,
       false,
       false,
       true},
      {"formulas.removeArrows",
       "Remove Arrows",
       {"Formulas", "Formula Auditing"},
       std::nullopt,
       true,
       false,
       true},
      {"formulas.showFormulas",
       "Show Formulas",
       {"Formulas", "Formula Auditing"},
       "Ctrl+`",
       true,
       true,
       true},
      {"formulas.errorChecking",
       "Error Checking",
       {"Formulas", "Formula Auditing"},
       std::nullopt,
       false,
       false,
       true},
      {"formulas.evaluateFormula",
       "Evaluate Formula",
       {"Formulas", "Formula Auditing"},
       std::nullopt,
       false,
       false,
       true},
      {"formulas.evaluate", "Evaluate", {}, std::nullopt, false, false, true},
      {"formulas.externalData.status", "External Formula Status", {}, std::nullopt, false, false, true},
      {"formulas.externalData.pending", "Pending External Formulas", {}, std::nullopt, false, false, true},
      {"formulas.externalData.setResult", "Set External Formula Result", {}, std::nullopt, true, true, true},
      {"formulas.externalData.clearResult",
       "Clear External Formula Result",
       {},
       std::nullopt,
       true,
       true,
       true},
      {"formulas.externalData.refresh",
       "Refresh External Formulas",
       {"Data", "Queries & Connections"},
       std::nullopt,
       true,
       false,
       true},
      {"formulas.calculateNow", "Calculate Now", {"Formulas", "Calculation"}, "F9", true, false, true},
      {"formulas.calculateSheet",
       "Calculate Sheet",
       {"Formulas", "Calculation"},
       "Shift+F9",
       true,
       false,
       true},
      {"formulas.calculationOptions",
       "Calculation Options",
       {"Formulas", "Calculation"},
       std::nullopt,
       true,
       true,
       true},
  };
  const std::vector<CommandDescriptor> rows = formulas_commands();
  // The loop below indexes both lists with one counter, so a difference in length has to end the
  // test first.
  ASSERT_EQ(rows.size(), expected.size());
  // No workbook is ever opened in it, so whatever each command says about being enabled depends on
  // that alone.
  const Engine no_workbook;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(expected[i].id);
    EXPECT_EQ(rows[i].id, expected[i].id);
    EXPECT_EQ(rows[i].label, expected[i].label);
    EXPECT_EQ(std::vector<std::string>(rows[i].menu.begin(), rows[i].menu.end()), expected[i].menu);
    // Rebuilt as an optional of std::string so that the text is compared; a missing shortcut stays
    // nullopt and must be missing in `expected` too.
    EXPECT_EQ(rows[i].shortcut ? std::optional<std::string>(*rows[i].shortcut) : std::nullopt,
              expected[i].shortcut);
    EXPECT_EQ(rows[i].recordable(), expected[i].recordable);
    EXPECT_EQ(rows[i].undoable(), expected[i].undoable);
    EXPECT_NE(rows[i].handler, nullptr);
    // enabled() returns a value when the command is refused and nothing when it may run.
    // formulas.functions is the one row expected to run without a workbook.
    EXPECT_EQ(rows[i].enabled(no_workbook).has_value(), expected[i].needs_workbook);
  }
}

}  // namespace
}  // namespace formulas_catalog_test
}  // namespace tabloom::engine
