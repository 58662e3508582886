// Lazy arrays: a written shape, a stored top-left block and one fill value
// for every other cell. Each behaviour is checked against the same array
// built cell by cell, which is what a lazy array must be indistinguishable
// from.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/json.h"
#include "core/value.h"

namespace tabloom::core {
namespace lazy_array_test {
namespace {

Value n(double x) { return Value::number(x); }

// 4 x 3, holding 1 2 / 3 4 in its top-left 2 x 2 block, every other cell `fill`.
Array sample(Value fill = Value()) { return *Array::create_lazy(4, 3, 2, 2, {n(1), n(2), n(3), n(4)}, fill); }

// The same cells, all held.
Array sample_dense(Value fill = Value()) {
  const Value f = fill;
  return *Array::create(4, 3, {n(1), n(2), f, n(3), n(4), f, f, f, f, f, f, f});
}

std::string to_json(const Value& v) {
  json::Writer w(json::Layout::Compact);
  v.write_json(w);
  return w.take();
}

TEST(LazyArray, CreationChecksTheBlockAndTheFill) {
  EXPECT_FALSE(Array::create_lazy(0, 3, 0, 0, {}, Value()).has_value());
  EXPECT_FALSE(Array::create_lazy(2, 2, 3, 1, {n(1), n(2), n(3)}, Value()).has_value());  // block too tall
  EXPECT_FALSE(Array::create_lazy(2, 2, 1, 1, {n(1), n(2)}, Value()).has_value());        // length mismatch
  EXPECT_FALSE(Array::create_lazy(2, 2, 1, 1, {n(1)}, Value::from_array(sample())).has_value());
  // A block covering the shape is an ordinary array; an empty block is all fill.
  const std::optional<Array> full = Array::create_lazy(1, 2, 1, 2, {n(1), n(2)}, n(9));
  ASSERT_TRUE(full.has_value());
  EXPECT_FALSE(full->is_lazy());
  EXPECT_EQ(*full, Array::from_row({n(1), n(2)}));
  const Array all_fill = *Array::create_lazy(1'048'576, 16'384, 0, 0, {}, n(7));
  EXPECT_EQ(all_fill.cell_count(), 1'048'576ull * 16'384);
  EXPECT_EQ(all_fill.implicit_count(), all_fill.cell_count());
  EXPECT_EQ(*all_fill.get(1'048'575, 16'383), n(7));
  EXPECT_EQ(*all_fill.first(), n(7));
}

TEST(LazyArray, EveryCellReadsAsTheDenseArrayDoes) {
  for (const Value& fill : {Value(), n(0), Value::text("t"), Value::error(CellError::NA)}) {
    const Array lazy = sample(fill);
    const Array dense = sample_dense(fill);
    ASSERT_TRUE(lazy.is_lazy());
    EXPECT_EQ(lazy.rows(), 4u);
    EXPECT_EQ(lazy.cols(), 3u);
    EXPECT_EQ(lazy.stored().size(), 4u);
    EXPECT_EQ(lazy.implicit_count(), 8u);
    EXPECT_TRUE(lazy.is_well_formed_deep());
    for (std::size_t r = 0; r <= 4; ++r) {
      for (std::size_t c = 0; c <= 3; ++c) {
        const Value* a = lazy.get(r, c);
        const Value* b = dense.get(r, c);
        ASSERT_EQ(a == nullptr, b == nullptr) << r << "," << c;
        if (a != nullptr) {
          EXPECT_EQ(*a, *b) << r << "," << c;
        }
        EXPECT_EQ(lazy.get_broadcast(r, c), dense.get_broadcast(r, c)) << r << "," << c;
      }
    }
    for (std::uint64_t i = 0; i < 12; ++i) EXPECT_EQ(lazy.at(i), dense.at(i)) << i;
    EXPECT_EQ(lazy.values(), dense.values());
    EXPECT_EQ(lazy, dense);
    EXPECT_EQ(dense, lazy);
    EXPECT_FALSE(lazy.dense_copy().is_lazy());
    EXPECT_EQ(lazy.dense_copy(), dense);
    EXPECT_EQ(lazy.transpose(), dense.transpose());
    EXPECT_TRUE(lazy.transpose().is_lazy());
    EXPECT_EQ(to_json(Value::from_array(lazy)), to_json(Value::from_array(dense)));
  }
}

TEST(LazyArray, EqualityComparesCellsNotLayouts) {
  const Array a = sample();
  // The same cells held differently: a wider block with blanks in it.
  const Array wider = *Array::create_lazy(4, 3, 2, 3, {n(1), n(2), Value(), n(3), n(4), Value()}, Value());
  EXPECT_EQ(a, wider);
  EXPECT_NE(a, sample(n(0)));
  EXPECT_NE(a, *Array::create_lazy(4, 3, 2, 2, {n(1), n(2), n(3), n(5)}, Value()));
  EXPECT_NE(a, *Array::create_lazy(5, 3, 2, 2, {n(1), n(2), n(3), n(4)}, Value()));
}

TEST(LazyArray, RunsFollowRowMajorOrder) {
  const Array a = sample(n(0));
  std::vector<std::string> runs;
  EXPECT_TRUE(a.for_each_run(
      [&](const Value* cells, std::uint64_t count) {
        runs.push_back("stored " + std::to_string(cells->number_value()) + " x" + std::to_string(count));
        return true;
      },
      [&](const Value&, std::uint64_t count) {
        runs.push_back("fill x" + std::to_string(count));
        return true;
      }));
  EXPECT_EQ(runs, (std::vector<std::string>{"stored 1.000000 x2", "fill x1", "stored 3.000000 x2", "fill x1",
                                            "fill x6"}));
  int calls = 0;
  EXPECT_FALSE(a.for_each_run([&](const Value*, std::uint64_t) { return ++calls < 2; },
                              [&](const Value&, std::uint64_t) { return true; }));
  EXPECT_EQ(calls, 2);
}

TEST(LazyArray, MappingCallsOncePerStoredCellAndOnceForTheFill) {
  const Array a = sample();
  int calls = 0;
  const std::optional<Array> mapped = a.map_cells([&](const Value& v) {
    ++calls;
    return Value::number(v.is_empty() ? -1 : v.number_value() * 10);
  });
  ASSERT_TRUE(mapped.has_value());
  EXPECT_EQ(calls, 5);
  EXPECT_TRUE(mapped->is_lazy());
  EXPECT_EQ(*mapped, *sample_dense(n(-1)).map_cells([](const Value& v) {
    return v.number_value() < 0 ? v : Value::number(v.number_value() * 10);
  }));
}

TEST(LazyArray, SlicesKeepOnlyTheHeldPartOfTheBlock) {
  const Array a = sample(n(0));
  const Array dense = sample_dense(n(0));
  struct Case {
    std::size_t row, col, rows, cols;
  };
  for (const Case c : {Case{1, 0, 1, 3}, Case{0, 1, 4, 1}, Case{3, 0, 1, 3}, Case{1, 1, 3, 2}, Case{0, 0, 4, 3}}) {
    const Array s = a.slice(c.row, c.col, c.rows, c.cols);
    EXPECT_EQ(s, dense.slice(c.row, c.col, c.rows, c.cols)) << c.row << "," << c.col;
    EXPECT_LE(s.stored().size(), a.stored().size());
  }
  // A slice of a whole sheet's column holds nothing of the implicit part.
  const Array sheet = *Array::create_lazy(1'048'576, 16'384, 1, 1, {n(5)}, Value());
  const Array column = sheet.slice(0, 3, 1'048'576, 1);
  EXPECT_EQ(column.stored().size(), 0u);
  EXPECT_EQ(column.rows(), 1'048'576u);
}

TEST(LazyArray, TextIndexOnlyWhenTheBlockSpansEveryColumn) {
  std::vector<Value> block;
  for (int i = 0; i < 100; ++i) block.push_back(Value::text(i == 70 ? "key" : "other"));
  const Array column = *Array::create_lazy(1000, 1, 100, 1, block, Value());
  (void)column.text_positions("KEY");  // the first lookup only counts
  const std::vector<std::uint32_t>* at = column.text_positions("KEY");
  ASSERT_NE(at, nullptr);
  EXPECT_EQ(*at, (std::vector<std::uint32_t>{70}));
  // Positions in a narrower block are not positions in the array.
  const Array wide = *Array::create_lazy(1000, 2, 100, 1, block, Value());
  (void)wide.text_positions("key");
  EXPECT_EQ(wide.text_positions("key"), nullptr);
  // A text fill would match every implicit cell.
  const Array text_fill = *Array::create_lazy(1000, 1, 100, 1, block, Value::text("key"));
  (void)text_fill.text_positions("key");
  EXPECT_EQ(text_fill.text_positions("key"), nullptr);
}

TEST(LazyArray, CoercionsReadTheFirstCell) {
  EXPECT_EQ(Value::from_array(sample()).to_scalar(), n(1));
  const Value all_fill = Value::from_array(*Array::create_lazy(3, 3, 0, 0, {}, Value::text("7")));
  EXPECT_EQ(all_fill.to_scalar(), Value::text("7"));
  EXPECT_EQ(all_fill.to_number().value(), 7.0);
}

}  // namespace
}  // namespace lazy_array_test
}  // namespace tabloom::core
