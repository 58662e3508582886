// Insert Copied Cells and Insert Cut Cells: a refusal changes nothing and
// keeps the clipboard, also when a later step fails. Room made, the copy
// pasted and a cut of whole lines moved in one undo step are in
// insert_copied.cases.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/document.h"
#include "engine/engine.h"
#include "model/sheet.h"
#include "model/workbook.h"
#include "structure_test_util.h"

namespace tabloom::engine {
namespace structure_copied_test {
namespace {

using structure_test_util::run;

// Column A holds the row numbers 1..12, column C the same plus 100.
Engine numbered() {
  model::Workbook wb;
  model::Sheet& s = *wb.sheet_mut(0);
  for (std::uint32_t r = 0; r < 12; ++r) {
    s.set_cell(r, 0, model::Cell::from_value(core::Value::number(r + 1)));
    s.set_cell(r, 2, model::Cell::from_value(core::Value::number(r + 101)));
  }
  Engine engine;
  engine.add_document(Document::make_new(std::move(wb), std::nullopt, "Book1"));
  return engine;
}

TEST(StructureInsertCopied, RefusalsChangeNothing) {
  struct Case {
    std::string source_command;
    std::string source;
    std::string params;
    std::string error;
  };
  const std::vector<Case> cases = {
      {"edit.cut", "2:5", R"({"at":"A4"})", "The cut rows or columns can't be inserted inside themselves."},
      {"edit.cut", "A1:B2", R"({"at":"D4"})",
       "Insert Cut Cells works on whole rows or columns; cut whole rows or columns, or use Paste."},
      {"edit.copy", "A1:B2", R"({"at":"D4","shift":"up"})",
       "invalid parameters for `home.insertCopiedCells`: unknown `shift`: up (down or right)"},
      {"edit.copy", "A1:C3", R"({"at":"XFD5"})", "The copied cells don't fit on the sheet at this position."},
  };
  for (const Case& c : cases) {
    Engine engine = numbered();
    ASSERT_NE(run(engine, c.source_command, R"({"range":")" + c.source + R"("})").find("range"),
              std::string::npos);
    const WorkbookRef before = engine.active_document()->workbook;
    EXPECT_EQ(run(engine, "home.insertCopiedCells", c.params), c.error);
    EXPECT_EQ(engine.active_document()->workbook, before);
    EXPECT_TRUE(engine.has_clipboard());
  }
  Engine empty = numbered();
  EXPECT_EQ(run(empty, "home.insertCopiedCells"),
            "command `home.insertCopiedCells` is not available right now: the clipboard is empty");
}

TEST(StructureInsertCopied, AFailedStepPutsTheDocumentAndClipboardBack) {
  Engine engine = numbered();
  ASSERT_NE(run(engine, "edit.copy", R"({"range":"2:3"})").find("range"), std::string::npos);
  // The sheet lets rows be inserted but its cells are locked: the insertion
  // step succeeds and the paste step is refused.
  model::Workbook wb = *engine.active_document()->workbook;
  model::SheetProtection protection;
  protection.insert_rows = true;
  wb.sheet_mut(0)->protection = protection;
  engine.active_document_mut()->workbook = make_workbook_ref(std::move(wb));
  const WorkbookRef before = engine.active_document()->workbook;
  const Selection selection = engine.active_document()->selection;
  EXPECT_EQ(run(engine, "home.insertCopiedCells", R"({"at":"A5"})"),
            "The cell or chart you're trying to change is on a protected sheet.");
  EXPECT_EQ(engine.active_document()->workbook, before);
  EXPECT_EQ(engine.active_document()->selection.to_a1_text(), selection.to_a1_text());
  EXPECT_TRUE(engine.has_clipboard());
  EXPECT_TRUE(engine.active_document()->undo.empty());
}

}  // namespace
}  // namespace structure_copied_test
}  // namespace tabloom::engine
