// The edit transaction: nothing of a failed edit survives, protected cells
// and edit ranges, parts of arrays, the stored active cell, recalculation
// of the working copy and the timing lines.
#include "calc/state.h"
#include "engine/edit/internal/edit.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include "engine/document.h"
#include "engine/engine.h"
#include "engine_test_util.h"
#include "model/sheet.h"

namespace tabloom::engine {
namespace edit_test {
namespace {

using namespace test_util;

using core::CellRef;
using core::RangeRef;
using core::Value;
using core::json::JsonValue;

class EditTest : public ::testing::Test {
 protected:
  Engine engine;
  void SetUp() override { engine.new_workbook(); }
  Document& doc() { return *engine.active_document_mut(); }

  // Changes the document's workbook outside the transaction (setting up a case).
  template <class F>
  void prepare(F&& change) {
    // The change is made on a duplicate that then replaces the document's reference, so a
    // WorkbookRef taken earlier still shows the workbook as it was.
    model::Workbook wb = doc().workbook->duplicate();
    change(wb);
    doc().workbook = make_workbook_ref(std::move(wb));
    // Replacing the workbook directly bypasses the transaction, so the dependency graph has to be
    // told about the new formulas here. Without this step a later edit of A1 would not be known to
    // feed a formula such as B1 =A1*2.
    doc().calc->sync_dependencies(*doc().workbook);
  }

  // Types a constant into the first sheet through the transaction. The closure both writes the
  // cell and notes it as changed; the profiling test relies on that single note when it expects "1
  // changed".
  EditResult type(std::string_view a1, Value v) {
    return run_edit(engine, [&](EditContext& ctx) -> EditResult {
      const CellRef c = at(a1);
      ctx.workbook.sheet_mut(0)->set_cell(c.row, c.col, model::Cell::from_value(v));
      ctx.note_changed_cell(0, c.row, c.col);
      return JsonValue();
    });
  }
  // Returns the error text of a refused edit, or "allowed". An allowed edit stays in the document,
  // so later checks in the same test start from its result.
  std::string refusal(std::string_view a1, Value v) {
    EditResult r = type(a1, std::move(v));
    return r.ok() ? "allowed" : r.error().text();
  }
};

TEST_F(EditTest, AFailedClosureLeavesTheDocumentUntouched) {
  const WorkbookRef before = doc().workbook;
  const Selection selection = doc().selection;
  EditResult r = run_edit(engine, [](EditContext& ctx) -> EditResult {
    // The closure alters both the workbook copy and the selection before it fails, so a leak of
    // either one would show in the checks below.
    ctx.workbook.sheet_mut(0)->set_cell(0, 0, model::Cell::from_value(Value::number(1)));
    ctx.selection = Selection::at_cell(4, 4);
    return CommandError::failed("no");
  });
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(doc().workbook, before);
  EXPECT_EQ(doc().selection, selection);
  EXPECT_TRUE(before->sheet(0)->cells.is_empty());

  // An engine on which new_workbook() was not called has no document to edit, and run_edit answers
  // with an error even though the closure itself would succeed.
  Engine none;
  EXPECT_EQ(run_edit(none, [](EditContext&) -> EditResult { return JsonValue(); }).error().text(),
            "no workbook open");
}

TEST_F(EditTest, SuccessInstallsRecalculatesAndStoresTheActiveCell) {
  prepare([](model::Workbook& wb) {
    // B1 gets its formula but no calculated value. The 42 expected below can therefore only come
    // from the recalculation that follows the edit: 21 typed in A1, times 2.
    wb.sheet_mut(0)->set_cell(0, 1, model::Cell::with_formula(model::SavedFormula::from_text("A1*2")));
  });
  const WorkbookRef before = doc().workbook;
  EditResult r = run_edit(engine, [](EditContext& ctx) -> EditResult {
    ctx.workbook.sheet_mut(0)->set_cell(0, 0, model::Cell::from_value(Value::number(21)));
    ctx.note_changed_cell(0, 0, 0);
    ctx.selection = Selection::at_cell(2, 3);
    return JsonValue("done");
  });
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(r.value(), JsonValue("done"));
  EXPECT_NE(doc().workbook, before);
  EXPECT_EQ(doc().workbook->sheet(0)->value_at(0, 1), Value::number(42));
  // The selection set in the closure ends up in two places: the document's own selection and the
  // active cell stored in the sheet. Row 2, column 3 counts from zero, so this is D3.
  EXPECT_EQ(doc().workbook->sheet(0)->view_active, (CellRef{2, 3}));
  EXPECT_EQ(doc().selection, Selection::at_cell(2, 3));
  EXPECT_TRUE(before->sheet(0)->value_at(0, 0).is_empty());  // the old snapshot is untouched
}

TEST_F(EditTest, ProtectedCellsAndEditRanges) {
  auto password = model::PasswordHash::create("open sesame");
  ASSERT_TRUE(password.ok());
  prepare([&](model::Workbook& wb) {
    model::Style unlocked;
    // Cells are locked by default, so C1 needs a style of its own to be open for typing once the
    // sheet is protected.
    unlocked.protection.locked = false;
    const model::StyleId id = wb.styles.intern(unlocked);
    model::Sheet* s = wb.sheet_mut(0);
    s->protection = model::SheetProtection{};
    s->set_cell(0, 2, model::Cell{Value(), nullptr, id});  // C1 unlocked
    model::EditRange open;
    open.title = "Open";
    open.ranges = {rng("D1:D5")};
    s->edit_ranges.push_back(open);
    model::EditRange guarded;
    guarded.title = "Budget";
    guarded.ranges = {rng("E1:E5")};
    guarded.password = password.value();
    s->edit_ranges.push_back(guarded);
    s->set_cell(0, 5, model::Cell::from_value(Value::number(1)));  // F1, locked
  });
  // A1 has no cell record and lies in no edit range, so the default locked state applies to it.
  EXPECT_EQ(refusal("A1", Value::number(1)),
            "The cell or chart you're trying to change is on a protected sheet.");
  EXPECT_EQ(refusal("C1", Value::number(1)), "allowed");
  EXPECT_EQ(refusal("D2", Value::number(1)), "allowed");
  EXPECT_EQ(refusal("E2", Value::number(1)),
            "The range \"Budget\" needs its password before it can be changed (Review \xE2\x80\xBA Allow "
            "Edit Ranges).");
  // The unlock is recorded on the document, not in the workbook, and is matched to its range here
  // by sheet name, title and password hash. After it the same edit of E2 passes.
  doc().unlocked_edit_ranges.push_back(UnlockedEditRange{"Sheet1", "Budget", password.value()});
  EXPECT_EQ(refusal("E2", Value::number(1)), "allowed");

  // A format-only change of a locked cell passes; unlocking a locked cell does not.
  EditResult format_only = run_edit(engine, [](EditContext& ctx) -> EditResult {
    model::Style bold;
    bold.font.bold = true;
    const model::StyleId id = ctx.workbook.styles.intern(bold);
    // F1 keeps its value 1 and only its style changes. The bold style is still locked, which is
    // what separates this accepted edit from the refused one below.
    ctx.workbook.sheet_mut(0)->set_cell(0, 5, model::Cell{Value::number(1), nullptr, id});
    return JsonValue();
  });
  EXPECT_TRUE(format_only.ok());
  EditResult unlock = run_edit(engine, [](EditContext& ctx) -> EditResult {
    model::Style open;
    // The content of F1 is again unchanged, but this style would open the cell for typing, so a
    // comparison of contents alone is not enough to accept the edit.
    open.protection.locked = false;
    const model::StyleId id = ctx.workbook.styles.intern(open);
    ctx.workbook.sheet_mut(0)->set_cell(0, 5, model::Cell{Value::number(1), nullptr, id});
    return JsonValue();
  });
  EXPECT_FALSE(unlock.ok());

  EditResult skipped = run_edit(engine, [](EditContext& ctx) -> EditResult {
    // With this flag the transaction accepts a write to A1, a locked cell that was refused at the
    // start of the test.
    ctx.skip_protection_check = true;
    ctx.workbook.sheet_mut(0)->set_cell(0, 0, model::Cell::from_value(Value::number(5)));
    return JsonValue();
  });
  EXPECT_TRUE(skipped.ok());
}

TEST_F(EditTest, PartsOfLegacyArraysCannotChange) {
  prepare([](model::Workbook& wb) {
    model::Sheet* s = wb.sheet_mut(0);
    model::SavedFormula f = model::SavedFormula::from_text("{1,2,3}");
    f = f.with_array(rng("A1:C1"));
    s->set_cell(0, 0, model::Cell::with_formula(f));
    // This replaces the cell written just above with one that also holds the anchor's calculated
    // value, 1. The other two values are not cells of their own; they live in spill_values, and
    // spill_ranges ties them to the anchor A1.
    s->set_cell(0, 0, model::Cell{Value::number(1), std::make_shared<const model::SavedFormula>(f), 0});
    s->spill_ranges[at("A1")] = rng("A1:C1");
    s->spill_values[at("B1")] = Value::number(2);
    s->spill_values[at("C1")] = Value::number(3);
  });
  EXPECT_EQ(refusal("B1", Value::number(9)), "You can't change part of an array.");
  EXPECT_EQ(refusal("A1", Value::number(9)), "allowed");  // the anchor may be overwritten
}

// No spill range is recorded here, so the extent B2:B3 is known only from the formula in B2. The
// merge E5:F5 lies away from the array and merely makes the sheet one with merged cells.
TEST_F(EditTest, PartsOfLegacyArraysUnderMergedCellsAreFoundByTheScan) {
  prepare([](model::Workbook& wb) {
    model::Sheet* s = wb.sheet_mut(0);
    model::SavedFormula f = model::SavedFormula::from_text("{1;2}");
    f = f.with_array(rng("B2:B3"));
    s->set_cell(1, 1, model::Cell{Value::number(1), std::make_shared<const model::SavedFormula>(f), 0});
    s->merges.push_back(rng("E5:F5"));
  });
  EXPECT_EQ(refusal("B3", Value::number(9)), "You can't change part of an array.");
  EXPECT_EQ(refusal("D9", Value::number(9)), "allowed");
}

// Commands on a sheet of 1,050,000 numbers with a merge: an edit below them
// is not taken for part of an array (arrays are found without walking the
// cells above it), while the parts of an array entered there stay guarded.
class ArrayPartsBesideManyCells : public CommandTest {};

TEST_F(ArrayPartsBesideManyCells, AnEditBelowManyCellsIsTakenForPartOfAnArrayOnlyInsideOne) {
  prepare([](model::Workbook&, model::Sheet& s) {
    // Two columns of 525,000 rows make the 1,050,000 cells. The last filled row is 525000 in A1
    // notation, so L525001 is the first row below them.
    for (std::uint32_t r = 0; r < 525'000; ++r) {
      s.set_cell(r, 0, model::Cell::from_value(Value::number(r)));
      s.set_cell(r, 1, model::Cell::from_value(Value::number(2.0 * r)));
    }
  });
  // rfind with position 0 only looks for "error" at the very start of the answer, so npos means
  // that the command did not fail.
  ASSERT_EQ(run("home.mergeCells", R"({"range":"L1:L2"})").rfind("error", 0), std::string::npos);
  EXPECT_EQ(set("L525001", "5"), "ok");
  EXPECT_EQ(sheet().value_at(at("L525001").row, at("L525001").col), Value::number(5));

  // The array formula entered next takes its extent from this selection, so M525002 becomes the
  // anchor of a three-cell array.
  ASSERT_EQ(run("selection.set", R"({"range":"M525002:M525004","active":"M525002"})").rfind("error", 0),
            std::string::npos);
  ASSERT_EQ(run("cell.set", R"({"cell":"M525002","input":"={1;2;3}","array":true})").rfind("error", 0),
            std::string::npos);
  EXPECT_EQ(set("M525003", "9"), "You can't change part of an array.");
  // M525005 is the first cell below the array, which checks that the guarded extent ends exactly
  // at M525004.
  EXPECT_EQ(set("M525005", "9"), "ok");
  EXPECT_EQ(set("M525002", "7"), "ok");  // the anchor may be overwritten
  EXPECT_EQ(set("M525003", "9"), "ok");  // and then nothing is guarded there
}

TEST_F(EditTest, CellsEqualIgnoresValuesOfFormulasAndStyles) {
  model::Sheet s = model::Sheet::new_named("S");
  s.set_cell(
      0, 0,
      model::Cell{Value::number(1),
                  std::make_shared<const model::SavedFormula>(model::SavedFormula::from_text("1+1")), 0});
  s.set_cell(
      0, 1,
      model::Cell{Value::number(2),
                  std::make_shared<const model::SavedFormula>(model::SavedFormula::from_text("1+1")), 0});
  s.set_cell(0, 2, model::Cell{Value::number(1), nullptr, 0});
  s.set_cell(0, 3, model::Cell{Value::number(1), nullptr, 3});
  s.set_cell(0, 4, model::Cell{Value(), nullptr, 3});  // blank, styled
  // The values 1 and 2 differ and the two formulas are separate objects, yet the cells are equal
  // because the formula text is the same. A formula's value is a result, not an edit.
  EXPECT_TRUE(cells_equal(s.cell(0, 0), s.cell(0, 1)));
  // Both cells hold the value 1, but one is a formula and the other a constant, and swapping one
  // for the other counts as a change.
  EXPECT_FALSE(cells_equal(s.cell(0, 0), s.cell(0, 2)));
  EXPECT_TRUE(cells_equal(s.cell(0, 2), s.cell(0, 3)));
  // A blank cell that only carries a style equals a missing cell, so formatting an empty cell does
  // not count as changing its content.
  EXPECT_TRUE(cells_equal(s.cell(0, 4), std::nullopt));
  EXPECT_TRUE(cells_equal(std::nullopt, std::nullopt));
  EXPECT_FALSE(cells_equal(s.cell(0, 2), std::nullopt));
}

TEST_F(EditTest, ProfilingWritesThreeLinesOnlyForSuccessfulEdits) {
  ::setenv("TABLOOM_PROFILE", "", 1);
  ::testing::internal::CaptureStderr();
  ASSERT_TRUE(type("A1", Value::number(1)).ok());
  const std::string lines = ::testing::internal::GetCapturedStderr();
  ::testing::internal::CaptureStderr();
  EXPECT_FALSE(run_edit(engine, [](EditContext&) -> EditResult { return CommandError::failed("x"); }).ok());
  const std::string refused = ::testing::internal::GetCapturedStderr();
  ::unsetenv("TABLOOM_PROFILE");

  // Recalculation may add timing lines of its own; the transaction's are three, in order.
  std::vector<std::string> commit_lines;
  // Walks the captured text one line at a time; start moves past each newline, and a tail without
  // a newline would be left out.
  std::size_t start = 0;
  for (std::size_t nl = lines.find('\n'); nl != std::string::npos;
       start = nl + 1, nl = lines.find('\n', start)) {
    const std::string line = lines.substr(start, nl - start);
    if (line.rfind("commit: ", 0) == 0) commit_lines.push_back(line);
  }
  ASSERT_EQ(commit_lines.size(), 3u) << lines;
  EXPECT_EQ(commit_lines[0].rfind("commit: edit ", 0), 0u) << lines;
  // The recalculation line has to follow the edit line directly, because the searched text spans
  // the newline between them.
  EXPECT_NE(lines.find(", 1 changed\ncommit: + recalc "), std::string::npos) << lines;
  EXPECT_NE(lines.find("\ncommit: + rows "), std::string::npos) << lines;
  EXPECT_TRUE(refused.empty());
}

}  // namespace
}  // namespace edit_test
}  // namespace tabloom::engine
