// Switching sheets: sheet.activate by index or name (hidden sheets too),
// sheet.next and sheet.previous to the nearest visible sheet without
// wrapping; no undo entry and a clean document stays clean. These build
// very hidden sheets, which no command makes. Each sheet getting its own
// selection back, the journal and the need for a workbook are in
// structure/sheets.cases.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/json.h"
#include "engine/cmd/internal/module_tables.h"
#include "engine/document.h"
#include "engine/engine.h"
#include "engine/executor.h"
#include "engine/registry.h"
#include "engine_test_util.h"
#include "model/sheet.h"
#include "model/workbook.h"

namespace tabloom::engine {
namespace sheet_switch_test {
namespace {

using core::json::JsonValue;
using test_util::js;

// Gives the result as JSON text when the command succeeds and the bare error text when it fails,
// so one string comparison covers both outcomes.
std::string run(Engine& engine, std::string_view id, std::string_view params = "{}") {
  core::Result<JsonValue> r = execute(engine, id, js(params));
  return r.ok() ? core::json::to_string(r.value()) : r.error();
}

// A document whose sheets are named by the letters of `names`; a lower-case
// letter is a hidden sheet, a digit a very hidden one.
Engine engine_with_sheets(std::string_view names, std::uint64_t active = 0) {
  // Starting without sheets makes the position in `names` the sheet index: AbC4 gives visible A at
  // 0, hidden b at 1, visible C at 2 and very hidden 4 at 3.
  model::Workbook wb = model::Workbook::without_sheets();
  for (char c : names) {
    model::Sheet s = model::Sheet::new_named(std::string(1, c));
    if (c >= 'a' && c <= 'z') s.visibility = model::Visibility::Hidden;
    if (c >= '0' && c <= '9') s.visibility = model::Visibility::VeryHidden;
    wb.push_sheet(std::move(s));
  }
  // Set on the model before the document exists, so a test can start on a hidden sheet without
  // first running a command.
  wb.active_sheet = active;
  Engine engine;
  engine.add_document(Document::make_new(std::move(wb), std::nullopt, "Book1"));
  return engine;
}

std::uint64_t active_of(const Engine& engine) { return engine.active_document()->workbook->active_sheet; }

TEST(SheetActivate, ActivatesByIndexOrNameAndReportsTheSheet) {
  struct Case {
    std::string params;
    std::string result;
    std::uint64_t active;
  };
  // These rows run on AbC4 with A active. Hidden b and very hidden 4 still activate, `c` finds C
  // ignoring case and the stored spelling is reported, and empty parameters keep the current
  // sheet. Index 4 is one past the last; refused rows expect the active index to stay 0.
  const std::vector<Case> cases = {
      {R"({"sheet":1})", R"({"name":"b","sheet":1})", 1},
      {R"({"sheet":"C"})", R"({"name":"C","sheet":2})", 2},
      {R"({"sheet":"c"})", R"({"name":"C","sheet":2})", 2},
      {R"({"sheet":3})", R"({"name":"4","sheet":3})", 3},
      {R"({})", R"({"name":"A","sheet":0})", 0},
      {R"({"sheet":true})", "invalid parameters for `sheet`: `true` is not a sheet name or a 0-based sheet index", 0},
      {R"({"sheet":4})", "invalid parameters for `sheet`: no such sheet", 0},
      {R"({"sheet":"Nope"})", "invalid parameters for `sheet`: no sheet named `Nope`", 0},
  };
  for (const Case& c : cases) {
    // A new engine for each row keeps an earlier switch from becoming the next row's starting
    // sheet.
    Engine engine = engine_with_sheets("AbC4");
    EXPECT_EQ(run(engine, "sheet.activate", c.params), c.result) << c.params;
    EXPECT_EQ(active_of(engine), c.active) << c.params;
    const Document& doc = *engine.active_document();
    // Checked for the refused rows as well as the successful ones.
    EXPECT_TRUE(doc.undo.empty()) << c.params;
    EXPECT_FALSE(doc.is_dirty()) << c.params;
  }
}

TEST(SheetNextPrevious, StepToTheNearestVisibleSheetWithoutWrapping) {
  struct Case {
    std::string sheets;
    std::uint64_t from;
    std::string command;
    std::uint64_t to;
  };
  // AbC from 0 skips hidden b and lands on 2, and A12D skips two very hidden sheets to reach 3.
  // With no visible sheet in that direction the index stays, as in Ab from 0, or ab where nothing
  // is visible. Starting on hidden b works in both directions.
  const std::vector<Case> cases = {
      {"AbC", 0, "sheet.next", 2},    {"AbC", 2, "sheet.previous", 0}, {"Ab", 0, "sheet.next", 0},
      {"bA", 1, "sheet.previous", 1}, {"ABC", 2, "sheet.next", 2},     {"ABC", 0, "sheet.previous", 0},
      {"A12D", 0, "sheet.next", 3},   {"AbC", 1, "sheet.next", 2},     {"AbC", 1, "sheet.previous", 0},
      {"ab", 0, "sheet.next", 0},     {"ABC", 1, "sheet.next", 2},
  };
  for (const Case& c : cases) {
    Engine engine = engine_with_sheets(c.sheets, c.from);
    // Having nowhere to go is still a success with a null result, not an error.
    EXPECT_EQ(run(engine, c.command), "null");
    EXPECT_EQ(active_of(engine), c.to) << c.sheets << " from " << c.from << " " << c.command;
    EXPECT_TRUE(engine.active_document()->undo.empty());
    EXPECT_FALSE(engine.active_document()->is_dirty());
  }
}

TEST(SheetCommandTable, RegistersTheBuiltRowsInTableOrder) {
  std::vector<std::string> ids;
  for (const CommandDescriptor& d : sheet_commands()) ids.emplace_back(d.id);
  // The whole list is compared in order, so adding, removing or reordering a row in the sheet
  // command table must be matched here.
  EXPECT_EQ(ids, (std::vector<std::string>{
                     "home.insertRows", "home.insertColumns", "home.deleteRows", "home.deleteColumns",
                     "sheet.moveColumns", "home.insertCells", "home.insertCopiedCells", "home.deleteCells",
                     "home.insertSheet", "home.deleteSheet", "sheet.rename", "sheet.move", "sheet.tabColor",
                     "sheet.hide", "sheet.unhide", "sheet.activate", "sheet.next", "sheet.previous"}));
  const CommandDescriptor* next = find_command("sheet.next");
  ASSERT_NE(next, nullptr);
  EXPECT_EQ(next->label, "Next Sheet");
  EXPECT_EQ(next->shortcut, "Ctrl+PageDown");
  // Recordable but not undoable, in line with the empty undo stack that the stepping test expects
  // after these commands.
  EXPECT_TRUE(next->recordable());
  EXPECT_FALSE(next->undoable());
  EXPECT_EQ(find_command("sheet.previous")->shortcut, "Ctrl+PageUp");
  const std::vector<ParamSpec>& activate = find_command("sheet.activate")->param_specs;
  ASSERT_EQ(activate.size(), 1u);
  EXPECT_EQ(activate[0].name, "sheet");
  EXPECT_TRUE(find_command("sheet.activate")->menu.empty());
}

}  // namespace
}  // namespace sheet_switch_test
}  // namespace tabloom::engine
