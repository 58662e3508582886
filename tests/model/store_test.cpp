// Tests of the cell store: the blank rule, lookups, ranges, moves, bounds,
// sharing of blocks between copies, the comparison of two stores and the
// JSON form; a randomised comparison against a plain ordered map.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/json.h"
#include "model/store.h"

namespace tabloom::model {
namespace store_test {
namespace {

using core::CellError;
using core::CellRef;
using core::RangeRef;
using core::Value;

Cell num(double x) { return Cell::from_value(Value::number(x)); }

using Model = std::map<std::pair<std::uint32_t, std::uint32_t>, double>;

// The store's cells as (row, col) -> number, checking row-major order and
// the count on the way.
Model contents(const CellStore& s) {
  Model out;
  std::optional<CellRef> prev;
  for (auto [pos, cell] : s.iter()) {
    if (prev) {
      EXPECT_TRUE(prev->row < pos.row || (prev->row == pos.row && prev->col < pos.col));
    }
    prev = pos;
    out[{pos.row, pos.col}] = cell.value().is_number() ? cell.value().number_value() : -1.0;
  }
  EXPECT_EQ(out.size(), s.len());
  return out;
}

std::vector<CellRef> positions(CellRange range) {
  std::vector<CellRef> out;
  for (auto [pos, cell] : range) out.push_back(pos);
  return out;
}

TEST(CellStoreTest, BlankCellNeverStored) {
  CellStore s;
  EXPECT_TRUE(s.insert(3, 4, Cell{}));
  EXPECT_EQ(s.len(), 0u);
  EXPECT_EQ(s.band_count(), 0u);
  s.insert(3, 4, num(1));
  ASSERT_EQ(s.len(), 1u);
  s.insert(3, 4, Cell{});
  EXPECT_EQ(s.len(), 0u);
  EXPECT_FALSE(s.get(3, 4));
  EXPECT_EQ(s.band_count(), 0u);
  // A style alone is stored, but the cell is not filled.
  s.insert(3, 4, Cell{Value(), nullptr, 7});
  ASSERT_TRUE(s.get(3, 4));
  EXPECT_FALSE(s.is_filled(3, 4));
  EXPECT_EQ(s.get(3, 4)->style(), 7u);
}

TEST(CellStoreTest, PositionsOffTheSheetAreRefused) {
  CellStore s;
  EXPECT_FALSE(s.insert(core::kMaxRows, 0, num(1)));
  EXPECT_FALSE(s.insert(0, core::kMaxCols, num(1)));
  EXPECT_EQ(s.len(), 0u);
  EXPECT_FALSE(s.get(0, core::kMaxCols));
  EXPECT_TRUE(s.insert(core::kLastRow, core::kLastCol, num(1)));
  EXPECT_TRUE(s.get(core::kLastRow, core::kLastCol));
}

TEST(CellStoreTest, RemovingLastCellOfBandDropsBand) {
  CellStore s;
  s.insert(70, 3, num(1));
  EXPECT_NE(s.band_identity(1), nullptr);
  auto removed = s.remove(70, 3);
  ASSERT_TRUE(removed);
  EXPECT_EQ(removed->value, Value::number(1));
  EXPECT_EQ(s.band_identity(1), nullptr);
  EXPECT_FALSE(s.bounds());
  EXPECT_FALSE(s.remove(70, 3));
}

TEST(CellStoreTest, Bounds) {
  CellStore s;
  s.insert(0, 5, num(1));
  s.insert(130, 2, num(2));
  EXPECT_EQ(s.bounds(), RangeRef::make(0, 2, 130, 5));
  s.insert(64, 9000, num(3));
  EXPECT_EQ(s.bounds(), RangeRef::make(0, 2, 130, 9000));
}

TEST(CellStoreTest, IterRowAndRange) {
  CellStore s;
  for (std::uint32_t c : {0u, 5u, 16383u}) s.insert(200, c, num(c));
  s.insert(199, 1, num(0));
  s.insert(201, 1, num(0));
  EXPECT_EQ(positions(s.iter_row(200, 0, 16383)),
            (std::vector<CellRef>{{200, 0}, {200, 5}, {200, 16383}}));
  EXPECT_EQ(positions(s.iter_row(200, 1, 16382)), (std::vector<CellRef>{{200, 5}}));
  EXPECT_TRUE(positions(s.iter_row(202, 0, 16383)).empty());
  EXPECT_EQ(positions(s.iter_range(RangeRef::make(199, 1, 201, 5))),
            (std::vector<CellRef>{{199, 1}, {200, 5}, {201, 1}}));
  // Inverted ranges give nothing.
  EXPECT_TRUE(positions(s.iter_row(200, 6, 5)).empty());
}

TEST(CellStoreTest, WholeColumnRangeVisitsOnlyStoredCells) {
  CellStore s;
  s.insert(5, 2, num(1));
  s.insert(900000, 2, num(2));
  s.insert(900000, 3, num(3));
  EXPECT_EQ(positions(s.iter_range(RangeRef::whole_columns(2, 2))), (std::vector<CellRef>{{5, 2}, {900000, 2}}));
  EXPECT_EQ(positions(s.iter_range(RangeRef::whole_sheet())).size(), 3u);
}

TEST(CellStoreTest, RemoveRangeMatchesCellByCellRemoval) {
  for (const RangeRef range : {RangeRef::make(0, 0, 9, core::kLastCol), RangeRef::make(0, 0, 9, 2)}) {
    CellStore s;
    for (std::uint32_t r = 0; r < 12; ++r)
      for (std::uint32_t c : {0u, 1u, 2u, 3u, 100u}) s.insert(r, c, num(r * 1000 + c));
    CellStore t = s;
    auto got = s.remove_range(range);
    std::vector<std::pair<CellRef, Cell>> want;
    for (const auto& pos : positions(t.iter_range(range))) want.emplace_back(pos, *t.remove(pos));
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].first, want[i].first);
      EXPECT_EQ(got[i].second, want[i].second);
    }
    EXPECT_EQ(contents(s), contents(t));
  }
  // Nothing left behind: removing everything leaves no band.
  CellStore s;
  for (std::uint32_t r = 0; r < 200; ++r) s.insert(r, 1, num(r));
  s.remove_range(RangeRef::make(0, 0, 199, core::kLastCol));
  EXPECT_EQ(s.band_count(), 0u);
  EXPECT_EQ(s.len(), 0u);
}

TEST(CellStoreTest, ShiftRowsAtTheEdges) {
  CellStore s;
  s.insert(core::kLastRow, 0, num(1));
  s.insert(core::kLastRow - 1, 0, num(2));
  s.shift_rows(core::kLastRow, 1);
  EXPECT_EQ(contents(s), (Model{{{core::kLastRow - 1, 0}, 2}}));

  CellStore t;
  t.insert(3, 0, num(30));
  t.insert(3, 1, num(31));
  t.insert(5, 0, num(50));
  t.insert(6, 2, num(62));
  t.shift_rows(5, -2);
  EXPECT_EQ(contents(t), (Model{{{3, 0}, 50}, {{3, 1}, 31}, {{4, 2}, 62}}));
}

TEST(CellStoreTest, ShiftColumnsDropsCellsPastTheLastColumn) {
  CellStore s;
  s.insert(1, 16380, num(1));
  s.insert(1, 16383, num(2));
  s.insert(1, 3, num(3));
  s.shift_columns(10, 3);
  EXPECT_EQ(contents(s), (Model{{{1, 3}, 3}, {{1, 16383}, 1}}));
  s.shift_columns(5, -16380);
  EXPECT_EQ(contents(s), (Model{{{1, 3}, 1}}));  // replaced the cell at column 3
}

TEST(CellStoreTest, ShiftsInPartOfTheSheet) {
  CellStore s;
  for (std::uint32_t r = 0; r < 4; ++r)
    for (std::uint32_t c = 0; c < 4; ++c) s.insert(r, c, num(r * 10 + c));
  s.shift_columns_in_rows(2, 1, 2, 1);  // rows 1..2 from column 2 one to the right
  s.shift_rows_in_columns(0, 0, 1, 10);  // column 0 from row 1 ten down
  Model want;
  for (std::uint32_t r = 0; r < 4; ++r)
    for (std::uint32_t c = 0; c < 4; ++c) {
      std::uint32_t rr = r, cc = c;
      if ((r == 1 || r == 2) && c >= 2) cc = c + 1;
      if (c == 0 && r >= 1) rr = r + 10;
      want[{rr, cc}] = r * 10 + c;
    }
  EXPECT_EQ(contents(s), want);
}

TEST(CellStoreTest, CopyOnWriteSharesEveryOtherBlock) {
  CellStore s;
  for (std::uint32_t r = 0; r < 1000; ++r)
    for (std::uint32_t c = 0; c < 20; ++c) s.insert(r, c, num(r + c));
  const CellStore snapshot = s;
  EXPECT_EQ(s.block_identities(), snapshot.block_identities());
  s.insert(500, 7, num(-1));
  const auto before = snapshot.block_identities();
  const auto after = s.block_identities();
  ASSERT_EQ(before.size(), after.size());
  std::size_t differ = 0;
  for (std::size_t i = 0; i < before.size(); ++i) differ += before[i] != after[i];
  EXPECT_EQ(differ, 2u);  // the band of row 500 and its chunk
  EXPECT_EQ(CellStore::diff(snapshot, s), (std::vector<CellRef>{{500, 7}}));
  EXPECT_EQ(snapshot.get(500, 7)->value(), Value::number(507));
  EXPECT_TRUE(CellStore::diff(snapshot, snapshot).empty());
}

TEST(CellStoreTest, FailedLookupsAndRemovalsKeepSharing) {
  CellStore s;
  s.insert(10, 1, num(1));
  CellStore copy = s;
  EXPECT_FALSE(copy.get(11, 1));
  EXPECT_FALSE(copy.get_mut(10, 2));
  EXPECT_FALSE(copy.remove(10, 2));
  EXPECT_TRUE(copy.remove_range(RangeRef::make(0, 2, 63, 5)).empty());
  copy.shift_columns(5, 3);
  EXPECT_EQ(copy.band_identity(0), s.band_identity(0));
}

TEST(CellStoreTest, ColumnInsertLeavesUntouchedBlocksShared) {
  CellStore s;
  // Bands 0..9; only bands 3 and 7 hold cells at or right of column 10.
  for (std::uint32_t b = 0; b < 10; ++b)
    for (std::uint32_t r = 0; r < 64; r += 8)
      for (std::uint32_t c = 0; c < 5; ++c) s.insert(b * 64 + r, c, num(c));
  s.insert(3 * 64 + 1, 12, num(1));
  s.insert(7 * 64 + 2, 40, num(2));
  const CellStore before = s;
  s.shift_columns(10, 2);
  for (std::uint32_t b = 0; b < 10; ++b) {
    const bool moved = b == 3 || b == 7;
    EXPECT_EQ(s.band_identity(b) == before.band_identity(b), !moved) << "band " << b;
  }
  EXPECT_EQ(CellStore::diff(before, s),
            (std::vector<CellRef>{{3 * 64 + 1, 12}, {3 * 64 + 1, 14}, {7 * 64 + 2, 40}, {7 * 64 + 2, 42}}));
  // Whole-band row moves renumber the shared bands.
  CellStore rows = before;
  rows.shift_rows(128, 64);
  EXPECT_EQ(rows.band_identity(3), before.band_identity(2));
  EXPECT_EQ(rows.band_identity(1), before.band_identity(1));
  EXPECT_EQ(rows.band_identity(2), nullptr);
  EXPECT_EQ(rows.len(), before.len());
}

// Wide rows each get a chunk of their own: a move inside one row copies
// only that row's chunk and its band's chunk list, and text payloads stay
// shared with the snapshot.
TEST(CellStoreTest, MovesCopyOnlyTheChunksTheyChange) {
  CellStore s;
  for (std::uint32_t r = 0; r < 64; ++r)
    for (std::uint32_t c = 0; c < 600; ++c) s.insert(r, c, Cell::from_value(Value::text("payload")));
  const CellStore before = s;
  const auto ids = before.block_identities();
  // Blocks of `now` that the snapshot does not hold.
  auto count_changed = [&](const CellStore& now) {
    std::size_t n = 0;
    for (const void* id : now.block_identities()) n += std::find(ids.begin(), ids.end(), id) == ids.end();
    return n;
  };
  s.shift_columns_in_rows(5, 5, 100, 3);
  EXPECT_EQ(count_changed(s), 2u);  // the band and row 5's chunk
  EXPECT_EQ(s.get(5, 103)->value().text_identity(), before.get(5, 100)->value().text_identity());

  CellStore t = before;
  t.shift_rows_in_columns(10, 12, 20, 1);  // columns 10..12 from row 20 down one
  // Band 0 and the chunks of rows 20..63, and a new band 1 with one chunk
  // for the cells that left row 63.
  EXPECT_EQ(count_changed(t), 1u + (64 - 20) + 2u);
  EXPECT_EQ(t.len(), before.len());
  EXPECT_TRUE(t.get(64, 11));

  CellStore u = before;
  u.remove_range(RangeRef::make(7, 0, 7, core::kLastCol));
  EXPECT_EQ(count_changed(u), 1u);  // the band; row 7's chunk is gone
  EXPECT_EQ(u.block_identities().size(), ids.size() - 1);
}

TEST(CellStoreTest, GetMutKeepsBlankRuleAndCopiesOnWrite) {
  CellStore s;
  s.insert(2, 2, num(5));
  const CellStore snapshot = s;
  auto m = s.get_mut(2, 2);
  ASSERT_TRUE(m);
  m->set_style(3);
  m->set_value(Value());
  EXPECT_TRUE(m->attached());  // style 3 keeps it
  m->set_style(0);
  EXPECT_FALSE(m->attached());
  EXPECT_FALSE(s.get(2, 2));
  EXPECT_EQ(s.len(), 0u);
  EXPECT_EQ(snapshot.get(2, 2)->value(), Value::number(5));
}

// A copy of a store whose values are written keeps sharing its formulas with
// the original (the same formula objects, their counts untouched), and a
// formula changed, removed or added in either leaves the other's formulas
// as they were.
TEST(CellStoreTest, ValueWritesKeepFormulasSharedAndFormulaChangesStayApart) {
  CellStore s;
  for (std::uint32_t r = 0; r < 600; ++r) {
    s.insert(r, 0, num(r));
    s.insert(r, 1, Cell::with_formula(SavedFormula::from_text("=A" + std::to_string(r + 1) + "*2")));
  }
  CellStore copy = s;
  {
    CellValueWriter writer(copy);
    for (std::uint32_t r = 0; r < 600; ++r) EXPECT_TRUE(writer.set_value(r, 1, Value::number(2.0 * r)));
  }
  for (std::uint32_t r = 0; r < 600; ++r) {
    ASSERT_TRUE(copy.get(r, 1) && s.get(r, 1));
    EXPECT_EQ(copy.get(r, 1)->formula().get(), s.get(r, 1)->formula().get());
    EXPECT_EQ(copy.get(r, 1)->value(), Value::number(2.0 * r));
    EXPECT_EQ(s.get(r, 1)->value(), Value());
    EXPECT_EQ(s.get(r, 1)->formula().use_count(), 1);  // held once, by the one list both share
  }
  const FormulaRef first = s.get(5, 1)->formula();
  copy.get_mut(5, 1)->set_formula(std::make_shared<const SavedFormula>(SavedFormula::from_text("=7")));
  EXPECT_TRUE(copy.remove(300, 1));
  copy.insert(300, 2, Cell::with_formula(SavedFormula::from_text("=1")));
  s.get_mut(9, 1)->set_formula(std::make_shared<const SavedFormula>(SavedFormula::from_text("=8")));
  EXPECT_EQ(s.get(5, 1)->formula(), first);
  EXPECT_EQ(s.get(5, 1)->formula()->text(), "A6*2");
  EXPECT_EQ(copy.get(5, 1)->formula()->text(), "7");
  EXPECT_EQ(copy.get(9, 1)->formula()->text(), "A10*2");
  EXPECT_EQ(s.get(9, 1)->formula()->text(), "8");
  ASSERT_TRUE(s.get(300, 1));
  EXPECT_EQ(s.get(300, 1)->formula()->text(), "A301*2");
  EXPECT_FALSE(s.get(300, 2));
  EXPECT_EQ(copy.get(301, 1)->formula()->text(), "A302*2");
}

// A copy whose values are written (a recalculation's write-back) reads the
// same keys as the original without copying them, and cells added or
// removed afterwards in either store leave the other's cells as they were.
TEST(CellStoreTest, ValueWritesShareKeysAndKeyChangesStayApart) {
  CellStore s;
  for (std::uint32_t r = 0; r < 300; ++r) s.insert(r, 0, num(r));
  for (std::uint32_t c = 0; c < 700; c += 3) s.insert(400, c, num(c));
  const Model original = contents(s);
  CellStore copy = s;
  {
    CellValueWriter writer(copy);
    for (std::uint32_t r = 0; r < 300; ++r) EXPECT_TRUE(writer.set_value(r, 0, Value::number(-1.0 * r)));
    for (std::uint32_t c = 0; c < 700; c += 3) EXPECT_TRUE(writer.set_value(400, c, Value::number(c + 0.5)));
  }
  const auto chunks = s.block_identities();
  const auto copied = copy.block_identities();
  ASSERT_EQ(chunks.size(), copied.size());
  for (std::size_t i = 0; i < chunks.size(); ++i) EXPECT_NE(chunks[i], copied[i]) << i;
  EXPECT_EQ(copy.key_identities(), s.key_identities());
  EXPECT_EQ(contents(s), original);
  Model written = original;
  for (auto& [pos, x] : written) x = pos.first == 400 ? pos.second + 0.5 : -1.0 * pos.first;
  EXPECT_EQ(contents(copy), written);

  // Cells inserted, appended and removed in the copy, and others in the
  // original, each in blocks whose keys the two stores share.
  copy.insert(10, 5, num(1));
  copy.insert(299, 9, num(2));
  EXPECT_TRUE(copy.remove(20, 0));
  copy.insert(400, 1, num(3));
  s.insert(30, 3, num(4));
  EXPECT_TRUE(s.remove(400, 6));
  written[{10, 5}] = 1;
  written[{299, 9}] = 2;
  written.erase({20, 0});
  written[{400, 1}] = 3;
  Model changed = original;
  changed[{30, 3}] = 4;
  changed.erase({400, 6});
  EXPECT_EQ(contents(copy), written);
  EXPECT_EQ(contents(s), changed);
  for (const auto& [pos, x] : written) {
    ASSERT_TRUE(copy.get(pos.first, pos.second)) << pos.first << "," << pos.second;
    EXPECT_EQ(copy.get(pos.first, pos.second)->value(), Value::number(x));
  }
  for (const auto& [pos, x] : changed) {
    ASSERT_TRUE(s.get(pos.first, pos.second)) << pos.first << "," << pos.second;
    EXPECT_EQ(s.get(pos.first, pos.second)->value(), Value::number(x));
  }
  EXPECT_FALSE(s.get(10, 5));
  EXPECT_FALSE(copy.get(30, 3));
  EXPECT_TRUE(s.get(20, 0));
  EXPECT_TRUE(copy.get(400, 6));
}

// A write-back through the ordered writer leaves what writing each cell
// through get_mut leaves: positions mostly in row-major order over wide and
// tall blocks (several chunks and bands), some out of order, some not
// stored, some values blank; a copy taken before keeps its values.
TEST(CellStoreTest, OrderedValueWritesMatchWritingEachCell) {
  std::mt19937 rng(20261230);
  auto pick = [&](std::uint32_t n) { return static_cast<std::uint32_t>(rng() % n); };
  for (int round = 0; round < 40; ++round) {
    CellStore s;
    const std::uint32_t rows = 1 + pick(300), cols = 1 + pick(round % 2 == 0 ? 6 : 700);
    const std::uint32_t first_row = pick(3) == 0 ? core::kLastRow - rows + 1 : pick(200);
    for (std::uint32_t r = first_row; r < first_row + rows; ++r) {
      for (std::uint32_t c = 0; c < cols; ++c) {
        if (pick(4) == 0) continue;
        Cell cell = num(r * 1000.0 + c);
        if (pick(5) == 0) cell.style = 2;
        s.insert(r, c, std::move(cell));
      }
    }
    std::vector<std::pair<CellRef, Value>> writes;
    for (std::uint32_t r = first_row; r < first_row + rows; ++r) {
      for (std::uint32_t c = 0; c < cols; ++c) {
        if (pick(3) == 0) continue;
        writes.push_back({CellRef{r, c}, pick(6) == 0 ? Value() : Value::number(-1.0 - r - c)});
      }
    }
    for (std::size_t i = 0; i + 1 < writes.size(); ++i) {
      if (pick(25) == 0) std::swap(writes[i], writes[pick(static_cast<std::uint32_t>(writes.size()))]);
    }
    writes.push_back({CellRef{core::kMaxRows, 0}, Value::number(1)});  // off the sheet
    CellStore by_cell = s;
    const CellStore before = s;
    const Model kept = contents(before);
    CellValueWriter writer(s);
    for (const auto& [pos, value] : writes) {
      auto m = by_cell.get_mut(pos.row, pos.col);
      const bool stored = m.has_value();
      if (m) m->set_value(value);
      EXPECT_EQ(writer.set_value(pos.row, pos.col, value), stored) << pos.row << "," << pos.col;
    }
    EXPECT_EQ(contents(s), contents(by_cell));
    for (auto [pos, cell] : by_cell.iter()) {
      const std::optional<CellView> got = s.get(pos);
      ASSERT_TRUE(got);
      EXPECT_EQ(got->value(), cell.value());
      EXPECT_EQ(got->style(), cell.style());
    }
    EXPECT_EQ(contents(before), kept);
  }
}

// Every stored cell's value, keyed by position.
std::map<std::pair<std::uint32_t, std::uint32_t>, Value> values_of(const CellStore& s) {
  std::map<std::pair<std::uint32_t, std::uint32_t>, Value> out;
  for (auto [pos, cell] : s.iter()) out[{pos.row, pos.col}] = cell.value();
  return out;
}

// A writer that writes only some of the values of blocks shared with a
// copy (numbers, texts, errors and blanks that remove their cells, over
// one chunk, several chunks and several bands) leaves the copy's blocks as
// they were, and its own blocks hold the values written and, in every
// other slot, exactly the shared block's value. Texts stay readable in
// either store after the other is dropped.
TEST(CellStoreTest, PartialWritesIntoSharedBlocksKeepEveryOtherValue) {
  struct Case {
    const char* name;
    std::uint32_t rows;
    std::uint32_t cols;
    std::uint32_t write_every;  // the cells written: every n-th stored cell, from the first
    bool blanks;                // some of the writes are blanks that remove plain cells
    bool drop_source_first;
  };
  const Case cases[] = {
      {"one chunk, every other cell", 20, 4, 2, false, true},
      {"one chunk, one cell in seven, blanks", 30, 3, 7, true, false},
      {"wide rows over several chunks", 3, 400, 3, false, false},
      {"several bands, one cell in five, blanks", 200, 2, 5, true, true},
      {"several bands, all but the last cells", 130, 1, 1, false, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    auto original = [](std::uint32_t r, std::uint32_t c) {
      switch ((r * 7 + c) % 4) {
        case 0: return Value::number(r * 1000.0 + c);
        case 1: return Value::text("text of a cell kept by reference " + std::to_string(r) + "," + std::to_string(c));
        case 2: return Value::error(CellError::Div0);
        default: return Value::boolean(r % 2 == 0);
      }
    };
    auto source = std::make_unique<CellStore>();
    for (std::uint32_t r = 0; r < k.rows; ++r) {
      for (std::uint32_t c = 0; c < k.cols; ++c) {
        Cell cell = Cell::from_value(original(r, c));
        // Every third cell has a formula and stays stored when written blank.
        if ((r + c) % 3 == 0) cell.formula = std::make_shared<const SavedFormula>(SavedFormula::from_text("=1"));
        source->insert(r, c, std::move(cell));
      }
    }
    const auto source_values = values_of(*source);
    auto copy = std::make_unique<CellStore>(*source);
    auto expected = source_values;
    std::size_t written = 0;
    {
      CellValueWriter writer(*copy);
      std::size_t n = 0;
      for (const auto& [pos, old] : source_values) {
        const std::size_t index = n++;
        if (index % k.write_every != 0) continue;
        if (k.write_every == 1 && index + 5 >= source_values.size()) continue;
        const auto [r, c] = pos;
        Value value;
        switch (index % 5) {
          case 0: value = Value::number(-1.0 - r - c); break;
          case 1: value = Value::text("written " + std::to_string(r) + "," + std::to_string(c)); break;
          case 2: value = Value::error(CellError::NA); break;
          case 3: value = k.blanks ? Value() : Value::number(0.5); break;
          default: value = Value::text("another written text of some length"); break;
        }
        const bool has_formula = (r + c) % 3 == 0;
        if (value.is_empty() && !has_formula) {
          expected.erase(pos);
        } else {
          expected[pos] = value;
        }
        EXPECT_TRUE(writer.set_value(r, c, std::move(value))) << r << "," << c;
        ++written;
      }
    }
    ASSERT_GT(written, 0u);
    ASSERT_LT(written, source_values.size());
    EXPECT_EQ(values_of(*source), source_values);
    EXPECT_EQ(values_of(*copy), expected);
    // Each store holds its texts on its own: dropping one leaves the other's
    // texts (those the two shared included) as they were.
    if (k.drop_source_first) {
      source.reset();
      EXPECT_EQ(values_of(*copy), expected);
    } else {
      copy.reset();
      EXPECT_EQ(values_of(*source), source_values);
    }
  }
}

// Writes at the values a reader found before them (a recalculation's
// write-back) leave what writing each cell through get_mut leaves, whether a
// copy taken before shares the blocks or not: over several chunks and
// bands, with blank values (which remove cells and move those after them),
// cells not stored and a value found in another store, which the writer
// turns down.
TEST(CellStoreTest, WritesAtFoundValuesMatchWritingEachCell) {
  std::mt19937 rng(20261229);
  auto pick = [&](std::uint32_t n) { return static_cast<std::uint32_t>(rng() % n); };
  const Value elsewhere = Value::number(5);
  for (int round = 0; round < 40; ++round) {
    CellStore s;
    const std::uint32_t rows = 1 + pick(300), cols = 1 + pick(round % 2 == 0 ? 4 : 600);
    for (std::uint32_t r = 0; r < rows; ++r) {
      for (std::uint32_t c = 0; c < cols; ++c) {
        if (pick(4) != 0) s.insert(r, c, num(r * 1000.0 + c));
      }
    }
    std::vector<std::pair<CellRef, Value>> writes;
    for (std::uint32_t r = 0; r < rows; ++r) {
      for (std::uint32_t c = 0; c < cols; ++c) {
        if (pick(3) == 0) continue;
        const bool blank = round % 4 == 0 && pick(40) == 0;
        writes.push_back({CellRef{r, c}, blank ? Value() : Value::number(-1.0 - r - c)});
      }
    }
    const bool shared = round % 3 != 0;
    std::optional<CellStore> before;
    if (shared) before.emplace(s);
    const Model kept = contents(s);
    CellStore by_cell = s;
    std::vector<const Value*> found;
    for (const auto& [pos, value] : writes) {
      const std::optional<CellView> cell = s.get(pos);
      found.push_back(cell ? &cell->value() : pick(2) == 0 ? nullptr : &elsewhere);
    }
    CellValueWriter writer(s);
    std::size_t fast = 0;
    for (std::size_t i = 0; i < writes.size(); ++i) {
      const auto& [pos, value] = writes[i];
      auto m = by_cell.get_mut(pos.row, pos.col);
      if (m) m->set_value(value);
      Value v = value;
      if (found[i] != nullptr && writer.set_found_value(found[i], v)) {
        EXPECT_TRUE(m.has_value()) << pos.row << "," << pos.col;
        ++fast;
      } else {
        EXPECT_EQ(writer.set_value(pos.row, pos.col, value), m.has_value()) << pos.row << "," << pos.col;
      }
    }
    EXPECT_EQ(contents(s), contents(by_cell)) << round;
    if (before) {
      EXPECT_EQ(contents(*before), kept) << round;
    }
    // Until a cell is removed, the writes within a block need no search.
    const bool any_blank = std::any_of(writes.begin(), writes.end(), [](const auto& w) { return w.second.is_empty(); });
    if (writes.size() > 20 && !any_blank) {
      EXPECT_GT(fast, 0u) << round;
    }
  }
}

// A lookup from a hint finds what a plain lookup finds, whatever the hint:
// reads down columns and along rows over several chunks and bands, jumps
// back, positions not stored, and a hint kept while the store changes
// under it or carried over from another store.
TEST(CellStoreTest, LookupsFromAHintFindWhatPlainLookupsFind) {
  std::mt19937 rng(20261231);
  auto pick = [&](std::uint32_t n) { return static_cast<std::uint32_t>(rng() % n); };
  for (int round = 0; round < 30; ++round) {
    CellStore s;
    CellStore other;
    const std::uint32_t rows = 1 + pick(400), cols = 1 + pick(round % 2 == 0 ? 6 : 700);
    for (std::uint32_t r = 0; r < rows; ++r) {
      for (std::uint32_t c = 0; c < cols; ++c) {
        if (pick(3) != 0) s.insert(r, c, num(r * 1000.0 + c));
        if (pick(9) == 0) other.insert(r, c, num(1));
      }
    }
    CellHint hint;
    CellHint other_hint;
    for (int step = 0; step < 3000; ++step) {
      std::uint32_t r = pick(rows + 2), c = pick(cols + 2);
      if (step % 2 == 0) {
        // Down a column from the last cell found, now and then with a gap.
        r = static_cast<std::uint32_t>(std::min<std::uint64_t>(std::uint64_t{step / 2 % (rows + 2)}, rows + 1));
        c = step / 2 % 3;
      }
      if (pick(50) == 0) std::swap(hint, other_hint);
      if (pick(40) == 0) s.insert(pick(rows), pick(cols), num(-1));
      if (pick(40) == 0) s.remove(pick(rows), pick(cols));
      const std::optional<CellView> want = s.get(r, c);
      const std::optional<CellView> got = s.get_near(r, c, hint);
      ASSERT_EQ(got.has_value(), want.has_value()) << r << "," << c;
      if (want) {
        EXPECT_EQ(got->value(), want->value()) << r << "," << c;
      }
      // The cell found last asked for again, as several formulas of a row
      // read one input.
      if (pick(3) == 0) {
        const std::optional<CellView> again = s.get_near(r, c, hint);
        ASSERT_EQ(again.has_value(), want.has_value()) << r << "," << c;
        if (want) {
          EXPECT_EQ(again->value(), want->value()) << r << "," << c;
        }
      }
      (void)other.get_near(pick(rows), pick(cols), other_hint);
    }
    EXPECT_FALSE(s.get_near(core::kMaxRows, 0, hint));
  }
}

TEST(CellStoreTest, DiffOrderWithinBand) {
  CellStore a;
  a.insert(1, 1, num(1));
  a.insert(2, 2, num(2));
  CellStore b;
  b.insert(0, 0, num(0));
  b.insert(2, 2, num(3));
  b.insert(200, 0, num(0));
  EXPECT_EQ(CellStore::diff(a, b), (std::vector<CellRef>{{1, 1}, {2, 2}, {0, 0}, {200, 0}}));
}

TEST(CellStoreTest, TakeRegionAndPutRow) {
  CellStore s;
  for (std::uint32_t c = 0; c < 6; ++c) s.insert(7, c, num(c));
  auto taken = s.take_region(7, 7, 2, 0xFFFFFFFFu);
  ASSERT_EQ(taken.size(), 1u);
  EXPECT_EQ(taken[0].cells.size(), 4u);
  EXPECT_EQ(s.len(), 2u);
  std::vector<std::pair<std::uint32_t, Cell>> row;
  row.emplace_back(0, Cell{});  // a blank cell removes
  row.emplace_back(9, num(9));
  s.put_row(7, std::move(row));
  EXPECT_EQ(contents(s), (Model{{{7, 1}, 1}, {{7, 9}, 9}}));
  EXPECT_TRUE(s.take_region(5, 4, 0, 10).empty());
}

// Random operations against a plain map; most steps also check that a
// snapshot taken before them is unchanged and that diff finds the change.
TEST(CellStoreTest, RandomOperationsMatchPlainMap) {
  std::mt19937 rng(1234);
  auto pick = [&](std::uint32_t n) { return static_cast<std::uint32_t>(rng() % n); };
  for (int round = 0; round < 6; ++round) {
    CellStore s;
    Model m;
    // Rows and columns drawn near the band edges and the sheet's edges.
    auto rand_row = [&] {
      switch (pick(4)) {
        case 0: return pick(200);
        case 1: return core::kLastRow - pick(70);
        case 2: return 64 * pick(5) + pick(3);
        default: return pick(5000);
      }
    };
    auto rand_col = [&] {
      switch (pick(4)) {
        case 0: return pick(8);
        case 1: return core::kLastCol - pick(8);
        default: return pick(round % 2 == 0 ? 40 : 1200);
      }
    };
    for (int step = 0; step < 1500; ++step) {
      // Every third step runs without a snapshot, so blocks are changed in place.
      std::optional<CellStore> snapshot;
      if (step % 3 != 0) snapshot = s;
      const Model before = m;
      const int op = static_cast<int>(pick(100));
      if (op < 60) {
        const std::uint32_t r = rand_row(), c = rand_col();
        const double x = pick(1000);
        s.insert(r, c, num(x));
        m[{r, c}] = x;
      } else if (op < 75) {
        const std::uint32_t r = rand_row(), c = rand_col();
        s.remove(r, c);
        m.erase({r, c});
      } else if (op < 80) {
        const std::uint32_t r0 = rand_row(), r1 = rand_row(), c0 = rand_col(), c1 = rand_col();
        const RangeRef range = RangeRef::make(r0, c0, r1, c1);
        auto removed = s.remove_range(range);
        std::vector<CellRef> want;
        for (auto it = m.begin(); it != m.end();) {
          if (range.contains(it->first.first, it->first.second)) {
            want.push_back(CellRef{it->first.first, it->first.second});
            it = m.erase(it);
          } else {
            ++it;
          }
        }
        ASSERT_EQ(removed.size(), want.size());
        for (std::size_t i = 0; i < want.size(); ++i) ASSERT_EQ(removed[i].first, want[i]);
      } else if (op < 87) {
        const std::uint32_t first = rand_row();
        const std::int64_t delta = static_cast<std::int64_t>(pick(2) ? 64 * pick(3) : pick(130)) - 64;
        s.shift_rows(first, delta);
        Model next;
        for (auto& [k, v] : m)
          if (k.first < first) next[k] = v;
        for (auto& [k, v] : m) {
          if (k.first < first) continue;
          const std::int64_t r = k.first + delta;
          if (r >= 0 && r < core::kMaxRows) next[{static_cast<std::uint32_t>(r), k.second}] = v;
        }
        m = next;
      } else if (op < 94) {
        const std::uint32_t ra = rand_row(), rb = rand_row(), first = rand_col();
        const std::int64_t delta = static_cast<std::int64_t>(pick(60)) - 30;
        s.shift_columns_in_rows(ra, rb, first, delta);
        const std::uint32_t lo = std::min(ra, rb), hi = std::max(ra, rb);
        auto moves = [&](const auto& k) { return k.first >= lo && k.first <= hi && k.second >= first; };
        Model next;
        for (auto& [k, v] : m)
          if (!moves(k)) next[k] = v;
        for (auto& [k, v] : m) {
          if (!moves(k)) continue;
          const std::int64_t c = k.second + delta;
          if (c >= 0 && c < core::kMaxCols) next[{k.first, static_cast<std::uint32_t>(c)}] = v;
        }
        m = next;
      } else {
        const std::uint32_t ca = rand_col(), cb = rand_col(), first = rand_row();
        const std::int64_t delta = static_cast<std::int64_t>(pick(200)) - 100;
        s.shift_rows_in_columns(ca, cb, first, delta);
        const std::uint32_t lo = std::min(ca, cb), hi = std::max(ca, cb);
        auto moves = [&](const auto& k) { return k.second >= lo && k.second <= hi && k.first >= first; };
        Model next;
        for (auto& [k, v] : m)
          if (!moves(k)) next[k] = v;
        for (auto& [k, v] : m) {
          if (!moves(k)) continue;
          const std::int64_t r = k.first + delta;
          if (r >= 0 && r < core::kMaxRows) next[{static_cast<std::uint32_t>(r), k.second}] = v;
        }
        m = next;
      }
      ASSERT_EQ(contents(s), m) << "round " << round << " step " << step << " op " << op;
      if (step % 50 == 0) {
        // A random rectangle walks exactly the model's cells in it.
        const RangeRef range = RangeRef::make(rand_row(), rand_col(), rand_row(), rand_col());
        std::vector<CellRef> want;
        for (auto& [k, v] : m)
          if (range.contains(k.first, k.second)) want.push_back(CellRef{k.first, k.second});
        ASSERT_EQ(positions(s.iter_range(range)), want);
        std::optional<RangeRef> bounds;
        for (auto& [k, v] : m) {
          const RangeRef cell = RangeRef::make(k.first, k.second, k.first, k.second);
          bounds = bounds ? bounds->union_with(cell) : cell;
        }
        ASSERT_EQ(s.bounds(), bounds);
      }
      if (!snapshot) continue;
      ASSERT_EQ(contents(*snapshot), before);
      std::set<std::pair<std::uint32_t, std::uint32_t>> changed;
      for (auto& [k, v] : m)
        if (!before.count(k) || before.at(k) != v) changed.insert(k);
      for (auto& [k, v] : before)
        if (!m.count(k)) changed.insert(k);
      std::set<std::pair<std::uint32_t, std::uint32_t>> got;
      for (const CellRef& p : CellStore::diff(*snapshot, s)) ASSERT_TRUE(got.insert({p.row, p.col}).second);
      ASSERT_EQ(got, changed);
    }
  }
}

// Writing many cells into wide rows forces chunks to split and grow.
TEST(CellStoreTest, WideAndTallBlocks) {
  CellStore s;
  Model m;
  for (std::uint32_t c = 0; c < 2000; ++c) {
    for (std::uint32_t r = 0; r < 70; r += 3) {
      const std::uint32_t col = (c * 7919) % 2000;
      s.insert(r, col, num(col));
      m[{r, col}] = col;
    }
  }
  EXPECT_EQ(contents(s), m);
  for (std::uint32_t r = 0; r < 70; r += 3) {
    std::uint32_t expected = 0;
    for (auto [pos, cell] : s.iter_row(r, 0, core::kLastCol)) EXPECT_EQ(pos.col, expected++);
    EXPECT_EQ(expected, 2000u);
  }
}

// ---- JSON ----

std::string to_json(const CellStore& s) {
  core::json::Writer w;
  s.write_json(w);
  return w.take();
}

core::Result<CellStore> from_json(std::string_view text) {
  return core::json::read_document(text, [](core::json::Source& src) { return CellStore::read_json(src); });
}

TEST(CellStoreJsonTest, WritesBandsRowsAndCells) {
  CellStore s;
  s.insert(65, 2, num(1.5));
  s.insert(0, 1, Cell{Value::text("a"), nullptr, 3});
  EXPECT_EQ(to_json(s),
            R"({"bands":{"0":{"rows":{"0":{"1":{"value":{"t":"Text","v":"a"},"formula":null,"style":3}}}},)"
            R"("1":{"rows":{"65":{"2":{"value":{"t":"Number","v":1.5},"formula":null,"style":0}}}}},"len":2})");
  auto back = from_json(to_json(s));
  ASSERT_TRUE(back.ok()) << back.error();
  EXPECT_TRUE(CellStore::diff(s, *back).empty());
  EXPECT_EQ(back->len(), 2u);
  EXPECT_EQ(to_json(CellStore()), R"({"bands":{},"len":0})");
}

TEST(CellStoreJsonTest, ReadingRebuildsFromTheCells) {
  // Band key 9 for row 3, a wrong count, and a blank cell.
  auto s = from_json(R"({"len": 40, "bands": {"9": {"rows": {"3": {
      "1": {"value": {"t": "Number", "v": 2}, "style": 0},
      "2": {"value": {"t": "Empty"}, "formula": null, "style": 0}}}}}})");
  ASSERT_TRUE(s.ok()) << s.error();
  EXPECT_EQ(s->len(), 1u);
  EXPECT_EQ(s->band_count(), 1u);
  EXPECT_NE(s->band_identity(0), nullptr);
  EXPECT_EQ(s->get(3, 1)->value(), Value::number(2));
  EXPECT_FALSE(s->get(3, 2));
  // Sequence forms.
  auto seq = from_json(R"([{"0": [{"5": {"0": [{"t": "Bool", "v": true}, null, 0]}}]}, 1])");
  ASSERT_TRUE(seq.ok()) << seq.error();
  EXPECT_EQ(seq->get(5, 0)->value(), Value::boolean(true));
}

// Reading stores a row's cells together. Texts whose rows come in any order,
// under any band key, more than once, with columns out of order, repeated or
// blank, give the store that inserting the cells one by one in text order gives.
TEST(CellStoreJsonTest, RowsReadTogetherLeaveWhatCellByCellInsertionLeaves) {
  std::mt19937 rng(6817);
  auto pick = [&](std::uint32_t n) { return static_cast<std::uint32_t>(rng() % n); };
  for (int round = 0; round < 30; ++round) {
    CellStore expected;
    std::string text = R"({"len": 0, "bands": {)";
    const std::uint32_t bands = 1 + pick(4);
    for (std::uint32_t b = 0; b < bands; ++b) {
      if (b > 0) text += ',';
      text += "\"" + std::to_string(pick(50)) + "\": {\"rows\": {";
      const std::uint32_t rows = 1 + pick(12);
      for (std::uint32_t r = 0; r < rows; ++r) {
        // Rows near each other, so that rows and chunks meet and split.
        const std::uint32_t row = round % 3 == 0 ? pick(300) : pick(130);
        if (r > 0) text += ',';
        text += "\"" + std::to_string(row) + "\": {";
        const std::uint32_t cells = round % 5 == 0 ? 150 + pick(200) : pick(12);
        for (std::uint32_t c = 0; c < cells; ++c) {
          const std::uint32_t col = round % 5 == 0 ? c * 2 + pick(3) : pick(20);
          const bool blank = pick(6) == 0;
          const double number = round * 1000.0 + b * 100 + r * 10 + c;
          if (c > 0) text += ',';
          text += "\"" + std::to_string(col) + "\": ";
          text += blank ? R"({"value": {"t": "Empty"}, "style": 0})"
                        : R"({"value": {"t": "Number", "v": )" + std::to_string(number) + R"(}, "style": )" +
                              std::to_string(c % 3) + "}";
          expected.insert(row, col, blank ? Cell{} : Cell{Value::number(number), nullptr, c % 3});
        }
        text += '}';
      }
      text += "}}";
    }
    text += "}}";
    auto read = from_json(text);
    ASSERT_TRUE(read.ok()) << round << ": " << read.error();
    EXPECT_TRUE(CellStore::diff(expected, *read).empty()) << round;
    EXPECT_EQ(read->len(), expected.len()) << round;
    EXPECT_EQ(to_json(*read), to_json(expected)) << round;
  }
}

TEST(CellStoreJsonTest, RepeatedTextsAreReadIntoOneSharedBlock) {
  CellStore s;
  for (std::uint32_t r = 0; r < 200; ++r) {
    s.insert(r, 0, Cell::from_value(Value::text("north")));
    s.insert(r, 1, Cell::from_value(Value::text(r % 2 == 0 ? "even" : "odd")));
    s.insert(r, 2, Cell::from_value(Value::text("row " + std::to_string(r))));
  }
  auto back = from_json(to_json(s));
  ASSERT_TRUE(back.ok()) << back.error();
  EXPECT_TRUE(CellStore::diff(s, *back).empty());
  const void* north = back->get(0, 0)->value().text_identity();
  for (std::uint32_t r = 1; r < 200; ++r) {
    EXPECT_EQ(back->get(r, 0)->value().text_identity(), north) << r;
    EXPECT_EQ(back->get(r, 1)->value().text_identity(), back->get(r % 2, 1)->value().text_identity()) << r;
    EXPECT_EQ(back->get(r, 2)->value(), Value::text("row " + std::to_string(r)));
  }
  EXPECT_NE(back->get(0, 1)->value().text_identity(), back->get(1, 1)->value().text_identity());
  // An edit of one cell leaves the others holding the shared text.
  CellStore snapshot = *back;
  back->insert(5, 0, Cell::from_value(Value::text("south")));
  EXPECT_EQ(snapshot.get(5, 0)->value(), Value::text("north"));
  EXPECT_EQ(back->get(6, 0)->value(), Value::text("north"));
  EXPECT_EQ(back->get(5, 0)->value(), Value::text("south"));
}

TEST(CellStoreJsonTest, ReadingErrors) {
  struct Case {
    const char* text;
    const char* error;
  };
  const Case cases[] = {
      {R"({"bands": {}})", "missing field `len` at line 1 column 13"},
      {R"({"len": 0})", "missing field `bands` at line 1 column 10"},
      {R"({"bands": {}, "bands": {}, "len": 0})", "duplicate field `bands`"},
      {R"([{}])", "invalid length 1, expected struct CellStore with 2 elements"},
      {R"({"bands": {"0": []}, "len": 0})", "invalid length 0, expected struct Band with 1 element"},
      {R"({"bands": {"0": {}}, "len": 0})", "missing field `rows`"},
      {R"("x")", "invalid type: string \"x\", expected struct CellStore"},
      {R"({"bands": {"x": {"rows": {}}}, "len": 0})", "invalid value: expected key to be a number in quotes"},
      {R"({"bands": {"0": {"rows": {"1048576": {}}}}, "len": 0})",
       "invalid value: integer `1048576`, expected a row index below 1048576"},
      {R"({"bands": {"0": {"rows": {"0": {"16384": {}}}}}, "len": 0})",
       "invalid value: integer `16384`, expected a column index below 16384"},
      {R"({"bands": {"0": {"rows": {"0": {"4294967296": {}}}}}, "len": 0})",
       "invalid value: integer `4294967296`, expected u32"},
      {R"({"bands": {"0": {"rows": {"0": {"01": {}}}}}, "len": 0})",
       "invalid value: expected key to be a number in quotes"},
      {R"({"bands": {}, "len": -1})", "invalid value: integer `-1`, expected u64"},
  };
  for (const Case& c : cases) {
    auto r = from_json(c.text);
    ASSERT_FALSE(r.ok()) << c.text;
    EXPECT_NE(r.error().find(c.error), std::string::npos) << c.text << " -> " << r.error();
  }
}

TEST(CellStoreTest, ForEachFormulaMeetsTheFormulaCellsInRowMajorOrder) {
  std::mt19937 rng(5);
  CellStore store;
  const FormulaRef formula = std::make_shared<const SavedFormula>(SavedFormula::from_text("1+1"));
  for (int i = 0; i < 3000; ++i) {
    const std::uint32_t row = rng() % 400;
    const std::uint32_t col = rng() % 40;
    Cell cell = num(i);
    if (rng() % 5 == 0) cell.formula = formula;
    store.insert(row, col, std::move(cell));
  }
  // Formulas taken away again leave their chunks holding empty slots.
  for (int i = 0; i < 200; ++i) {
    if (auto cell = store.get_mut(rng() % 400, rng() % 40)) cell->set_formula(nullptr);
  }
  std::vector<CellRef> expected;
  for (auto [pos, cell] : store.iter()) {
    if (cell.has_formula()) expected.push_back(pos);
  }
  std::vector<CellRef> met;
  store.for_each_formula([&](const CellEntry& entry) {
    EXPECT_TRUE(entry.cell.has_formula());
    EXPECT_EQ(store.get(entry.pos)->value(), entry.cell.value());
    met.push_back(entry.pos);
  });
  EXPECT_GT(expected.size(), 100u);
  EXPECT_EQ(met, expected);
}

}  // namespace
}  // namespace store_test
}  // namespace tabloom::model

namespace tabloom::model {
namespace store_test {
namespace {

// Putting whole rows leaves the store that inserting their cells one by one
// in the same order leaves: rows in order (each after every row of its
// chunk) and out of order, columns out of order and repeated, blank cells,
// styles and formulas appearing partway through a chunk, rows long enough
// to split chunks.
TEST(CellStoreTest, PuttingRowsMatchesInsertingTheirCells) {
  std::mt19937 rng(4321);
  auto pick = [&](std::uint32_t n) { return static_cast<std::uint32_t>(rng() % n); };
  const auto formula = std::make_shared<const SavedFormula>(SavedFormula::from_text("=1+1"));
  for (int round = 0; round < 30; ++round) {
    CellStore rows;
    CellStore cells;
    const bool in_order = round % 2 == 0;
    std::uint32_t next_row = pick(100);
    for (int step = 0; step < 120; ++step) {
      const std::uint32_t row = in_order ? (next_row += 1 + pick(3)) : pick(400);
      std::vector<std::pair<std::uint32_t, Cell>> put;
      const std::uint32_t width = pick(round % 3 == 0 ? 300 : 12);
      for (std::uint32_t i = 0; i < width; ++i) {
        const std::uint32_t col = pick(5) == 0 ? pick(width + 1) : i;
        Cell cell;
        switch (pick(6)) {
          case 0: break;  // blank: removes
          case 1: cell.style = 1 + pick(3); break;
          case 2: cell = num(col); cell.formula = formula; break;
          default: cell = num(row * 1000.0 + col); cell.style = pick(4) == 0 ? 2 : 0; break;
        }
        put.emplace_back(col, cell);
      }
      for (const auto& [col, cell] : put) cells.insert(row, col, cell);
      rows.put_row(row, std::move(put));
      ASSERT_EQ(rows.len(), cells.len()) << "round " << round << " step " << step;
    }
    EXPECT_TRUE(CellStore::diff(rows, cells).empty()) << "round " << round;
    EXPECT_EQ(contents(rows), contents(cells));
  }
}

// The walk over multi-cell arrays meets exactly the cells a scan of every
// cell finds, in the same order, after random writes of every kind: cells
// set one by one and by rows, formulas replaced in place, removals, moves of
// rows, columns and parts of rows, cut regions put back, and copies changed
// apart from the store they share blocks with.
TEST(CellStoreTest, TheArrayWalkMeetsEveryMultiCellArrayAScanFinds) {
  std::mt19937 rng(9173);
  auto pick = [&](std::uint32_t n) { return static_cast<std::uint32_t>(rng() % n); };
  const auto plain = std::make_shared<const SavedFormula>(SavedFormula::from_text("=1+1"));
  const auto single = std::make_shared<const SavedFormula>(
      SavedFormula::from_text("=1+1").with_array(RangeRef::make(0, 0, 0, 0)));
  const auto spanning = std::make_shared<const SavedFormula>(
      SavedFormula::from_text("={1,2}").with_array(RangeRef::make(0, 0, 0, 1)));
  auto cell_of = [&](std::uint32_t kind) {
    Cell c = num(kind);
    if (kind == 1) c.formula = plain;
    if (kind == 2) c.formula = single;
    if (kind >= 3) c.formula = spanning;
    return c;
  };
  auto scanned = [](const CellStore& s, std::uint32_t last_row, std::uint32_t last_col) {
    std::vector<CellRef> out;
    for (auto [pos, cell] : s.iter()) {
      const auto& array = cell.formula() ? cell.formula()->array() : std::optional<RangeRef>();
      if (array && !array->is_single_cell() && pos.row <= last_row && pos.col <= last_col) out.push_back(pos);
    }
    return out;
  };
  auto walked = [](const CellStore& s, std::uint32_t last_row, std::uint32_t last_col) {
    std::vector<CellRef> out;
    s.for_each_multi_cell_array(last_row, last_col, [&](const CellEntry& e) { out.push_back(e.pos); });
    return out;
  };
  for (int round = 0; round < 20; ++round) {
    CellStore s;
    CellStore kept;
    for (int step = 0; step < 300; ++step) {
      const std::uint32_t row = pick(300);
      const std::uint32_t col = pick(40);
      switch (pick(9)) {
        case 0: s.remove(row, col); break;
        case 1: {
          std::vector<std::pair<std::uint32_t, Cell>> put;
          for (std::uint32_t c = 0; c < pick(round % 2 == 0 ? 600 : 20); ++c) put.emplace_back(c, cell_of(pick(5)));
          s.put_row(row, std::move(put));
          break;
        }
        case 2:
          if (auto m = s.get_mut(row, col)) m->set_formula(pick(2) == 0 ? spanning : plain);
          break;
        case 3: s.shift_rows(row, static_cast<std::int64_t>(pick(7)) - 3); break;
        case 4: s.shift_columns(col, static_cast<std::int64_t>(pick(5)) - 2); break;
        case 5: s.shift_columns_in_rows(row, row + pick(70), col, static_cast<std::int64_t>(pick(5)) - 2); break;
        case 6: {
          std::vector<TakenRow> taken = s.take_region(row, row + pick(80), col, col + pick(10));
          for (TakenRow& t : taken) s.put_row(t.row + pick(2), std::move(t.cells));
          break;
        }
        case 7: kept = s; break;
        default: s.insert(row, col, cell_of(pick(5))); break;
      }
      const std::uint32_t last_row = pick(3) == 0 ? core::kLastRow : pick(300);
      const std::uint32_t last_col = pick(3) == 0 ? core::kLastCol : pick(40);
      ASSERT_EQ(walked(s, last_row, last_col), scanned(s, last_row, last_col)) << "round " << round << " step " << step;
      ASSERT_EQ(walked(kept, last_row, last_col), scanned(kept, last_row, last_col))
          << "round " << round << " step " << step;
    }
  }
}

}  // namespace
}  // namespace store_test
}  // namespace tabloom::model

namespace tabloom::model {
namespace store_test {
namespace {

// Rows put after every row the store holds take a short way into the last
// chunk; each sequence of rows leaves what inserting each cell leaves, and
// a copy taken between rows keeps what it held: rows in order across bands,
// rows filling chunks, a row again, a row before the last, blank cells,
// columns out of order, repeated or off the sheet, the sheet's last row.
TEST(CellStoreTest, RowsPutAfterEveryRowLeaveWhatInsertingEachCellLeaves) {
  struct Row {
    std::uint32_t row;
    std::vector<std::pair<std::uint32_t, int>> cells;  // (column, n): n < 0 blank, else the number n
  };
  const auto run_of = [](std::uint32_t first, std::uint32_t count, std::uint32_t width, std::uint32_t step = 1) {
    std::vector<Row> rows;
    for (std::uint32_t r = 0; r < count; ++r) {
      Row row{first + r * step, {}};
      for (std::uint32_t c = 0; c < width; ++c) row.cells.emplace_back(c, static_cast<int>(r * 1000 + c));
      rows.push_back(row);
    }
    return rows;
  };
  const auto join = [](std::vector<Row> a, const std::vector<Row>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  const std::vector<std::pair<std::string, std::vector<Row>>> cases = {
      {"one cell a row across bands", run_of(0, 200, 1)},
      {"rows that fill chunks", run_of(3, 12, 300)},
      {"rows just filling a chunk", run_of(0, 8, 64)},
      {"gaps between rows", run_of(1, 40, 3, 7)},
      {"a row again", join(run_of(0, 3, 4), {{2, {{1, -1}, {5, 9}}}, {2, {{0, 7}}}, {3, {{0, 1}}}})},
      {"a row before the last", join(run_of(10, 3, 2), {{5, {{0, 5}}}, {11, {{3, 3}}}, {13, {{0, 1}}}})},
      {"blank cells", {{0, {{0, -1}}}, {1, {{0, 1}, {1, -1}, {2, 2}}}, {2, {{0, -1}, {1, -1}}}, {3, {{4, 4}}}}},
      {"columns out of order, repeated, off the sheet",
       {{0, {{3, 3}, {1, 1}}}, {1, {{2, 2}, {2, 5}, {0, 0}}}, {2, {{core::kMaxCols, 1}, {1, 1}}}, {3, {{1, 1}}}}},
      {"the sheet's last rows", {{core::kLastRow - 2, {{0, 1}}}, {core::kLastRow - 1, {{0, 2}}}, {core::kLastRow, {{1, 3}}}}},
  };
  for (const auto& [name, rows] : cases) {
    SCOPED_TRACE(name);
    CellStore put;
    CellStore inserted;
    std::vector<std::pair<CellStore, CellStore>> copies;
    for (const Row& r : rows) {
      std::vector<std::pair<std::uint32_t, Cell>> cells;
      for (const auto& [col, n] : r.cells) {
        Cell cell = n < 0 ? Cell{} : num(n);
        if (col < core::kMaxCols) inserted.insert(r.row, col, cell);
        cells.emplace_back(col, std::move(cell));
      }
      put.put_row(r.row, std::move(cells));
      ASSERT_EQ(put.len(), inserted.len()) << "row " << r.row;
      copies.emplace_back(put, inserted);
    }
    EXPECT_TRUE(CellStore::diff(put, inserted).empty());
    EXPECT_EQ(contents(put), contents(inserted));
    for (const auto& [copy_put, copy_inserted] : copies) EXPECT_EQ(contents(copy_put), contents(copy_inserted));
  }
}

}  // namespace
}  // namespace store_test
}  // namespace tabloom::model
