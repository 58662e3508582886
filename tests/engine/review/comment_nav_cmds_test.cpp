// Stepping through threaded comments (sheet, row, column order, wrapping,
// notes and hidden sheets passed over, merged cells selected whole) and
// converting every note into a threaded comment; the two display switches
// are in comment_switches.cases.
#include <gtest/gtest.h>

#include <string>

#include "../engine_test_util.h"
#include "engine/document.h"
#include "model/comment.h"
#include "model/sheet.h"
#include "model/workbook.h"

namespace tabloom::engine {
namespace comment_nav_cmds_test {
namespace {

using namespace test_util;

// Fixture for tests that place comments straight into the workbook, then step or convert through
// commands and check the selection, the sheet and the undo list.
class CommentNavTest : public CommandTest {
 protected:
  // Edits the workbook directly: the comment commands are tested elsewhere.
  template <class F>
  void change(F&& f) {
    // The edit goes to a duplicate, which then replaces the document's workbook as a whole. No
    // command runs, so no undo step is added, and the checks for an empty undo list below depend
    // on that.
    model::Workbook wb = doc().workbook->duplicate();
    f(wb);
    doc().workbook = make_workbook_ref(std::move(wb));
  }
  // The sheet index counts from 0, and the sheet must already exist. Threads say "look" and notes
  // say "note", so a converted note can still be told by its text.
  void add(model::Workbook& wb, std::size_t sheet, std::string_view cell, bool threaded) {
    wb.sheet_mut(sheet)->comments[at(cell)] =
        threaded ? model::Comment::thread("Ann", "look") : model::Comment::note("Ann", "note");
  }
  // Runs the command with empty parameters; the text that comes back for a refused command starts
  // with "error: ".
  std::string unavailable(std::string_view id) { return run(id, "{}"); }
};

TEST_F(CommentNavTest, NextAndPreviousWalkTheCommentsAndWrap) {
  change([&](model::Workbook& wb) {
    // The second sheet has to be pushed before add() can reach index 1.
    wb.push_sheet(model::Sheet::new_named("Sheet2"));
    add(wb, 0, "B2", true);
    add(wb, 0, "A5", true);
    add(wb, 1, "A1", true);
    add(wb, 0, "C3", false);  // a note: never a stop
  });
  // B2 comes before A5 because rows are compared before columns. The note in C3 lies between the
  // two, so a step that stopped at notes would show up as the second result. The fourth entry is
  // B2 again, after wrapping from the last sheet to the first.
  const char* const forward[] = {R"({"cell":"B2","sheet":"Sheet1"})", R"({"cell":"A5","sheet":"Sheet1"})",
                                 R"({"cell":"A1","sheet":"Sheet2"})", R"({"cell":"B2","sheet":"Sheet1"})"};
  for (const char* want : forward) EXPECT_EQ(run("review.nextComment", "{}"), want);
  EXPECT_EQ(doc().workbook->active_sheet, 0u);
  // Going back from the first stop wraps the other way, to the last comment of the workbook, and
  // takes the active sheet along.
  EXPECT_EQ(run("review.previousComment", "{}"), R"({"cell":"A1","sheet":"Sheet2"})");
  EXPECT_EQ(doc().workbook->active_sheet, 1u);
  EXPECT_EQ(doc().selection.active, at("A1"));
  // Stepping is journaled but leaves no undo step.
  EXPECT_TRUE(engine.active_document()->undo.empty());
}

TEST_F(CommentNavTest, NotesAndHiddenSheetsLeaveNothingToStepTo) {
  // Two different reasons for having no stop: a note on a visible sheet, and a real thread on a
  // hidden one.
  change([&](model::Workbook& wb) {
    add(wb, 0, "B2", false);
    wb.push_sheet(model::Sheet::new_named("Secret"));
    wb.sheet_mut(1)->visibility = model::Visibility::Hidden;
    add(wb, 1, "A1", true);
  });
  // The wording is that of CommandError::unavailable, so the command is refused as unavailable
  // rather than failing with an error of its own.
  EXPECT_EQ(unavailable("review.nextComment"),
            "error: command `review.nextComment` is not available right now: there are no comments in this workbook");
  EXPECT_EQ(unavailable("review.previousComment"),
            "error: command `review.previousComment` is not available right now: there are no comments in this workbook");
}

TEST_F(CommentNavTest, AMergedCellIsSelectedWhole) {
  change([&](model::Workbook& wb) {
    add(wb, 0, "B2", true);
    wb.sheet_mut(0)->merges.push_back(rng("B2:C3"));
  });
  // The result names only the cell that holds the comment, while the selection grows to the whole
  // merge, B2:C3.
  EXPECT_EQ(run("review.nextComment", "{}"), R"({"cell":"B2","sheet":"Sheet1"})");
  ASSERT_EQ(doc().selection.ranges.size(), 1u);
  EXPECT_EQ(doc().selection.ranges[0], rng("B2:C3"));
}

TEST_F(CommentNavTest, ConvertingTurnsEveryNoteIntoAHiddenThread) {
  // With no notes present the command succeeds with a count of 0 and must not leave an empty undo
  // step.
  EXPECT_EQ(run("review.convertToComments", "{}"), R"({"converted":0})");
  EXPECT_TRUE(engine.active_document()->undo.empty());
  change([&](model::Workbook& wb) {
    add(wb, 0, "A1", false);
    add(wb, 0, "B1", false);
    add(wb, 0, "C1", true);
    wb.push_sheet(model::Sheet::new_named("Hidden"));
    wb.sheet_mut(1)->visibility = model::Visibility::Hidden;
    add(wb, 1, "D4", false);
    // A1 is made visible so that the later check proves the conversion clears the flag.
    wb.sheet_mut(0)->comments[at("A1")].visible = true;
  });
  // The three are A1 and B1 on the first sheet and D4 on the hidden one, so hidden sheets are
  // converted as well. C1 is already a thread and is not counted.
  EXPECT_EQ(run("review.convertToComments", "{}"), R"({"converted":3})");
  const model::Comment& a1 = sheet(0).comments.at(at("A1"));
  EXPECT_TRUE(a1.threaded);
  EXPECT_FALSE(a1.visible);
  EXPECT_EQ(a1.text, "note");
  EXPECT_TRUE(sheet(1).comments.at(at("D4")).threaded);
  // Now stepping reaches them; one undo step puts the notes back.
  EXPECT_EQ(run("review.nextComment", "{}"), R"({"cell":"B1","sheet":"Sheet1"})");
  // Only the first five characters are compared. They tell a result object from a text starting
  // with "error" and leave the rest of the result open.
  EXPECT_EQ(run("edit.undo", "{}").substr(0, 5), "{\"und");
  // Looked up afresh, because a1 refers to a comment in the converted workbook and not to the one
  // undo brought back.
  EXPECT_FALSE(sheet(0).comments.at(at("A1")).threaded);
}

TEST_F(CommentNavTest, NotesOnAProtectedSheetAreNotConverted) {
  change([&](model::Workbook& wb) {
    add(wb, 0, "A1", false);
    // Default protection without a password is enough to block the conversion.
    wb.sheet_mut(0)->protection = model::SheetProtection{};
  });
  EXPECT_EQ(run("review.convertToComments", "{}"),
            "error: The cell or chart you're trying to change is on a protected sheet.");
  // Beyond the error text, the note itself must be unchanged.
  EXPECT_FALSE(sheet(0).comments.at(at("A1")).threaded);
}

}  // namespace
}  // namespace comment_nav_cmds_test
}  // namespace tabloom::engine
