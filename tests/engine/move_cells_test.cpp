// Moving a block of cells as one command: the cut-and-paste move (cells,
// formats, references to the moved cells follow), one undo step, the
// user's clipboard left as it was, and nothing pasted when the move is refused.
#include <gtest/gtest.h>

#include "clipboard_command_test.h"
#include "engine/copied_cells.h"
#include "engine/document.h"
#include "engine/executor.h"

namespace tabloom::engine {
namespace move_cells_test {
namespace {

using core::json::JsonValue;

class MoveCellsTest : public test_util::ClipboardCommandTest {
 protected:
  core::Result<JsonValue> exec(std::string_view id, std::string_view params) {
    return execute(engine, id, test_util::js(params));
  }
};

TEST_F(MoveCellsTest, MovesTheBlockInOneUndoStepAndKeepsTheClipboard) {
  set("B2", "1");
  set("C3", "two");
  set("E1", "=B2*10");
  ok("edit.copy", R"({"range":"E1"})");
  const std::size_t undo = doc().undo.size();
  const core::Result<JsonValue> r = exec("edit.moveCells", R"({"range":"B2:C3","to":"D5"})");
  ASSERT_TRUE(r.ok()) << r.error();
  EXPECT_EQ(content("B2"), "");
  EXPECT_EQ(content("C3"), "");
  EXPECT_EQ(content("D5"), "1");
  EXPECT_EQ(content("E6"), "\"two\"");
  // References to moved cells follow them, as a cut and paste makes them.
  EXPECT_EQ(content("E1"), "=D5*10");
  EXPECT_EQ(doc().undo.size(), undo + 1);
  // The copy of E1 is still what a paste pastes.
  const std::optional<CopiedCells> copied = copied_cells(engine);
  ASSERT_TRUE(copied.has_value());
  EXPECT_FALSE(copied->cut);
  EXPECT_EQ(copied->ranges, std::vector<core::RangeRef>{core::RangeRef::parse_a1("E1").value()});
  ASSERT_TRUE(exec("edit.undo", "{}").ok());
  EXPECT_EQ(content("B2"), "1");
  EXPECT_EQ(content("D5"), "");
  EXPECT_EQ(content("E1"), "=B2*10");
}

TEST_F(MoveCellsTest, ARefusedMovePastesNothingAndKeepsTheClipboard) {
  set("B2", "1");
  set("C2", "2");
  ok("edit.cut", R"({"range":"B2"})");
  const std::size_t undo = doc().undo.size();
  // The block would run past the sheet's last column.
  const core::Result<JsonValue> r = exec("edit.moveCells", R"({"range":"B2:C2","to":"XFD1"})");
  EXPECT_FALSE(r.ok());
  EXPECT_EQ(content("B2"), "1");
  EXPECT_EQ(content("C2"), "2");
  EXPECT_EQ(content("XFD1"), "");
  EXPECT_EQ(doc().undo.size(), undo);
  const std::optional<CopiedCells> copied = copied_cells(engine);
  ASSERT_TRUE(copied.has_value());
  EXPECT_TRUE(copied->cut);
  // Onto a protected sheet nothing is pasted and nothing is cut.
  ok("review.protectSheet", "{}");
  EXPECT_FALSE(exec("edit.moveCells", R"({"range":"B2:C2","to":"E5"})").ok());
  EXPECT_EQ(content("B2"), "1");
  EXPECT_EQ(content("E5"), "");
  EXPECT_TRUE(copied_cells(engine)->cut);
  // Several ranges cannot be moved at once.
  EXPECT_FALSE(exec("edit.moveCells", R"({"range":"B2,D4","to":"F6"})").ok());
  EXPECT_TRUE(copied_cells(engine).has_value());
}

TEST_F(MoveCellsTest, APlainPasteOfACutThatWouldNotFitIsRefusedBeforeAnythingChanges) {
  set("B2", "1");
  set("C2", "2");
  set("B3", "3");
  struct EdgeCase {
    std::string_view at;
    bool fits;
  };
  // The cut B2:C3 is two rows and two columns.
  const EdgeCase cases[] = {{"XFC1", true}, {"XFD1", false}, {"A1048575", true}, {"A1048576", false}, {"XFD1048576", false}};
  for (const EdgeCase& c : cases) {
    ok("edit.cut", R"({"range":"B2:C3"})");
    const std::size_t undo = doc().undo.size();
    const core::Result<JsonValue> r = exec("edit.paste", R"({"at":")" + std::string(c.at) + R"("})");
    EXPECT_EQ(r.ok(), c.fits) << c.at;
    if (c.fits) {
      ASSERT_TRUE(exec("edit.undo", "{}").ok());
      continue;
    }
    EXPECT_NE(r.error().find("The cells cannot be moved past the edge of the sheet."), std::string::npos) << r.error();
    EXPECT_EQ(content("B2"), "1") << c.at;
    EXPECT_EQ(content("C2"), "2") << c.at;
    EXPECT_EQ(content("B3"), "3") << c.at;
    EXPECT_EQ(content(c.at), "") << c.at;
    EXPECT_EQ(doc().undo.size(), undo) << c.at;
    // The cut is still held, to be pasted somewhere it fits.
    ASSERT_TRUE(copied_cells(engine).has_value());
    EXPECT_TRUE(copied_cells(engine)->cut);
  }
  // A copy at the edge is not a move: it pastes what fits and loses nothing.
  ok("edit.copy", R"({"range":"B2:C3"})");
  EXPECT_TRUE(exec("edit.paste", R"({"at":"XFD1"})").ok());
  EXPECT_EQ(content("XFD1"), "1");
  EXPECT_EQ(content("C2"), "2");
  ok("edit.cut", R"({"range":"B2:C3"})");
  ASSERT_TRUE(exec("edit.paste", R"({"at":"E5"})").ok());
  EXPECT_EQ(content("E5"), "1");
  EXPECT_EQ(content("F5"), "2");
  EXPECT_EQ(content("B2"), "");
}

}  // namespace
}  // namespace move_cells_test
}  // namespace tabloom::engine
