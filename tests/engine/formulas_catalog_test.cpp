// The function catalog and its commands: registry rows first, the
// evaluator's own functions and the external-provider names only where the
// registry has no row, byte-order sorting, the category and search filters,
// Insert Function's host requests, and the formulas command table.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/json.h"
#include "engine/engine.h"
#include "engine/executor.h"
#include "engine/formulas_catalog.h"
#include "engine/registry.h"
#include "functions/registry.h"
#include "engine_test_util.h"

namespace tabloom::engine {
namespace {

using namespace test_util;

using core::json::JsonValue;

functions::FunctionSpec spec(std::string_view name, functions::FunctionCategory category, std::string_view signature,
                             std::string_view description) {
  functions::FunctionSpec s;
  s.name = name;
  s.category = category;
  s.signature = signature;
  s.description = description;
  return s;
}

// A registry of three rows: IF shadows the evaluator's entry, WEBSERVICE
// shadows the external-provider entry.
class CatalogTest : public ::testing::Test {
 protected:
  functions::FunctionRegistry registry{std::vector<functions::FunctionSpec>{
      spec("SUM", functions::FunctionCategory::MathTrig, "SUM(number1, ...)", "Adds its arguments."),
      spec("IF", functions::FunctionCategory::Information, "IF(x)", "Registry IF."),
      spec("WEBSERVICE", functions::FunctionCategory::Web, "WEBSERVICE(url)", "Fetches a URL."),
  }};
  functions::ScopedRegistryOverride scoped{registry};

  static std::vector<std::string> names(const JsonValue& list) {
    std::vector<std::string> out;
    for (const JsonValue& e : list.items()) out.push_back(e.find("name")->as_string());
    return out;
  }
  static const JsonValue* entry(const JsonValue& list, std::string_view name) {
    for (const JsonValue& e : list.items()) {
      if (e.find("name")->as_string() == name) return &e;
    }
    return nullptr;
  }
};

TEST_F(CatalogTest, JoinsRegistryEvaluatorAndExternalEntriesSortedByName) {
  const JsonValue catalog = function_catalog_json();
  const std::vector<std::string> all = names(catalog);
  // 3 registry rows + 37 evaluator entries (IF is the registry's) + 21 external names (WEBSERVICE too).
  EXPECT_EQ(all.size(), 3u + 37u + 21u);
  EXPECT_TRUE(std::is_sorted(all.begin(), all.end()));
  EXPECT_EQ(std::adjacent_find(all.begin(), all.end()), all.end());
  const auto if_at = std::find(all.begin(), all.end(), "IF");
  ASSERT_NE(if_at, all.end());
  EXPECT_EQ(std::vector<std::string>(if_at, if_at + 4), (std::vector<std::string>{"IF", "IFERROR", "IFNA", "IFS"}));

  struct Expected {
    std::string name;
    std::string json;
  };
  const std::vector<Expected> expected = {
      {"IF", R"j({"category":"Information","description":"Registry IF.","name":"IF","signature":"IF(x)"})j"},
      {"IFNA",
       R"j({"category":"Logical","description":"Returns a fallback when a value is #N/A.","name":"IFNA","signature":"IFNA(value, value_if_na)"})j"},
      {"WEBSERVICE",
       R"j({"category":"Web","description":"Fetches a URL.","name":"WEBSERVICE","signature":"WEBSERVICE(url)"})j"},
      {"IMPORTXML",
       R"j({"category":"Special","description":"Special formula handled by the calculation engine.","name":"IMPORTXML","signature":"IMPORTXML(...)"})j"},
      {"REGISTER.ID",
       R"j({"category":"Special","description":"Special formula handled by the calculation engine.","name":"REGISTER.ID","signature":"REGISTER.ID(...)"})j"},
      {"SUBTOTAL",
       R"j({"category":"MathTrig","description":"A subtotal that can skip hidden rows.","name":"SUBTOTAL","signature":"SUBTOTAL(function_num, ref1, ...)"})j"},
  };
  for (const Expected& e : expected) {
    SCOPED_TRACE(e.name);
    const JsonValue* found = entry(catalog, e.name);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(core::json::to_string(*found), e.json);
  }
}

TEST_F(CatalogTest, FunctionsCommandFiltersByCategoryAndSearch) {
  Engine engine;  // no workbook: the listing is always available
  struct Case {
    std::string params;
    std::vector<std::string> names;
  };
  const std::vector<Case> cases = {
      {R"j({"category":"mathtrig"})j", {"AGGREGATE", "SUBTOTAL", "SUM"}},
      {R"j({"category":"MathTrig"})j", {"AGGREGATE", "SUBTOTAL", "SUM"}},
      {R"j({"category":"Math"})j", {}},
      {R"j({"search":"Sum"})j", {"SUM"}},
      {R"j({"search":"SUBTOT"})j", {"SUBTOTAL"}},
      {R"j({"search":"a url"})j", {"WEBSERVICE"}},
      {R"j({"category":"special","search":"cube"})j",
       {"CUBEKPIMEMBER", "CUBEMEMBER", "CUBEMEMBERPROPERTY", "CUBERANKEDMEMBER", "CUBESET", "CUBESETCOUNT",
        "CUBEVALUE"}},
      {R"j({"category":7,"search":"lambda argument"})j", {"ISOMITTED"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.params);
    CommandResult<JsonValue> r = dispatch_command(engine, "formulas.functions", js(c.params));
    ASSERT_TRUE(r.ok()) << r.error().text();
    EXPECT_EQ(names(r.value()), c.names);
  }
  CommandResult<JsonValue> all = dispatch_command(engine, "formulas.functions", JsonValue::object());
  ASSERT_TRUE(all.ok());
  EXPECT_EQ(all.value(), function_catalog_json());
}

TEST(InsertFunction, AsksTheHostAndLeavesTheWorkbook) {
  struct Case {
    std::string params;
    HostRequest request;
  };
  const std::vector<Case> cases = {
      {R"j({"name":"vlookup"})j", HostRequest::begin_edit("=VLOOKUP(")},
      {R"j({"name":"not.a_function"})j", HostRequest::begin_edit("=NOT.A_FUNCTION(")},
      {"{}", HostRequest::open_dialog("insertFunction", JsonValue::object())},
      {R"j({"name":3})j", HostRequest::open_dialog("insertFunction", JsonValue::object())},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.params);
    Engine engine;
    engine.new_workbook();
    const WorkbookRef before = engine.active_document()->workbook;
    CommandResult<JsonValue> r = dispatch_command(engine, "formulas.insertFunction", js(c.params));
    ASSERT_TRUE(r.ok()) << r.error().text();
    EXPECT_TRUE(r.value().is_null());
    EXPECT_EQ(engine.active_document()->workbook, before);
    EXPECT_TRUE(engine.active_document()->undo.empty());
    const std::vector<HostRequest> requests = engine.take_host_requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0], c.request);
  }
}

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
      {"formulas.insertFunction", "Insert Function\u2026", {"Formulas", "Function Library"}, "Shift+F3", true, true,
       true},
      {"formulas.functions", "List Functions", {}, std::nullopt, false, false, false},
      {"formulas.evaluateFormula", "Evaluate Formula", {"Formulas", "Formula Auditing"}, std::nullopt, false, false,
       true},
      {"formulas.evaluate", "Evaluate", {}, std::nullopt, false, false, true},
  };
  const std::vector<CommandDescriptor> rows = formulas_commands();
  ASSERT_EQ(rows.size(), expected.size());
  const Engine no_workbook;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(expected[i].id);
    EXPECT_EQ(rows[i].id, expected[i].id);
    EXPECT_EQ(rows[i].label, expected[i].label);
    EXPECT_EQ(std::vector<std::string>(rows[i].menu.begin(), rows[i].menu.end()), expected[i].menu);
    EXPECT_EQ(rows[i].shortcut ? std::optional<std::string>(*rows[i].shortcut) : std::nullopt, expected[i].shortcut);
    EXPECT_EQ(rows[i].recordable(), expected[i].recordable);
    EXPECT_EQ(rows[i].undoable(), expected[i].undoable);
    EXPECT_NE(rows[i].handler, nullptr);
    EXPECT_FALSE(rows[i].params.empty());
    EXPECT_EQ(rows[i].enabled(no_workbook).has_value(), expected[i].needs_workbook);
  }
}

}  // namespace
}  // namespace tabloom::engine
