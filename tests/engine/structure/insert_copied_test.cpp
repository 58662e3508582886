// Insert Copied Cells and Insert Cut Cells: room is made, the copy pasted,
// a cut of whole lines moved; one undo step puts it all back and a refusal
// changes nothing.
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
using test_util::rng;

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

std::string column(const Engine& engine, std::uint32_t col, std::uint32_t rows) {
  std::string out;
  for (std::uint32_t r = 0; r < rows; ++r) {
    const core::Value v = engine.active_document()->workbook->sheet(0)->value_at(r, col);
    out += (r ? " " : "") +
           (v.is_empty() ? std::string("-") : std::to_string(static_cast<int>(v.number_value())));
  }
  return out;
}

TEST(StructureInsertCopied, InsertsRoomAndPastesOrMovesCutLines) {
  struct Case {
    std::string source_command;
    std::string source;
    std::string at;
    std::string column_a;
    std::string selection;
  };
  const std::vector<Case> cases = {
      {"edit.copy", "A1:A2", "A5", "1 2 3 4 1 2 5 6 7 8", "A5:A6"},
      {"edit.copy", "2:3", "A6", "1 2 3 4 5 2 3 6 7 8", "6:7"},
      {"edit.cut", "5:6", "A2", "1 5 6 2 3 4 7 8 9 10", "2:3"},
      {"edit.cut", "2:3", "A8", "1 4 5 6 7 2 3 8 9 10", "6:7"},
      {"edit.cut", "2:5", "A2", "1 2 3 4 5 6 7 8 9 10", "2:5"},
  };
  for (const Case& c : cases) {
    Engine engine = numbered();
    ASSERT_NE(run(engine, c.source_command, R"({"range":")" + c.source + R"("})").find("range"),
              std::string::npos);
    const std::string result = run(engine, "home.insertCopiedCells", R"({"at":")" + c.at + R"("})");
    ASSERT_NE(result.find("pasted"), std::string::npos) << c.source << " " << result;
    EXPECT_EQ(column(engine, 0, 10), c.column_a) << c.source_command << " " << c.source << " at " << c.at;
    EXPECT_EQ(engine.active_document()->selection.to_a1_text(), c.selection) << c.source;
    EXPECT_EQ(engine.active_document()->undo.size(), 1u);
    EXPECT_EQ(engine.journal.size(), 2u);  // the copy or cut, then this command alone
    ASSERT_NE(run(engine, "edit.undo").find("undone"), std::string::npos);
    EXPECT_EQ(column(engine, 0, 10), "1 2 3 4 5 6 7 8 9 10") << c.source;
  }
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
