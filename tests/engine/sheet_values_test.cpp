// A `sheet` value that names no sheet is refused by every command that
// takes one, naming the parameter, and changes nothing; a whole number
// written with a fraction is still that sheet's index.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/registry.h"
#include "engine_test_util.h"

namespace tabloom::engine {
namespace sheet_values_test {
namespace {

using namespace test_util;
using core::json::JsonValue;

class SheetValues : public CommandTest {
 protected:
  void SetUp() override {
    CommandTest::SetUp();
    prepare([](model::Workbook& w, model::Sheet&) { w.push_sheet(model::Sheet::new_named("Two")); });
    ASSERT_EQ(set("A1", "first"), "ok");
    ASSERT_EQ(set("A1", "second", 1), "ok");
    ASSERT_EQ(run("sheet.activate", R"({"sheet": 1})"), R"({"name":"Two","sheet":1})");
  }
};

// Booleans mean something of their own for these commands' `sheet`.
bool takes_booleans(std::string_view id) { return id == "home.clearRules"; }

TEST_F(SheetValues, EveryCommandRefusesASheetValueThatNamesNoSheet) {
  const std::vector<std::string> bad = {"-1", "2.5", "-0.5", "false", "true", "[1]", R"({"sheet":1})"};
  std::size_t commands = 0;
  for (const CommandDescriptor& command : command_registry()) {
    const ParamSpec* spec = find_param_spec(command, "sheet");
    if (spec == nullptr || spec->name != "sheet") continue;
    ++commands;
    for (const std::string& value : bad) {
      if ((value == "true" || value == "false") && takes_booleans(command.id)) continue;
      const WorkbookRef before = doc().workbook;
      const std::size_t documents = engine.documents().size();
      JsonValue params = JsonValue::object();
      params.set("sheet", js(value));
      CommandResult<JsonValue> result = dispatch_command(engine, command.id, std::move(params));
      engine.take_host_requests();
      ASSERT_FALSE(result.ok()) << command.id << " took sheet " << value;
      if (result.error().kind() != CommandError::Kind::Unavailable) {
        EXPECT_NE(result.error().text().find("`sheet`"), std::string::npos)
            << command.id << " with sheet " << value << ": " << result.error().text();
      }
      ASSERT_EQ(engine.documents().size(), documents) << command.id;
      EXPECT_EQ(doc().workbook, before) << command.id << " changed the workbook with sheet " << value;
    }
  }
  // The registry's commands with a sheet parameter, not a hand-made list.
  EXPECT_GT(commands, 50u);
}

TEST_F(SheetValues, RefusalsNameTheParameter) {
  EXPECT_EQ(run("home.deleteSheet", R"({"sheet": -1})"),
            "error: invalid parameters for `home.deleteSheet`: `sheet` must be a sheet name or a 0-based sheet index");
  EXPECT_EQ(run("home.deleteSheet", R"({"sheet": 9})"), "error: invalid parameters for `sheet`: no such sheet");
  EXPECT_EQ(doc().workbook->sheet_count(), 2u);
  EXPECT_EQ(sheet(1).value_at(0, 0).as_text(), "second");
}

TEST_F(SheetValues, AWholeNumberWithAFractionIsThatIndex) {
  ASSERT_EQ(run("cell.set", R"({"cell": "B2", "input": "7", "sheet": 0.0})"), R"({"cell":"B2","value":"7"})");
  EXPECT_EQ(sheet(0).value_at(1, 1).as_number(), 7.0);
  EXPECT_TRUE(sheet(1).value_at(1, 1).is_empty());
}

}  // namespace
}  // namespace sheet_values_test
}  // namespace tabloom::engine
