// The per-run aggregation caches over a real workbook: running totals, the
// column cache and cached conditional aggregates, checked against direct
// computations and for the requests they must decline.
#include "calc/agg_cache.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "functions/criteria.h"
#include "model/cell.h"
#include "model/workbook.h"

namespace tabloom::calc {
namespace {

using core::CellError;
using core::CellRef;
using core::DateSystem;
using core::RangeRef;
using core::Value;
using functions::Criterion;

Value num(double x) { return Value::number(x); }
Value txt(std::string_view s) { return Value::text(s); }
Value err(CellError e) { return Value::error(e); }

RangeRef col_range(std::uint32_t col, std::uint32_t r1, std::uint32_t r2) {
  return RangeRef::make(r1, col, r2, col);
}

// A workbook source that also reports the run's facts the test sets and
// records the reads it serves.
class TestSource final : public AggCellSource {
 public:
  explicit TestSource(const model::Workbook& wb)
      : inner_(wb, false, [this](std::uint64_t sheet) { return run_spill_sheet == sheet; }) {}

  bool iterative() const override { return iterative_run; }
  bool sheet_exists(std::uint64_t sheet) const override { return inner_.sheet_exists(sheet); }
  bool sheet_has_run_spill(std::uint64_t sheet) const override { return inner_.sheet_has_run_spill(sheet); }
  bool range_meets_structures(std::uint64_t sheet, const RangeRef& range) const override {
    return inner_.range_meets_structures(sheet, range);
  }
  bool has_spilled_value_in(std::uint64_t sheet, const RangeRef& range) const override {
    return inner_.has_spilled_value_in(sheet, range);
  }
  void visit_stored(std::uint64_t sheet, const RangeRef& range, Visitor visitor) const override {
    visits.push_back(range);
    inner_.visit_stored(sheet, range, visitor);
  }

  bool iterative_run = false;
  std::optional<std::uint64_t> run_spill_sheet;
  mutable std::vector<RangeRef> visits;

 private:
  WorkbookCellSource inner_;
};

class AggCacheTest : public ::testing::Test {
 protected:
  AggCacheTest() { wb.push_sheet(model::Sheet::new_named("Sheet2")); }

  model::Sheet& sheet(std::uint64_t i = 0) { return *wb.sheet_mut(i); }
  void put(std::uint32_t row, std::uint32_t col, Value v, std::uint64_t s = 0) {
    sheet(s).set_cell(row, col, model::Cell::from_value(std::move(v)));
  }
  void put_formula(std::uint32_t row, std::uint32_t col) {
    sheet().set_cell(row, col, model::Cell::with_formula(model::SavedFormula::from_text("=1+2")));
  }

  model::Workbook wb;
  AggregationCaches caches;
};

// ---------------------------------------------------------------------------
// Running totals

TEST_F(AggCacheTest, RunningTotalsExtendTheLongestKnownTotal) {
  const std::vector<Value> column = {num(1),  txt("x"), num(2.5), Value::boolean(true),
                                     Value(), num(-4),  num(10)};
  for (std::uint32_t r = 0; r < column.size(); ++r) put(r, 0, column[r]);
  TestSource source(wb);
  double expected_sum = 0;
  std::uint64_t expected_count = 0;
  for (std::uint32_t h = 0; h < 12; ++h) {
    if (h < column.size() && column[h].is_number()) {
      expected_sum += column[h].number_value();
      ++expected_count;
    }
    source.visits.clear();
    auto total = caches.running_total(source, 0, RangeRef::make(0, 0, h, 0));
    ASSERT_TRUE(total.has_value()) << h;
    EXPECT_EQ(total->first, expected_sum) << h;
    EXPECT_EQ(total->second, expected_count) << h;
    // Only the new row is read.
    ASSERT_EQ(source.visits.size(), 1u);
    EXPECT_EQ(source.visits[0], RangeRef::make(h, 0, h, 0));
  }
  // A repeated request reads nothing; a shorter one starts at its own first row.
  source.visits.clear();
  EXPECT_EQ(caches.running_total(source, 0, RangeRef::make(0, 0, 4, 0))->first, 3.5);
  EXPECT_TRUE(source.visits.empty());
  EXPECT_EQ(caches.running_total(source, 0, RangeRef::make(2, 0, 6, 0))->first, 8.5);
  EXPECT_EQ(caches.running_total(source, 0, RangeRef::make(2, 0, 6, 0))->second, 3u);
}

TEST_F(AggCacheTest, RunningTotalsOverSeveralColumns) {
  for (std::uint32_t r = 0; r < 6; ++r) {
    put(r, 1, num(r));
    put(r, 2, num(10.0 * r));
  }
  TestSource source(wb);
  auto first = caches.running_total(source, 0, RangeRef::make(0, 1, 2, 2));
  auto second = caches.running_total(source, 0, RangeRef::make(0, 1, 5, 2));
  ASSERT_TRUE(first && second);
  EXPECT_EQ(first->first, 33.0);
  EXPECT_EQ(second->first, 165.0);
  EXPECT_EQ(second->second, 12u);
  // Another column span is another total.
  EXPECT_EQ(caches.running_total(source, 0, RangeRef::make(0, 1, 5, 1))->first, 15.0);
}

TEST_F(AggCacheTest, RunningTotalsDeclineWhatTheyCannotServe) {
  for (std::uint32_t r = 0; r < 10; ++r) put(r, 0, num(1));
  put_formula(4, 0);
  put(2, 3, err(CellError::NA));
  sheet().spill_values[CellRef{5, 4}] = num(7);
  TestSource source(wb);

  EXPECT_TRUE(caches.running_total(source, 0, RangeRef::make(0, 0, 3, 0)).has_value());
  EXPECT_FALSE(caches.running_total(source, 0, RangeRef::make(0, 0, 5, 0)).has_value());  // formula in row 5
  // Every longer total continues from the recorded none without reading.
  source.visits.clear();
  EXPECT_FALSE(caches.running_total(source, 0, RangeRef::make(0, 0, 9, 0)).has_value());
  EXPECT_TRUE(source.visits.empty());
  EXPECT_FALSE(caches.running_total(source, 0, RangeRef::make(0, 3, 4, 3)).has_value());  // error value
  EXPECT_FALSE(caches.running_total(source, 0, RangeRef::make(0, 4, 9, 4)).has_value());  // spilled value
  EXPECT_FALSE(caches.running_total(source, 7, RangeRef::make(0, 0, 9, 0)).has_value());  // no sheet

  put(0, 6, num(1));
  source.iterative_run = true;
  EXPECT_FALSE(caches.running_total(source, 0, RangeRef::make(0, 6, 1, 6)).has_value());
  source.iterative_run = false;
  source.run_spill_sheet = 0;
  EXPECT_FALSE(caches.running_total(source, 0, RangeRef::make(0, 6, 1, 6)).has_value());
  source.run_spill_sheet.reset();
  EXPECT_EQ(caches.running_total(source, 0, RangeRef::make(0, 6, 1, 6))->first, 1.0);
}

// ---------------------------------------------------------------------------
// Column cache

TEST_F(AggCacheTest, ColumnValuesComeFromOneWideningEntry) {
  for (std::uint32_t r = 0; r < 40; ++r) put(r, 2, num(r));
  put(33, 2, txt("t"));
  TestSource source(wb);
  auto middle = caches.column_values(source, 0, col_range(2, 10, 19));
  ASSERT_TRUE(middle.has_value());
  ASSERT_EQ(middle->size(), 10u);
  EXPECT_EQ((*middle)[0], num(10));
  EXPECT_EQ(caches.column_cache_cells(), 10u);

  source.visits.clear();
  auto wide = caches.column_values(source, 0, col_range(2, 5, 35));
  ASSERT_TRUE(wide.has_value());
  ASSERT_EQ(wide->size(), 31u);
  for (std::uint32_t r = 5; r <= 35; ++r) EXPECT_EQ((*wide)[r - 5], r == 33 ? txt("t") : num(r)) << r;
  // Only the rows outside the cached span were read.
  ASSERT_EQ(source.visits.size(), 2u);
  EXPECT_EQ(source.visits[0], col_range(2, 5, 9));
  EXPECT_EQ(source.visits[1], col_range(2, 20, 35));
  EXPECT_EQ(caches.column_cache_cells(), 31u);

  // Rows past the stored cells read as Empty.
  auto beyond = caches.column_values(source, 0, col_range(2, 38, 45));
  ASSERT_TRUE(beyond.has_value());
  EXPECT_EQ((*beyond)[1], num(39));
  EXPECT_TRUE((*beyond)[7].is_empty());

  // One row, several columns, or a sheet where this run spills: not served.
  EXPECT_FALSE(caches.column_values(source, 0, col_range(2, 7, 7)).has_value());
  EXPECT_FALSE(caches.column_values(source, 0, RangeRef::make(0, 2, 5, 3)).has_value());
  source.run_spill_sheet = 0;
  EXPECT_FALSE(caches.column_values(source, 0, col_range(2, 5, 9)).has_value());
}

TEST_F(AggCacheTest, AFormulaInvalidatesTheColumnForTheRun) {
  for (std::uint32_t r = 0; r < 10; ++r) put(r, 0, num(r));
  put_formula(4, 0);
  TestSource source(wb);
  EXPECT_FALSE(caches.column_values(source, 0, col_range(0, 0, 9)).has_value());
  // Rows 0 to 3 hold no formula, but the column stays refused.
  EXPECT_FALSE(caches.column_values(source, 0, col_range(0, 0, 3)).has_value());
  EXPECT_FALSE(caches.extend_column_cache(source, 0, 0, 0, 3));
  EXPECT_EQ(caches.column_cache_cells(), 0u);

  // A spilled value refuses its column in the same way.
  for (std::uint32_t r = 0; r < 10; ++r) put(r, 1, num(r));
  sheet().spill_values[CellRef{8, 1}] = num(1);
  EXPECT_FALSE(caches.column_values(source, 0, col_range(1, 0, 9)).has_value());
  EXPECT_TRUE(caches.column_values(source, 0, col_range(3, 0, 9)).has_value());
}

TEST_F(AggCacheTest, TheColumnBudgetIsNeverExceeded) {
  TestSource source(wb);
  for (std::uint32_t col = 0; col < 4; ++col) {
    ASSERT_TRUE(caches.extend_column_cache(source, 0, col, 0, core::kLastRow)) << col;
  }
  EXPECT_EQ(caches.column_cache_cells(), kColumnCacheMaxValues);
  EXPECT_FALSE(caches.column_values(source, 0, col_range(4, 0, 1)).has_value());
  EXPECT_EQ(caches.column_cache_cells(), kColumnCacheMaxValues);
  // What is cached still serves.
  EXPECT_TRUE(caches.column_values(source, 0, col_range(3, 100, 200)).has_value());
}

// ---------------------------------------------------------------------------
// Criteria aggregation

// The ordinary path for one criteria column and one value column.
Value direct_aggregate(AggregateKind kind, const std::vector<Value>& crit, const std::vector<Value>& values,
                       const Criterion& criterion) {
  double sum = 0, lo = 0, hi = 0;
  std::uint64_t count = 0, matched = 0;
  for (std::size_t i = 0; i < crit.size(); ++i) {
    if (!criterion.matches(crit[i])) continue;
    ++matched;
    if (kind == AggregateKind::Count) continue;
    const Value& v = values[i];
    if (v.is_error()) return v;
    if (!v.is_number()) continue;
    lo = count == 0 ? v.number_value() : std::min(lo, v.number_value());
    hi = count == 0 ? v.number_value() : std::max(hi, v.number_value());
    sum += v.number_value();
    ++count;
  }
  switch (kind) {
    case AggregateKind::Count:
      return num(static_cast<double>(matched));
    case AggregateKind::Sum:
      return num(sum);
    case AggregateKind::Average:
      return count == 0 ? err(CellError::Div0) : num(sum / count);
    case AggregateKind::Min:
      return num(count == 0 ? 0 : lo);
    case AggregateKind::Max:
      return num(count == 0 ? 0 : hi);
  }
  return Value();
}

TEST_F(AggCacheTest, CriteriaAggregatesEqualTheOrdinaryPath) {
  const std::vector<Value> crit = {txt("apple"), txt("Apple"),   num(3), txt("3"),    Value(),
                                   txt(""),      txt("avocado"), num(1), txt("pear"), err(CellError::NA),
                                   num(5),       txt("APPLE")};
  const std::vector<Value> values = {num(1),  num(2),  num(4),  txt("8"), num(16),  num(32),
                                     num(64), Value(), num(-5), num(0.5), num(100), err(CellError::Ref)};
  for (std::uint32_t r = 0; r < crit.size(); ++r) {
    if (!crit[r].is_empty()) put(r, 0, crit[r]);
    if (!values[r].is_empty()) put(r, 1, values[r]);
  }
  const std::uint32_t last = static_cast<std::uint32_t>(crit.size()) - 1;
  const AggArea crit_area{0, col_range(0, 0, last)};
  const AggArea value_area{0, col_range(1, 0, last)};
  TestSource source(wb);
  for (const char* text : {"pear", "avocado", ">2", "<>3", "", "=", "<>", "a*", "3", "#N/A", "<=1", "zzz"}) {
    const Criterion criterion = functions::parse_criterion_text(text, DateSystem::D1900);
    for (AggregateKind kind : {AggregateKind::Count, AggregateKind::Sum, AggregateKind::Average,
                               AggregateKind::Min, AggregateKind::Max}) {
      std::optional<AggArea> value_range;
      if (kind != AggregateKind::Count) value_range = value_area;
      auto cached = caches.criteria_aggregate(source, kind, crit_area, criterion, value_range);
      ASSERT_TRUE(cached.has_value()) << text;
      EXPECT_EQ(*cached, direct_aggregate(kind, crit, values, criterion))
          << "criterion '" << text << "' kind " << static_cast<int>(kind);
    }
  }
  // "apple" selects the #REF! in the last row: the error is the result.
  const Criterion apple = functions::parse_criterion_text("apple", DateSystem::D1900);
  EXPECT_EQ(*caches.criteria_aggregate(source, AggregateKind::Sum, crit_area, apple, value_area),
            err(CellError::Ref));
  EXPECT_EQ(*caches.criteria_aggregate(source, AggregateKind::Count, crit_area, apple, std::nullopt), num(3));
}

TEST_F(AggCacheTest, NothingSelectedGivesZeroOrDivisionByZero) {
  for (std::uint32_t r = 0; r < 4; ++r) {
    put(r, 0, txt("k"));
    put(r, 1, txt("not a number"));
  }
  TestSource source(wb);
  const Criterion k = functions::parse_criterion_text("k", DateSystem::D1900);
  const AggArea crit{0, col_range(0, 0, 3)};
  const AggArea values{0, col_range(1, 0, 3)};
  EXPECT_EQ(*caches.criteria_aggregate(source, AggregateKind::Min, crit, k, values), num(0));
  EXPECT_EQ(*caches.criteria_aggregate(source, AggregateKind::Max, crit, k, values), num(0));
  EXPECT_EQ(*caches.criteria_aggregate(source, AggregateKind::Sum, crit, k, values), num(0));
  EXPECT_EQ(*caches.criteria_aggregate(source, AggregateKind::Average, crit, k, values),
            err(CellError::Div0));
}

TEST_F(AggCacheTest, CriteriaAndValuesInOneColumnOnDifferentRows) {
  for (std::uint32_t r = 0; r < 5; ++r) put(r, 0, txt(r % 2 == 0 ? "x" : "y"));
  for (std::uint32_t r = 5; r < 10; ++r) put(r, 0, num(r));
  TestSource source(wb);
  const Criterion x = functions::parse_criterion_text("x", DateSystem::D1900);
  auto sum = caches.criteria_aggregate(source, AggregateKind::Sum, AggArea{0, col_range(0, 0, 4)}, x,
                                       AggArea{0, col_range(0, 5, 9)});
  ASSERT_TRUE(sum.has_value());
  EXPECT_EQ(*sum, num(5 + 7 + 9));
  // The value range on another sheet, same rows and column.
  for (std::uint32_t r = 0; r < 5; ++r) put(r, 0, num(100), 1);
  auto other = caches.criteria_aggregate(source, AggregateKind::Sum, AggArea{0, col_range(0, 0, 4)}, x,
                                         AggArea{1, col_range(0, 0, 4)});
  ASSERT_TRUE(other.has_value());
  EXPECT_EQ(*other, num(300));
}

TEST_F(AggCacheTest, CriteriaAggregatesDeclineWhatTheyCannotServe) {
  for (std::uint32_t r = 0; r < 10; ++r) {
    put(r, 0, txt("a"));
    put(r, 1, num(r));
    put(r, 2, num(r));
    put(r, 3, txt("a"));
    put(r, 5, num(1));
    put(r, 6, txt("a"));
    put(r, 7, txt("a"));
  }
  put_formula(3, 2);
  sheet().merges.push_back(RangeRef::make(2, 3, 2, 4));
  model::Table table;
  table.range = RangeRef::make(0, 5, 9, 5);
  sheet().tables.push_back(table);
  sheet().spill_values[CellRef{4, 6}] = txt("a");
  sheet().spill_ranges[CellRef{0, 9}] = RangeRef::make(0, 9, 5, 9);
  TestSource source(wb);
  const Criterion a = functions::parse_criterion_text("a", DateSystem::D1900);
  const AggArea crit{0, col_range(0, 0, 9)};
  auto ask = [&](AggregateKind kind, const AggArea& c, std::optional<AggArea> v) {
    return caches.criteria_aggregate(source, kind, c, a, v);
  };
  ASSERT_TRUE(ask(AggregateKind::Sum, crit, AggArea{0, col_range(1, 0, 9)}).has_value());
  EXPECT_EQ(*ask(AggregateKind::Sum, crit, AggArea{0, col_range(1, 0, 9)}), num(45));

  EXPECT_FALSE(ask(AggregateKind::Sum, crit, AggArea{0, col_range(0, 0, 9)}));          // intersecting
  EXPECT_FALSE(ask(AggregateKind::Sum, crit, AggArea{0, col_range(1, 0, 8)}));          // other row count
  EXPECT_FALSE(ask(AggregateKind::Sum, crit, AggArea{0, RangeRef::make(0, 1, 9, 2)}));  // two columns
  EXPECT_FALSE(ask(AggregateKind::Sum, crit, AggArea{0, col_range(2, 0, 9)}));          // formula
  EXPECT_FALSE(ask(AggregateKind::Sum, crit, std::nullopt));                            // no value range
  EXPECT_FALSE(ask(AggregateKind::Count, crit, AggArea{0, col_range(1, 0, 9)}));        // Count with one
  EXPECT_FALSE(ask(AggregateKind::Count, AggArea{0, RangeRef::make(0, 0, 9, 1)}, std::nullopt));
  EXPECT_FALSE(ask(AggregateKind::Count, AggArea{0, col_range(3, 0, 9)}, std::nullopt));  // merged range
  EXPECT_FALSE(ask(AggregateKind::Sum, crit, AggArea{0, col_range(5, 0, 9)}));            // table
  EXPECT_FALSE(ask(AggregateKind::Count, AggArea{0, col_range(6, 0, 9)}, std::nullopt));  // spilled value
  EXPECT_FALSE(ask(AggregateKind::Count, AggArea{0, col_range(9, 0, 9)}, std::nullopt));  // stored spill
  EXPECT_FALSE(ask(AggregateKind::Count, AggArea{5, col_range(0, 0, 9)}, std::nullopt));  // no sheet
  EXPECT_FALSE(
      ask(AggregateKind::Count, AggArea{0, col_range(2, 0, 9)}, std::nullopt));  // formula in criteria
  source.iterative_run = true;
  EXPECT_FALSE(ask(AggregateKind::Count, crit, std::nullopt));
  source.iterative_run = false;
  source.run_spill_sheet = 0;
  EXPECT_FALSE(ask(AggregateKind::Count, crit, std::nullopt));
  source.run_spill_sheet.reset();
  EXPECT_EQ(*ask(AggregateKind::Count, AggArea{0, col_range(7, 0, 9)}, std::nullopt), num(10));
}

TEST_F(AggCacheTest, MatchingRowsAreCachedWithinTheirLimits) {
  for (std::uint32_t r = 0; r < 200; ++r) put(r, 0, num(r % 150));
  TestSource source(wb);
  const AggArea crit{0, col_range(0, 0, 199)};
  const Criterion gt = functions::parse_criterion_text(">10", DateSystem::D1900);
  EXPECT_EQ(*caches.criteria_aggregate(source, AggregateKind::Count, crit, gt, std::nullopt), num(139 + 39));
  EXPECT_EQ(caches.criteria_cache_entries(), 1u);
  EXPECT_EQ(caches.criteria_cache_rows(), 178u);
  source.visits.clear();
  EXPECT_EQ(*caches.criteria_aggregate(source, AggregateKind::Count, crit, gt, std::nullopt), num(178));
  EXPECT_TRUE(source.visits.empty());
  EXPECT_EQ(caches.criteria_cache_entries(), 1u);

  // The key is what the criterion compares with, not its spelling.
  const Criterion gt_spaced = functions::parse_criterion_text(">10.0", DateSystem::D1900);
  EXPECT_EQ(*caches.criteria_aggregate(source, AggregateKind::Count, crit, gt_spaced, std::nullopt),
            num(178));
  EXPECT_EQ(caches.criteria_cache_entries(), 1u);  // same number operand: same key

  for (int i = 0; i < 200; ++i) {
    const Criterion eq = functions::parse_criterion_text(std::to_string(i), DateSystem::D1900);
    const double expected = i < 50 ? 2 : i < 150 ? 1 : 0;
    ASSERT_EQ(*caches.criteria_aggregate(source, AggregateKind::Count, crit, eq, std::nullopt), num(expected))
        << i;
  }
  EXPECT_EQ(caches.criteria_cache_entries(), kCriteriaCacheMaxEntries);
}

}  // namespace
}  // namespace tabloom::calc
