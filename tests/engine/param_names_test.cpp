// Parameter names: the dispatcher's refusal of a name the command does not
// take, before anything changes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/document.h"
#include "engine/engine.h"
#include "engine/executor.h"
#include "engine/registry.h"
#include "engine_test_util.h"

namespace tabloom::engine {
namespace param_names_test {
namespace {

using namespace test_util;
using core::json::JsonValue;

class ParamNamesTest : public ::testing::Test {
 protected:
  Engine engine;
  void SetUp() override {
    engine.new_workbook();
    ASSERT_TRUE(dispatch_command(engine, "cell.set", js(R"({"cell": "B2", "input": "7"})")).ok());
  }
};

TEST_F(ParamNamesTest, AMisspeltNameIsRefusedAndNothingChanges) {
  struct Case {
    std::string_view id;
    std::string_view params;
    std::string_view unknown;
    std::string_view listed;  // a name the message offers instead
  };
  const Case cases[] = {
      {"cell.set", R"({"cel": "B5", "input": "hello"})", "cel", "cell"},
      {"cell.set", R"({"cell": "B5", "inptu": "hello"})", "inptu", "input"},
      {"range.setValues", R"({"rnage": "A1", "values": [[1]]})", "rnage", "range"},
      {"edit.fillDown", R"({"range": "B2:B9", "shet": 0})", "shet", "sheet"},
      {"edit.clearContents", R"({"ranges": "B2"})", "ranges", "range"},
      {"selection.set", R"({"rang": "C3"})", "rang", "range"},
      {"edit.find", R"({"what": "7", "matchcase": true})", "matchcase", "matchCase"},
      {"formulas.evaluate", R"({"formual": "=1+1"})", "formual", "formula"},
      {"sheet.read", R"({"range": "A1:B2", "formula": true})", "formula", "formulas"},
      {"file.saveAs", R"({"pth": "/nonexistent/x.xlsx"})", "pth", "path"},
      {"edit.undo", R"({"step": 1})", "step", "steps"},
      {"review.spelling", R"({"sheets": 0})", "sheets", "sheet"},
  };
  for (const Case& c : cases) {
    const WorkbookRef before = engine.active_document()->workbook;
    const Selection selection = engine.active_document()->selection;
    const std::size_t journal = engine.journal.size();
    CommandResult<JsonValue> r = dispatch_command(engine, c.id, js(c.params));
    ASSERT_FALSE(r.ok()) << c.id << " " << c.params;
    const std::string text = r.error().text();
    EXPECT_NE(text.find("unknown parameter `" + std::string(c.unknown) + "`"), std::string::npos) << text;
    EXPECT_NE(text.find("`" + std::string(c.id) + "`"), std::string::npos) << text;
    EXPECT_NE(text.find(std::string(c.listed)), std::string::npos) << text;
    EXPECT_EQ(engine.active_document()->workbook, before) << c.id;
    EXPECT_EQ(engine.active_document()->selection, selection) << c.id;
    EXPECT_EQ(engine.journal.size(), journal) << c.id;
  }
}

TEST_F(ParamNamesTest, TheMessageListsEveryNameTheCommandTakes) {
  CommandResult<JsonValue> r = dispatch_command(engine, "edit.undo", js(R"({"count": 2})"));
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().text(),
            "invalid parameters for `edit.undo`: unknown parameter `count`; `edit.undo` takes steps");
  r = dispatch_command(engine, "selection.stats", js(R"({"range": "A1"})"));
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().text(),
            "invalid parameters for `selection.stats`: unknown parameter `range`; `selection.stats` takes no "
            "parameters");
}

TEST_F(ParamNamesTest, NamesTheHandlersReadAreAccepted) {
  // Each of these spellings is read by its command; a synopsis that forgot
  // one would refuse a call that worked.
  const std::pair<std::string_view, std::string_view> calls[] = {
      {"cell.set", R"({"cell": "C1", "value": 5, "sheet": 0})"},
      {"range.fill", R"({"cell": "C2", "input": "x", "sheet": "Sheet1"})"},
      {"range.setValues", R"({"range": "C3", "sheet": 0, "values": [[1, 2]]})"},
      {"edit.goTo", R"({"range": "B2"})"},
      {"selection.set", R"({"cell": "B2", "sheet": 0})"},
      {"edit.copy", R"({"range": "B2", "sheet": 0})"},
      {"edit.paste", R"({"at": "D4", "sheet": 0})"},
      {"edit.autoFill", R"({"range": "B2", "sheet": 0, "target": "B2:B4"})"},
      {"edit.fillSeries", R"({"range": "B2:B4", "sheet": 0})"},
      {"formulas.autoSum", R"({"range": "B3", "enter": false})"},
      {"edit.clearAll", R"({"cell": "C1", "sheet": 0})"},
  };
  for (const auto& [id, params] : calls) {
    CommandResult<JsonValue> r = dispatch_command(engine, id, js(params));
    EXPECT_TRUE(r.ok()) << id << " " << params << ": " << (r.ok() ? "" : r.error().text());
  }
}

TEST_F(ParamNamesTest, ParametersMustBeAnObject) {
  CommandResult<JsonValue> r = dispatch_command(engine, "cell.set", js(R"(["B5", "hello"])"));
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().text(),
            "invalid parameters for `cell.set`: the parameters must be a JSON object of named members");
  // No parameters at all are an empty object.
  EXPECT_TRUE(dispatch_command(engine, "selection.stats", JsonValue()).ok());
}

}  // namespace
}  // namespace param_names_test
}  // namespace tabloom::engine
