// Cut and paste as a move: the cells leave their place, references to them
// follow, the clipboard empties; pastes that do not move; the source sheet
// found by identity after sheets were inserted, renamed or deleted; the
// hooks of the structure commands; the workbook-wide reference rewrite. The
// undo of a move is in paste.cases.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "../support/show_value.h"
#include "clipboard_command_test.h"
#include "core/json.h"
#include "engine/clipboard/internal/paste_payload.h"
#include "engine/document.h"
#include "engine/edit/internal/edit.h"
#include "engine/engine.h"
#include "engine/executor.h"
#include "engine/structure/internal/ref_sites.h"
#include "engine_test_util.h"
#include "model/drawing.h"
#include "model/sheet.h"
#include "model/workbook.h"

namespace tabloom::engine {
namespace paste_move_test {
namespace {

using namespace test_util;
using core::RangeRef;
using core::Value;
using core::json::JsonValue;
using test_support::show;

// Most tests cut a range, change something in between, paste, and then check the cells, the
// references to them and the engine's clipboard. The clipboard tells the outcomes apart: a
// finished move empties it, while a paste that only copies, or one that is refused, leaves the
// payload there. Where a test needs a change that bypasses the ordinary commands, it edits the
// workbook through run_edit. The last test needs no engine and calls the reference rewrite on a
// workbook of its own.
class PasteMoveTest : public test_util::ClipboardCommandTest {};

TEST_F(PasteMoveTest, CutAndPasteMovesCellsAndReferencesFollow) {
  set("A1", "3");
  set("A2", "=A1*2");
  set("E1", "=A1+A2");
  set("E2", "=SUM(A1:A2)");
  prepare([](model::Sheet& s) { s.comments[at("A1")] = model::Comment::note("me", "moves along"); });
  ok("edit.cut", R"({"range": "A1:A2"})");
  CommandResult<JsonValue> r = run("edit.paste", R"({"at": "C1"})");
  ASSERT_TRUE(r.ok()) << r.error().text();
  EXPECT_EQ(core::json::to_string(r.value()), R"({"pasted":"C1:C2"})");
  // The listing goes row by row and leaves out empty cells, so the absence of A1 and A2 shows that
  // the source was cleared.
  EXPECT_EQ(contents("A1:E2"), "C1:3 E1:=C1+C2 C2:=C1*2 E2:=SUM(C1:C2)");
  EXPECT_EQ(value("C2"), "6");
  // C1 is 3 and C2 is 6, so the total is still 9 after the move.
  EXPECT_EQ(value("E1"), "9");
  EXPECT_EQ(sheet().comments.count(at("C1")), 1u);
  EXPECT_FALSE(engine.clipboard);
  // Nothing left to paste.
  EXPECT_EQ(run("edit.paste", R"({"at": "G1"})").error().text(), "Nothing to paste.");
}

TEST_F(PasteMoveTest, OverlappingMoveShiftsTheBlock) {
  set("A1", "1");
  set("A2", "2");
  set("A3", "=A1+A2");
  ok("edit.cut", R"({"range": "A1:A3"})");
  // Source A1:A3 and target A2:A4 share two cells. Writing downwards straight from the sheet would
  // put 1 over A2 before its 2 had been read.
  ok("edit.paste", R"({"at": "A2"})");
  // The formula's operands moved down with it, so =A1+A2 becomes =A2+A3, which is 1 + 2.
  EXPECT_EQ(contents("A1:A4"), "A2:1 A3:2 A4:=A2+A3");
  EXPECT_EQ(value("A4"), "3");
}

TEST_F(PasteMoveTest, MoveToAnotherSheetNamesTheSheets) {
  add_sheet("Other", 1);
  set("A1", "3");
  set("A2", "=A1*2");
  set("E1", "=A2");
  ok("edit.cut", R"({"range": "A1:A2"})");
  // With no what, transpose or link, paste special moves the cells just as a plain paste does.
  ok("edit.pasteSpecial", R"({"sheet": "Other", "at": "B1"})");
  EXPECT_EQ(contents("A1:A2"), "");
  // The reference inside the moved block is written with the new sheet's name, even though the
  // formula now sits on that sheet.
  EXPECT_EQ(contents("B1:B2", 1), "B1:3 B2:=Other!B1*2");
  EXPECT_EQ(content("E1"), "=Other!B2");
  EXPECT_EQ(value("E1"), "6");
  EXPECT_FALSE(engine.clipboard);
}

TEST_F(PasteMoveTest, PastesThatDoNotMoveKeepTheCut) {
  set("A1", "1");
  ok("edit.cut", R"({"range": "A1"})");
  // Kept so that later checks can tell that the clipboard still holds this same payload, not
  // merely some payload.
  const auto payload = engine.clipboard;
  // Another what: a copy; the cut stays.
  ok("edit.pasteSpecial", R"({"at": "B1", "what": "values"})");
  EXPECT_EQ(contents("A1:B1"), "A1:1 B1:1");
  EXPECT_EQ(engine.clipboard, payload);
  // Transposed or linked: a copy too.
  ok("edit.pasteSpecial", R"({"at": "C1", "transpose": true})");
  ok("edit.pasteSpecial", R"({"at": "D1", "link": true})");
  // A1 still has its value after three pastes, and the linked paste wrote a reference to it
  // instead of the value.
  EXPECT_EQ(contents("A1:D1"), "A1:1 B1:1 C1:1 D1:=A1");
  EXPECT_EQ(engine.clipboard, payload);
  // Into another workbook: a copy.
  engine.new_workbook();
  ok("edit.paste", R"({"at": "A5"})");
  EXPECT_EQ(content("A5"), "1");
  EXPECT_EQ(engine.clipboard, payload);
  // Back in the source workbook, a plain paste moves what is there now.
  engine.set_active_document(0);
  set("A1", "changed");
  ok("edit.paste", R"({"at": "F1"})");
  // The link in D1 pointed at A1 and follows it to F1, while the plain copies in B1 and C1 keep
  // the old 1.
  EXPECT_EQ(contents("A1:F1"), "B1:1 C1:1 D1:=F1 F1:\"changed\"");
  EXPECT_FALSE(engine.clipboard);
}

TEST_F(PasteMoveTest, MoveFindsItsSheetAfterASheetIsInsertedBeforeIt) {
  add_sheet("Sheet2", 1);
  ok("sheet.activate", R"({"sheet": "Sheet2"})");
  set("A1", "src");
  set("A2", "=A1");
  ok("edit.cut", R"({"range": "A1:A2"})");
  // A sheet inserted before the source shifts its index.
  add_sheet("New", 1);
  ok("sheet.activate", R"({"sheet": "New"})");
  set("A1", "bystander");
  ok("sheet.activate", R"({"sheet": "Sheet2"})");
  // The source went from index 1 to index 2. New now has index 1, and its A1 holds text that a
  // move going by the old index would take instead.
  ASSERT_EQ(doc().workbook->active_sheet, 2u);
  ok("edit.paste", R"({"at": "C1"})");
  EXPECT_EQ(contents("A1:C2", 2), "C1:\"src\" C2:=C1");
  EXPECT_EQ(contents("A1:C2", 1), "A1:\"bystander\"");
  EXPECT_FALSE(engine.clipboard);
}

TEST_F(PasteMoveTest, MoveFollowsARenamedSheetAndRefusesADeletedOne) {
  add_sheet("Data", 1);
  ok("sheet.activate", R"({"sheet": "Data"})");
  set("A1", "x");
  ok("edit.cut", R"({"range": "A1"})");
  // Only the name changes here and the sheet keeps its place, so the paste below must not depend
  // on the name Data.
  EditResult renamed = run_edit(engine, [&](EditContext& ctx) -> EditResult {
    ctx.workbook.sheet_mut(1)->name = "Facts";
    return JsonValue();
  });
  ASSERT_TRUE(renamed.ok());
  ok("edit.paste", R"({"at": "B1"})");
  EXPECT_EQ(contents("A1:B1", 1), "B1:\"x\"");

  // The finished move emptied the clipboard, so the deleted sheet case needs a new cut.
  ok("edit.cut", R"({"range": "B1"})");
  EditResult deleted = run_edit(engine, [&](EditContext& ctx) -> EditResult {
    // Erasing the sheet this way leaves the payload on the clipboard, so the paste gets as far as
    // looking for its source sheet.
    ctx.workbook.sheets.erase(ctx.workbook.sheets.begin() + 1);
    // Index 1 no longer exists once the sheet is erased, so the active sheet has to be one that
    // remains.
    ctx.workbook.active_sheet = 0;
    ctx.structure_changed = true;
    return JsonValue();
  });
  ASSERT_TRUE(deleted.ok());
  const WorkbookRef before = doc().workbook;
  CommandResult<JsonValue> r = run("edit.paste", R"({"at": "D4"})");
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().text(), "The copied sheet no longer exists.");
  EXPECT_EQ(doc().workbook, before);
  EXPECT_TRUE(engine.clipboard);
}

TEST_F(PasteMoveTest, StructureHookDropsOnlyThePayloadOfThatDocument) {
  ok("edit.cut", R"({"range": "A1"})");
  // An id that is not this document's must leave the payload alone.
  clear_clipboard_after_structure_change(engine, doc().id + 1000);
  EXPECT_TRUE(engine.clipboard);
  clear_clipboard_after_structure_change(engine, doc().id);
  EXPECT_FALSE(engine.clipboard);
}

TEST_F(PasteMoveTest, ProtectedSourceRefusesTheMove) {
  add_sheet("Locked", 1);
  ok("sheet.activate", R"({"sheet": "Locked"})");
  set("A1", "1");
  ok("edit.cut", R"({"range": "A1"})");
  EditResult locked = run_edit(engine, [&](EditContext& ctx) -> EditResult {
    ctx.workbook.sheet_mut(1)->protection = model::SheetProtection{};
    // This edit itself turns protection on, so it asks run_edit to skip the protection check.
    ctx.skip_protection_check = true;
    return JsonValue();
  });
  ASSERT_TRUE(locked.ok());
  // The target sheet is not protected, so the refusal below can only come from the source, which a
  // move would have to clear.
  ok("sheet.activate", R"({"sheet": 0})");
  CommandResult<JsonValue> r = run("edit.paste", R"({"at": "A1"})");
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().text(), "The cell or chart you're trying to change is on a protected sheet.");
  EXPECT_EQ(contents("A1", 1), "A1:1");
  EXPECT_EQ(contents("A1"), "");
  EXPECT_TRUE(engine.clipboard);
}

TEST(ApplyRefEdit, RewritesFormulasLinksNamesAndArrays) {
  model::Workbook w;
  w.push_sheet(model::Sheet::new_named("Two"));
  model::Sheet& one = *w.sheet_mut(0);
  one.set_cell(0, 0, model::Cell::with_formula(model::SavedFormula::from_text("B1+Two!B1")));
  model::SavedFormula array = model::SavedFormula::from_text("B2:B3*2");
  // The array covers A2:A3 but is stored on A2 alone, so its extent has to be rewritten along with
  // the formula text.
  array = array.with_array(rng("A2:A3"));
  one.set_cell(1, 0, model::Cell{Value::number(7), std::make_shared<model::SavedFormula>(array), 0});
  model::Shape shape;
  shape.text_link = "=Sheet1!$B$1";
  one.shapes.push_back(shape);
  model::Sheet& two = *w.sheet_mut(1);
  two.set_cell(0, 0, model::Cell::with_formula(model::SavedFormula::from_text("Sheet1!B1")));
  two.set_cell(0, 1, model::Cell::with_formula(model::SavedFormula::from_text("B5")));
  w.names.push_back(model::DefinedName{"Rate", std::nullopt, "=Sheet1!$B$2", {}, false});
  // This formula cannot be parsed, and the rewrite must leave its text as it is.
  w.names.push_back(model::DefinedName{"Bad", std::nullopt, "=(", {}, false});
  const model::Workbook original = w;

  // The sheet is called Sheet1, so passing SHEET1 shows that the name is matched without regard to
  // case.
  adjust_references_for_edit(w, "SHEET1", formula::InsertLines{0, 2, false});  // two rows above row 1
  // Only references change; the cells stay where they are, so the formula is still read from A1.
  // Its own B1 becomes B3, while Two!B1 is on the other sheet and stays.
  EXPECT_EQ(w.sheet(0)->cell(at("A1"))->formula()->text(), "B3+Two!B1");
  EXPECT_EQ(w.sheet(0)->cell(at("A2"))->formula()->array(), rng("A4:A5"));
  EXPECT_EQ(w.sheet(0)->cell(at("A2"))->formula()->text(), "B4:B5*2");
  // The stored result must survive the rewriting of the formula.
  EXPECT_EQ(show(w.sheet(0)->cell(at("A2"))->value()), "7");
  EXPECT_EQ(w.sheet(0)->shapes[0].text_link, "=Sheet1!$B$3");
  EXPECT_EQ(w.sheet(1)->cell(at("A1"))->formula()->text(), "Sheet1!B3");
  EXPECT_EQ(w.sheet(1)->cell(at("B1"))->formula()->text(), "B5");  // its own sheet's reference
  EXPECT_EQ(w.names[0].formula, "=Sheet1!$B$4");
  EXPECT_EQ(w.names[1].formula, "=(");

  // An edit nothing refers to writes no sheet.
  model::Workbook untouched = original;
  adjust_references_for_edit(untouched, "Two", formula::MoveRange{rng("Z1:Z2"), at("Z10")});
  EXPECT_EQ(untouched.sheets[0], original.sheets[0]);
  EXPECT_EQ(untouched.sheets[1], original.sheets[1]);
}

}  // namespace
}  // namespace paste_move_test
}  // namespace tabloom::engine
