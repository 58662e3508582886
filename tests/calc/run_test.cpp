// The run loop: evaluation on demand in dependency order, circular
// references, deep chains that run the native stack short, iterative
// calculation, random numbers and the clock, legacy array formulas, results
// that are never stored, and the profile lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <random>
#include <regex>

#include "functions/args.h"
#include "run_test_util.h"

namespace tabloom::calc {
namespace run_test {
namespace {

using namespace testing;
using core::CellError;

using RunTest = RecalcTest;

TEST_F(RunTest, FormulasReadTheDirtyFormulasTheyDependOnFirst) {
  // Written upwards, so the sorted order reaches each reader before the
  // formula it reads.
  set("A10", num(1));
  formula("A1", "=A2*10");
  formula("A2", "=A3+A10");
  formula("A3", "=A10+1");
  state.recalc_all(wb);
  EXPECT_EQ(at("A3"), num(2));
  EXPECT_EQ(at("A2"), num(3));
  EXPECT_EQ(at("A1"), num(30));
  EXPECT_EQ(state.last_run_count, 3u);
  EXPECT_TRUE(state.circular_cells.empty());
}

TEST_F(RunTest, EmptyResultsStoreZero) {
  formula("A1", "=B1");
  formula("A2", "=D1:E2");
  set("E2", num(5));
  state.recalc_all(wb);
  EXPECT_EQ(at("A1"), num(0));
  EXPECT_EQ(at("A2"), num(0));
  EXPECT_EQ(at("B2"), num(0));  // spilled from the empty D1..E1 and D2
  EXPECT_EQ(at("B3"), num(5));
}

TEST_F(RunTest, TwoCellCycleShowsCircInBoth) {
  formula("A1", "=B1");
  formula("B1", "=A1");
  formula("C1", "=A1+1");
  state.recalc_all(wb);
  EXPECT_EQ(at("A1"), err(CellError::Circ));
  EXPECT_EQ(at("B1"), err(CellError::Circ));
  EXPECT_EQ(at("C1"), err(CellError::Circ));
  EXPECT_EQ(state.circular_cells, (std::vector<CellKey>{key_of("A1")}));
  // The next run without a cycle clears the list.
  edit_formula("B1", "=7");
  EXPECT_EQ(at("A1"), num(7));
  EXPECT_EQ(at("C1"), num(8));
  EXPECT_TRUE(state.circular_cells.empty());
}

// Formulas reading ranges that hold one another meet the same cells again
// and again: each is listed once, where first met.
TEST_F(RunTest, CellsMetManyTimesAreListedOnce) {
  formula("A1", "=B1");
  formula("B1", "=A1+A1+A1");
  formula("C1", "=SUM(C2:C4)");
  formula("C2", "=SUM(C1:C4)");
  formula("C3", "=SUM(C1:C4)");
  state.recalc_all(wb);
  EXPECT_EQ(at("B1"), err(CellError::Circ));
  EXPECT_EQ(state.circular_cells, (std::vector<CellKey>{key_of("A1"), key_of("C1"), key_of("C2"), key_of("C3")}));
}

TEST_F(RunTest, SelfReferenceShowsCirc) {
  formula("A1", "=A1+1");
  state.recalc_all(wb);
  EXPECT_EQ(at("A1"), err(CellError::Circ));
  EXPECT_EQ(state.circular_cells, (std::vector<CellKey>{key_of("A1")}));
}

// A1 = A2 + 1, A2 = A3 + 1, ..., the last reading a constant below it.
void upward_chain(model::Workbook& wb, std::uint32_t length) {
  model::Sheet& sheet = *wb.sheet_mut(0);
  for (std::uint32_t r = 0; r < length; ++r) {
    const std::string text = "=A" + std::to_string(r + 2) + "+1";
    sheet.set_cell(r, 0, model::Cell::with_formula(model::SavedFormula::from_text(text)));
  }
  sheet.set_cell(length, 0, model::Cell::from_value(Value::number(0)));
}

TEST_F(RunTest, DeepUpwardChainIsEvaluatedWithoutCircOnEitherThread) {
  for (EvaluationThread where : {EvaluationThread::LargeStack, EvaluationThread::Caller}) {
    SCOPED_TRACE(static_cast<int>(where));
    wb = workbook_with_sheets({"Sheet1"});
    CalcState fresh;
    state.evaluation_thread = where;
    upward_chain(wb, 5000);
    state.recalc_all(wb);
    EXPECT_EQ(at("A1"), num(5000));
    EXPECT_EQ(at("A2500"), num(2501));
    EXPECT_TRUE(state.circular_cells.empty());
    EXPECT_EQ(state.last_run_count, 5000u);
    // Changing the constant at the bottom re-evaluates the whole chain.
    edit("A5001", num(10));
    EXPECT_EQ(at("A1"), num(5010));
    EXPECT_EQ(state.last_run_count, 5000u);
  }
}

TEST_F(RunTest, ABlockOfWholeColumnReferencesInsideTheirColumnsSettlesAtOnce) {
  // =S:Y in every cell of S1:Y30, and the same pasted (=T:Z in column T
  // ...): each reads itself among the others. The circular references are
  // met and settled in one run: no formula spills (the block is in the way,
  // and a formula of a cycle never spills), so no read reaches down the
  // whole columns.
  for (const bool pasted : {false, true}) {
    SCOPED_TRACE(pasted);
    wb = workbook_with_sheets({"Sheet1"});
    CalcState fresh;
    const std::vector<std::string> columns = {"S", "T", "U", "V", "W", "X", "Y", "Z", "AA", "AB", "AC", "AD", "AE"};
    for (std::size_t c = 0; c < 7; ++c) {
      const std::string text = pasted ? "=" + columns[c] + ":" + columns[c + 6] : "=S:Y";
      for (int row = 1; row <= 30; ++row) formula(columns[c] + std::to_string(row), text);
    }
    state.recalc_all(wb);
    for (const char* cell : {"S1", "V15", "Y30"}) EXPECT_EQ(at(cell), err(CellError::Spill)) << cell;
    EXPECT_TRUE(wb.sheet(0)->spill_ranges.empty());
    EXPECT_TRUE(wb.sheet(0)->spill_values.empty());
    EXPECT_FALSE(state.circular_cells.empty());
    EXPECT_TRUE(state.carried_over.empty());
  }
}

TEST_F(RunTest, LongCycleThroughDeferralsStillShowsCirc) {
  // A 3,000-cell ring: the stack guard defers many times before the
  // evaluation comes back to the first cell.
  upward_chain(wb, 3000);
  formula("A3000", "=A1+1");
  state.recalc_all(wb);
  EXPECT_EQ(at("A1"), err(CellError::Circ));
  EXPECT_EQ(at("A3000"), err(CellError::Circ));
  EXPECT_FALSE(state.circular_cells.empty());
}

TEST_F(RunTest, IterativeCalculationSettlesATwoCellCycle) {
  wb.calc.iterative = true;
  formula("A1", "=B1+1");
  formula("B1", "=A1-1");
  ::testing::internal::CaptureStderr();
  setenv("TABLOOM_PROFILE", "1", 1);
  state.recalc_all(wb);
  unsetenv("TABLOOM_PROFILE");
  const std::string profile = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(at("A1"), num(0));
  EXPECT_EQ(at("B1"), num(-1));
  EXPECT_TRUE(state.circular_cells.empty());
  EXPECT_NE(profile.find("  iterative calculation: 2 passes over 2 formulas\n"), std::string::npos)
      << profile;
}

TEST_F(RunTest, IterationStopsAtTheChangeOrPassLimit) {
  // x = x / 2 + 1 from 0: pass n gives 2 - 2^(1-n), moving by 2^(1-n).
  struct Case {
    std::uint32_t max_iterations;
    double max_change;
    double expected;
  };
  const Case cases[] = {
      {100, 0.001, 2 - std::ldexp(1.0, -10)},  // first move below 0.001: pass 11
      {5, 0.001, 2 - std::ldexp(1.0, -4)},     // pass limit
      {100, 0.3, 2 - std::ldexp(1.0, -2)},     // pass 3 moves by 0.25
      {1, 0.001, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.max_iterations);
    wb = workbook_with_sheets({"Sheet1"});
    wb.calc.iterative = true;
    wb.calc.max_iterations = c.max_iterations;
    wb.calc.max_change = c.max_change;
    formula("A1", "=A1/2+1");
    state = CalcState();
    state.recalc_all(wb);
    EXPECT_EQ(at("A1"), num(c.expected));
  }
}

TEST_F(RunTest, OutOfRangeIterationSettingsAreClamped) {
  wb.calc.iterative = true;
  wb.calc.max_iterations = 0;  // as a file may hold it: one pass
  wb.calc.max_change = std::nan("");
  formula("A1", "=A1/2+1");
  state.recalc_all(wb);
  EXPECT_EQ(at("A1"), num(1));
}

TEST_F(RunTest, RandomNumbersContinueTheStoredSequence) {
  formula("A1", "=RAND()");
  formula("A2", "=RAND()");
  std::uint64_t expected_state = state.random_state;
  const double first = functions::next_random_from(expected_state);
  const double second = functions::next_random_from(expected_state);
  state.recalc_all(wb);
  EXPECT_EQ(at("A1"), num(first));
  EXPECT_EQ(at("A2"), num(second));
  EXPECT_NE(first, second);
  EXPECT_EQ(state.random_state, expected_state);
  // Volatile: an unrelated edit draws the next two numbers.
  const double third = functions::next_random_from(expected_state);
  const double fourth = functions::next_random_from(expected_state);
  edit("C1", num(1));
  EXPECT_EQ(at("A1"), num(third));
  EXPECT_EQ(at("A2"), num(fourth));
}

TEST_F(RunTest, FixedNowIsTheRunClock) {
  state.fixed_now = 45000.25;
  formula("A1", "=NOW()");
  formula("A2", "=NOW()-A1");
  state.recalc_all(wb);
  EXPECT_EQ(at("A1"), num(45000.25));
  EXPECT_EQ(at("A2"), num(0));
}

void legacy_array(model::Workbook& wb, std::string_view a1, std::string_view text, std::string_view area) {
  model::SavedFormula f = model::SavedFormula::from_text(text);
  f = f.with_array(core::RangeRef::parse_a1(area));
  const core::CellRef c = cell(a1);
  wb.sheet_mut(0)->set_cell(c.row, c.col, model::Cell::with_formula(std::move(f)));
}

TEST_F(RunTest, LegacyArrayFormulasTakeTheShapeOfTheirRange) {
  legacy_array(wb, "A1", "={1,2}", "A1:C1");
  legacy_array(wb, "A2", "=7", "A2:B3");
  legacy_array(wb, "A5", "={4;5}", "A5:B6");
  legacy_array(wb, "A8", "={9,8}", "A8");
  state.recalc_all(wb);
  EXPECT_EQ(at("A1"), num(1));
  EXPECT_EQ(at("B1"), num(2));
  EXPECT_EQ(at("C1"), err(CellError::NA));
  for (const char* c : {"A2", "B2", "A3", "B3"}) EXPECT_EQ(at(c), num(7)) << c;
  EXPECT_EQ(at("B5"), num(4));  // one column repeated across
  EXPECT_EQ(at("B6"), num(5));
  EXPECT_EQ(at("A8"), num(9));
  EXPECT_EQ(spill_of("A8"), std::nullopt);
}

// A legacy array formula's elements take part in cycles apart: a formula
// that reads an element the array computes without it is no cycle. The
// references are LibreOffice's and Gnumeric's results for the same sheets
// ("anchor", "second" and "numbers": Gnumeric's, which evaluates elements
// apart; the real cycles: LibreOffice's, Gnumeric showing 0 for a cycle).
TEST_F(RunTest, LegacyArrayElementsTakePartInCyclesApart) {
  struct Setup {
    const char* cell;
    Value value;
    const char* formula;
  };
  struct Case {
    const char* name;
    std::vector<Setup> cells;
    const char* array_anchor;
    const char* array_text;
    const char* array_area;
    std::vector<std::pair<const char*, Value>> expected;
    bool circular;
  };
  const Case cases[] = {
      {"text",
       {{"A1", num(1), nullptr}, {"C1", txt("x"), nullptr}, {"A2", Value(), "=C1-B1"}},
       "B1", "=A1:A2+A1:A2", "B1:B2",
       {{"B1", num(2)}, {"B2", err(CellError::Value)}, {"A2", err(CellError::Value)}},
       false},
      {"numbers",
       {{"A1", num(1), nullptr}, {"C1", num(5), nullptr}, {"A2", Value(), "=C1-B1"}},
       "B1", "=A1:A2+A1:A2", "B1:B2",
       {{"B1", num(2)}, {"B2", num(6)}, {"A2", num(3)}},
       false},
      {"anchor",
       {{"A1", num(5), nullptr}, {"A2", Value(), "=B1"}},
       "B1", "=A1:A2+1", "B1:B2",
       {{"B1", num(6)}, {"B2", num(7)}, {"A2", num(6)}},
       false},
      {"second",
       {{"A1", Value(), "=B2"}, {"A2", num(3), nullptr}},
       "B1", "=A1:A2+1", "B1:B2",
       {{"A1", num(4)}, {"B1", num(5)}, {"B2", num(4)}},
       false},
      {"real cycle",
       {{"A1", Value(), "=B1"}},
       "B1", "=A1:A2*2", "B1:B2",
       {{"A1", err(CellError::Circ)}, {"B1", err(CellError::Circ)}, {"B2", num(0)}},
       true},
      {"real cycle through a second element",
       {{"A1", num(1), nullptr}, {"A2", Value(), "=B2"}},
       "B1", "=A1:A2*2", "B1:B2",
       {{"A2", err(CellError::Circ)}, {"B1", num(2)}, {"B2", err(CellError::Circ)}},
       true},
  };
  for (const Case& c : cases) {
    wb = workbook_with_sheets({"Sheet1"});
    CalcState fresh;
    for (const Setup& s : c.cells) {
      if (s.formula != nullptr) {
        formula(s.cell, s.formula);
      } else {
        set(s.cell, s.value);
      }
    }
    legacy_array(wb, c.array_anchor, c.array_text, c.array_area);
    fresh.recalc_all(wb);
    for (const auto& [cell, value] : c.expected) EXPECT_EQ(at(cell), value) << c.name << " " << cell;
    EXPECT_EQ(!fresh.circular_cells.empty(), c.circular) << c.name;
  }
}

TEST_F(RunTest, HugeLegacyArrayRangeShowsNum) {
  legacy_array(wb, "A1", "=1", "A1:P1048576");  // 16,777,216 cells
  state.recalc_all(wb);
  EXPECT_EQ(at("A1"), err(CellError::Num));
}

TEST_F(RunTest, LegacyImplicitFormulasIntersect) {
  set("D1", num(10));
  set("D2", num(20));
  set("D3", num(30));
  model::SavedFormula f = model::SavedFormula::from_text("=D1:D3");
  f = f.with_legacy_implicit(true);
  wb.sheet_mut(0)->set_cell(1, 0, model::Cell::with_formula(std::move(f)));  // A2
  state.recalc_all(wb);
  EXPECT_EQ(at("A2"), num(20));
  EXPECT_EQ(spill_of("A2"), std::nullopt);
}

TEST_F(RunTest, ExternalReferencesKeepTheStoredResult) {
  put_formula(wb, 0, "A1", "='[Book2]Sheet1'!A1+1", num(42));
  formula("A2", "='[Book2]Sheet1'!A1+1");
  state.recalc_all(wb);
  EXPECT_EQ(state.last_run_count, 2u);
  EXPECT_EQ(at("A1"), num(42));
  EXPECT_EQ(at("A2"), err(CellError::Ref));
}

TEST_F(RunTest, DirtyCellsWithoutParsableFormulaAreNotEvaluated) {
  put(wb, 0, "A1", num(5));
  put_formula(wb, 0, "A2", "=SUM(", num(9));
  state.run(wb, {key_of("A1"), key_of("A2"), key_of("A3")});
  EXPECT_EQ(at("A1"), num(5));
  EXPECT_EQ(at("A2"), num(9));
  EXPECT_EQ(state.last_run_count, 0u);
}

// A run finds its formulas by a walk over a sheet's formulas when the dirty
// list covers much of the sheet, else one by one. Random workbooks, once
// alone and once with many unread value cells beside them (which turn the
// walk into lookups), calculate to the same values and counts, including
// on shared formula bodies, text that does not parse, legacy arrays and
// cycles.
TEST(RunFormulaCollectionTest, WalkAndLookupsFindTheSameFormulas) {
  functions::ScopedRegistryOverride registry_override(recalc_registry());
  static const char* const kShapes[] = {"=A{}+1",   "=B{}*2-A{}", "=SUM(A1:B{})", "=IF(A{}>3,C{},7)",
                                        "=SUM(",    "=C{}&\"x\"", "=Sheet1!A{}+Sheet2!B{}", "={1,2}"};
  std::mt19937 rng(3);
  for (int round = 0; round < 12; ++round) {
    model::Workbook plain = workbook_with_sheets({"Sheet1", "Sheet2"});
    const model::SavedFormula shared = model::SavedFormula::from_text("=A1*3+C1");
    for (std::uint64_t s = 0; s < 2; ++s) {
      for (std::uint32_t r = 0; r < 30; ++r) {
        for (std::uint32_t c = 0; c < 4; ++c) {
          const unsigned pick = rng() % 12;
          model::Sheet& sheet = *plain.sheet_mut(s);
          if (pick < 3) {
            sheet.set_cell(r, c, model::Cell::from_value(Value::number(static_cast<double>(rng() % 9))));
          } else if (pick == 3 && r > 0) {
            sheet.set_cell(r, c, model::Cell::with_formula(*shared.moved_by(r, 0)));
          } else if (pick < 11) {
            std::string text = kShapes[rng() % 8];
            for (std::size_t at = text.find("{}"); at != std::string::npos; at = text.find("{}", at)) {
              text.replace(at, 2, std::to_string(rng() % 30 + 1));
            }
            model::SavedFormula f = model::SavedFormula::from_text(text);
            if (rng() % 10 == 0) f = f.with_array(core::RangeRef::make(r, c, r, c));
            sheet.set_cell(r, c, model::Cell::with_formula(std::move(f)));
          }
        }
      }
    }
    model::Workbook padded = plain.duplicate();
    for (std::uint64_t s = 0; s < 2; ++s) {
      for (std::uint32_t r = 0; r < 2000; ++r) {
        padded.sheet_mut(s)->set_cell(5000 + r, 20, model::Cell::from_value(Value::number(r)));
      }
    }
    CalcState walked;
    CalcState looked_up;
    walked.evaluation_thread = looked_up.evaluation_thread = EvaluationThread::Caller;
    walked.recalc_all(plain);
    looked_up.recalc_all(padded);
    std::vector<CellKey> every_cell;
    for (std::uint64_t s = 0; s < 2; ++s) {
      for (std::uint32_t r = 0; r < 30; ++r) {
        for (std::uint32_t c = 0; c < 4; ++c) every_cell.push_back(CellKey{s, r, c});
      }
    }
    EXPECT_EQ(walked.last_run_count, looked_up.last_run_count) << round;
    EXPECT_EQ(walked.circular_cells, looked_up.circular_cells) << round;
    for (const CellKey& key : every_cell) {
      const Value expected = plain.sheet(key.sheet)->value_at(key.row, key.col);
      EXPECT_EQ(padded.sheet(key.sheet)->value_at(key.row, key.col), expected)
          << round << " " << key.sheet << "!" << key.row << "," << key.col;
    }
  }
}

// A dirty list handed to a run out of order, or holding keys more than once,
// calculates as the same list sorted would: random workbooks of two sheets
// whose inputs changed after a calculation, run over every cell in reverse,
// shuffled with repeats, and sorted with every key twice, once with the
// formulas found by a walk and once (many unread values beside them) one by
// one, match a full recalculation of the same cells.
TEST(RunFormulaCollectionTest, ADirtyListOutOfOrderOrWithRepeatsCalculatesAsAFullRecalculation) {
  functions::ScopedRegistryOverride registry_override(recalc_registry());
  static const char* const kShapes[] = {"=A{}+1", "=B{}*2-A{}", "=SUM(A1:B{})", "=IF(A{}>3,C{},7)",
                                        "=SUM(",  "=C{}&\"x\"",  "=Sheet1!A{}+Sheet2!B{}"};
  enum class Order { Reversed, ShuffledWithRepeats, SortedTwice };
  std::mt19937 rng(11);
  for (const Order order : {Order::Reversed, Order::ShuffledWithRepeats, Order::SortedTwice}) {
    for (const bool padded : {false, true}) {
      model::Workbook wb = workbook_with_sheets({"Sheet1", "Sheet2"});
      std::vector<CellKey> inputs;
      std::vector<CellKey> every_cell;
      for (std::uint64_t s = 0; s < 2; ++s) {
        for (std::uint32_t r = 0; r < 30; ++r) {
          for (std::uint32_t c = 0; c < 4; ++c) {
            every_cell.push_back(CellKey{s, r, c});
            model::Sheet& sheet = *wb.sheet_mut(s);
            if (rng() % 4 == 0) {
              sheet.set_cell(r, c, model::Cell::from_value(Value::number(static_cast<double>(rng() % 9))));
              inputs.push_back(CellKey{s, r, c});
            } else {
              std::string text = kShapes[rng() % 7];
              for (std::size_t at = text.find("{}"); at != std::string::npos; at = text.find("{}", at)) {
                text.replace(at, 2, std::to_string(rng() % 30 + 1));
              }
              sheet.set_cell(r, c, model::Cell::with_formula(model::SavedFormula::from_text(text)));
            }
          }
        }
        if (padded) {
          for (std::uint32_t r = 0; r < 2000; ++r) {
            wb.sheet_mut(s)->set_cell(5000 + r, 20, model::Cell::from_value(Value::number(r)));
          }
        }
      }
      CalcState state;
      state.evaluation_thread = EvaluationThread::Caller;
      state.recalc_all(wb);
      // New inputs, not yet calculated.
      for (const CellKey& key : inputs) {
        wb.sheet_mut(key.sheet)->set_cell(key.row, key.col,
                                          model::Cell::from_value(Value::number(static_cast<double>(rng() % 9 + 10))));
      }
      model::Workbook expected = wb.duplicate();
      CalcState full;
      full.evaluation_thread = EvaluationThread::Caller;
      full.recalc_all(expected);

      std::vector<CellKey> dirty;
      switch (order) {
        case Order::Reversed:
          dirty.assign(every_cell.rbegin(), every_cell.rend());
          break;
        case Order::ShuffledWithRepeats:
          dirty = every_cell;
          for (std::size_t i = 0; i < every_cell.size(); i += 3) dirty.push_back(every_cell[i]);
          std::shuffle(dirty.begin(), dirty.end(), rng);
          break;
        case Order::SortedTwice:
          for (const CellKey& key : every_cell) dirty.insert(dirty.end(), {key, key});
          break;
      }
      state.run(wb, dirty);
      const int round = static_cast<int>(order) * 2 + (padded ? 1 : 0);
      EXPECT_EQ(state.last_run_count, full.last_run_count) << round;
      for (const CellKey& key : every_cell) {
        EXPECT_EQ(wb.sheet(key.sheet)->value_at(key.row, key.col), expected.sheet(key.sheet)->value_at(key.row, key.col))
            << round << " " << key.sheet << "!" << key.row << "," << key.col;
      }
    }
  }
}

// The walk over a sheet's blocks of cells beside a dirty list: a closure that
// covers much of a tall sheet (many bands, a band without cells, a band of
// values only, formulas outside the closure beside those in it, an edited
// formula whose text does not parse, totals over the chain's column) is
// found as a run, edit after edit beside a snapshot sharing the blocks, and
// calculates to what a full recalculation of the same cells gives.
TEST_F(RunTest, RepeatedEditsOfATallSheetMatchAFullRecalculation) {
  constexpr int kRows = 1500;
  int previous = 0;  // the chain's last row so far
  for (int r = 1; r <= kRows; ++r) {
    const std::string n = std::to_string(r);
    if (r >= 601 && r <= 700) continue;  // a band and more without cells
    set("A" + n, num(r % 7));
    if (r >= 801 && r <= 864) continue;  // a band of values only
    if (r % 97 == 0) {
      formula("B" + n, "=A" + n + "*3");  // beside the chain, outside its closure
      continue;
    }
    formula("B" + n, previous == 0 ? "=A1" : "=B" + std::to_string(previous) + "+A" + n);
    previous = r;
    if (r % 5 == 0) formula("C" + n, "=A" + n + "*2");  // outside the closure of A1
  }
  const std::string column = "B1:B" + std::to_string(kRows);
  formula("D1", "=SUM(" + column + ")");
  formula("D2", "=COUNTIF(" + column + ",\">100\")");
  state.recalc_all(wb);
  for (int round = 0; round < 4; ++round) {
    const model::Workbook snapshot = wb.duplicate();
    // The full recalculation finds its formulas one by one: the many values
    // below, which no formula reads, make the sheet too large for a walk.
    model::Workbook expected = wb.duplicate();
    for (std::uint32_t r = 0; r < static_cast<std::uint32_t>(4 * kRows); ++r) {
      expected.sheet_mut(0)->set_cell(5000 + r, 20, model::Cell::from_value(Value::number(r)));
    }
    const double input = 10.0 + round;
    put(expected, 0, "A1", num(input));
    set("A1", num(input));
    if (round == 2) {
      // Near the chain's end, so that the closure still covers much of the sheet.
      put_formula(expected, 0, "B1490", "=SUM(", err(CellError::Name));
      formula("B1490", "=SUM(");
      changed({"A1", "B1490"});
    } else {
      changed({"A1"});
    }
    EXPECT_GE(state.last_run_count, 1200u) << round;
    CalcState full;
    full.recalc_all(expected);
    for (int r = 1; r <= kRows; ++r) {
      for (const char* col : {"A", "B", "C", "D"}) {
        const std::string a1 = col + std::to_string(r);
        const core::CellRef c = cell(a1);
        EXPECT_EQ(at(a1), expected.sheet(0)->value_at(c.row, c.col)) << round << " " << a1;
      }
    }
    if (round >= 2) {
      EXPECT_EQ(at("B1490"), err(CellError::Name)) << round;
    }
    EXPECT_EQ(snapshot.sheet(0)->value_at(0, 0), round == 0 ? num(1) : num(input - 1)) << round;
  }
}

TEST_F(RunTest, EmptyDirtyListChangesNothing) {
  formula("A1", "=1+1");
  const model::Workbook before = wb.duplicate();
  ::testing::internal::CaptureStderr();
  setenv("TABLOOM_PROFILE", "", 1);
  state.run(wb, {});
  unsetenv("TABLOOM_PROFILE");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  EXPECT_TRUE(wb == before);
  EXPECT_EQ(state.last_run_count, 0u);
}

TEST_F(RunTest, UnchangedResultsLeaveSheetBlocksShared) {
  formula("A1", "=2+3");
  state.recalc_all(wb);
  model::Workbook snapshot = wb.duplicate();
  ASSERT_EQ(wb.sheets[0].get(), snapshot.sheets[0].get());
  state.run(wb, {key_of("A1")});
  EXPECT_EQ(state.last_run_count, 1u);
  EXPECT_EQ(wb.sheets[0].get(), snapshot.sheets[0].get());  // nothing written
}

// The write-back compares each result with the stored value the run found.
// With a snapshot sharing the sheet's blocks, the blocks written are copied
// part way through; results that changed land in the workbook only, those
// that did not leave their cells alone, and the snapshot keeps its values.
TEST_F(RunTest, WriteBackBesideASnapshotSharingTheBlocks) {
  set("A1", num(1));
  for (int r = 1; r <= 300; ++r) {
    const std::string n = std::to_string(r);
    formula("B" + n, "=A$1*0+ROW()");  // unchanged by the edit
    formula("C" + n, "=A$1+ROW()");    // changed by it
  }
  state.recalc_all(wb);
  const model::Workbook snapshot = wb.duplicate();
  edit("A1", num(5));
  for (int r = 1; r <= 300; ++r) {
    const std::string n = std::to_string(r);
    EXPECT_EQ(at("B" + n), num(r)) << r;
    EXPECT_EQ(at("C" + n), num(5 + r)) << r;
    EXPECT_EQ(snapshot.sheet(0)->value_at(static_cast<std::uint32_t>(r - 1), 2), num(1 + r)) << r;
  }
  // A second run over unchanged results writes nothing.
  const model::Workbook again = wb.duplicate();
  state.recalc_all(wb);
  EXPECT_EQ(wb.sheets[0].get(), again.sheets[0].get());
}

TEST_F(RunTest, FaultOnTheEvaluationThreadReachesTheCaller) {
  formula("A1", "=FAIL()");
  EXPECT_THROW(state.recalc_all(wb), std::runtime_error);
  // The state stays usable.
  edit_formula("A1", "=2");
  EXPECT_EQ(at("A1"), num(2));
}

TEST_F(RunTest, ProfileLinesOfARun) {
  formula("A1", "=1");
  ::testing::internal::CaptureStderr();
  setenv("TABLOOM_PROFILE", "", 1);
  state.run(wb, {key_of("A1")});
  unsetenv("TABLOOM_PROFILE");
  const std::string out = ::testing::internal::GetCapturedStderr();
  EXPECT_TRUE(std::regex_match(out, std::regex("  collect 1 formulas [0-9]+\\.[0-9] ms\n"
                                               "  eval 1 formulas [0-9]+\\.[0-9] ms\n"
                                               "  write-back [0-9]+\\.[0-9] ms\n")))
      << out;
}

}  // namespace
}  // namespace run_test
}  // namespace tabloom::calc
