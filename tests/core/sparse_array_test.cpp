// Sparse arrays: a written shape, cells held one by one at row-major
// positions and one fill value for every other cell. Each behaviour is
// checked against the same array built cell by cell.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/json.h"
#include "core/value.h"

namespace tabloom::core {
namespace sparse_array_test {
namespace {

Value n(double x) { return Value::number(x); }

// 4 x 3 holding 1 at (0,0), "t" at (1,2), 3 at (2,0), 4 at (3,2); every other cell `fill`.
Array sample(Value fill = Value()) {
  // Positions are row * 3 + column: (1,2) is 5, (2,0) is 6 and (3,2) is 11. They must be
  // ascending, since creation refuses other orders and the result is dereferenced unchecked.
  return *Array::create_sparse(4, 3, {0, 5, 6, 11}, {n(1), Value::text("t"), n(3), n(4)}, fill);
}

// The same twelve cells written out in row-major order. The tests use it as the reference for
// sample(), so the two must be changed together.
Array sample_dense(Value fill = Value()) {
  const Value f = fill;
  return *Array::create(4, 3, {n(1), f, f, f, f, Value::text("t"), n(3), f, f, f, f, n(4)});
}

// Comparing the written text shows that the writer puts out the fill cells as well as the held
// ones.
std::string to_json(const Value& v) {
  json::Writer w(json::Layout::Compact);
  v.write_json(w);
  return w.take();
}

// Creation refuses a shape without rows, positions that repeat, descend or reach rows * columns,
// lists of unequal length, and arrays used as a cell or as the fill.
TEST(SparseArray, CreationChecksPositionsValuesAndFill) {
  EXPECT_FALSE(Array::create_sparse(0, 3, {}, {}, Value()).has_value());
  EXPECT_FALSE(Array::create_sparse(2, 2, {1, 1}, {n(1), n(2)}, Value()).has_value());  // not ascending
  EXPECT_FALSE(Array::create_sparse(2, 2, {3, 1}, {n(1), n(2)}, Value()).has_value());
  EXPECT_FALSE(Array::create_sparse(2, 2, {4}, {n(1)}, Value()).has_value());  // beyond the shape
  EXPECT_FALSE(Array::create_sparse(2, 2, {0}, {n(1), n(2)}, Value()).has_value());
  EXPECT_FALSE(Array::create_sparse(2, 2, {0}, {Value::from_array(sample())}, Value()).has_value());
  EXPECT_FALSE(Array::create_sparse(2, 2, {0}, {n(1)}, Value::from_array(sample())).has_value());
  // Every cell held is an ordinary array.
  const std::optional<Array> full = Array::create_sparse(1, 2, {0, 1}, {n(1), n(2)}, n(9));
  // With both cells held there is nothing left for the fill, so the 9 is dropped and the result is
  // not lazy.
  ASSERT_TRUE(full.has_value());
  EXPECT_FALSE(full->is_lazy());
  EXPECT_EQ(*full, Array::from_row({n(1), n(2)}));
  // The shape has 17,179,869,184 cells, which no 32-bit product can hold, hence the ull suffix.
  // Two cells are held, so creating, counting and reading must not depend on walking or storing
  // the shape.
  const Array huge = *Array::create_sparse(1'048'576, 16'384, {0, 1'048'576ull * 16'384 - 1}, {n(5), n(7)}, n(0));
  EXPECT_TRUE(huge.is_sparse());
  EXPECT_EQ(huge.held_count(), 2u);
  EXPECT_EQ(huge.implicit_count(), huge.cell_count() - 2);
  EXPECT_EQ(*huge.get(1'048'575, 16'383), n(7));
  EXPECT_EQ(*huge.get(1'048'575, 16'382), n(0));
  EXPECT_EQ(*huge.first(), n(5));
}

TEST(SparseArray, EveryCellReadsAsTheDenseArrayDoes) {
  for (const Value& fill : {Value(), n(0), Value::text("f"), Value::error(CellError::NA)}) {
    const Array sparse = sample(fill);
    const Array dense = sample_dense(fill);
    ASSERT_TRUE(sparse.is_sparse());
    EXPECT_TRUE(sparse.is_lazy());
    // stored() is empty although four cells are held, so code that needs the cells of a sparse
    // array has to go through get, at, values or the walks. The fill covers 12 - 4 = 8 cells.
    EXPECT_TRUE(sparse.stored().empty());
    EXPECT_EQ(sparse.implicit_count(), 8u);
    EXPECT_TRUE(sparse.is_well_formed_deep());
    // Both loops run one past the last row and column, so the two layouts must also agree on
    // returning null outside the shape.
    for (std::size_t r = 0; r <= 4; ++r) {
      for (std::size_t c = 0; c <= 3; ++c) {
        const Value* a = sparse.get(r, c);
        const Value* b = dense.get(r, c);
        ASSERT_EQ(a == nullptr, b == nullptr) << r << "," << c;
        if (a != nullptr) {
          EXPECT_EQ(*a, *b) << r << "," << c;
        }
      }
    }
    for (std::uint64_t i = 0; i < 12; ++i) EXPECT_EQ(sparse.at(i), dense.at(i)) << i;
    EXPECT_EQ(sparse.values(), dense.values());
    // Equality is checked both ways round, since the left operand's layout may choose how the
    // cells are compared.
    EXPECT_EQ(sparse, dense);
    EXPECT_EQ(dense, sparse);
    EXPECT_EQ(sparse.dense_copy(), dense);
    EXPECT_EQ(sparse.transpose(), dense.transpose());
    EXPECT_TRUE(sparse.transpose().is_sparse());
    EXPECT_EQ(sparse.slice(1, 1, 3, 2), dense.slice(1, 1, 3, 2));
    EXPECT_EQ(sparse.slice(0, 0, 2, 1), dense.slice(0, 0, 2, 1));
    EXPECT_EQ(to_json(Value::from_array(sparse)), to_json(Value::from_array(dense)));
  }
  // A first cell that is not held reads as the fill.
  const Array late = *Array::create_sparse(2, 2, {3}, {n(1)}, n(8));
  EXPECT_EQ(*late.first(), n(8));
}

// Holding a cell that equals the fill changes nothing, and neither does the layout. Shape, fill
// and held cells do count: the last case has the same positions and values in 3 x 4 instead of 4 x
// 3.
TEST(SparseArray, EqualityComparesCellsNotLayouts) {
  const Array a = sample();
  // The same cells with a blank held as well, and as a lazy block.
  EXPECT_EQ(a, *Array::create_sparse(4, 3, {0, 1, 5, 6, 11}, {n(1), Value(), Value::text("t"), n(3), n(4)}, Value()));
  // The lazy block stores one cell at the top left of a 2 x 3 shape, which matches a sparse array
  // holding position 0 and differs from one holding position 1.
  const Array block = *Array::create_lazy(2, 3, 1, 1, {n(1)}, Value());
  EXPECT_EQ(block, *Array::create_sparse(2, 3, {0}, {n(1)}, Value()));
  EXPECT_NE(block, *Array::create_sparse(2, 3, {1}, {n(1)}, Value()));
  EXPECT_NE(a, sample(n(0)));
  EXPECT_NE(a, *Array::create_sparse(4, 3, {0, 5, 6, 11}, {n(1), Value::text("t"), n(3), n(5)}, Value()));
  EXPECT_NE(a, *Array::create_sparse(3, 4, {0, 5, 6, 11}, {n(1), Value::text("t"), n(3), n(4)}, Value()));
}

TEST(SparseArray, RunsFollowRowMajorOrder) {
  // Positions 1, 2 and 3 are neighbours in row-major order although 3 starts the second row, so
  // they come as one run of three. The fill then covers position 0 and positions 4 to 7, and
  // position 8 closes the walk.
  const Array a = *Array::create_sparse(3, 3, {1, 2, 3, 8}, {n(1), n(2), n(3), n(4)}, n(0));
  std::vector<std::string> runs;
  EXPECT_TRUE(a.for_each_run(
      [&](const Value* cells, std::uint64_t count) {
        runs.push_back("held " + std::to_string(static_cast<int>(cells->number_value())) + " x" +
                       std::to_string(count));
        return true;
      },
      [&](const Value&, std::uint64_t count) {
        runs.push_back("fill x" + std::to_string(count));
        return true;
      }));
  EXPECT_EQ(runs, (std::vector<std::string>{"fill x1", "held 1 x3", "fill x4", "held 4 x1"}));
  std::vector<std::uint64_t> held;
  // This walk passes over the fill cells and reports positions in ascending order.
  a.for_each_held([&](std::uint64_t at, const Value&) { held.push_back(at); });
  EXPECT_EQ(held, (std::vector<std::uint64_t>{1, 2, 3, 8}));
}

TEST(SparseArray, MappingCallsOncePerHeldCellAndOnceForTheFill) {
  const Array a = sample();
  int calls = 0;
  // Four held cells and one fill make five calls for twelve cells. The function must therefore
  // depend on the value alone, since a result that varied by position or by call count would be
  // spread over all eight fill cells. Here the blank fill maps to -1 and the array stays sparse.
  const std::optional<Array> mapped = a.map_cells([&](const Value& v) {
    ++calls;
    return Value::number(v.is_number() ? v.number_value() * 10 : -1);
  });
  ASSERT_TRUE(mapped.has_value());
  EXPECT_EQ(calls, 5);
  EXPECT_TRUE(mapped->is_sparse());
  EXPECT_EQ(*mapped, *Array::create(4, 3, {n(10), n(-1), n(-1), n(-1), n(-1), n(-1), n(30), n(-1), n(-1), n(-1),
                                           n(-1), n(40)}));
}

// The result is one ascending list without repeats. The sparse array gives 2 and 7 and the 1 x 2
// block gives 0 and 1, which join to 0, 1, 2, 7. A dense array counts each of its cells as held.
TEST(SparseArray, HeldPositionsJoinEveryLayout) {
  const Array sparse = *Array::create_sparse(3, 3, {2, 7}, {n(1), n(2)}, Value());
  const Array block = *Array::create_lazy(3, 3, 1, 2, {n(1), n(2)}, Value());
  const Array dense = *Array::create(1, 2, {n(1), n(2)});
  const Array* both[] = {&sparse, &block};
  EXPECT_EQ(held_positions(both), (std::vector<std::uint64_t>{0, 1, 2, 7}));
  const Array* one[] = {&dense};
  EXPECT_EQ(held_positions(one), (std::vector<std::uint64_t>{0, 1}));
}

}  // namespace
}  // namespace sparse_array_test
}  // namespace tabloom::core
