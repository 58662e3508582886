// The per-run aggregation caches over a real workbook: running totals, the
// column cache, cached conditional aggregates and the row sets of criteria
// pairs, checked against direct computations and for the requests they must
// decline.
#include "calc/agg_cache.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <random>
#include <vector>

#include "functions/criteria.h"
#include "model/cell.h"
#include "model/table.h"
#include "model/workbook.h"
#include "support/values.h"

namespace tabloom::calc {
namespace agg_cache_test {
namespace {

using test_support::err;
using test_support::num;
using test_support::txt;

using core::CellError;
using core::CellRef;
using core::DateSystem;
using core::RangeRef;
using core::Value;
using functions::Criterion;


// Stores small workbooks, asks AggregationCaches for totals, column values and conditional
// aggregates, and compares the answers with fixed numbers or with plain loops that recompute them.
// Requests reach the workbook through TestSource, which logs the ranges it is told to visit, so a
// test can tell a read from an answer out of the cache, and which can pose as an iterative or
// spilling run. Within a test the workbook and the caches are shared by successive requests: what
// one leaves behind shapes the next, so the order of the requests is part of what is tested.
RangeRef col_range(std::uint32_t col, std::uint32_t r1, std::uint32_t r2) {
  return RangeRef::make(r1, col, r2, col);
}

// A workbook source that also reports the run's facts the test sets and
// records the reads it serves.
class TestSource final : public AggCellSource {
 public:
  // The lambda reads run_spill_sheet when it is called, so a test can turn the spill on and off on
  // a live source. An empty optional equals no sheet number, hence no sheet spills by default.
  // Because the lambda holds this, the object must stay where it was built: a copy would still
  // consult the first one's field.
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
    // Logged before the call is passed on, so a visit that finds no stored cell counts too. The
    // other queries are not logged: an empty list means that no cells were visited, not that the
    // source was left alone.
    visits.push_back(range);
    inner_.visit_stored(sheet, range, visitor);
  }

  bool iterative_run = false;
  // Set to a sheet's index to make that sheet count as one where the run spills; reset() ends it.
  std::optional<std::uint64_t> run_spill_sheet;
  // Mutable because visit_stored is const. It grows until a test clears it, so clear it just
  // before the request whose reads are to be checked.
  mutable std::vector<RangeRef> visits;

 private:
  WorkbookCellSource inner_;
};

// GoogleTest builds a new fixture for each test, so every test starts with empty caches. The
// constructor adds a second sheet, which gives the tests index 1 for areas that differ in nothing
// but their sheet.
class AggCacheTest : public ::testing::Test {
 protected:
  AggCacheTest() { wb.push_sheet(model::Sheet::new_named("Sheet2")); }

  model::Sheet& sheet(std::uint64_t i = 0) { return *wb.sheet_mut(i); }
  // Writes to the workbook only and tells the caches nothing. Store a cell before the first
  // request that covers it, or an answer kept from earlier may not reflect it.
  void put(std::uint32_t row, std::uint32_t col, Value v, std::uint64_t s = 0) {
    sheet(s).set_cell(row, col, model::Cell::from_value(std::move(v)));
  }
  // Nothing here recalculates, so the cell matters for holding a formula and not for the formula's
  // result. It goes to sheet 0, whatever sheet the other cells of a test are on.
  void put_formula(std::uint32_t row, std::uint32_t col) {
    sheet().set_cell(row, col, model::Cell::with_formula(model::SavedFormula::from_text("=1+2")));
  }

  model::Workbook wb;
  AggregationCaches caches;
};

// ---------------------------------------------------------------------------
// Running totals

TEST_F(AggCacheTest, RunningTotalsExtendTheLongestKnownTotal) {
  // Only real numbers count: the text, the boolean and the blank add neither to the sum nor to the
  // count. The totals by last row run 1, 1, 3.5, 3.5, 3.5, -0.5, 9.5, all exact in binary, so they
  // can be compared with ==.
  const std::vector<Value> column = {num(1),  txt("x"), num(2.5), Value::boolean(true),
                                     Value(), num(-4),  num(10)};
  for (std::uint32_t r = 0; r < column.size(); ++r) put(r, 0, column[r]);
  TestSource source(wb);
  double expected_sum = 0;
  std::uint64_t expected_count = 0;
  // Twelve heights over seven values: rows 7 to 11 are blank, so the total stays at 9.5 from 4
  // numbers, while each new row must still be visited once.
  for (std::uint32_t h = 0; h < 12; ++h) {
    if (h < column.size() && column[h].is_number()) {
      expected_sum += column[h].number_value();
      ++expected_count;
    }
    // Without this the log would also hold the visits of the shorter totals, and the check for
    // exactly one visit would fail from the second turn on.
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
  // Rows 2 to 6 give 2.5 - 4 + 10 = 8.5 from three numbers. The totals known so far start at row 0
  // and include its 1, so they cannot stand in for a range that starts lower.
  EXPECT_EQ(caches.running_total(source, 0, RangeRef::make(2, 0, 6, 0))->first, 8.5);
  EXPECT_EQ(caches.running_total(source, 0, RangeRef::make(2, 0, 6, 0))->second, 3u);
}

TEST_F(AggCacheTest, RunningTotalsOverSeveralColumns) {
  for (std::uint32_t r = 0; r < 6; ++r) {
    put(r, 1, num(r));
    put(r, 2, num(10.0 * r));
  }
  TestSource source(wb);
  // Rows 0 to 2 hold 0, 1, 2 and 0, 10, 20, together 33. The next request has the same first row
  // and columns but ends at row 5: 15 + 150 = 165 from 6 × 2 = 12 numbers, the zeros of row 0
  // included.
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
  // Rows and columns are counted from 0 in these calls, so this formula is in the fifth row. Each
  // obstacle has a column of its own, which keeps one refusal from hiding another.
  put_formula(4, 0);
  put(2, 3, err(CellError::NA));
  // The 7 exists only as a spilled value, with no stored cell behind it in column 4, so looking at
  // stored cells alone would miss it.
  sheet().spill_values[CellRef{5, 4}] = num(7);
  TestSource source(wb);

  // Ends just above the formula and is served. The next request, two rows longer, takes in row 4
  // and must be refused even though a good shorter total is known.
  EXPECT_TRUE(caches.running_total(source, 0, RangeRef::make(0, 0, 3, 0)).has_value());
  EXPECT_FALSE(caches.running_total(source, 0, RangeRef::make(0, 0, 5, 0)).has_value());  // formula in row 5
  // Every longer total continues from the recorded none without reading.
  source.visits.clear();
  EXPECT_FALSE(caches.running_total(source, 0, RangeRef::make(0, 0, 9, 0)).has_value());
  EXPECT_TRUE(source.visits.empty());
  EXPECT_FALSE(caches.running_total(source, 0, RangeRef::make(0, 3, 4, 3)).has_value());  // error value
  EXPECT_FALSE(caches.running_total(source, 0, RangeRef::make(0, 4, 9, 4)).has_value());  // spilled value
  EXPECT_FALSE(caches.running_total(source, 7, RangeRef::make(0, 0, 9, 0)).has_value());  // no sheet

  // A column no request has touched, so no earlier total or refusal plays a part. The same range
  // is refused twice because of the state of the run and then served as 1.0: such refusals must
  // not be remembered, unlike the one a formula causes.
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
  // Replaces the number 33, so that the widened entry also has to carry a text in its right place.
  put(33, 2, txt("t"));
  TestSource source(wb);
  // The first request covers the middle of the later one, so the entry has to grow in both
  // directions: 10 cells now, then 5 above and 16 below, which makes 31.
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
  // The range starts at row 38, so index 1 is row 39, the last stored one, and index 7 is row 45,
  // past the data. The result still has a value for every row asked for.
  EXPECT_EQ((*beyond)[1], num(39));
  EXPECT_TRUE((*beyond)[7].is_empty());

  // One row, several columns, or a sheet where this run spills: not served.
  EXPECT_FALSE(caches.column_values(source, 0, col_range(2, 7, 7)).has_value());
  EXPECT_FALSE(caches.column_values(source, 0, RangeRef::make(0, 2, 5, 3)).has_value());
  // Rows 5 to 9 are already cached, yet the request is refused: the state of the run has to be
  // checked before cached values are handed out.
  source.run_spill_sheet = 0;
  EXPECT_FALSE(caches.column_values(source, 0, col_range(2, 5, 9)).has_value());
}

TEST_F(AggCacheTest, AFormulaInvalidatesTheColumnForTheRun) {
  for (std::uint32_t r = 0; r < 10; ++r) put(r, 0, num(r));
  // Row 4 lies inside the first range asked for but outside the later ones, which are refused only
  // because the column as a whole was.
  put_formula(4, 0);
  TestSource source(wb);
  EXPECT_FALSE(caches.column_values(source, 0, col_range(0, 0, 9)).has_value());
  // Rows 0 to 3 hold no formula, but the column stays refused.
  EXPECT_FALSE(caches.column_values(source, 0, col_range(0, 0, 3)).has_value());
  EXPECT_FALSE(caches.extend_column_cache(source, 0, 0, 0, 3));
  // The numbers beside the formula must not stay counted, or a refused column would use up room
  // that other columns need.
  EXPECT_EQ(caches.column_cache_cells(), 0u);

  // A spilled value refuses its column in the same way.
  for (std::uint32_t r = 0; r < 10; ++r) put(r, 1, num(r));
  // Row 8 also holds a stored number here, so the refusal comes from the spilled value and not
  // from a gap in the column.
  sheet().spill_values[CellRef{8, 1}] = num(1);
  EXPECT_FALSE(caches.column_values(source, 0, col_range(1, 0, 9)).has_value());
  // Column 3 holds nothing at all and is served as blanks: the refusal belongs to one column and
  // does not spread over the sheet.
  EXPECT_TRUE(caches.column_values(source, 0, col_range(3, 0, 9)).has_value());
}

TEST_F(AggCacheTest, TheColumnBudgetIsNeverExceeded) {
  TestSource source(wb);
  // Four columns of full height fill the budget exactly, as the check after the loop confirms. If
  // kColumnCacheMaxValues changes, this loop has to change with it. The workbook is blank, and
  // blank rows count against the budget like any other.
  for (std::uint32_t col = 0; col < 4; ++col) {
    ASSERT_TRUE(caches.extend_column_cache(source, 0, col, 0, core::kLastRow)) << col;
  }
  EXPECT_EQ(caches.column_cache_cells(), kColumnCacheMaxValues);
  // Even two rows of a fifth column are declined. Cached columns are not dropped to make room, so
  // the count stays at the limit.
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
    // Selection works by position: entry i of the criteria list decides on entry i of the values,
    // whichever rows of the sheet the two come from.
    if (!criterion.matches(crit[i])) continue;
    ++matched;
    // Count stops before it looks at the value, so an error or a text there cannot affect it. For
    // example, a selected row whose value is #REF! still adds 1.
    if (kind == AggregateKind::Count) continue;
    const Value& v = values[i];
    // The first error among the selected rows, from the top, becomes the result. An error in a row
    // that is not selected is never reached.
    if (v.is_error()) return v;
    if (!v.is_number()) continue;
    // The first number sets both bounds. Compared with the initial 0 instead, a lone -5 would give
    // a maximum of 0.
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
      // Divides by the numbers found and not by the rows matched: a selected text or blank does
      // not pull the average down.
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
    // Blanks are not stored, so the caches must treat a row without a cell as direct_aggregate
    // treats an empty Value. The criteria "", "=" and "<>" depend on this.
    if (!crit[r].is_empty()) put(r, 0, crit[r]);
    if (!values[r].is_empty()) put(r, 1, values[r]);
  }
  const std::uint32_t last = static_cast<std::uint32_t>(crit.size()) - 1;
  const AggArea crit_area{0, col_range(0, 0, last)};
  const AggArea value_area{0, col_range(1, 0, last)};
  TestSource source(wb);
  // "pear" selects the single value -5, which every kind except Count must return, the maximum
  // too. "zzz" selects no row and brings out the results for an empty selection. The remaining
  // texts cover comparisons, a wildcard, blanks and an error as the thing to match.
  for (const char* text : {"pear", "avocado", ">2", "<>3", "", "=", "<>", "a*", "3", "#N/A", "<=1", "zzz"}) {
    const Criterion criterion = functions::parse_criterion_text(text, DateSystem::D1900);
    for (AggregateKind kind : {AggregateKind::Count, AggregateKind::Sum, AggregateKind::Average,
                               AggregateKind::Min, AggregateKind::Max}) {
      // A value range is given for every kind but Count. Count with one, or another kind without
      // one, is declined, which would fail the has_value check below.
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
  // Three rows match whatever the case of their letters: "apple", "Apple" and "APPLE". Count gets
  // no value range, so the #REF! beside the last of them has no effect.
  EXPECT_EQ(*caches.criteria_aggregate(source, AggregateKind::Count, crit_area, apple, std::nullopt), num(3));
}

TEST_F(AggCacheTest, NothingSelectedGivesZeroOrDivisionByZero) {
  // All four rows match "k"; what is absent is a number to aggregate. Average therefore has 0
  // numbers to divide by, while the other kinds fall back to 0.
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
  // The labels are x, y, x, y, x in rows 0 to 4. They select the first, third and fifth cell of
  // the value range, which are rows 5, 7 and 9. Applying the matching row numbers directly would
  // read the labels instead.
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
  // Rows 0, 2 and 4 of the second sheet give 3 × 100. The two ranges have the same rows and
  // column, but being on different sheets they do not intersect and are served.
  EXPECT_EQ(*other, num(300));
}

TEST_F(AggCacheTest, CriteriaAggregatesDeclineWhatTheyCannotServe) {
  // Column 0 holds the labels and column 1 the numbers of the request that works. Columns 2, 3, 5,
  // 6 and 9 each get one obstacle below. Column 7 gets none and is kept for the last check.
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
  // Only the extent of a spill is recorded here, with no value in its cells, so this case differs
  // from the spilled value in column 6.
  sheet().spill_ranges[CellRef{0, 9}] = RangeRef::make(0, 9, 5, 9);
  TestSource source(wb);
  const Criterion a = functions::parse_criterion_text("a", DateSystem::D1900);
  const AggArea crit{0, col_range(0, 0, 9)};
  auto ask = [&](AggregateKind kind, const AggArea& c, std::optional<AggArea> v) {
    return caches.criteria_aggregate(source, kind, c, a, v);
  };
  // Shows first that the criteria range and the criterion can be served. Each refusal below can
  // then be put down to the one thing it changes.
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
  // The criteria range has been served above, so rows matched earlier may be on hand. The request
  // must be refused all the same while the run is iterative or spills on this sheet.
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
  // The column holds 0 to 149 and then 0 to 49 again. Above 10 are 11 to 149, which is 139 rows,
  // and 11 to 49, which is 39 more: 178 in all, and as many rows in the cache.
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

  // Each turn brings a new criterion. 0 to 49 occur twice, 50 to 149 once and 150 to 199 not at
  // all. The entries stop at their limit on the way, and every count must be right after that
  // point too.
  for (int i = 0; i < 200; ++i) {
    const Criterion eq = functions::parse_criterion_text(std::to_string(i), DateSystem::D1900);
    const double expected = i < 50 ? 2 : i < 150 ? 1 : 0;
    ASSERT_EQ(*caches.criteria_aggregate(source, AggregateKind::Count, crit, eq, std::nullopt), num(expected))
        << i;
  }
  EXPECT_EQ(caches.criteria_cache_entries(), kCriteriaCacheMaxEntries);
}

// ---------------------------------------------------------------------------
// Criteria pairs

// The ordinary path of the multi-pair functions over one-column lists.
Value direct_pairs(AggregateKind kind, const std::vector<const std::vector<Value>*>& ranges,
                   const std::vector<Criterion>& criteria, const std::vector<Value>* target) {
  double sum = 0, lo = 0, hi = 0;
  std::uint64_t count = 0, matched = 0;
  for (std::size_t i = 0; i < ranges.front()->size(); ++i) {
    bool all = true;
    // The loop ends at the first criterion that fails. Each list is read at the same position i,
    // so ranges that start on different rows are still compared first cell with first cell.
    for (std::size_t k = 0; k < ranges.size() && all; ++k) all = criteria[k].matches((*ranges[k])[i]);
    if (!all) continue;
    ++matched;
    // Count comes without a target, so the null pointer must be dealt with before the line below
    // reads through it.
    if (target == nullptr) continue;
    const Value& v = (*target)[i];
    if (v.is_error()) return v;
    if (!v.is_number()) continue;
    const double x = v.number_value();
    if (count == 0 || x > hi) hi = x;
    if (count == 0 || x < lo) lo = x;
    // Adds from the top row down. Rounding depends on the order, so this loop sets the exact bits
    // that the caches have to reproduce.
    sum += x;
    ++count;
  }
  switch (kind) {
    case AggregateKind::Count:
      return num(static_cast<double>(matched));
    case AggregateKind::Sum:
      return num(sum);
    case AggregateKind::Average:
      return count == 0 ? err(CellError::Div0) : num(sum / static_cast<double>(count));
    case AggregateKind::Min:
      return num(count == 0 ? 0 : lo);
    case AggregateKind::Max:
      return num(count == 0 ? 0 : hi);
  }
  return Value();
}

// Numbers compare by their bits, so that a different order of addition shows.
bool same_bits(const Value& a, const Value& b) {
  // With == a sum of -0.0 would pass for 0.0, although the two differ in their sign bit. Values
  // that are not both numbers fall through to the plain comparison.
  if (a.is_number() && b.is_number()) {
    return std::bit_cast<std::uint64_t>(a.number_value()) == std::bit_cast<std::uint64_t>(b.number_value());
  }
  return a == b;
}

// Adds to the fixture one source that lives as long as the test, along with short ways to build
// criteria pairs and to ask for their aggregate.
class AggCachePairsTest : public AggCacheTest {
 protected:
  // Fills `rows` rows of column `col` and keeps what was stored (Empty where
  // nothing was).
  void fill(std::uint32_t col, const std::vector<Value>& values) {
    for (std::uint32_t r = 0; r < values.size(); ++r) {
      if (!values[r].is_empty()) put(r, col, values[r]);
    }
  }
  std::optional<Value> ask(AggregateKind kind, const std::vector<AggCriteriaPair>& pairs,
                           std::optional<AggArea> target) {
    return caches.criteria_aggregate_pairs(source, kind, pairs, target);
  }
  static AggCriteriaPair pair(std::uint32_t col, std::uint32_t r1, std::uint32_t r2, const Criterion& c,
                              std::uint64_t sheet = 0) {
    // The pair keeps the address of the criterion and not a copy. The criterion must outlive every
    // request made with the pair, so pass a named variable and never a temporary.
    return AggCriteriaPair{AggArea{sheet, col_range(col, r1, r2)}, &c};
  }

  TestSource source{wb};
};

TEST_F(AggCachePairsTest, RandomPairsEqualTheOrdinaryPath) {
  // With a fixed seed every run builds the same data and the same trials, so the trial number in a
  // failure message is enough to find the case again.
  std::mt19937 rng(20240611);
  // Several values differ only in type or case: 3 and "3", an empty text and a blank, "apple" and
  // "Apple". The blank is listed twice and is therefore drawn twice as often as most others.
  const std::vector<Value> pool = {num(1),          num(2),          num(3),       num(-2.5),      num(1e16),
                                   num(0),          txt("apple"),    txt("Apple"), txt("APPLES"),  txt("pear"),
                                   txt("3"),        txt(""),         txt("a*c"),   txt("abc"),     Value(),
                                   Value(),         Value::boolean(true),          err(CellError::NA),
                                   err(CellError::Div0)};
  constexpr std::uint32_t kRows = 400;
  std::vector<std::vector<Value>> columns(5, std::vector<Value>(kRows));
  for (std::uint32_t c = 0; c < 4; ++c) {
    // Column 3 is mostly one value, so that its row sets are bitsets.
    for (Value& v : columns[c]) v = c == 3 && rng() % 4 != 0 ? txt("apple") : pool[rng() % pool.size()];
    fill(c, columns[c]);
  }
  for (Value& v : columns[4]) {
    const unsigned pick = rng() % 40;
    // Out of 40 picks, 1 gives an error, 3 a text, 2 a blank and 34 a number from -100 to 150 in
    // steps of 1/8. Sums of such numbers are exact in a double, so this test does not notice a
    // wrong order of addition; the test after it does.
    v = pick == 0 ? err(CellError::Ref) : pick < 4 ? txt("7") : pick < 6 ? Value() : num((rng() % 2001) / 8.0 - 100);
  }
  fill(4, columns[4]);
  const std::vector<std::string> texts = {"apple", "a*",  "?pple", ">2",  "<=3",  "<>apple", "<>",  "=",
                                          "",      "3",   ">=b",   "TRUE", "#N/A", "<>#N/A",  "*",   "=apple",
                                          "a~*c",  "<1e16", "<>3", "*e*"};
  std::vector<Criterion> compiled;
  for (const std::string& t : texts) compiled.push_back(functions::parse_criterion_text(t, DateSystem::D1900));

  int served = 0;
  for (int trial = 0; trial < 600; ++trial) {
    const std::size_t n = 1 + rng() % 4;
    // Same rows for all areas, or every area shifted by its own offset.
    const bool shifted = trial % 5 == 0;
    // Shifted areas have 200 rows and start somewhere in rows 0 to 199, so the lowest row they can
    // reach is 398, still inside the 400.
    const std::uint32_t length = shifted ? 200 : kRows;
    std::vector<AggCriteriaPair> pairs;
    std::vector<Criterion> criteria;
    std::vector<std::vector<Value>> slices;
    slices.reserve(n + 1);
    auto area_rows = [&](std::uint32_t col, std::uint32_t first) {
      slices.emplace_back(columns[col].begin() + first, columns[col].begin() + first + length);
    };
    std::vector<std::uint32_t> cols(n), firsts(n);
    for (std::size_t k = 0; k < n; ++k) {
      cols[k] = rng() % 4;
      firsts[k] = shifted ? rng() % (kRows - length) : 0;
      criteria.push_back(compiled[rng() % compiled.size()]);
    }
    // A second loop on purpose: the pairs hold addresses of elements of criteria, and another
    // push_back on that vector could move them. Every criterion has to be in place before the
    // first pair is built.
    for (std::size_t k = 0; k < n; ++k) {
      pairs.push_back(pair(cols[k], firsts[k], firsts[k] + length - 1, criteria[k]));
      area_rows(cols[k], firsts[k]);
    }
    // The cast needs the five kinds to be numbered 0 to 4; a change to the enumeration has to be
    // followed here.
    const auto kind = static_cast<AggregateKind>(rng() % 5);
    std::optional<AggArea> target;
    const std::vector<Value>* target_values = nullptr;
    if (kind != AggregateKind::Count) {
      // The target gets an offset of its own, separate from those of the criteria ranges, so a row
      // can only be carried over by its position in the range.
      const std::uint32_t first = shifted ? rng() % (kRows - length) : 0;
      target = AggArea{0, col_range(4, first, first + length - 1)};
      area_rows(4, first);
      target_values = &slices.back();
    }
    std::vector<const std::vector<Value>*> ranges;
    for (std::size_t k = 0; k < n; ++k) ranges.push_back(&slices[k]);
    const Value expected = direct_pairs(kind, ranges, criteria, target_values);
    // Pairs met for the first time test the selected rows; met again, they
    // have row sets of their own.
    for (int round = 0; round < 2; ++round) {
      const std::optional<Value> cached = ask(kind, pairs, target);
      ASSERT_TRUE(cached.has_value()) << trial;
      EXPECT_TRUE(same_bits(*cached, expected)) << "trial " << trial << " round " << round;
    }
    ++served;
  }
  EXPECT_EQ(served, 600);
  // Every distinct (range, criterion) pair was computed once and kept.
  EXPECT_GT(caches.row_set_entries(), 20u);
  // The pairs kept over all the trials together must stay within the default budget.
  EXPECT_LE(caches.row_set_bytes(), kCriteriaRowSetMaxBytes);
}

TEST_F(AggCachePairsTest, TheTargetIsSummedInAscendingRowOrder) {
  // 1e16 + 1 - 1e16 + 1 is 1 in ascending order, 0 in descending order and
  // 2 when the ones come first. Four "k" rows among 200 make a list, the
  // rows under 9 a bitset.
  std::vector<Value> labels(200, txt("x")), numbers(200, num(1)), target(200, num(5));
  const std::uint32_t rows[] = {10, 20, 30, 40};
  // Doubles near 1e16 are 2 apart, so 1e16 + 1 rounds back to 1e16. Going down the rows: 1e16,
  // still 1e16, then 0, then 1. Every other row holds 5, so a single row selected by mistake would
  // show as well.
  const double amounts[] = {1e16, 1, -1e16, 1};
  for (int i = 0; i < 4; ++i) {
    labels[rows[i]] = txt("k");
    target[rows[i]] = num(amounts[i]);
  }
  // Row 30 is still below 9 but no longer passes "<>2", which takes -1e16 out of the last sums.
  // Row 50 fails "<9", so that criterion does not simply select every row.
  numbers[30] = num(2);
  numbers[50] = num(9);
  fill(0, labels);
  fill(1, numbers);
  fill(2, target);
  const Criterion k = functions::parse_criterion_text("k", DateSystem::D1900);
  const Criterion small = functions::parse_criterion_text("<9", DateSystem::D1900);
  const Criterion not_two = functions::parse_criterion_text("<>2", DateSystem::D1900);
  const AggArea values{0, col_range(2, 0, 199)};
  // Both orders of the pairs are tried: whichever of the two leads, the target has to be added
  // from the top row down.
  for (const auto& pairs : {std::vector<AggCriteriaPair>{pair(0, 0, 199, k), pair(1, 0, 199, small)},
                            std::vector<AggCriteriaPair>{pair(1, 0, 199, small), pair(0, 0, 199, k)}}) {
    // Once with a row set and a pair met for the first time, then with two
    // row sets.
    for (int round = 0; round < 2; ++round) {
      const std::optional<Value> sum = ask(AggregateKind::Sum, pairs, values);
      ASSERT_TRUE(sum.has_value());
      EXPECT_TRUE(same_bits(*sum, num(1))) << round;
    }
  }
  // Row 30 left out: 1e16 + 1 + 1.
  for (int round = 0; round < 2; ++round) {
    const std::vector<AggCriteriaPair> pairs = {pair(1, 0, 199, not_two), pair(0, 0, 199, k)};
    // Each 1 is lost in rounding, so the sum is 1e16 exactly. Adding the ones first would give
    // 1e16 + 2, which a double can hold, and the comparison of bits would fail.
    EXPECT_TRUE(same_bits(*ask(AggregateKind::Sum, pairs, values), num(1e16)));
    EXPECT_EQ(*ask(AggregateKind::Count, pairs, std::nullopt), num(3));
    EXPECT_EQ(*ask(AggregateKind::Max, pairs, values), num(1e16));
    EXPECT_EQ(*ask(AggregateKind::Min, pairs, values), num(1));
  }
}

TEST_F(AggCachePairsTest, TheFirstErrorInRowOrderIsTheResult) {
  fill(0, {txt("a"), txt("a"), txt("b"), txt("a"), txt("a")});
  fill(1, {num(1), num(1), num(1), num(1), num(2)});
  fill(2, {num(1), txt("t"), err(CellError::NA), err(CellError::Ref), err(CellError::Div0)});
  const Criterion a = functions::parse_criterion_text("a", DateSystem::D1900);
  const Criterion one = functions::parse_criterion_text("1", DateSystem::D1900);
  const Criterion any = functions::parse_criterion_text("<>z", DateSystem::D1900);
  const AggArea values{0, col_range(2, 0, 4)};
  // Rows 0, 1 and 3 pass both criteria and hold 1, a text and #REF!. The #N/A in row 2 comes
  // earlier but is labelled "b", and row 4 fails on its number 2, so neither counts.
  EXPECT_EQ(*ask(AggregateKind::Sum, {pair(1, 0, 4, one), pair(0, 0, 4, a)}, values), err(CellError::Ref));
  // "<>z" lets all five rows through, so the topmost error, the #N/A of row 2, wins over the two
  // below it.
  EXPECT_EQ(*ask(AggregateKind::Min, {pair(1, 0, 4, any), pair(0, 0, 4, any)}, values), err(CellError::NA));
  // An error in a criteria range is only a value to match.
  fill(3, {err(CellError::NA), txt("x"), txt("x"), txt("x"), txt("x")});
  const Criterion na = functions::parse_criterion_text("#N/A", DateSystem::D1900);
  // Only row 0 holds #N/A in column 3, and it is labelled "a", so the sum is its value 1. The
  // error was matched and must not turn into the result.
  EXPECT_EQ(*ask(AggregateKind::Sum, {pair(3, 0, 4, na), pair(0, 0, 4, a)}, values), num(1));
  // No row in common: 0, or #DIV/0! for the average.
  const Criterion b = functions::parse_criterion_text("b", DateSystem::D1900);
  // "b" is in row 2 only and #N/A in row 0 only. Each pair selects a row, but no row passes both.
  EXPECT_EQ(*ask(AggregateKind::Sum, {pair(0, 0, 4, b), pair(3, 0, 4, na)}, values), num(0));
  EXPECT_EQ(*ask(AggregateKind::Average, {pair(0, 0, 4, b), pair(3, 0, 4, na)}, values), err(CellError::Div0));
  EXPECT_EQ(*ask(AggregateKind::Max, {pair(0, 0, 4, b), pair(3, 0, 4, na)}, values), num(0));
}

TEST_F(AggCachePairsTest, APairGetsItsRowSetWhenMetAgain) {
  std::vector<Value> labels, numbers;
  for (std::uint32_t r = 0; r < 1000; ++r) {
    // "rare" is in rows 0, 10, up to 990. Those below 500 hold 0, 10, up to 490, fifty numbers
    // that add up to 10 × 1225 = 12250. "common" covers the other 900 rows, 450 of them below 500.
    labels.push_back(txt(r % 10 == 0 ? "rare" : "common"));
    numbers.push_back(num(r));
  }
  fill(0, labels);
  fill(1, numbers);
  const Criterion rare = functions::parse_criterion_text("rare", DateSystem::D1900);
  const Criterion common = functions::parse_criterion_text("common", DateSystem::D1900);
  const Criterion low = functions::parse_criterion_text("<500", DateSystem::D1900);
  const AggArea values{0, col_range(1, 0, 999)};
  // The first pair gets a row set; the second only tests the rows it selects.
  EXPECT_EQ(*ask(AggregateKind::Sum, {pair(0, 0, 999, rare), pair(1, 0, 999, low)}, values), num(12250));
  EXPECT_EQ(caches.row_set_entries(), 1u);
  const std::uint64_t bytes = caches.row_set_bytes();
  EXPECT_GT(bytes, 0u);
  // The first request has read both columns. Clearing the log here lets the check further down
  // prove that no later request goes back to the workbook.
  source.visits.clear();
  // Met again, it gets one too.
  EXPECT_EQ(*ask(AggregateKind::Sum, {pair(1, 0, 999, low), pair(0, 0, 999, rare)}, values), num(12250));
  EXPECT_EQ(caches.row_set_entries(), 2u);
  // "common" stands first but is new, while "<500" already has its row set. The count of sets
  // stays at 2, so it is not the place in the list alone that decides which pair gets one.
  EXPECT_EQ(*ask(AggregateKind::Count, {pair(0, 0, 999, common), pair(1, 0, 999, low)}, std::nullopt), num(450));
  EXPECT_EQ(caches.row_set_entries(), 2u);
  // The same two pairs the other way round: "common" is now met for the second time and becomes
  // the third set.
  EXPECT_EQ(*ask(AggregateKind::Count, {pair(1, 0, 999, low), pair(0, 0, 999, common)}, std::nullopt), num(450));
  EXPECT_EQ(caches.row_set_entries(), 3u);
  EXPECT_GT(caches.row_set_bytes(), bytes);
  // Everything came from the column cache.
  EXPECT_TRUE(source.visits.empty());
  // A pair twice in one call.
  EXPECT_EQ(*ask(AggregateKind::Count, {pair(0, 0, 999, common), pair(0, 0, 999, common)}, std::nullopt),
            num(900));
}

TEST_F(AggCachePairsTest, RowSetsBeyondTheBudgetServeTheirCallOnly) {
  std::vector<Value> labels;
  // Each of 0 to 49 occurs in 40 rows, and both columns hold the same numbers. A row equal to i in
  // one is therefore at least i in the other, and every count below is 40.
  for (std::uint32_t r = 0; r < 2000; ++r) labels.push_back(num(r % 50));
  fill(0, labels);
  fill(1, labels);
  // A cache of its own with 4096 bytes for row sets. It shares the source and the workbook with
  // the fixture but none of what the fixture's caches keep.
  AggregationCaches small(4096);
  std::uint64_t entries = 0;
  for (int i = 0; i < 50; ++i) {
    const Criterion eq = functions::parse_criterion_text(std::to_string(i), DateSystem::D1900);
    // The ranges of rows differ widely in size: ">=0" selects all 2000 rows and ">=49" only 40.
    // Some sets may therefore fit where others do not.
    const Criterion ge = functions::parse_criterion_text(">=" + std::to_string(i), DateSystem::D1900);
    const std::vector<AggCriteriaPair> pairs = {pair(0, 0, 1999, eq), pair(1, 0, 1999, ge)};
    const std::optional<Value> count = small.criteria_aggregate_pairs(source, AggregateKind::Count, pairs, std::nullopt);
    ASSERT_TRUE(count.has_value());
    EXPECT_EQ(*count, num(40)) << i;
    EXPECT_LE(small.row_set_bytes(), 4096u);
    // The number of sets may stand still but must not fall: a full budget turns new sets away and
    // does not push kept ones out.
    EXPECT_GE(small.row_set_entries(), entries);
    entries = small.row_set_entries();
  }
  EXPECT_GT(entries, 0u);
  EXPECT_LT(entries, 100u);
  // With no budget at all nothing is kept, and the answers stay right.
  AggregationCaches none(0);
  const Criterion seven = functions::parse_criterion_text("7", DateSystem::D1900);
  EXPECT_EQ(*none.criteria_aggregate_pairs(source, AggregateKind::Count,
                                           std::vector<AggCriteriaPair>{pair(0, 0, 1999, seven), pair(1, 0, 1999, seven)},
                                           std::nullopt),
            num(40));
  EXPECT_EQ(none.row_set_entries(), 0u);
  EXPECT_EQ(none.row_set_bytes(), 0u);
}

TEST_F(AggCachePairsTest, PairsDeclineWhatTheyCannotServe) {
  for (std::uint32_t r = 0; r < 10; ++r) {
    // Even columns hold the label and odd ones the row number. The lines below then spoil columns
    // 2 to 6 one way or another and leave 0 and 1 for the request that works.
    for (std::uint32_t c = 0; c < 8; ++c) put(r, c, c % 2 == 0 ? txt("a") : num(r));
  }
  put_formula(3, 2);
  sheet().merges.push_back(RangeRef::make(2, 3, 2, 4));
  model::Table table;
  table.range = RangeRef::make(0, 5, 9, 5);
  sheet().tables.push_back(table);
  sheet().spill_values[CellRef{4, 6}] = txt("a");
  const Criterion a = functions::parse_criterion_text("a", DateSystem::D1900);
  const Criterion any = functions::parse_criterion_text("<>", DateSystem::D1900);
  const AggArea values{0, col_range(1, 0, 9)};
  const auto good = pair(0, 0, 9, a);
  // "<>" passes every number, 0 included, so the sum is 0 + 1 + ... + 9 = 45. Column 1 is a
  // criteria range and the target at once; criteria_aggregate declines such an overlap, the pairs
  // accept it.
  ASSERT_EQ(*ask(AggregateKind::Sum, {good, pair(1, 0, 9, any)}, values), num(45));

  struct Case {
    const char* why;
    AggregateKind kind;
    std::vector<AggCriteriaPair> pairs;
    std::optional<AggArea> target;
  };
  // Every case keeps the working pair, apart from the empty list, and departs from the working
  // request in the way its text says. A new reason to decline belongs here as one more entry.
  const std::vector<Case> cases = {
      {"formula in a criteria range", AggregateKind::Sum, {good, pair(2, 0, 9, a)}, values},
      {"formula in the target", AggregateKind::Sum, {good, pair(1, 0, 9, any)}, AggArea{0, col_range(2, 0, 9)}},
      {"merged range", AggregateKind::Count, {good, pair(3, 0, 9, any)}, std::nullopt},
      {"table", AggregateKind::Sum, {good, pair(1, 0, 9, any)}, AggArea{0, col_range(5, 0, 9)}},
      {"spilled value", AggregateKind::Count, {good, pair(6, 0, 9, a)}, std::nullopt},
      {"other row count", AggregateKind::Count, {good, pair(1, 0, 8, any)}, std::nullopt},
      {"target of other rows", AggregateKind::Sum, {good, pair(1, 0, 9, any)}, AggArea{0, col_range(1, 0, 8)}},
      {"two columns", AggregateKind::Count, {good, AggCriteriaPair{AggArea{0, RangeRef::make(0, 0, 9, 1)}, &a}},
       std::nullopt},
      {"no sheet", AggregateKind::Count, {good, pair(0, 0, 9, a, 7)}, std::nullopt},
      {"count with a target", AggregateKind::Count, {good, pair(1, 0, 9, any)}, values},
      {"sum without one", AggregateKind::Sum, {good, pair(1, 0, 9, any)}, std::nullopt},
      {"no pairs", AggregateKind::Count, {}, std::nullopt},
      {"no criterion", AggregateKind::Count, {good, AggCriteriaPair{AggArea{0, col_range(1, 0, 9)}, nullptr}},
       std::nullopt},
      {"too many pairs", AggregateKind::Count, std::vector<AggCriteriaPair>(kCriteriaMaxPairs + 1, good),
       std::nullopt},
  };
  for (const Case& c : cases) EXPECT_FALSE(ask(c.kind, c.pairs, c.target).has_value()) << c.why;
  // Exactly kCriteriaMaxPairs pairs are still served, one more is not. The same pair repeated
  // counts each time towards the limit.
  EXPECT_TRUE(ask(AggregateKind::Count, std::vector<AggCriteriaPair>(kCriteriaMaxPairs, good), std::nullopt));

  // The request that gave 45 above is asked again under each flag. Its row sets and column values
  // may still be cached, and it must be refused regardless.
  source.iterative_run = true;
  EXPECT_FALSE(ask(AggregateKind::Sum, {good, pair(1, 0, 9, any)}, values));
  source.iterative_run = false;
  source.run_spill_sheet = 0;
  EXPECT_FALSE(ask(AggregateKind::Sum, {good, pair(1, 0, 9, any)}, values));
  EXPECT_FALSE(caches.criteria_areas_cacheable(source, std::vector<AggArea>{values}));
  source.run_spill_sheet.reset();
  // The same areas that can be served as pairs pass this check once the spill is lifted. An empty
  // list is refused, in keeping with the request without pairs.
  EXPECT_TRUE(caches.criteria_areas_cacheable(source, std::vector<AggArea>{values, good.range}));
  EXPECT_FALSE(caches.criteria_areas_cacheable(source, std::vector<AggArea>{}));
}

}  // namespace
}  // namespace agg_cache_test
}  // namespace tabloom::calc
