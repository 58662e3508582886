// edit.paste where a case file cannot say it: styles, comments and pictures
// set directly travelling with a paste, styles imported into another
// workbook, the outside text limits under a lowered row limit, undo of a
// paste over a sheet built directly, and protection. Formulas moved,
// repetition over a selection, the program's own copy and outside text are
// in paste.cases.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "../support/show_value.h"
#include "clipboard_command_test.h"
#include "core/json.h"
#include "engine/clipboard/internal/paste_payload.h"
#include "engine/document.h"
#include "engine/engine.h"
#include "engine/executor.h"
#include "engine_test_util.h"
#include "model/sheet.h"
#include "model/workbook.h"

namespace tabloom::engine {
namespace paste_cmds_test {
namespace {

using namespace test_util;
using core::json::JsonValue;

// The tests fill a sheet through set or prepare, run the copy and paste commands on the fixture's
// engine, and read the result back from the active document. The clipboard belongs to the engine,
// so a copy made in one workbook can be pasted into another. A copy has to come before a paste,
// except where the paste is given its own text. The refusal tests also check that existing content
// is still there afterwards.
class PasteTest : public test_util::ClipboardCommandTest {};

TEST_F(PasteTest, StylesCommentsAndPicturesTravelWithAPlainPaste) {
  model::StyleId bold = 0;
  prepare([&](model::Workbook& w, model::Sheet& s) {
    model::Style st = w.styles.get(0);
    st.font.bold = true;
    bold = w.styles.intern(st);
    s.set_cell(0, 0, model::Cell{core::Value::number(4), nullptr, bold});
    s.comments[at("A1")] = model::Comment::note("me", "note");
    s.set_cell_picture(1, 0, model::CellPicture{nullptr, "image/png", "pic"});
    s.set_cell(0, 5, model::Cell::from_value(core::Value::text("old")));  // F1, overwritten
    s.set_cell(1, 5, model::Cell::from_value(core::Value::text("old")));  // F2, overwritten by the picture
  });
  // A3 is empty, so the copied block runs one row past the content and the paste covers F1:F3.
  ok("edit.copy", R"({"range": "A1:A3"})");
  ok("edit.paste", R"({"at": "F1"})");
  ASSERT_TRUE(sheet().cell(at("F1")));
  EXPECT_EQ(sheet().cell(at("F1"))->style(), bold);
  EXPECT_EQ(content("F1"), "4");
  EXPECT_EQ(sheet().comments.at(at("F1")).text, "note");
  ASSERT_EQ(sheet().cell_pictures.count(at("F2")), 1u);
  EXPECT_EQ(sheet().cell_pictures.at(at("F2")).alt, "pic");
  // A picture cell reads as #VALUE!, so this also shows that the old text in F2 is gone.
  EXPECT_EQ(content("F2"), "#VALUE!");
}

TEST_F(PasteTest, StylesAreImportedOnceIntoAnotherWorkbook) {
  prepare([&](model::Workbook& w, model::Sheet& s) {
    model::Style st = w.styles.get(0);
    st.font.italic = true;
    const model::StyleId id = w.styles.intern(st);
    // Italic goes back off so that the second style differs from the first in both font and number
    // format.
    st.font.italic = false;
    st.num_fmt = model::NumFmt("0.000");
    const model::StyleId other = w.styles.intern(st);
    s.set_cell(0, 0, model::Cell{core::Value::number(1), nullptr, id});
    s.set_cell(1, 0, model::Cell{core::Value::number(2), nullptr, other});
    s.set_cell(2, 0, model::Cell{core::Value::number(3), nullptr, id});
  });
  ok("edit.copy", R"({"range": "A1:A3"})");
  engine.new_workbook();
  // Counted after new_workbook, because doc() now means the new workbook, and before the paste
  // adds to its table.
  const std::size_t styles_before = doc().workbook->styles.size();
  ok("edit.paste", R"({"at": "B1"})");
  const model::StyleTable& styles = doc().workbook->styles;
  // Three cells arrive with two distinct styles, so the table grows by two and not by three.
  EXPECT_EQ(styles.size(), styles_before + 2);
  EXPECT_TRUE(styles.get(sheet().cell(at("B1"))->style()).font.italic);
  EXPECT_EQ(styles.get(sheet().cell(at("B2"))->style()).num_fmt.code(), "0.000");
  // Compares the ids themselves: A1 and A3 shared one style, and their copies must share one too.
  EXPECT_EQ(sheet().cell(at("B3"))->style(), sheet().cell(at("B1"))->style());
}

TEST_F(PasteTest, OutsideTextLimits) {
  struct Case {
    std::string text;
    std::string message;
  };
  // 5,000,000 bytes is over 4 MiB (4,194,304). 16,384 tabs make 16,385 fields, one more than a row
  // can hold, while staying within the five rows.
  const std::vector<Case> cases = {
      {std::string(5'000'000, 'a'), "external clipboard text exceeds the 4 MiB limit"},
      // Six lines against a five-row limit: the engine's limit reaches the check.
      {std::string(5, '\n'), "external clipboard dimensions exceed the worksheet limits"},
      {std::string(16'384, '\t'), "external clipboard dimensions exceed the worksheet limits"},
  };
  engine.limits.clipboard_text.max_rows = 5;
  set("A1", "keep");
  for (const Case& c : cases) {
    JsonValue p = JsonValue::object();
    p.set_ordered("text", c.text);
    // Both commands must apply the same limits, and the message names the command that was called.
    for (const std::string id : {"edit.pasteSpecial", "edit.paste"}) {
      CommandResult<JsonValue> r = runj(id, p);
      ASSERT_FALSE(r.ok()) << id;
      EXPECT_EQ(r.error().kind(), CommandError::Kind::InvalidParams);
      EXPECT_EQ(r.error().text(), "invalid parameters for `" + id + "`: " + c.message) << id;
    }
  }
  EXPECT_EQ(content("A1"), "\"keep\"");
  // Just inside: 16,383 tabs make one row of 16,384 fields.
  JsonValue p = JsonValue::object();
  // No target is given, so the text goes to the selection at A1 and its last field lands in XFD,
  // column 16,384.
  p.set_ordered("text", std::string(16'383, '\t') + "end");
  ASSERT_TRUE(runj("edit.paste", p).ok());
  EXPECT_EQ(content("XFD1"), "\"end\"");
}

TEST_F(PasteTest, UndoOfAPasteRestoresEverything) {
  set("A1", "1");
  set("A2", "=A1+1");
  prepare([](model::Workbook&, model::Sheet& s) {
    s.comments[at("A1")] = model::Comment::note("me", "from");
    s.comments[at("C1")] = model::Comment::note("me", "there before");
    s.set_cell(1, 2, model::Cell::from_value(core::Value::text("before")));
  });
  // Taken after the direct changes to the sheet, so it is the state that the undo has to bring
  // back.
  const WorkbookRef before = doc().workbook;
  const Selection selection_before = doc().selection;
  ok("edit.copy", R"({"range": "A1:A2"})");
  ok("edit.paste", R"({"at": "C1"})");
  // The formula moves two columns to the right, so =A1+1 becomes =C1+1.
  EXPECT_EQ(contents("C1:C2"), "C1:1 C2:=C1+1");
  // Must stop the test here, since back() on an empty undo list is undefined.
  ASSERT_FALSE(doc().undo.empty());
  EXPECT_EQ(doc().undo.back().label, "Paste");
  ok("edit.undo", "{}");
  EXPECT_EQ(doc().workbook, before);
  EXPECT_EQ(doc().selection, selection_before);
  EXPECT_EQ(sheet().comments.at(at("C1")).text, "there before");
  EXPECT_EQ(content("C2"), "\"before\"");
}

TEST_F(PasteTest, ProtectedCellsRefuseThePasteAndChangeNothing) {
  set("A1", "1");
  // Protection goes on before the copy, so the test also shows that copying from a protected sheet
  // is allowed.
  prepare([](model::Workbook&, model::Sheet& s) { s.protection = model::SheetProtection{}; });
  ok("edit.copy", R"({"range": "A1"})");
  const WorkbookRef before = doc().workbook;
  CommandResult<JsonValue> r = run("edit.paste", R"({"at": "B1"})");
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().text(), "The cell or chart you're trying to change is on a protected sheet.");
  EXPECT_EQ(doc().workbook, before);
  // A refused paste keeps the payload, so it can still be pasted elsewhere.
  EXPECT_TRUE(engine.clipboard);
}

}  // namespace
}  // namespace paste_cmds_test
}  // namespace tabloom::engine
