// Notes and links in undo snapshots: an edit of a cell keeps the sheet's
// notes and links shared with the snapshot before it, and every command
// that changes them (new, shown, deleted, cleared, moved by inserted rows,
// notes made threads) leaves the snapshots as they were, so undo brings back
// exactly what was there.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../engine_test_util.h"
#include "engine/document.h"
#include "model/comment.h"
#include "model/sheet.h"
#include "model/workbook.h"

namespace tabloom::engine {
namespace comment_snapshot_test {
namespace {

using namespace test_util;

class CommentSnapshotTest : public CommandTest {
 protected:
  void SetUp() override {
    CommandTest::SetUp();
    prepare([](model::Workbook&, model::Sheet& s) {
      for (std::uint32_t r = 0; r < 200; ++r) s.comments[core::CellRef{r, 0}] = model::Comment::note("Ann", "n" + std::to_string(r));
      s.hyperlinks[core::CellRef{2, 1}] = model::Hyperlink{"https://example.com", std::nullopt, true};
      // Clear All reaches notes inside the used range.
      s.set_cell(199, 0, model::Cell::from_value(core::Value::number(7)));
    });
  }
  const model::Sheet& snapshot_sheet() { return *doc().undo.back().workbook->sheet(0); }
  // Where the notes stand and what they say, with their shown flags.
  static std::string summary(const model::Sheet& s) {
    std::string out;
    for (const auto& [cell, c] : s.comments)
      out += cell.to_a1() + "=" + c.text + (c.visible ? "+" : "") + (c.threaded ? "T" : "") + ";";
    for (const auto& [cell, link] : s.hyperlinks) out += cell.to_a1() + "->" + link.target + ";";
    return out;
  }
};

TEST_F(CommentSnapshotTest, EditingACellKeepsTheNotesShared) {
  ASSERT_EQ(set("C1", "5"), "ok");
  ASSERT_EQ(doc().undo.size(), 1u);
  EXPECT_TRUE(sheet().comments.shares_with(snapshot_sheet().comments));
  EXPECT_TRUE(sheet().hyperlinks.shares_with(snapshot_sheet().hyperlinks));
}

struct NoteChange {
  const char* id;
  const char* params;
};

TEST_F(CommentSnapshotTest, ChangesLeaveTheSnapshotsAndUndoRestores) {
  const std::vector<NoteChange> changes = {
      {"review.newNote", R"({"cell":"B7","text":"added"})"},
      {"review.newNote", R"({"cell":"A3","text":"replaced"})"},
      {"review.showNote", R"({"cell":"A4"})"},
      {"review.deleteComment", R"({"range":"A10:A19"})"},
      {"edit.clearComments", R"({"range":"A1:A5"})"},
      {"edit.clearAll", R"({"range":"A150:B200"})"},
      {"home.insertRows", R"({"rows":"2:4"})"},
      {"review.convertToComments", "{}"},
      {"insert.link", R"({"cell":"C3","target":"https://example.org"})"},
  };
  const std::string original = summary(sheet());
  for (const NoteChange& c : changes) {
    SCOPED_TRACE(c.id + std::string(" ") + c.params);
    // A first edit whose snapshot the change must leave alone.
    ASSERT_EQ(set("D1", "1"), "ok");
    const std::size_t steps = doc().undo.size();
    ASSERT_EQ(run(c.id, c.params).rfind("error", 0), std::string::npos) << run(c.id, c.params);
    ASSERT_EQ(doc().undo.size(), steps + 1);
    const std::string changed = summary(sheet());
    EXPECT_NE(changed, original);
    // The snapshot taken before the change and the one before the first edit.
    EXPECT_EQ(summary(snapshot_sheet()), original);
    EXPECT_EQ(summary(*doc().undo[steps - 1].workbook->sheet(0)), original);
    ASSERT_EQ(run("edit.undo", "{}").rfind("error", 0), std::string::npos);
    EXPECT_EQ(summary(sheet()), original);
    ASSERT_EQ(run("edit.redo", "{}").rfind("error", 0), std::string::npos);
    EXPECT_EQ(summary(sheet()), changed);
    ASSERT_EQ(run("edit.undo", "{}").rfind("error", 0), std::string::npos);
    ASSERT_EQ(run("edit.undo", "{}").rfind("error", 0), std::string::npos);
  }
}

}  // namespace
}  // namespace comment_snapshot_test
}  // namespace tabloom::engine
