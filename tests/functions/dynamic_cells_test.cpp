// Rows and integer runs of lazy and sparse arrays for the dynamic-array
// family, against the cells written out by hand.
#include "functions/internal/dynamic_cells.h"

#include <gtest/gtest.h>

#include "dynamic_test_util.h"

namespace tabloom::functions {
namespace dynamic_cells_test {
namespace {

using namespace dyntest;
using namespace dynamic;
using core::Array;

std::vector<Value> row_of(const Array& a, std::size_t r) {
  std::vector<Value> out(a.cols(), t("unwritten"));
  copy_row(a, r, out.data());
  return out;
}

TEST(DynamicCellsTest, RowsOfEveryKindOfArray) {
  // 3 x 4, 2 at (0, 1) and 8 at (2, 2), 9 elsewhere.
  const Array sparse = *Array::create_sparse(3, 4, {1, 10}, {n(2), n(8)}, n(9));
  EXPECT_EQ(row_of(sparse, 0), (std::vector<Value>{n(9), n(2), n(9), n(9)}));
  EXPECT_EQ(row_of(sparse, 1), (std::vector<Value>{n(9), n(9), n(9), n(9)}));
  EXPECT_EQ(row_of(sparse, 2), (std::vector<Value>{n(9), n(9), n(8), n(9)}));
  // 3 x 4 holding the 1 x 2 block {1, 2}, blank elsewhere.
  const Array lazy = *Array::create_lazy(3, 4, 1, 2, {n(1), n(2)}, Value());
  EXPECT_EQ(row_of(lazy, 0), (std::vector<Value>{n(1), n(2), Value(), Value()}));
  EXPECT_EQ(row_of(lazy, 2), (std::vector<Value>{Value(), Value(), Value(), Value()}));
  const Array dense = *Array::create(2, 2, {n(1), t("a"), b(true), e(CellError::NA)});
  EXPECT_EQ(row_of(dense, 1), (std::vector<Value>{b(true), e(CellError::NA)}));
}

std::vector<std::pair<std::int64_t, std::uint64_t>> pairs(const IntRuns& r) {
  std::vector<std::pair<std::int64_t, std::uint64_t>> out;
  for (const IntRun& run : r.runs) out.emplace_back(run.value, run.count);
  return out;
}

TEST(DynamicCellsTest, IntegerRuns) {
  using Pairs = std::vector<std::pair<std::int64_t, std::uint64_t>>;
  EXPECT_EQ(pairs(int_runs_arg(n(3.7)).value()), (Pairs{{3, 1}}));
  // 2 x 5: 3, then 1.9 (as 1) six times, -2, 1.9 twice.
  const Value mixed = Value::from_array(*Array::create_sparse(2, 5, {0, 7}, {n(3), n(-2)}, n(1.9)));
  const IntRuns runs = int_runs_arg(mixed).value();
  EXPECT_EQ(pairs(runs), (Pairs{{3, 1}, {1, 6}, {-2, 1}, {1, 2}}));
  EXPECT_EQ(runs.size(), 10u);
  // Equal neighbours join: 1, 1 held, then the fill 1.
  const Value joined = Value::from_array(*Array::create_sparse(1, 4, {0, 1}, {n(1), t("1")}, b(true)));
  EXPECT_EQ(pairs(int_runs_arg(joined).value()), (Pairs{{1, 4}}));
  // A whole sheet holding 5 in its first cell: blanks read as 0.
  const Value sheet = Value::from_array(*Array::create_sparse(1048576, 16384, {0}, {n(5)}, Value()));
  EXPECT_EQ(pairs(int_runs_arg(sheet).value()), (Pairs{{5, 1}, {0, 17179869183ULL}}));
}

TEST(DynamicCellsTest, FirstFailingElementDecides) {
  struct Case {
    Array array;
    CellError error;
  };
  const Case cases[] = {
      {*Array::create_sparse(2, 5, {0, 7}, {n(3), t("x")}, n(1)), CellError::Value},
      {*Array::create_sparse(2, 5, {0}, {n(2)}, e(CellError::NA)), CellError::NA},
      // The fill comes first, before the held error.
      {*Array::create_sparse(2, 5, {3}, {e(CellError::NA)}, t("x")), CellError::Value},
      {*Array::create_sparse(1, 3, {1}, {n(2e15)}, n(1)), CellError::Value},
      {*Array::create_lazy(4, 4, 1, 1, {e(CellError::Ref)}, t("x")), CellError::Ref},
  };
  for (const Case& c : cases) {
    ArgResult<IntRuns> got = int_runs_arg(Value::from_array(c.array));
    ASSERT_FALSE(got.ok());
    EXPECT_EQ(got.error(), c.error);
  }
}

}  // namespace
}  // namespace dynamic_cells_test
}  // namespace tabloom::functions
