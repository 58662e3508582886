// The calculation state's entry points: edits recalculate only what depends
// on them, manual mode, unparsable formulas, full recalculation,
// re-synchronisation after undo and redo, recalculation on open and of the
// file-name formulas, the #SPILL! anchors an edit may unblock, and the
// profile line.
#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>

#include "run_test_util.h"

namespace tabloom::calc {
namespace state_test {
namespace {

using namespace testing;
using core::CellError;

using StateTest = RecalcTest;

TEST_F(StateTest, NewState) {
  const CalcState fresh;
  EXPECT_EQ(fresh.random_state, 0x9E3779B97F4A7C15ULL);
  EXPECT_EQ(fresh.last_run_count, 0u);
  EXPECT_FALSE(fresh.fixed_now);
  EXPECT_TRUE(fresh.circular_cells.empty());
  EXPECT_TRUE(fresh.spill_blocked.empty());
  EXPECT_EQ(fresh.graph.formula_count(), 0u);
}

TEST_F(StateTest, EditEvaluatesOnlyItsDependentsInDependencyOrder) {
  set("A1", num(1));
  formula("B1", "=A1*2");
  formula("C1", "=B1+1");
  formula("G1", "=G2+1");  // reads the formula below it
  formula("G2", "=C1*3");
  formula("D1", "=E1+1");  // independent
  formula("H1", "=TICK(E1)");
  put_formula(wb, 1, "A1", "=Sheet1!G1*10");
  state.recalc_all(wb);
  EXPECT_EQ(state.last_run_count, 7u);
  ASSERT_EQ(tick_count(), 1u);

  edit("A1", num(5));
  EXPECT_EQ(state.last_run_count, 5u);  // B1, C1, G2, G1 and the other sheet's A1
  EXPECT_EQ(at("B1"), num(10));
  EXPECT_EQ(at("C1"), num(11));
  EXPECT_EQ(at("G2"), num(33));
  EXPECT_EQ(at("G1"), num(34));
  EXPECT_EQ(at("A1", 1), num(340));
  EXPECT_EQ(tick_count(), 1u);

  clear("A1");
  changed({"A1"});
  EXPECT_EQ(at("B1"), num(0));
  EXPECT_EQ(at("G1"), num(4));
}

TEST_F(StateTest, EditedFormulaGetsItsNewPrecedents) {
  set("A1", num(1));
  set("A2", num(2));
  formula("B1", "=TICK(A1)");
  formula("C1", "=B1*10");
  state.recalc_all(wb);
  edit_formula("B1", "=TICK(A2)");
  EXPECT_EQ(at("B1"), num(2));
  EXPECT_EQ(at("C1"), num(20));
  tick_count() = 0;
  edit("A1", num(7));  // no longer read
  EXPECT_EQ(tick_count(), 0u);
  EXPECT_EQ(at("B1"), num(2));
  edit("A2", num(3));
  EXPECT_EQ(tick_count(), 1u);
  EXPECT_EQ(at("C1"), num(30));
}

TEST_F(StateTest, UnparsableFormulaShowsNameUntilCorrected) {
  set("A1", num(4));
  formula("B1", "=A1");
  formula("C1", "=B1+1");
  state.recalc_all(wb);
  edit_formula("B1", "=SUM(");
  EXPECT_EQ(at("B1"), err(CellError::Name));
  EXPECT_FALSE(state.graph.contains(key_of("B1")));
  EXPECT_EQ(at("C1"), err(CellError::Name));
  edit("A1", num(5));
  EXPECT_EQ(at("B1"), err(CellError::Name));
  edit_formula("B1", "=A1*2");
  EXPECT_EQ(at("B1"), num(10));
  EXPECT_EQ(at("C1"), num(11));
}

TEST_F(StateTest, ManualModeEvaluatesOnlyEditedFormulas) {
  set("A1", num(1));
  formula("B1", "=A1+1");
  formula("C1", "=B1+1");
  state.recalc_all(wb);
  wb.calc.mode = model::CalcMode::Manual;
  edit("A1", num(10));
  EXPECT_EQ(at("B1"), num(2));
  edit_formula("B1", "=A1*2");
  EXPECT_EQ(at("B1"), num(20));
  EXPECT_EQ(at("C1"), num(3));
  state.recalc_all(wb);
  EXPECT_EQ(at("C1"), num(21));
}

TEST_F(StateTest, AnEditOfValuesWhereNoFormulaIsRunsNothingAndLaterFormulasReadThem) {
  state.recalc_all(wb);
  for (const char* a1 : {"A1", "A2", "B7"}) set(a1, num(3));
  EXPECT_TRUE(state.prepare_changed(wb, std::vector<CellKey>{key_of("A1"), key_of("A2"), key_of("B7")}).empty());
  changed({"A1", "A2", "B7"});
  EXPECT_EQ(state.last_run_count, 0u);
  EXPECT_EQ(state.graph.formula_count(), 0u);
  // An edit that brings a formula is recorded and run, and so are the edits
  // of what it reads from then on, on its sheet and from another.
  set("A3", num(4));
  formula("C1", "=A1+A2+A3");
  changed({"A3", "C1"});
  EXPECT_TRUE(state.graph.contains(key_of("C1")));
  EXPECT_EQ(at("C1"), num(10));
  edit("A1", num(10));
  EXPECT_EQ(at("C1"), num(17));
  set("A1", num(1), 1);
  formula("A2", "=Sheet2!A1*100");
  changed({"A2"});
  EXPECT_EQ(at("C1"), num(114));
  set("A1", num(2), 1);
  state.recalc_changed(wb, std::vector<CellKey>{CellKey{1, 0, 0}});
  EXPECT_EQ(at("C1"), num(214));
  // A formula the graph does not know yet (typed without an edit) is found
  // on the sheet of the edit, which then takes the whole path.
  CalcState fresh;
  formula("D1", "=1+1");
  set("D2", num(5));
  fresh.recalc_changed(wb, std::vector<CellKey>{key_of("D2"), key_of("D1")});
  EXPECT_TRUE(fresh.graph.contains(key_of("D1")));
  EXPECT_EQ(at("D1"), num(2));
}

TEST_F(StateTest, KeysOfMissingSheetsAreSkipped) {
  formula("A1", "=1");
  state.recalc_all(wb);
  const CellKey gone{7, 0, 0};
  state.recalc_changed(wb, std::vector<CellKey>{gone, gone});
  state.run(wb, {gone});
  EXPECT_EQ(state.last_run_count, 0u);
  EXPECT_EQ(at("A1"), num(1));
}

TEST_F(StateTest, RecalcAllRebuildsSpillsAndGraph) {
  formula("A1", "={1;2}");
  state.recalc_all(wb);
  // Spill maps left over from elsewhere are dropped.
  wb.sheet_mut(0)->spill_values[cell("D9")] = num(99);
  wb.sheet_mut(0)->spill_ranges[cell("D8")] = range("D8:D9");
  formula("B1", "=A2+1");  // typed without an edit recalculation
  state.recalc_all(wb);
  EXPECT_EQ(at("D9"), Value());
  EXPECT_EQ(spill_of("D8"), std::nullopt);
  EXPECT_EQ(at("B1"), num(3));
  EXPECT_TRUE(state.graph.contains(key_of("B1")));
}

// Calculate Now evaluates over the graph that the edits kept up to date; it
// leaves the values, spills, circular cells and counts that rebuilding the
// graph first leaves, after values were typed without a recalculation.
TEST_F(StateTest, RecalcOverTheGraphGivesWhatARebuildGives) {
  set("A1", num(2));
  set("D3", num(1));
  state.recalc_all(wb);
  edit_formula("A2", "=A1*2");
  edit_formula("A3", "=SUM(A1:A2)+Sheet2!B1");
  edit_formula("D1", "={1;2;3}");  // blocked by D3
  edit_formula("F1", "=SEQUENCE(2)");
  edit_formula("G1", "=G2+1");
  edit_formula("G2", "=G1");
  edit_formula("H1", "=SUM(");
  for (std::string_view a1 : {"B1", "B2", "B3", "B4"}) {
    const std::string row(a1.substr(1));
    edit_formula(a1, "=A" + row + "+TICK(1)");
  }
  put_formula(wb, 1, "B1", "=Sheet1!A2+1");
  state.recalc_changed(wb, std::vector<CellKey>{CellKey{1, 0, 1}});
  // Typed without telling the state: values only, and a stale spill map.
  set("A1", num(5));
  set("D3", Value());
  wb.sheet_mut(0)->spill_values[cell("K9")] = num(99);
  wb.sheet_mut(0)->spill_ranges[cell("K8")] = range("K8:K9");

  model::Workbook rebuilt_wb = wb.duplicate();
  CalcState rebuilt;
  rebuilt.recalc_all(rebuilt_wb);
  const std::uint64_t ticks_of_rebuild = tick_count();
  state.recalc_all_over_graph(wb);
  EXPECT_EQ(tick_count() - ticks_of_rebuild, 4u);
  EXPECT_EQ(state.last_run_count, rebuilt.last_run_count);
  EXPECT_EQ(state.circular_cells, rebuilt.circular_cells);
  EXPECT_EQ(state.spill_blocked, rebuilt.spill_blocked);
  for (std::uint64_t s = 0; s < 2; ++s) {
    EXPECT_TRUE(model::CellStore::diff(wb.sheet(s)->cells, rebuilt_wb.sheet(s)->cells).empty()) << s;
    EXPECT_EQ(wb.sheet(s)->spill_ranges, rebuilt_wb.sheet(s)->spill_ranges) << s;
    EXPECT_EQ(wb.sheet(s)->spill_values, rebuilt_wb.sheet(s)->spill_values) << s;
  }
  EXPECT_EQ(at("A3"), num(5 + 10 + 11));
  EXPECT_EQ(spill_of("D1"), range("D1:D3"));
  // Edits after it still find their dependents.
  edit("A1", num(1));
  EXPECT_EQ(at("A3"), num(1 + 2 + 3));
  EXPECT_EQ(at("B1", 1), num(3));

  // A state without a graph builds one first.
  set("A1", num(7));
  CalcState fresh;
  fresh.recalc_all_over_graph(wb);
  EXPECT_EQ(at("A2"), num(14));
  EXPECT_EQ(fresh.graph.formula_count(), state.graph.formula_count());
}

TEST_F(StateTest, UndoAndRedoResynchronise) {
  set("A1", num(1));
  formula("B1", "=A1+1");
  state.recalc_all(wb);
  const model::Workbook before = wb.duplicate();
  edit_formula("C1", "=B1*10");
  formula("D1", "={1,2;3,4}");
  set("E2", num(1));
  changed({"D1", "E2"});
  EXPECT_EQ(at("D1"), err(CellError::Spill));
  const model::Workbook after = wb.duplicate();

  wb = before.duplicate();  // undo
  state.sync_dependencies(wb);
  EXPECT_EQ(state.graph.formula_count(), 1u);
  EXPECT_TRUE(state.spill_blocked.empty());
  edit("A1", num(2));
  EXPECT_EQ(at("B1"), num(3));
  EXPECT_EQ(state.last_run_count, 1u);

  wb = after.duplicate();  // redo
  state.sync_dependencies(wb);
  EXPECT_EQ(state.graph.formula_count(), 3u);
  EXPECT_EQ(state.spill_blocked.count(key_of("D1")), 1u);
  edit("A1", num(3));
  EXPECT_EQ(at("B1"), num(4));
  EXPECT_EQ(at("C1"), num(40));
  clear("E2");
  changed({"E2"});
  EXPECT_EQ(at("E2"), num(4));
}

void saved_formula(model::Workbook& wb, std::string_view a1, model::SavedFormula f, Value stored) {
  const core::CellRef c = cell(a1);
  model::Cell cl = model::Cell::with_formula(std::move(f));
  cl.value = std::move(stored);
  wb.sheet_mut(0)->set_cell(c.row, c.col, std::move(cl));
}

model::SavedFormula array_formula(std::string_view text, std::string_view area) {
  model::SavedFormula f = model::SavedFormula::from_text(text);
  f = f.with_array(core::RangeRef::parse_a1(area));
  return f;
}

TEST_F(StateTest, OpenEvaluatesOnlyMissingResultsAndArrayFormulas) {
  saved_formula(wb, "A1", model::SavedFormula::from_text("=1+1"), num(7));    // kept
  saved_formula(wb, "A2", model::SavedFormula::from_text("=A1*2"), Value());  // evaluated
  saved_formula(wb, "A3", array_formula("={5,6}", "A3:B3"), num(1));          // evaluated
  saved_formula(wb, "A4", array_formula("=NOSUCHFN()", "A4"), num(9));        // keeps 9
  saved_formula(wb, "A5", model::SavedFormula("SUM(", {}, std::nullopt, false), Value());
  saved_formula(wb, "A6", model::SavedFormula::from_text("=A7"), Value());
  saved_formula(wb, "A7", model::SavedFormula::from_text("=A6"), Value());
  state.recalc_on_open(wb);
  EXPECT_EQ(at("A1"), num(7));
  EXPECT_EQ(at("A2"), num(14));
  EXPECT_EQ(at("A3"), num(5));
  EXPECT_EQ(at("B3"), num(6));
  EXPECT_EQ(at("A4"), num(9));
  EXPECT_EQ(at("A5"), err(CellError::Name));
  EXPECT_EQ(at("A6"), err(CellError::Circ));
  EXPECT_EQ(state.circular_cells, (std::vector<CellKey>{key_of("A6")}));
  EXPECT_EQ(state.last_run_count, 6u);  // five evaluated, one unparsable
  EXPECT_EQ(state.graph.formula_count(), 6u);
  EXPECT_TRUE(state.graph.contains(key_of("A1")));
}

// A file saved without results: every formula is evaluated on open, and
// the graph left behind is the one a rebuild from the workbook gives.
TEST_F(StateTest, OpenWithoutResultsLeavesTheGraphARebuildGives) {
  set("A1", num(2));
  saved_formula(wb, "A2", model::SavedFormula::from_text("=A1*2"), Value());
  saved_formula(wb, "A3", model::SavedFormula::from_text("=SUM(A1:A2)+Sheet2!B1"), Value());
  saved_formula(wb, "A4", model::SavedFormula::from_text("=RAND()*0+A3"), Value());
  saved_formula(wb, "A5", model::SavedFormula("SUM(", {}, std::nullopt, false), Value());
  saved_formula(wb, "A6", array_formula("={5,6}", "A6:B6"), Value());
  saved_formula(wb, "D1", model::SavedFormula::from_text("={1;2;3}"), Value());
  set("D3", num(1));  // blocks D1's spill
  put_formula(wb, 1, "B1", "=Sheet1!A2+1");
  state.recalc_on_open(wb);
  EXPECT_EQ(at("A3"), num(11));
  EXPECT_EQ(at("D1"), err(CellError::Spill));

  CalcState rebuilt;
  rebuilt.sync_dependencies(wb);
  EXPECT_EQ(state.graph.formula_keys(), rebuilt.graph.formula_keys());
  for (const CellKey& key : rebuilt.graph.formula_keys()) {
    EXPECT_EQ(state.graph.precedents_of(key), rebuilt.graph.precedents_of(key)) << key.row << "," << key.col;
  }
  EXPECT_EQ(state.graph.volatile_keys(), rebuilt.graph.volatile_keys());
  EXPECT_EQ(state.spill_blocked, rebuilt.spill_blocked);

  edit("A1", num(3));
  EXPECT_EQ(at("A2"), num(6));
  EXPECT_EQ(at("B1", 1), num(7));
  EXPECT_EQ(at("A3"), num(16));
  EXPECT_EQ(at("A4"), num(16));
}

TEST_F(StateTest, FileNameFormulasAndTheirDependents) {
  wb.file_path = "/data/first.json";
  // Stored as a file holds them: white space and letter case as written.
  saved_formula(wb, "A1", model::SavedFormula("cell( \"File Name\" , A9 )", {}, std::nullopt, false),
                Value());
  saved_formula(wb, "A2", model::SavedFormula("TICK(1)+LEN(CELL(filename))", {}, std::nullopt, false),
                Value());
  formula("B1", "=LEN(A1)");
  set("E1", num(1));
  formula("D1", "=E1*2");
  state.recalc_all(wb);
  EXPECT_EQ(at("A1"), err(CellError::Value));  // "file name" is no info type
  wb.sheet_mut(0)->set_cell(
      0, 0,
      model::Cell::with_formula(model::SavedFormula("cell( \"FileName\" , A9 )", {}, std::nullopt, false)));
  state.recalc_filename_cells(wb);
  EXPECT_EQ(at("A1"), txt("/data/[first.json]Sheet1"));

  set("E1", num(5));  // not recalculated: must stay stale
  wb.file_path = "/data/second-name.json";
  tick_count() = 0;
  state.recalc_filename_cells(wb);
  EXPECT_EQ(at("A1"), txt("/data/[second-name.json]Sheet1"));
  EXPECT_EQ(at("B1"), num(30));
  EXPECT_EQ(tick_count(), 1u);
  EXPECT_EQ(at("D1"), num(2));
}

// Formulas filled down share one body; whether they ask for the file name
// is the same at every offset, and bodies that ask and bodies that do not
// take turns cell by cell.
TEST_F(StateTest, FileNameFormulasSharingABodyAreAllFound) {
  wb.file_path = "/data/one.json";
  const model::SavedFormula asks = model::SavedFormula::from_text("=CELL(\"filename\",C1)&C1");
  const model::SavedFormula reads = model::SavedFormula::from_text("=LEN(A1)");
  for (std::uint32_t r = 0; r < 6; ++r) {
    set("C" + std::to_string(r + 1), num(r));
    wb.sheet_mut(0)->set_cell(r, 0, model::Cell::with_formula(*asks.moved_by(r, 0)));
    wb.sheet_mut(0)->set_cell(r, 1, model::Cell::with_formula(*reads.moved_by(r, 0)));
  }
  state.recalc_all(wb);
  EXPECT_EQ(at("A6"), txt("/data/[one.json]Sheet15"));
  wb.file_path = "/data/other-name.json";
  state.recalc_filename_cells(wb);
  for (std::uint32_t r = 0; r < 6; ++r) {
    const std::string expected = "/data/[other-name.json]Sheet1" + std::to_string(r);
    EXPECT_EQ(at("A" + std::to_string(r + 1)), txt(expected)) << r;
    EXPECT_EQ(at("B" + std::to_string(r + 1)), num(static_cast<double>(expected.size()))) << r;
  }
}

// Which stored texts count as asking for the file name: white space of any
// kind is dropped and letters are compared in full upper case, also inside
// text literals.
TEST_F(StateTest, FileNameAskedInAnyCaseAndSpacing) {
  struct Case {
    const char* text;
    bool asks;
  };
  const Case cases[] = {
      {"TICK(1)+LEN(CELL(\"filename\"))", true},
      {"TICK(1)+LEN( cell ( \"FileName\" ) )", true},
      {"TICK(1)&\"cell(filename\"", true},
      {"TICK(1)&\"CELL(\u3000fi\u00A0LE\tNAME\"", true},  // ideographic and no-break spaces
      {"TICK(1)&\"cell(\uFB01lename\"", true},              // the "fi" ligature upper-cases to FI
      {"TICK(1)+LEN(CELL(\"address\"))", false},
      {"TICK(1)&\"CELL(FILE\"", false},
      {"TICK(1)&\"CELL(\u00E9FILENAME\"", false},
  };
  for (const Case& c : cases) {
    model::Workbook book = workbook_with_sheets({"Sheet1"});
    book.file_path = "/a/b.json";
    saved_formula(book, "A1", model::SavedFormula(c.text, {}, std::nullopt, false), Value());
    CalcState fresh;
    fresh.recalc_all(book);
    tick_count() = 0;
    fresh.recalc_filename_cells(book);
    EXPECT_EQ(tick_count(), c.asks ? 1u : 0u) << c.text;
  }
}

TEST_F(StateTest, FileNameFormulasOnAFreshState) {
  wb.file_path = "/x/y.json";
  formula("A1", "=CELL(\"filename\",A1)");
  state.recalc_filename_cells(wb);  // builds the graph first
  EXPECT_EQ(at("A1"), txt("/x/[y.json]Sheet1"));
  EXPECT_EQ(state.graph.formula_count(), 1u);
}

TEST_F(StateTest, BlockedAnchorsNearAnEditOrBelowAClearedCellAreReexamined) {
  formula("A1", "=TICK(E1:E100)");  // A1:A100
  set("A30", num(1));
  set("A90", num(1));
  state.recalc_all(wb);
  ASSERT_EQ(at("A1"), err(CellError::Spill));
  struct Step {
    const char* cell;
    bool clear;
    std::uint64_t ticks;  // evaluations of A1 caused
  };
  const Step steps[] = {
      {"Z500", false, 0},  // far away
      {"B20", false, 1},   // within 64 rows and columns below-right
      {"A90", false, 0},   // inside the range, but 89 rows down
      {"A90", true, 1},    // cleared: every anchor above-left is re-examined
      {"A30", true, 1},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(std::string(s.cell) + (s.clear ? " cleared" : ""));
    tick_count() = 0;
    if (s.clear) {
      clear(s.cell);
    } else {
      set(s.cell, num(2));
    }
    changed({s.cell});
    EXPECT_EQ(tick_count(), s.ticks);
  }
  EXPECT_EQ(spill_of("A1"), range("A1:A100"));
  EXPECT_EQ(state.spill_blocked.count(key_of("A1")), 0u);
}

TEST_F(StateTest, ProfileLineOfAnEdit) {
  set("A1", num(1));
  formula("B1", "=A1");
  state.recalc_all(wb);
  ::testing::internal::CaptureStderr();
  edit("A1", num(2));
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  ::testing::internal::CaptureStderr();
  setenv("TABLOOM_PROFILE", "", 1);
  edit("A1", num(3));
  unsetenv("TABLOOM_PROFILE");
  const std::string out = ::testing::internal::GetCapturedStderr();
  EXPECT_TRUE(std::regex_match(out, std::regex("  collect 1 formulas [0-9]+\\.[0-9] ms\n"
                                               "  eval 1 formulas [0-9]+\\.[0-9] ms\n"
                                               "  write-back [0-9]+\\.[0-9] ms\n"
                                               "recalc: 1 seeds, closure 1 cells [0-9]+\\.[0-9] ms, "
                                               "run [0-9]+\\.[0-9] ms\n")))
      << out;
}

}  // namespace
}  // namespace state_test
}  // namespace tabloom::calc
