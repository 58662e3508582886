// The arenas a large write-back copies shared chunks into: every copy keeps
// its values while any chunk in an arena lives, the arena goes with its
// last chunk, a small write-back never maps one, and a chunk built where a
// freed one lay never carries that one's stamp.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "model/cellmap_arena.h"
#include "model/store.h"

namespace tabloom::model {
namespace {

using core::Value;

// Rows enough that writing all of them asks for well over the heap's share
// of a write-back (a chunk of one column holds 64 rows).
constexpr std::uint32_t kRows = 64 * 2000;

std::unique_ptr<CellStore> column_of_numbers() {
  auto store = std::make_unique<CellStore>();
  for (std::uint32_t r = 0; r < kRows; ++r) store->insert(r, 0, Cell::from_value(Value::number(r)));
  return store;
}

// Writes r * scale + shift into the rows [0, rows) of `store`.
void write_back(CellStore& store, double scale, double shift, std::uint32_t rows = kRows) {
  CellValueWriter writer(store);
  for (std::uint32_t r = 0; r < rows; ++r) ASSERT_TRUE(writer.set_value(r, 0, Value::number(r * scale + shift)));
}

// The first row whose value differs from r * scale + shift in [0, rows),
// then from r in the rest; kRows when none does.
std::uint32_t first_wrong(const CellStore& store, double scale, double shift, std::uint32_t rows = kRows) {
  for (std::uint32_t r = 0; r < kRows; ++r) {
    const auto view = store.get(r, 0);
    const double want = r < rows ? r * scale + shift : static_cast<double>(r);
    if (!view || !view->value().is_number() || view->value().number_value() != want) return r;
  }
  return kRows;
}

std::size_t chunks_in_arenas(const CellStore& store) {
  std::size_t n = 0;
  store.for_each_chunk_stamp([&](std::uint32_t, const void* chunk, const cellmap::ChunkStamp&) {
    if (cellmap::block_in_arena(chunk)) ++n;
  });
  return n;
}

std::size_t arenas_in_use() { return cellmap::arenas_mapped() - cellmap::arenas_spare(); }

class CellArenaTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!cellmap::arenas_available()) GTEST_SKIP() << "no large pages here: every block comes from the heap";
    cellmap::release_spare_arenas();
    base_ = cellmap::arenas_mapped();
  }
  std::size_t base_ = 0;
};

// Two write-backs over copies of one store (an edit and its redo, with the
// store before them kept for undo): each keeps its own values and the kept
// store its own, whichever is dropped first, and once all of them are gone
// so are the arenas.
TEST_F(CellArenaTest, CopiesInArenasKeepEveryValueUntilTheLastGoes) {
  auto kept = column_of_numbers();
  ASSERT_EQ(chunks_in_arenas(*kept), 0u);
  auto first = std::make_unique<CellStore>(*kept);
  write_back(*first, 2, 0.5);
  EXPECT_GT(chunks_in_arenas(*first), 0u);
  EXPECT_GT(arenas_in_use(), base_);
  // The second write-back maps arenas of its own: the first's are all in use.
  auto second = std::make_unique<CellStore>(*kept);
  write_back(*second, 3, 0.25);
  EXPECT_EQ(first_wrong(*kept, 1, 0), kRows);
  EXPECT_EQ(first_wrong(*first, 2, 0.5), kRows);
  EXPECT_EQ(first_wrong(*second, 3, 0.25), kRows);

  first.reset();
  // The first's arenas are spare now; a third write-back fills them again.
  auto third = std::make_unique<CellStore>(*kept);
  write_back(*third, 4, 0.125);
  EXPECT_EQ(first_wrong(*kept, 1, 0), kRows);
  EXPECT_EQ(first_wrong(*second, 3, 0.25), kRows);
  EXPECT_EQ(first_wrong(*third, 4, 0.125), kRows);

  // A write-back over a copy of chunks in arenas copies them to the heap,
  // where the chunks its source replaced went back.
  auto fourth = std::make_unique<CellStore>(*third);
  write_back(*fourth, 6, 2);
  EXPECT_EQ(chunks_in_arenas(*fourth), 0u);
  EXPECT_EQ(first_wrong(*fourth, 6, 2), kRows);

  kept.reset();
  second.reset();
  EXPECT_EQ(first_wrong(*third, 4, 0.125), kRows);
  third.reset();
  EXPECT_EQ(first_wrong(*fourth, 6, 2), kRows);
  fourth.reset();
  EXPECT_EQ(arenas_in_use(), base_);
  cellmap::release_spare_arenas();
  EXPECT_EQ(cellmap::arenas_mapped(), base_);
}

// A store that shares a few chunks of a write-back's arenas keeps them
// mapped after the write-back's store goes, and its values stay while other
// write-backs take the arenas that did empty.
TEST_F(CellArenaTest, AnArenaLivesAsLongAsItsLastChunk) {
  auto opened = column_of_numbers();
  auto edited = std::make_unique<CellStore>(*opened);
  write_back(*edited, 2, 0.5);
  opened.reset();
  ASSERT_GT(chunks_in_arenas(*edited), 0u);
  // A later small edit over a copy: its rows go to the heap, the rest of
  // the chunks stay shared with the write-back's arenas.
  auto later = std::make_unique<CellStore>(*edited);
  constexpr std::uint32_t kEdited = 100;
  write_back(*later, -1, 0, kEdited);
  edited.reset();
  const std::size_t shared = chunks_in_arenas(*later);
  EXPECT_GT(shared, 0u);
  EXPECT_GT(arenas_in_use(), base_);
  for (int round = 0; round < 3; ++round) {
    auto source = column_of_numbers();
    auto other = std::make_unique<CellStore>(*source);
    write_back(*other, 5, 1);
    EXPECT_EQ(first_wrong(*other, 5, 1), kRows);
  }
  // Rows past the small edit still read the first write-back's values.
  for (std::uint32_t r = 0; r < kRows; ++r) {
    const double want = r < kEdited ? -1.0 * r : r * 2 + 0.5;
    ASSERT_EQ(later->get(r, 0)->value().number_value(), want) << r;
  }
  EXPECT_EQ(chunks_in_arenas(*later), shared);
  later.reset();
  EXPECT_EQ(arenas_in_use(), base_);
}

// A write-back of a few chunks takes them from the heap.
TEST_F(CellArenaTest, SmallWriteBacksMapNoArena) {
  auto store = column_of_numbers();
  auto copy = std::make_unique<CellStore>(*store);
  write_back(*copy, 2, 1, 64 * 50);
  EXPECT_EQ(chunks_in_arenas(*copy), 0u);
  EXPECT_EQ(cellmap::arenas_mapped(), base_);
  EXPECT_EQ(first_wrong(*copy, 2, 1, 64 * 50), kRows);
}

// Chunks copied into an arena that a freed write-back emptied lie where the
// freed ones lay; none carries a stamp handed out to a freed one, nor one of
// the store they were copied from.
TEST_F(CellArenaTest, ChunksWhereFreedOnesLayCarryNoneOfTheirStamps) {
  auto kept = column_of_numbers();
  std::set<std::uint64_t> stamps;
  const auto note = [&](const CellStore& store) {
    store.for_each_chunk_stamp(
        [&](std::uint32_t, const void*, const cellmap::ChunkStamp& stamp) { stamps.insert(stamp.observe()); });
  };
  note(*kept);
  std::set<const void*> places;
  {
    auto first = std::make_unique<CellStore>(*kept);
    write_back(*first, 2, 0.5);
    note(*first);
    first->for_each_chunk_stamp([&](std::uint32_t, const void* chunk, const cellmap::ChunkStamp&) {
      if (cellmap::block_in_arena(chunk)) places.insert(chunk);
    });
  }
  ASSERT_FALSE(places.empty());
  auto second = std::make_unique<CellStore>(*kept);
  write_back(*second, 3, 0.25);
  std::size_t reused = 0;
  second->for_each_chunk_stamp([&](std::uint32_t, const void* chunk, const cellmap::ChunkStamp& stamp) {
    if (places.count(chunk) != 0) ++reused;
    for (std::uint64_t s : stamps) ASSERT_FALSE(stamp.is(s)) << "a new chunk carries stamp " << s;
  });
  // The spare arenas were filled again, at the same places.
  EXPECT_GT(reused, 0u);
  EXPECT_EQ(first_wrong(*second, 3, 0.25), kRows);
}

}  // namespace
}  // namespace tabloom::model
