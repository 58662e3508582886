// The recalculation context: random numbers, run cells evaluated on first
// read, spills of the run laid over stored cells, spill rectangles, the
// range cache and stored-cell walks.
#include <gtest/gtest.h>

#include <map>

#include "calc/internal/run.h"
#include "calc_test_util.h"

namespace tabloom::calc {
namespace context_test {
namespace {

using namespace testing;

TEST(RecalcContextTest, RandomSequence) {
  model::Workbook wb;
  std::uint64_t state = 0x9E3779B97F4A7C15ULL;
  RecalcContext context(wb, state, 0);
  EXPECT_DOUBLE_EQ(context.next_random(), 0.052790873358508184);
  EXPECT_DOUBLE_EQ(context.next_random(), 0.33112028100185353);
  EXPECT_DOUBLE_EQ(context.next_random(), 0.6573173557412489);
  std::uint64_t one_off = kOneOffRandomState;
  RecalcContext second(wb, one_off, 0);
  EXPECT_DOUBLE_EQ(second.next_random(), 0.7186738571089615);
  EXPECT_NE(one_off, kOneOffRandomState);  // the creator's state advances
}

TEST(RecalcContextTest, LambdaStepsRunOut) {
  model::Workbook wb;
  std::uint64_t state = 1;
  RecalcContext context(wb, state, 0);
  context.run.lambda_budget = 2;
  EXPECT_TRUE(context.take_lambda_step());
  EXPECT_TRUE(context.take_lambda_step());
  EXPECT_FALSE(context.take_lambda_step());
}

// A stand-in for the run loop: evaluates a pending cell from a fixed table of
// results, recording arrays larger than 1 x 1 as spills.
class FakeRun final : public CellEvaluation {
 public:
  std::map<CellKey, Value> results;
  int evaluations = 0;

  Value evaluate_cell(RecalcContext& context, const CellKey& key) override {
    if (const Value* computed = context.run.cells.computed_value(key)) return *computed;
    ++evaluations;
    Value v = results.at(key);
    if (v.is_array() && v.array_value().values().size() > 1) {
      context.run.spills[key] = v;
      context.run.new_spills.insert_array(key, v.array_value().rows(), v.array_value().cols());
      context.clear_range_cache();
      v = v.array_value().values().front();
    }
    context.run.cells.set_computed(*context.run.cells.find(key), v);
    return v;
  }
};

RunFormulas run_of(std::initializer_list<CellKey> keys) {
  RunFormulas formulas;
  for (const CellKey& k : keys) formulas.emplace(k, nullptr);
  return formulas;
}

TEST(RecalcContextTest, RunCellsAreEvaluatedWhenFirstRead) {
  model::Workbook wb = workbook_with_sheets({"Sheet1"});
  put_formula(wb, 0, "B1", "=1", num(111));
  put(wb, 0, "B2", num(5));
  std::uint64_t state = 1;
  RecalcContext context(wb, run_of({{0, 0, 1}}), state, 0);
  FakeRun fake;
  fake.results[{0, 0, 1}] = num(42);
  context.set_cell_evaluation(&fake);
  EXPECT_EQ(context.cell_value(0, 0, 1), num(42));
  EXPECT_EQ(context.cell_value(0, 0, 1), num(42));
  EXPECT_EQ(fake.evaluations, 1);
  EXPECT_EQ(context.range_values(0, core::RangeRef::make(0, 1, 1, 1)), (std::vector<Value>{num(42), num(5)}));
}

TEST(RecalcContextTest, ShrunkSpillLeavesTheOldRectangleEmpty) {
  model::Workbook wb = workbook_with_sheets({"Sheet1"});
  put_formula(wb, 0, "B1", "=X", num(1));
  model::Sheet* s = wb.sheet_mut(0);
  s->spill_ranges[cell("B1")] = core::RangeRef::make(0, 1, 2, 1);
  s->spill_values[cell("B2")] = num(2);
  s->spill_values[cell("B3")] = num(3);
  std::uint64_t state = 1;
  RecalcContext context(wb, run_of({{0, 0, 1}}), state, 0);
  FakeRun fake;
  fake.results[{0, 0, 1}] = arr({{num(7)}, {num(8)}});
  context.set_cell_evaluation(&fake);
  EXPECT_EQ(context.cell_value(0, 2, 1), Value());  // B3: the new array has two rows
  EXPECT_EQ(context.cell_value(0, 1, 1), num(8));   // B2 from the run's spill
  EXPECT_EQ(context.range_values(0, core::RangeRef::make(0, 1, 2, 1)),
            (std::vector<Value>{num(7), num(8), Value()}));
  // A range that leaves out the anchor sees the new array as well.
  RecalcContext fresh(wb, run_of({{0, 0, 1}}), state, 0);
  FakeRun again;
  again.results[{0, 0, 1}] = arr({{num(7)}, {num(8)}});
  fresh.set_cell_evaluation(&again);
  EXPECT_EQ(fresh.range_values(0, core::RangeRef::make(1, 1, 2, 1)), (std::vector<Value>{num(8), Value()}));
}

TEST(RecalcContextTest, SpillRectangleOfARunAnchor) {
  model::Workbook wb = workbook_with_sheets({"Sheet1"});
  put_formula(wb, 0, "A1", "=X");
  put_formula(wb, 0, "C1", "=X");
  put_formula(wb, 0, "E1", "=X");
  put_formula(wb, 0, "G1048575", "=X");
  put(wb, 0, "C3", num(1));  // blocks C1's spill
  wb.sheet_mut(0)->merges.push_back(core::RangeRef::make(1, 4, 1, 5));  // E2:F2 blocks E1's
  std::uint64_t state = 1;
  RecalcContext context(wb, run_of({{0, 0, 0}, {0, 0, 2}, {0, 0, 4}, {0, 1048574, 6}}), state, 0);
  FakeRun fake;
  const Value three = arr({{num(1)}, {num(2)}, {num(3)}});
  fake.results[{0, 0, 0}] = three;
  fake.results[{0, 0, 2}] = three;
  fake.results[{0, 0, 4}] = three;
  fake.results[{0, 1048574, 6}] = three;
  context.set_cell_evaluation(&fake);
  EXPECT_EQ(context.spill_range(0, 0, 0), core::RangeRef::make(0, 0, 2, 0));
  EXPECT_EQ(context.spill_range(0, 0, 2), std::nullopt);
  EXPECT_EQ(context.spill_range(0, 0, 4), std::nullopt);
  EXPECT_EQ(context.spill_range(0, 1048574, 6), std::nullopt);
  EXPECT_EQ(context.spill_range(5, 0, 0), std::nullopt);
}

// Blocks of rows and columns are kept up to 524,288 cells; one column or
// one row is kept whole, so that the lookups of a run over a key column of
// every row share one value (and its index).
TEST(RecalcContextTest, RangeCacheKeepsSmallRangesAndWholeLinesOnly) {
  model::Workbook wb = workbook_with_sheets({"Sheet1"});
  put(wb, 0, "A1", num(1));
  std::uint64_t state = 1;
  RecalcContext context(wb, state, 0);
  const core::RangeRef small = core::RangeRef::make(0, 0, 9, 0);
  const auto a = context.range_array(0, small, small);
  const auto b = context.range_array(0, small, small);
  ASSERT_TRUE(a && b);
  EXPECT_EQ(&a->array_value(), &b->array_value());
  const core::RangeRef large = core::RangeRef::make(0, 0, 262144, 1);  // 524,290 cells
  const auto c = context.range_array(0, large, large);
  const auto d = context.range_array(0, large, large);
  ASSERT_TRUE(c && d);
  EXPECT_NE(&c->array_value(), &d->array_value());
  const core::RangeRef line = core::RangeRef::make(0, 0, 999'999, 0);
  const auto l = context.range_array(0, line, line);
  const auto m = context.range_array(0, line, line);
  ASSERT_TRUE(l && m);
  EXPECT_EQ(&l->array_value(), &m->array_value());
  // A whole column holding its first row is one cell to keep, and shared.
  const core::RangeRef column = core::RangeRef::make(0, 0, core::kLastRow, 0);
  const core::RangeRef first = core::RangeRef::make(0, 0, 0, 0);
  const auto f = context.range_array(0, first, column);
  const auto g = context.range_array(0, first, column);
  ASSERT_TRUE(f && g);
  EXPECT_EQ(&f->array_value(), &g->array_value());
  EXPECT_EQ(f->array_value().rows(), 1'048'576u);
  EXPECT_EQ(*f->array_value().get(0, 0), num(1));
  context.run.iterative = true;
  const auto e = context.range_array(0, small, small);
  EXPECT_NE(&a->array_value(), &e->array_value());
}

TEST(RecalcContextTest, VisitStoredCellsDeclinesOverSpilledValues) {
  model::Workbook wb = workbook_with_sheets({"Sheet1"});
  put(wb, 0, "A1", num(1));
  put(wb, 0, "A3", txt("x"));
  std::uint64_t state = 1;
  RecalcContext context(wb, state, 0);
  std::vector<Value> seen;
  EXPECT_TRUE(context.visit_stored_cells(0, core::RangeRef::make(0, 0, 9, 0), [&](const Value& v) {
    seen.push_back(v);
    return true;
  }));
  EXPECT_EQ(seen, (std::vector<Value>{num(1), txt("x")}));
  EXPECT_FALSE(context.visit_stored_cells(4, core::RangeRef::make(0, 0, 9, 0), [](const Value&) { return true; }));

  wb.sheet_mut(0)->spill_values[cell("A5")] = num(9);
  RecalcContext again(wb, state, 0);
  EXPECT_FALSE(again.visit_stored_cells(0, core::RangeRef::make(0, 0, 9, 0), [](const Value&) { return true; }));
  EXPECT_TRUE(again.visit_stored_cells(0, core::RangeRef::make(0, 0, 3, 0), [](const Value&) { return true; }));
}

TEST(RecalcContextTest, UsedRangeIsKeptForTheRun) {
  model::Workbook wb = workbook_with_sheets({"Sheet1"});
  put(wb, 0, "C7", num(1));
  std::uint64_t state = 1;
  RecalcContext context(wb, state, 0);
  EXPECT_EQ(context.used_range(0), core::RangeRef::make(6, 2, 6, 2));
  EXPECT_EQ(context.used_range(3), std::nullopt);
}

// A dirty list taken into a run as a sweep takes it: each formula cell whose
// formula has a tree, the others left to read as stored.
RunFormulas run_taken_from(const model::Workbook& wb, std::initializer_list<CellKey> dirty) {
  CollectedRun run;
  for (const CellKey& key : dirty) {
    const std::optional<model::CellView> cell = wb.sheet(key.sheet)->cell(key.row, key.col);
    if (cell && cell->has_formula()) take_run_formula(run, key, *cell->formula(), cell->value());
  }
  return std::move(run.formulas);
}

// An aggregation over a column of a run's cells keeps its cached path once
// the run formulas in the column are computed (a pending one is evaluated
// first); a formula whose text does not parse counts as settled at its
// stored value, never as pending, and is not evaluated. A column holding a
// formula under evaluation cannot be cached.
TEST(RecalcContextTest, AggregationAreasOverRunCellsSettleAndStayCacheable) {
  model::Workbook wb = workbook_with_sheets({"Sheet1"});
  put(wb, 0, "B1", num(1));
  put_formula(wb, 0, "B2", "=SUM(", err(core::CellError::Name));
  put_formula(wb, 0, "B3", "=1", num(3));
  put_formula(wb, 0, "B4", "=2", num(4));
  put(wb, 0, "B5", num(5));
  const CellKey b2{0, 1, 1};
  const CellKey b3{0, 2, 1};
  const CellKey b4{0, 3, 1};
  const AggArea column{0, core::RangeRef::make(0, 1, 4, 1)};
  struct Case {
    const char* name;
    bool b4_in_progress;
    bool cacheable;
    int evaluations;
  };
  const Case cases[] = {
      {"the run's formulas settle", false, true, 2},
      {"a formula under evaluation", true, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::uint64_t state = 1;
    RecalcContext context(wb, run_taken_from(wb, {b2, b3, b4}), state, 0);
    EXPECT_EQ(context.run.cells.find(b2), nullptr);  // reads as stored
    FakeRun fake;  // has no result for B2: evaluating it would throw
    fake.results[b3] = num(7);
    fake.results[b4] = num(8);
    context.set_cell_evaluation(&fake);
    if (c.b4_in_progress) context.run.cells.begin_evaluation(*context.run.cells.find(b4), b4);
    EXPECT_EQ(context.criteria_areas_cacheable(std::span<const AggArea>(&column, 1)), c.cacheable);
    EXPECT_EQ(fake.evaluations, c.evaluations);
    if (c.cacheable) {
      EXPECT_EQ(context.range_values(0, column.range),
                (std::vector<Value>{num(1), err(core::CellError::Name), num(7), num(8), num(5)}));
    }
  }
}

}  // namespace
}  // namespace context_test
}  // namespace tabloom::calc
