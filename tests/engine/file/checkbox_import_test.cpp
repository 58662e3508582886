// Checkbox cells (insert.checkbox, cell.toggleCheckbox), a text file
// imported through the automation gate, and the sheet background's clearing.
// CSV fields kept literal, ragged rows, JSON arrays, tabs, the import's
// refusals, Get Data's file request and From Table/Range are in
// text_import.cases.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../engine_test_util.h"
#include "core/json.h"
#include "engine/automation.h"
#include "engine/document.h"
#include "engine/engine.h"
#include "engine/executor.h"
#include "engine/file/internal/file_extra_handlers.h"
#include "engine/registry.h"
#include "file_cmd_test_util.h"
#include "model/drawing.h"
#include "model/sheet.h"
#include "model/style.h"
#include "model/workbook.h"

namespace tabloom::engine {
namespace checkbox_import_test {
namespace {

namespace fs = std::filesystem;
using core::Value;
using core::json::JsonValue;
using file_test_util::run;
using file_test_util::type_into;
using test_util::js;

// Runs the checkbox, text import and sheet background commands on a fresh engine and reads the
// result back from the active workbook. Each test makes its own engine; cells are typed in through
// a helper, while styles and pictures are written into a duplicate of the workbook that is then
// put back into the document. Checks for a refused or idle command compare the workbook held
// before and after, or the cells themselves. The import test also makes a temporary directory and
// removes it at the end. The background tests swap the command registry to watch which parameters
// are handed on to the picture command.
const model::Workbook& book(const Engine& engine) { return *engine.active_document()->workbook; }

// Row and column count from zero, so F10 is row 9, column 5. The value is returned as a copy and
// stays valid when a later command replaces the workbook.
Value value_at(const Engine& engine, std::uint64_t sheet, std::uint32_t row, std::uint32_t col) {
  return book(engine).sheet(sheet)->value_at(row, col);
}

// ---- checkbox cells ----

TEST(Checkbox, InsertKeepsValuesAndStyleAndEmptyCellsBecomeFalse) {
  Engine engine;
  engine.new_workbook();
  // The five cells cover a number, a formula and three empty ones, two of which get a style of
  // their own below.
  type_into(engine, "B1", "7");
  type_into(engine, "C1", "=1+1");
  {
    Document& doc = const_cast<Document&>(*engine.active_document());
    model::Workbook wb = doc.workbook->duplicate();
    // Starts from style 0 and adds bold. D1 and E1 share the id, so the test can later check that
    // they still share one after the command.
    model::Style bold = wb.styles.get(0);
    bold.font.bold = true;
    const model::StyleId id = wb.styles.intern(bold);
    wb.sheet_mut(0)->set_style_at(0, 3, id);
    wb.sheet_mut(0)->set_style_at(0, 4, id);
    doc.workbook = make_workbook_ref(std::move(wb));
  }
  EXPECT_EQ(run(engine, "insert.checkbox", js(R"({"range": "A1:E1"})")), "null");
  const model::Workbook& wb = book(engine);
  const model::Sheet& sheet = *wb.sheet(0);
  // An empty cell becomes FALSE, but the 7 and the formula are left in place, although both cells
  // are formatted as checkboxes too.
  EXPECT_EQ(sheet.value_at(0, 0), Value::boolean(false));
  EXPECT_EQ(sheet.value_at(0, 1), Value::number(7));
  EXPECT_TRUE(sheet.cell(0, 2)->has_formula());
  EXPECT_EQ(sheet.value_at(0, 2), Value::number(2));
  for (std::uint32_t col = 0; col < 5; ++col) {
    EXPECT_TRUE(is_checkbox_cell(wb, sheet, 0, col)) << col;
    EXPECT_EQ(wb.styles.get(sheet.style_at(0, col)).align.h, model::HAlign::Center) << col;
  }
  // The checkbox format is added to the cell's own style, so bold survives. D1 and E1 had equal
  // styles and must end up with the same id again.
  EXPECT_TRUE(wb.styles.get(sheet.style_at(0, 3)).font.bold);
  EXPECT_EQ(sheet.style_at(0, 3), sheet.style_at(0, 4));
  EXPECT_EQ(engine.active_document()->undo.back().label, "Checkbox");
}

TEST(Checkbox, ARangeOfMoreThan100000CellsChangesNothing) {
  Engine engine;
  engine.new_workbook();
  const WorkbookRef before = engine.active_document()->workbook;
  // The areas are K1:K2 with 2 cells and A1:J10001 with 10 × 10001 = 100010. The small area comes
  // first, so the unchanged workbook also shows that nothing is written before the size is
  // checked.
  EXPECT_EQ(run(engine, "insert.checkbox", js(R"({"range": "K1:K2,A1:J10001"})")),
            "invalid parameters for `insert.checkbox`: range too large");
  EXPECT_EQ(engine.active_document()->workbook, before);
}

TEST(Checkbox, ToggleFlipsOnlyStoredBooleanCheckboxCells) {
  Engine engine;
  engine.new_workbook();
  type_into(engine, "B1", "text");
  ASSERT_EQ(run(engine, "insert.checkbox", js(R"({"range": "A1:B1"})")), "null");
  // Toggled twice, from the FALSE that the insert stored to TRUE and back.
  EXPECT_EQ(run(engine, "cell.toggleCheckbox", js(R"({"cell": "A1"})")), "null");
  EXPECT_EQ(value_at(engine, 0, 0, 0), Value::boolean(true));
  EXPECT_EQ(run(engine, "cell.toggleCheckbox", js(R"({"cell": "A1"})")), "null");
  EXPECT_EQ(value_at(engine, 0, 0, 0), Value::boolean(false));
  // A text in a checkbox cell and a cell that is no checkbox stay as they are.
  EXPECT_EQ(run(engine, "cell.toggleCheckbox", js(R"({"cell": "B1"})")), "null");
  EXPECT_EQ(value_at(engine, 0, 0, 1), Value::text("text"));
  // The typed TRUE is a boolean, but C1 has no checkbox format, so the toggle leaves it alone.
  type_into(engine, "C1", "TRUE");
  EXPECT_EQ(run(engine, "cell.toggleCheckbox", js(R"({"cell": "C1"})")), "null");
  EXPECT_EQ(value_at(engine, 0, 0, 2), Value::boolean(true));
  // A column formatted as checkbox makes a checkbox cell without a stored cell, which the toggle skips.
  {
    Document& doc = const_cast<Document&>(*engine.active_document());
    model::Workbook wb = doc.workbook->duplicate();
    model::Style box = wb.styles.get(0);
    box.num_fmt = model::NumFmt("checkbox");
    // The format is set on columns F and G, not on cells. It has to be spelled exactly `checkbox`,
    // so column G with its capital letter makes no checkbox cells.
    wb.sheet_mut(0)->cols[5].style = wb.styles.intern(box);
    model::Style cap = box;
    cap.num_fmt = model::NumFmt("Checkbox");
    wb.sheet_mut(0)->cols[6].style = wb.styles.intern(cap);
    doc.workbook = make_workbook_ref(std::move(wb));
  }
  EXPECT_TRUE(is_checkbox_cell(book(engine), *book(engine).sheet(0), 9, 5));
  EXPECT_FALSE(is_checkbox_cell(book(engine), *book(engine).sheet(0), 9, 6));
  // F10 counts as a checkbox cell through its column, yet there is no stored boolean to flip, and
  // the toggle must not create one.
  EXPECT_EQ(run(engine, "cell.toggleCheckbox", js(R"({"cell": "F10"})")), "null");
  EXPECT_FALSE(book(engine).sheet(0)->cell(9, 5).has_value());
}

// ---- text and CSV import ----

TEST(TextImport, FilesAreReadThroughTheAutomationGate) {
  // `mkdtemp` writes the final name over the six X characters, so the template has to be a
  // writable string. The path is made canonical below so that links in the temporary directory's
  // path don't get in the way of comparing paths.
  std::string templ = (fs::temp_directory_path() / "yxo-import-XXXXXX").string();
  ASSERT_NE(::mkdtemp(templ.data()), nullptr);
  const fs::path dir = fs::canonical(templ);
  fs::create_directory(dir / "in");
  // Each stream is a temporary that closes at the end of its statement, so the text is on disk
  // before the import reads it.
  std::ofstream(dir / "in" / "sales.csv") << "a,b\n1,2\n";
  std::ofstream(dir / "secret.csv") << "s\n";
  Engine engine;
  engine.new_workbook();
  // The policy names just the `in` directory, so `sales.csv` lies inside it and `secret.csv`
  // beside it.
  core::Result<AutomationPolicy> policy =
      AutomationPolicy::make(std::nullopt, (dir / "in").string(), std::nullopt);
  ASSERT_TRUE(policy.ok()) << policy.error();
  install_automation_policy(engine, std::make_shared<AutomationPolicy>(std::move(policy).value()));
  JsonValue granted = JsonValue::object();
  granted.set("path", JsonValue((dir / "in" / "sales.csv").string()));
  // The new sheet is named after the file without its extension, and the two lines of two fields
  // give the counts.
  EXPECT_EQ(run(engine, "data.fromTextCsv", granted), R"({"cols":2,"rows":2,"sheet":"sales"})");
  JsonValue outside = JsonValue::object();
  outside.set("path", JsonValue((dir / "secret.csv").string()));
  const std::string refused = run(engine, "data.fromTextCsv", outside);
  EXPECT_NE(refused.find((dir / "secret.csv").string()), std::string::npos) << refused;
  // The first sheet and the imported one: the refused import added none.
  EXPECT_EQ(book(engine).sheet_count(), 2u);
  // With an error code the removal reports a failure instead of throwing, so cleaning up can't
  // fail the test.
  std::error_code ec;
  fs::remove_all(dir, ec);
}

// ---- sheet background ----

TEST(SheetBackground, ClearRemovesOnlyExactlyMarkedPictures) {
  Engine engine;
  engine.new_workbook();
  {
    Document& doc = const_cast<Document&>(*engine.active_document());
    model::Workbook wb = doc.workbook->duplicate();
    // Just the second text is the exact mark. One differs in case and one has a blank at its end,
    // so both stay, and the pictures left keep their order.
    for (std::string_view alt :
         {"first", "Sheet background", "Sheet Background", "Sheet background ", "last"}) {
      model::Image image;
      image.alt = std::string(alt);
      wb.sheet_mut(0)->images.push_back(std::move(image));
    }
    doc.workbook = make_workbook_ref(std::move(wb));
  }
  EXPECT_EQ(run(engine, "pageLayout.background", js(R"({"clear": true})")), "null");
  std::vector<std::string> left;
  for (const model::Image& image : book(engine).sheet(0)->images) left.push_back(image.alt);
  EXPECT_EQ(left, (std::vector<std::string>{"first", "Sheet Background", "Sheet background ", "last"}));
  // The clearing is undoable and brings the removed picture back.
  ASSERT_TRUE(execute(engine, "edit.undo", JsonValue::object()).ok());
  EXPECT_EQ(book(engine).sheet(0)->images.size(), 5u);
}

JsonValue g_picture_params;

// Inserts nothing. Its answer is a text the test can recognise, which shows that the background
// command returns the picture command's result.
CommandResult<JsonValue> stand_in_picture(Engine&, const JsonValue& params) {
  g_picture_params = params;
  return JsonValue("inserted");
}

TEST(SheetBackground, SettingRunsThePictureCommandAtA1WithTheMark) {
  Engine engine;
  engine.new_workbook();
  // Works on a copy of the registry with the picture command taken out, so the other commands
  // still run as usual.
  std::vector<CommandDescriptor> commands(command_registry().begin(), command_registry().end());
  std::erase_if(commands, [](const CommandDescriptor& c) { return c.id == "insert.picture"; });
  {
    // Without a picture command the setting fails and changes nothing.
    ScopedCommandRegistryOverride without(commands);
    const WorkbookRef before = engine.active_document()->workbook;
    EXPECT_EQ(run(engine, "pageLayout.background", js(R"({"path": "p.png"})")),
              "unknown command `insert.picture`");
    EXPECT_EQ(engine.active_document()->workbook, before);
  }
  commands.push_back({.id = "insert.picture",
                      .label = "Picture",
                      .param_specs = {{.name = "path", .type = ParamType::Path, .path_role = PathRole::Read},
                                      {.name = "at", .type = ParamType::Cell},
                                      {.name = "alt", .type = ParamType::Text},
                                      {.name = "base64", .type = ParamType::Text}},
                      .handler = stand_in_picture,
                      .flags = CommandFlags::Recordable | CommandFlags::Undoable});
  ScopedCommandRegistryOverride scoped(commands);
  // The caller's `at` and `alt` are overridden by A1 and the mark that clearing looks for, while
  // `path` and `base64` go through as given. `clear` is a text here and not true, so the command
  // still sets the background, and it isn't passed on.
  EXPECT_EQ(run(engine, "pageLayout.background",
                js(R"({"path": "p.png", "at": "C5", "alt": "mine", "clear": "yes", "base64": "AA=="})")),
            R"("inserted")");
  EXPECT_EQ(core::json::to_string(g_picture_params),
            R"({"alt":"Sheet background","at":"A1","base64":"AA==","path":"p.png"})");
}

}  // namespace
}  // namespace checkbox_import_test
}  // namespace tabloom::engine
