// Typed command parameters: the executor's check before a handler runs, the
// refusals of values outside a parameter's choices or bounds (at the top
// level and inside the objects some handlers read), lookup by id, and the
// consistency of every row's specs.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "engine/document.h"
#include "engine/engine.h"
#include "engine/executor.h"
#include "engine/registry.h"
#include "engine_test_util.h"
#include "model/sheet.h"
#include "model/workbook.h"

namespace tabloom::engine {
namespace param_specs_test {
namespace {

using namespace test_util;
using core::json::JsonValue;

class ParamSpecsTest : public ::testing::Test {
 protected:
  Engine engine;
  void SetUp() override {
    engine.new_workbook();
    ASSERT_TRUE(dispatch_command(engine, "range.setValues",
                                 js(R"({"range": "A1", "values": [["Name", "Qty"], ["b", 2], ["a", 3], ["c", 1]]})"))
                    .ok());
  }

  // The refusal text, after checking that the call changed nothing.
  std::string refusal(std::string_view id, std::string_view params) {
    const WorkbookRef before = engine.active_document()->workbook;
    const std::size_t journal = engine.journal.size();
    CommandResult<JsonValue> r = dispatch_command(engine, id, js(params));
    if (r.ok()) return "(accepted)";
    EXPECT_EQ(engine.active_document()->workbook, before) << id << " " << params;
    EXPECT_EQ(engine.journal.size(), journal) << id << " " << params;
    return r.error().text();
  }
};

TEST_F(ParamSpecsTest, ValuesOfTheWrongTypeOrOutsideTheirSetAreRefusedInOneForm) {
  struct Case {
    std::string_view id;
    std::string_view params;
    std::string_view message;  // after "invalid parameters for `id`: "
  };
  const Case cases[] = {
      // The four calls users tried, each once reported as a success.
      {"insert.chart", R"({"range": "A1:B4", "type": "pies"})",
       "`type` must be one of column, bar, line, pie, doughnut, area, scatter, bubble, radar, combo, histogram, "
       "waterfall, funnel, treemap, sunburst, boxWhisker, stock, auto"},
      {"insert.chart", R"({"range": "A1:B4", "type": "Pie"})",
       "`type` must be one of column, bar, line, pie, doughnut, area, scatter, bubble, radar, combo, histogram, "
       "waterfall, funnel, treemap, sunburst, boxWhisker, stock, auto"},
      {"data.validation", R"({"range": "B2:B4", "type": "wholes"})",
       "`type` must be one of any, whole, decimal, list, date, time, textLength, custom"},
      // Each kind of type the executor checks (references and sheets are the shared routines' to refuse).
      {"sheet.rename", R"({"name": 5})", "`name` must be text"},
      {"view.zoomToSelection", R"({"viewWidth": "300"})", "`viewWidth` must be a number"},
      {"data.hideDetail", R"({"level": 8})", "`level` must be a whole number from 1 to 7"},
      {"home.insertRows", R"({"count": 0})", "`count` must be a whole number of at least 1"},
      {"data.removeDuplicates", R"({"header": "yes"})", "`header` must be true or false"},
      {"data.removeDuplicates", R"({"columns": "A"})", "`columns` must be an array"},
      {"home.conditionalFormat", R"({"rule": "cellIs"})", "`rule` must be an object"},
      {"file.saveAs", R"({"path": ""})", "`path` must be a file path"},
      {"pageLayout.orientation", R"({"orientation": "Portrait"})", "`orientation` must be one of portrait, landscape"},
      // Values that the handlers once read as left out, and so acted on
      // something else: the selection's rows, the current setting, a
      // downward shift, a rectangle.
      {"home.hideRows", R"({"rows": 3})", "`rows` must be text"},
      {"home.columnWidth", R"({"cols": 2, "width": 20})", "`cols` must be text"},
      {"formulas.calculationOptions", R"({"iterative": "on"})", "`iterative` must be true or false"},
      {"formulas.calculationOptions", R"({"maxChange": "0.01"})", "`maxChange` must be a number"},
      {"home.insertCells", R"({"range": "B2", "shift": "sideways"})",
       "`shift` must be one of right, down, row, column, entireRow, entireColumn"},
      {"insert.shape", R"({"kind": "hexagon"})",
       "`kind` must be one of rectangle, roundedRectangle, ellipse, oval, triangle, line, arrow, textBox"},
      // Names: a required one missing, an unknown one.
      {"sheet.rename", R"({})", "missing `name`"},
      {"edit.undo", R"({"count": 2})", "unknown parameter `count`; `edit.undo` takes steps"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(refusal(c.id, c.params), "invalid parameters for `" + std::string(c.id) + "`: " + std::string(c.message))
        << c.id << " " << c.params;
  }
}

TEST_F(ParamSpecsTest, AcceptedFormsStillReachTheHandler) {
  const std::pair<std::string_view, std::string_view> calls[] = {
      // Null is left to the handler, which reads it as left out.
      {"data.removeDuplicates", R"({"range": "A1:B4", "header": null})"},
      // A sheet by index or name, a range with a sheet and several areas.
      {"edit.clearFormats", R"({"range": "Sheet1!A1:A2,C3", "sheet": 0})"},
      {"edit.clearFormats", R"({"range": "B:B", "sheet": "Sheet1"})"},
      // A required range given as a cell.
      {"selection.set", R"({"cell": "B2"})"},
      {"home.insertRows", R"({"rows": "9:9", "count": 1})"},
      {"insert.chart", R"({"range": "A1:B4", "type": "pie", "subtype": ""})"},
      // The synonyms an entire-line shift takes.
      {"home.insertCells", R"({"range": "B2", "shift": "entireRow"})"},
      {"home.insertCells", R"({"range": "B2", "shift": "entireColumn"})"},
  };
  for (const auto& [id, params] : calls) {
    CommandResult<JsonValue> r = dispatch_command(engine, id, js(params));
    EXPECT_TRUE(r.ok()) << id << " " << params << ": " << (r.ok() ? "" : r.error().text());
  }
}

TEST_F(ParamSpecsTest, SortKeysRefuseAnUnknownOrderOrKindAndAnUnreadableColumn) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {R"({"range": "A1:B4", "header": true, "keys": [{"column": "B", "order": "descending"}]})",
       "`keys[0].order` must be one of asc, desc"},
      {R"({"range": "A1:B4", "keys": [{"column": "A"}, {"column": "B", "by": "colour"}]})",
       "`keys[1].by` must be one of values, cellColor, fontColor"},
      {R"({"range": "A1:B4", "header": true, "keys": [{"column": "B2", "order": "asc"}]})",
       "`keys[0].column` \"B2\" is not a column letter or a 0-based offset"},
      {R"({"range": "A1:B4", "keys": [{"column": -1}]})", "`keys[0].column` -1 is not a column letter or a 0-based offset"},
  };
  for (const auto& [params, message] : cases) {
    EXPECT_EQ(refusal("data.sort", params), "invalid parameters for `data.sort`: " + std::string(message)) << params;
  }
  EXPECT_EQ(refusal("data.sortAscending", R"({"range": "A1:B4", "column": "B-"})"),
            "invalid parameters for `data.sortAscending`: `column` \"B-\" is not a column letter or a 0-based offset");

  // The order that is spelt right sorts as asked.
  ASSERT_TRUE(dispatch_command(engine, "data.sort",
                               js(R"({"range": "A1:B4", "header": true, "keys": [{"column": "B", "order": "desc"}]})"))
                  .ok());
  const model::Sheet& sheet = *engine.active_document()->workbook->sheet(0);
  EXPECT_EQ(sheet.value_at(1, 0).as_text(), "a");
  EXPECT_EQ(sheet.value_at(3, 0).as_text(), "c");
}

TEST(CommandLookup, EveryIdFindsItsOwnRowAndNothingElse) {
  const std::span<const CommandDescriptor> registry = command_registry();
  ASSERT_GT(registry.size(), 300u);
  for (const CommandDescriptor& d : registry) EXPECT_EQ(find_command(d.id), &d) << d.id;
  for (std::string_view missing : {"", "cell", "cell.sett", "Cell.set", "zzz.last", "aaa.first"}) {
    EXPECT_EQ(find_command(missing), nullptr) << missing;
  }
}

TEST(CommandLookup, AnOverrideIsSearchedInsteadOfTheRegistry) {
  const std::vector<CommandDescriptor> rows = {{.id = "z.last"}, {.id = "a.first"}, {.id = "m.middle"}};
  {
    ScopedCommandRegistryOverride scoped(rows);
    for (const CommandDescriptor& d : rows) EXPECT_EQ(find_command(d.id), &d) << d.id;
    EXPECT_EQ(find_command("cell.set"), nullptr);
  }
  EXPECT_NE(find_command("cell.set"), nullptr);
}

// Every row's specs, checked together: the listings, agent schemas and the
// executor's check are only as right as these.
TEST(CommandRows, EveryRowStatesItsParametersConsistently) {
  for (const CommandDescriptor& d : command_registry()) {
    std::set<std::string_view> names;
    for (const ParamSpec& spec : d.param_specs) {
      const std::string where = std::string(d.id) + "." + std::string(spec.name);
      EXPECT_FALSE(spec.name.empty()) << d.id;
      EXPECT_TRUE(names.insert(spec.name).second) << where << " is declared twice";
      EXPECT_EQ(spec.type == ParamType::Choice, !spec.choices.empty()) << where << ": choices go with Choice only";
      EXPECT_EQ(spec.type == ParamType::Path, spec.path_role != PathRole::None) << where << ": a path has a role";
      if (spec.min && spec.max) {
        EXPECT_LE(*spec.min, *spec.max) << where;
      }
      if (spec.min || spec.max) {
        EXPECT_TRUE(spec.type == ParamType::Number || spec.type == ParamType::Integer) << where;
      }
      std::set<std::string_view> choices(spec.choices.begin(), spec.choices.end());
      EXPECT_EQ(choices.size(), spec.choices.size()) << where << " repeats a choice";
      if (!spec.default_json.empty()) {
        core::Result<JsonValue> value = core::json::parse(spec.default_json);
        ASSERT_TRUE(value.ok()) << where << " default " << spec.default_json;
        EXPECT_EQ(check_param_value(spec, *value), std::nullopt) << where << " default " << spec.default_json;
      }
    }
  }
}

TEST(ParamSchema, ChoicesBoundsDefaultsAndRequiredNamesReachTheSchema) {
  const std::vector<ParamSpec> specs = {
      {.name = "order", .type = ParamType::Choice, .required = true, .choices = {"asc", "desc"}},
      {.name = "count", .type = ParamType::Integer, .min = 1, .max = 9, .default_json = "3", .description = "how many"},
      {.name = "sheet", .type = ParamType::Sheet},
  };
  EXPECT_EQ(core::json::to_string(params_schema(specs, true)),
            R"({"type":"object","properties":{"order":{"type":"string","enum":["asc","desc"]},)"
            R"("count":{"type":"integer","minimum":1,"maximum":9,"default":3,"description":"how many"},)"
            R"("sheet":{"type":["string","integer"]}},"required":["order"],"additionalProperties":false})");
}

}  // namespace
}  // namespace param_specs_test
}  // namespace tabloom::engine
