// A run's formula table kept for the next run over the same dirty list:
// whatever changed in the store between the two runs, the next run
// calculates what a fresh state's full recalculation gives.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <span>
#include <random>
#include <string>
#include <vector>

#include "calc/dep_order.h"
#include "run_test_util.h"

namespace tabloom::calc {
namespace kept_run_test {
namespace {

using namespace testing;

constexpr std::uint32_t kRows = 200;
constexpr std::uint32_t kCols = 4;

// Every cell of the workbook's sheets, within the area the tests write,
// equals the same cell of a fresh state's full recalculation of a copy.
void expect_full_recalculation(const model::Workbook& wb, const std::string& where) {
  model::Workbook expected = wb.duplicate();
  CalcState fresh;
  fresh.evaluation_thread = EvaluationThread::Caller;
  fresh.recalc_all(expected);
  for (std::uint64_t s = 0; s < wb.sheet_count(); ++s) {
    for (std::uint32_t r = 0; r < kRows + 40; ++r) {
      for (std::uint32_t c = 0; c < kCols + 1; ++c) {
        ASSERT_EQ(wb.sheet(s)->value_at(r, c), expected.sheet(s)->value_at(r, c))
            << where << " at " << s << "!" << r << "," << c;
      }
    }
  }
}

class RandomCells {
 public:
  explicit RandomCells(unsigned seed) : rng_(seed) {}
  unsigned pick(unsigned n) { return static_cast<unsigned>(rng_() % n); }
  model::Cell value() { return model::Cell::from_value(Value::number(static_cast<double>(pick(9)))); }
  model::Cell formula() {
    static const char* const kShapes[] = {"=A{}+1",           "=B{}*2-A{}", "=SUM(A1:B{})",
                                          "=IF(A{}>3,C{},7)", "=SUM(",      "=C{}&\"x\"",
                                          "=Sheet1!A{}+Sheet2!B{}"};
    std::string text = kShapes[pick(7)];
    for (std::size_t at = text.find("{}"); at != std::string::npos; at = text.find("{}", at)) {
      text.replace(at, 2, std::to_string(pick(kRows) + 1));
    }
    return model::Cell::with_formula(model::SavedFormula::from_text(text));
  }
  // Mostly formulas, so that a run walks the sheet's blocks.
  void fill(model::Sheet& sheet) {
    for (std::uint32_t r = 0; r < kRows; ++r) {
      for (std::uint32_t c = 0; c < kCols; ++c) sheet.set_cell(r, c, pick(4) == 0 ? value() : formula());
    }
  }

 private:
  std::mt19937 rng_;
};

// Random edit sequences over two-sheet workbooks: values and formulas
// written, rows inserted and deleted, sheets added and removed, and undo
// to the workbook as it was some steps before. After each step the state
// that keeps its runs recalculates (a full recalculation, whose dirty list
// is mostly the one before, or an edit of the cell changed, twice), and
// every cell must equal a fresh full recalculation.
TEST(KeptRunTest, RandomEditSequencesCalculateAsAFullRecalculation) {
  functions::ScopedRegistryOverride registry_override(recalc_registry());
  RandomCells random(29);
  std::uint64_t reuses = 0;
  for (int round = 0; round < 4; ++round) {
    model::Workbook wb = workbook_with_sheets({"Sheet1", "Sheet2"});
    for (std::uint64_t s = 0; s < 2; ++s) random.fill(*wb.sheet_mut(s));
    CalcState state;
    state.evaluation_thread = EvaluationThread::Caller;
    state.recalc_all(wb);
    std::vector<model::Workbook> history;
    for (int step = 0; step < 40; ++step) {
      history.push_back(wb.duplicate());
      const std::string where = "round " + std::to_string(round) + " step " + std::to_string(step);
      const std::uint64_t sheet = random.pick(static_cast<unsigned>(wb.sheet_count()));
      const std::uint32_t row = random.pick(kRows);
      const std::uint32_t col = random.pick(kCols);
      const unsigned kind = random.pick(9);
      if (kind < 4) {
        // A value or a formula written, calculated as an edit, twice.
        for (int twice = 0; twice < 2; ++twice) {
          wb.sheet_mut(sheet)->set_cell(row, col, kind < 3 ? random.value() : random.formula());
          const CellKey key{sheet, row, col};
          state.recalc_changed(wb, std::span<const CellKey>(&key, 1));
        }
      } else if (kind == 4) {
        wb.sheet_mut(sheet)->cells.shift_rows(row, 1 + random.pick(3));
      } else if (kind == 5) {
        wb.sheet_mut(sheet)->cells.shift_rows(row, -static_cast<std::int64_t>(1 + random.pick(3)));
      } else if (kind == 6) {
        if (wb.sheet_count() > 1 && random.pick(2) == 0) {
          wb.sheets.erase(wb.sheets.begin() + static_cast<std::ptrdiff_t>(sheet));
        } else {
          model::Sheet added = model::Sheet::new_named("Sheet" + std::to_string(wb.sheet_count() + 1));
          random.fill(added);
          wb.push_sheet(std::move(added));
        }
      } else if (kind == 7 && history.size() > 1) {
        wb = history[history.size() - 1 - random.pick(static_cast<unsigned>(std::min<std::size_t>(history.size(), 4)))]
                 .duplicate();
      } else {
        // Only values: the formulas stay where they are.
        wb.sheet_mut(sheet)->set_cell(row, col, random.value());
        wb.sheet_mut(sheet)->set_cell((row + 1) % kRows, col, random.value());
      }
      const std::uint64_t before = state.kept_run_reuses;
      state.recalc_all(wb);
      state.recalc_all(wb);
      reuses += state.kept_run_reuses - before;
      expect_full_recalculation(wb, where);
      if (HasFatalFailure()) return;
    }
  }
  // The kept runs were taken up, not only collected again.
  EXPECT_GT(reuses, 100u);
}

// A closure told against an expected list (the kept run's) is that list
// only when it is key for key, in order; otherwise the list handed back is
// the closure as found without one. The closure holds a long block (a chain
// down A), formulas of their own (B) and another sheet's column, so that
// the list differs within a block, between blocks, short of its end and
// past it.
TEST(KeptRunTest, AClosureToldAgainstAnExpectedListIsThatListOnlyKeyForKey) {
  functions::ScopedRegistryOverride registry_override(recalc_registry());
  model::Workbook wb = workbook_with_sheets({"Sheet1", "Sheet2"});
  const auto formula = [](const std::string& text) {
    return model::Cell::with_formula(model::SavedFormula::from_text(text));
  };
  model::Sheet& first = *wb.sheet_mut(0);
  first.set_cell(0, 0, model::Cell::from_value(Value::number(1)));
  for (std::uint32_t r = 1; r < kRows; ++r) first.set_cell(r, 0, formula("=A" + std::to_string(r) + "+1"));
  for (std::uint32_t r = 0; r < kRows; r += 7) first.set_cell(r, 1, formula("=A" + std::to_string(r + 1) + "*3"));
  for (std::uint32_t r = 0; r < kRows; ++r) {
    wb.sheet_mut(1)->set_cell(r, 0, formula("=Sheet1!A" + std::to_string(r + 1) + "*2"));
  }
  CalcState state;
  state.evaluation_thread = EvaluationThread::Caller;
  state.recalc_all(wb);
  const CellKey head{0, 0, 0};
  const std::span<const CellKey> seeds(&head, 1);
  const std::vector<CellKey> plain = dirty_closure(state.graph, wb, seeds, {});
  ASSERT_GT(plain.size(), 2 * kRows);
  // The chain's block lies first, then the rest.
  ASSERT_EQ(plain[kRows / 2], (CellKey{0, kRows / 2 + 1, 0}));
  struct Case {
    const char* name;
    void (*change)(std::vector<CellKey>&);
    bool same;
  };
  const Case cases[] = {
      {"the closure itself", [](std::vector<CellKey>&) {}, true},
      {"nothing expected", [](std::vector<CellKey>& e) { e.clear(); }, false},
      {"the first key changed", [](std::vector<CellKey>& e) { e.front().col = 9; }, false},
      {"a key inside the chain's block changed", [](std::vector<CellKey>& e) { e[kRows / 2].row += 1; }, false},
      {"the block's last key on another sheet", [](std::vector<CellKey>& e) { e[kRows - 2].sheet = 1; }, false},
      {"the last key changed", [](std::vector<CellKey>& e) { e.back().row += 1; }, false},
      {"one key short", [](std::vector<CellKey>& e) { e.pop_back(); }, false},
      {"one key more", [](std::vector<CellKey>& e) { e.push_back(CellKey{1, kRows + 5, 0}); }, false},
      {"the block's half only", [](std::vector<CellKey>& e) { e.resize(kRows / 2); }, false},
      {"two keys swapped", [](std::vector<CellKey>& e) { std::swap(e[kRows + 3], e[kRows + 4]); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<CellKey> expected = plain;
    c.change(expected);
    bool same = !c.same;
    std::vector<CellKey> room(3, CellKey{0, 1, 1});
    const std::vector<CellKey> closure = dirty_closure(state.graph, wb, seeds, {}, std::move(room), expected, same);
    EXPECT_EQ(same, c.same);
    if (c.same) {
      EXPECT_TRUE(closure.empty());
    } else {
      EXPECT_EQ(closure, plain);
    }
  }
}

// Edits one after the other whose closures are as long as the kept run's
// list, over other cells (two chains of the same length, side by side and
// on another sheet) or over the same cells: each runs its own closure, and
// the one repeated takes the kept table up.
TEST(KeptRunTest, AnEditWhoseClosureIsAsLongAsTheKeptListRunsItsOwn) {
  functions::ScopedRegistryOverride registry_override(recalc_registry());
  model::Workbook wb = workbook_with_sheets({"Sheet1", "Sheet2"});
  const auto chain = [&](std::uint64_t sheet, std::uint32_t col) {
    const std::string column(1, static_cast<char>('A' + col));
    model::Sheet& s = *wb.sheet_mut(sheet);
    s.set_cell(0, col, model::Cell::from_value(Value::number(1)));
    for (std::uint32_t r = 1; r < kRows; ++r) {
      s.set_cell(r, col, model::Cell::with_formula(model::SavedFormula::from_text("=" + column + std::to_string(r) + "+1")));
    }
  };
  chain(0, 0);
  chain(0, 2);
  chain(1, 1);
  CalcState state;
  state.evaluation_thread = EvaluationThread::Caller;
  state.recalc_all(wb);
  const CellKey heads[] = {{0, 0, 0}, {0, 0, 0}, {0, 0, 2}, {1, 0, 1}, {1, 0, 1}, {0, 0, 0}};
  const std::uint64_t reused[] = {0, 1, 1, 1, 2, 2};
  for (std::size_t edit = 0; edit < std::size(heads); ++edit) {
    const CellKey& head = heads[edit];
    wb.sheet_mut(head.sheet)->set_cell(0, head.col, model::Cell::from_value(Value::number(10.0 + edit)));
    state.recalc_changed(wb, std::span<const CellKey>(&head, 1));
    EXPECT_EQ(wb.sheet(head.sheet)->value_at(kRows - 1, head.col), Value::number(10.0 + edit + kRows - 1)) << edit;
    EXPECT_EQ(state.kept_run_reuses, reused[edit]) << edit;
    expect_full_recalculation(wb, "edit " + std::to_string(edit));
    if (HasFatalFailure()) return;
  }
}

// A chunk freed and another allocated at its address is no block of a kept
// run: the rows of a band taken out of a calculated sheet and written again
// with other formulas and other cells beside them (the allocator hands the
// new chunk the freed one's address) calculate as afresh over the same
// dirty list.
TEST(KeptRunTest, AChunkFreedAndAllocatedAgainAtItsAddressIsNotTakenForTheKeptOne) {
  functions::ScopedRegistryOverride registry_override(recalc_registry());
  model::Workbook wb = workbook_with_sheets({"Sheet1"});
  const auto write_band = [&](std::uint32_t band, int variant) {
    model::Sheet& sheet = *wb.sheet_mut(0);
    for (std::uint32_t r = band * 64; r < band * 64 + 64; ++r) {
      if (variant == 1) sheet.set_cell(r, 1, model::Cell::from_value(Value::number(r + 1000)));
      const std::string text = variant == 0 ? "=" + std::to_string(r) : "=B" + std::to_string(r + 1) + "*3";
      sheet.set_cell(r, 0, model::Cell::with_formula(model::SavedFormula::from_text(text)));
    }
  };
  for (std::uint32_t band = 0; band < 4; ++band) write_band(band, 0);
  CalcState state;
  state.evaluation_thread = EvaluationThread::Caller;
  state.recalc_all(wb);
  state.recalc_all(wb);
  ASSERT_EQ(state.kept_run_reuses, 1u);
  // Band, chunk, band, chunk...: the third band's chunk.
  const std::vector<const void*> old_blocks = wb.sheet(0)->cells.block_identities();
  ASSERT_EQ(old_blocks.size(), 8u);
  wb.sheet_mut(0)->cells.remove_range(core::RangeRef::make(128, 0, 191, 3));
  write_band(2, 1);
  const std::vector<const void*> new_blocks = wb.sheet(0)->cells.block_identities();
  ASSERT_EQ(new_blocks.size(), 8u);
  // Without a chunk at the old address the test would prove nothing.
  ASSERT_EQ(new_blocks[5], old_blocks[5]) << "no chunk was allocated where the freed one lay";
  state.recalc_all(wb);
  for (std::uint32_t r = 128; r < 192; ++r) {
    EXPECT_EQ(wb.sheet(0)->value_at(r, 0), Value::number((r + 1000) * 3.0)) << r;
  }
  expect_full_recalculation(wb, "rebuilt");
}

// The kept table is taken up by an edit repeated over the same cells
// (the dirty list of the second edit is the first one's), including when
// the edit's own block was copied for an undo copy in between.
TEST(KeptRunTest, AnEditRepeatedOverACopyTakesTheKeptTableUp) {
  functions::ScopedRegistryOverride registry_override(recalc_registry());
  model::Workbook kept = workbook_with_sheets({"Sheet1"});
  kept.sheet_mut(0)->set_cell(0, 0, model::Cell::from_value(Value::number(1)));
  for (std::uint32_t r = 1; r < 500; ++r) {
    kept.sheet_mut(0)->set_cell(
        r, 0, model::Cell::with_formula(model::SavedFormula::from_text("=A" + std::to_string(r) + "+1")));
  }
  CalcState state;
  state.evaluation_thread = EvaluationThread::Caller;
  state.recalc_all(kept);
  const CellKey head{0, 0, 0};
  for (int edit = 0; edit < 4; ++edit) {
    model::Workbook edited = kept.duplicate();
    edited.sheet_mut(0)->set_cell(0, 0, model::Cell::from_value(Value::number(10 + edit)));
    state.recalc_changed(edited, std::span<const CellKey>(&head, 1));
    EXPECT_EQ(edited.sheet(0)->value_at(499, 0), Value::number(10 + edit + 499)) << edit;
    // The undo copy keeps what it had.
    EXPECT_EQ(kept.sheet(0)->value_at(499, 0), Value::number(edit == 0 ? 500 : 9 + edit + 499)) << edit;
    kept = std::move(edited);
  }
  EXPECT_EQ(state.kept_run_reuses, 4u);
  expect_full_recalculation(kept, "after the edits");
}

// A workbook opened from a file saved without results: a chain down A of
// the first sheet, a column beside it and a column of the second sheet
// that read it, over several bands (an edit's dirty list comes out of row
// order, a column after the other). The open leaves its run's table for the first edit of the chain's
// head, whose dirty list is every formula the open evaluated; what happens
// to the workbook in between (nothing, rows inserted or deleted, a formula
// or a value rewritten) decides whether a run can take it up, and either
// way every value is a full recalculation's.
TEST(KeptRunTest, TheFirstEditAfterAnOpenTakesTheOpensTableUp) {
  functions::ScopedRegistryOverride registry_override(recalc_registry());
  const auto formula = [](const std::string& text) {
    return model::Cell::with_formula(model::SavedFormula::from_text(text));
  };
  struct Case {
    const char* name;
    void (*between)(model::Workbook&);
    // The runs that take a kept table up, the calculation in between and
    // the edit together; -1 where it is not told.
    int reuses;
    // The changes go to the opened workbook itself rather than to a copy
    // kept for undo (its blocks are then written in place).
    bool in_place = false;
  };
  const Case cases[] = {
      {"nothing in between", nullptr, 1},
      {"a formula rewritten in a middle band",
       [](model::Workbook& wb) {
         wb.sheet_mut(1)->set_cell(130, 0, model::Cell::with_formula(model::SavedFormula::from_text("=Sheet1!A131*5")));
       },
       2},
      {"a formula rewritten in place",
       [](model::Workbook& wb) {
         wb.sheet_mut(1)->set_cell(130, 0, model::Cell::with_formula(model::SavedFormula::from_text("=Sheet1!A131*5")));
       },
       2, true},
      {"a value written in place in the chain's last band",
       [](model::Workbook& wb) { wb.sheet_mut(0)->set_cell(kRows + 3, 0, model::Cell::from_value(Value::number(3))); },
       2, true},
      {"rows inserted", [](model::Workbook& wb) { wb.sheet_mut(0)->cells.shift_rows(70, 3); }, -1},
      {"rows deleted", [](model::Workbook& wb) { wb.sheet_mut(0)->cells.shift_rows(100, -2); }, -1},
      {"a formula replaced by a value",
       [](model::Workbook& wb) {
         wb.sheet_mut(0)->set_cell(150, 0, model::Cell::from_value(Value::number(-7)));
       },
       -1},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    model::Workbook opened = workbook_with_sheets({"Sheet1", "Sheet2"});
    model::Sheet& first = *opened.sheet_mut(0);
    first.set_cell(0, 0, model::Cell::from_value(Value::number(1)));
    for (std::uint32_t r = 1; r < kRows; ++r) first.set_cell(r, 0, formula("=A" + std::to_string(r) + "+1"));
    for (std::uint32_t r = 0; r < kRows; ++r) first.set_cell(r, 1, formula("=A" + std::to_string(r + 1) + "*3"));
    model::Sheet& second = *opened.sheet_mut(1);
    for (std::uint32_t r = 0; r < kRows; ++r) {
      second.set_cell(r, 0, formula("=Sheet1!A" + std::to_string(r + 1) + "*2"));
    }
    CalcState state;
    state.evaluation_thread = EvaluationThread::Caller;
    state.recalc_on_open(opened);
    ASSERT_EQ(opened.sheet(0)->value_at(kRows - 1, 0), Value::number(kRows));
    ASSERT_EQ(state.kept_run_reuses, 0u);
    model::Workbook copy = k.in_place ? model::Workbook() : opened.duplicate();
    model::Workbook& edited = k.in_place ? opened : copy;
    // The change in between calculated as after a structural change, with
    // the graph built again; then the edit of the head.
    if (k.between != nullptr) {
      k.between(edited);
      state.recalc_all(edited);
    }
    const CellKey head{0, 0, 0};
    edited.sheet_mut(0)->set_cell(0, 0, model::Cell::from_value(Value::number(40)));
    state.recalc_changed(edited, std::span<const CellKey>(&head, 1));
    if (k.reuses >= 0) {
      EXPECT_EQ(state.kept_run_reuses, static_cast<std::uint64_t>(k.reuses));
    }
    expect_full_recalculation(edited, "after the first edit");
    if (HasFatalFailure()) return;
    // The same edit again over an undo copy takes the first one's table up,
    // whatever happened before.
    const std::uint64_t reused = state.kept_run_reuses;
    model::Workbook again = edited.duplicate();
    again.sheet_mut(0)->set_cell(0, 0, model::Cell::from_value(Value::number(41)));
    state.recalc_changed(again, std::span<const CellKey>(&head, 1));
    EXPECT_EQ(state.kept_run_reuses, reused + 1);
    expect_full_recalculation(again, "after the second edit");
    if (HasFatalFailure()) return;
    if (k.in_place) continue;
    // The workbook as opened, kept for undo, shows the values it had.
    EXPECT_EQ(opened.sheet(0)->value_at(kRows - 1, 0), Value::number(kRows));
    EXPECT_EQ(opened.sheet(1)->value_at(kRows - 1, 0), Value::number(2 * kRows));
  }
}

}  // namespace
}  // namespace kept_run_test
}  // namespace tabloom::calc
