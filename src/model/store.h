// The cell store of one worksheet: a sparse, ordered map of the non-blank
// cells, grouped in bands of 64 rows. Bands and the chunks inside them are
// shared blocks: copying a store shares all of them, and a change copies
// only the blocks it touches. Ranges are walked lazily over what is stored.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "core/addr.h"
#include "core/result.h"
#include "core/value.h"
#include "model/cell.h"
#include "model/cellmap_block.h"

namespace tabloom::model {

class CellStore;

// A read-only view of one stored cell; valid until the store is next changed.
class CellView {
 public:
  CellView(const core::Value* value, const FormulaRef* formula, StyleId style)
      : value_(value), formula_(formula), style_(style) {}

  const core::Value& value() const { return *value_; }
  const FormulaRef& formula() const { return *formula_; }
  bool has_formula() const { return *formula_ != nullptr; }
  StyleId style() const { return style_; }
  bool is_filled() const { return !value_->is_empty() || *formula_ != nullptr; }
  std::string input_text() const { return input_text_of(*value_, *formula_); }
  // A copy of the cell (the value's payload and the formula stay shared).
  Cell to_cell() const { return Cell{*value_, *formula_, style_}; }

  bool operator==(const CellView& o) const;
  bool operator==(const Cell& c) const;

 private:
  const core::Value* value_;
  const FormulaRef* formula_;
  StyleId style_;
};

struct CellEntry {
  core::CellRef pos;
  CellView cell;
};

// Write access to one stored cell, from CellStore::get_mut. Every setter
// keeps the blank rule: a cell left blank is removed from the store, after
// which the handle is detached. Valid until another change of the store.
class CellMut {
 public:
  bool attached() const { return chunk_ != nullptr; }
  core::CellRef pos() const { return pos_; }
  const core::Value& value() const;
  StyleId style() const;
  const FormulaRef& formula() const;
  Cell to_cell() const;

  void set_value(core::Value value);
  void set_style(StyleId style);
  void set_formula(FormulaRef formula);

 private:
  friend class CellStore;
  CellMut(CellStore* store, core::CellRef pos, cellmap::Chunk* chunk, std::size_t index)
      : store_(store), pos_(pos), chunk_(chunk), index_(index) {}
  void remove_if_blank();

  CellStore* store_;
  core::CellRef pos_;
  cellmap::Chunk* chunk_;
  std::size_t index_;
};

// Where a lookup found its cell, so that the next lookup near it (the next
// row of a column read down, the next cell of a row) starts there. Every
// hint gives the right answer: one from another store, or from this store
// before it changed, only costs a full search.
struct CellHint {
  std::size_t band = 0;
  std::size_t chunk = static_cast<std::size_t>(-1);
  std::size_t entry = 0;
};

// Sets the values of stored cells visited in row-major order, as a
// write-back of many results does: the bands and chunks are walked once
// instead of searched per cell, and each block is made writable once.
// A position before the last one written is searched for as get_mut would.
// The blank rule holds as for CellMut. Valid until another change of the
// store than through this writer.
class CellValueWriter {
 public:
  explicit CellValueWriter(CellStore& store) : store_(&store) {}
  // Gives the stored cell at (row, col) the value; false when no cell is
  // stored there (nothing is then added).
  bool set_value(std::uint32_t row, std::uint32_t col, core::Value value);
  // Gives the value to the cell whose stored value a reader found at
  // `found`, before this writer's writes, when that cell lies in the block
  // the last write went to (in its own copy, when the write copied the
  // block): no search. False, with nothing written, for a cell elsewhere,
  // for an Empty value, and once a write has removed a cell (the cells
  // after it have moved); set_value then does the write.
  bool set_found_value(const core::Value* found, core::Value& value);

  // The block the last write went to (null before the first write and
  // after a removal), its stamp as of now, its values, and those of the
  // block it was copied from (its own when it was not shared), entry for
  // entry: a reader that kept the address of a value found before the
  // writes finds it again at the same entry of the block written.
  const void* chunk_identity() const { return chunk_; }
  std::uint64_t chunk_stamp() const { return chunk_ == nullptr ? 0 : chunk_->stamp.observe(); }
  const core::Value* chunk_values() const { return chunk_ == nullptr ? nullptr : chunk_->values.data(); }
  const core::Value* source_values() const { return source_values_; }
  std::size_t source_count() const { return source_count_; }
  bool removed_a_cell() const { return removed_; }

 private:
  void forget() {
    chunk_ = nullptr;
    source_values_ = nullptr;
    source_count_ = 0;
  }

  // Where a copy of the block goes when it is shared: a block on the heap
  // is copied into the writer's arenas (the heap for the first few), a
  // block in an arena to the heap. A write-back's copies go where the
  // generation before their source freed its blocks: what the copies of
  // an edit repeated over undo copies free is taken up again by the edit
  // after next, from the heap's free lists or the spare arenas.
  cellmap::ArenaSource* copy_to(const void* block) {
    return cellmap::block_in_arena(block) ? nullptr : &arena_;
  }

  CellStore* store_;
  std::uint32_t band_number_ = 0;
  cellmap::Band* band_ = nullptr;   // writable, of band_number_
  std::size_t chunk_index_ = 0;
  cellmap::Chunk* chunk_ = nullptr; // writable, of band_ at chunk_index_
  std::size_t entry_ = 0;           // in chunk_, at or before the next entry written
  // The values of the block that chunk_ was copied from (chunk_'s own when
  // it was not shared), entry for entry those of chunk_.
  const core::Value* source_values_ = nullptr;
  std::size_t source_count_ = 0;
  bool removed_ = false;  // a write removed a cell
  cellmap::ArenaSource arena_;
};

// A lazy walk over the stored cells of a rectangle, row-major. Rows and
// columns outside the rectangle are skipped by ordered lookups.
class CellCursor {
 public:
  CellCursor() = default;  // exhausted

  bool done() const { return done_; }
  core::CellRef pos() const;
  CellView cell() const;
  CellEntry entry() const { return CellEntry{pos(), cell()}; }
  void next();

 private:
  friend class CellStore;
  CellCursor(const CellStore* store, std::uint32_t r0, std::uint32_t r1, std::uint32_t c0, std::uint32_t c1);
  // Moves to the first stored cell at or after (row, col) in row-major order.
  void seek(std::uint32_t row, std::uint32_t col);
  // From the current position, moves to the first cell inside the rectangle.
  void settle();

  const CellStore* store_ = nullptr;
  std::size_t band_ = 0;
  std::size_t chunk_ = 0;
  std::size_t entry_ = 0;
  std::uint32_t r0_ = 0, r1_ = 0, c0_ = 0, c1_ = 0;
  bool done_ = true;
};

// A range-for view over a CellCursor: `for (auto [pos, cell] : store.iter())`.
class CellRange {
 public:
  class iterator {
   public:
    using value_type = CellEntry;
    using difference_type = std::ptrdiff_t;
    using iterator_concept = std::input_iterator_tag;

    iterator() = default;
    explicit iterator(CellCursor c) : cur_(c) {}
    CellEntry operator*() const { return cur_.entry(); }
    iterator& operator++() {
      cur_.next();
      return *this;
    }
    void operator++(int) { cur_.next(); }
    bool operator==(std::default_sentinel_t) const { return cur_.done(); }

   private:
    CellCursor cur_;
  };

  explicit CellRange(CellCursor c) : start_(c) {}
  iterator begin() const { return iterator(start_); }
  std::default_sentinel_t end() const { return {}; }
  CellCursor cursor() const { return start_; }

 private:
  CellCursor start_;
};

// The cells of one row cut out by CellStore::take_region, in column order.
struct TakenRow {
  std::uint32_t row = 0;
  std::vector<std::pair<std::uint32_t, Cell>> cells;
};

// Block counts and heap bytes of a store, counting each block once.
struct StoreStats {
  std::size_t bands = 0;
  std::size_t chunks = 0;
  std::size_t bytes = 0;  // blocks, their arrays and the band list, by capacity
};

// The cells of one sheet. Positions are (row, column), 0-based; only
// positions on the sheet (rows below 1,048,576, columns below 16,384) are
// stored. Copying a store shares every block; writes copy only the blocks
// they change.
class CellStore {
 public:
  static constexpr std::uint32_t kBandRows = cellmap::kBandRows;

  CellStore() = default;

  std::uint64_t len() const { return len_; }
  bool is_empty() const { return len_ == 0; }

  std::optional<CellView> get(std::uint32_t row, std::uint32_t col) const;
  std::optional<CellView> get(core::CellRef pos) const { return get(pos.row, pos.col); }
  // get(row, col), searched from where the hint points; the hint is moved
  // to the cell found.
  std::optional<CellView> get_near(std::uint32_t row, std::uint32_t col, CellHint& hint) const;
  // Write access to a stored cell; blocks are copied only when one is there.
  std::optional<CellMut> get_mut(std::uint32_t row, std::uint32_t col);
  // A cell is stored there and has a value other than Empty or a formula.
  bool is_filled(std::uint32_t row, std::uint32_t col) const;

  // Stores the cell, replacing any cell there; a blank cell removes the
  // position instead. A position off the sheet stores nothing and gives false.
  bool insert(std::uint32_t row, std::uint32_t col, Cell cell);
  bool insert(core::CellRef pos, Cell cell) { return insert(pos.row, pos.col, std::move(cell)); }
  std::optional<Cell> remove(std::uint32_t row, std::uint32_t col);
  std::optional<Cell> remove(core::CellRef pos) { return remove(pos.row, pos.col); }
  // Removes every cell inside the range; returned row-major.
  std::vector<std::pair<core::CellRef, Cell>> remove_range(const core::RangeRef& range);

  // Every stored cell, row-major.
  CellRange iter() const;
  // The stored cells inside the range, row-major; only the range's bands are
  // visited and rows and columns are found by ordered lookups.
  CellRange iter_range(const core::RangeRef& range) const;
  // The cells of one row from first_col to last_col (inclusive), in column order.
  CellRange iter_row(std::uint32_t row, std::uint32_t first_col, std::uint32_t last_col) const;

  // Calls visit(CellEntry) for every cell with a formula, row-major, as
  // iter() would meet them; blocks that hold no formula are skipped whole.
  template <class Visit>
  void for_each_formula(Visit&& visit) const {
    for (const cellmap::BandSlot& slot : bands_) {
      for (const cellmap::Ref<cellmap::Chunk>& chunk : slot.band->chunks) {
        const cellmap::Chunk& c = *chunk;
        for (std::size_t i = 0; i < c.formulas.size(); ++i) {
          if (!c.formulas[i]) continue;
          const std::uint32_t key = c.keys[i];
          visit(CellEntry{core::CellRef{(slot.number << cellmap::kBandShift) + cellmap::key_row_offset(key),
                                        cellmap::key_col(key)},
                          CellView(&c.values[i], &c.formulas[i], c.style_at(i))});
        }
      }
    }
  }

  // Calls visit(block) for every block of stored cells that holds a formula,
  // in row order. A block gives `count` cells side by side: each one's key
  // in its band, value and formula (null for a cell without one), so that a
  // walk over every formula of a sheet reads them a block at a time.
  struct FormulaBlock {
    std::uint32_t first_row = 0;  // the first row of the band
    const std::uint32_t* keys = nullptr;
    const core::Value* values = nullptr;
    const FormulaRef* formulas = nullptr;
    std::size_t count = 0;
    const cellmap::Chunk* chunk = nullptr;  // the block itself
    std::uint32_t band = 0;                 // its band's number
    // The block's identity and its stamp (see ChunkStamp).
    const void* identity() const { return chunk; }
    std::uint64_t stamp() const { return chunk->stamp.observe(); }
    core::CellRef pos(std::size_t i) const {
      return core::CellRef{first_row + cellmap::key_row_offset(keys[i]), cellmap::key_col(keys[i])};
    }
  };
  template <class Visit>
  void for_each_formula_block(Visit&& visit) const {
    for (std::size_t b = 0; b < bands_.size(); ++b) {
      fetch_bands_ahead(b);
      const cellmap::BandSlot& slot = bands_[b];
      for (const cellmap::Ref<cellmap::Chunk>& chunk : slot.band->chunks) {
        const cellmap::Chunk& c = *chunk;
        if (c.formulas.empty()) continue;
        visit(FormulaBlock{slot.number << cellmap::kBandShift, c.keys.data(), c.values.data(), &c.formulas[0],
                           c.size(), &c, slot.number});
      }
    }
  }

  // Calls visit(band number, identity, stamp) for every block of stored
  // cells, in row order, without handing a stamp out: visit gets the
  // chunk's stamp as a ChunkStamp to test with is().
  template <class Visit>
  void for_each_chunk_stamp(Visit&& visit) const {
    for (std::size_t b = 0; b < bands_.size(); ++b) {
      const std::size_t n = bands_.size();
      if (b + 4 < n) __builtin_prefetch(bands_[b + 4].band.get());
      if (b + 2 < n) __builtin_prefetch(bands_[b + 2].band->chunks.data());
      if (b + 1 < n && !bands_[b + 1].band->chunks.empty()) __builtin_prefetch(bands_[b + 1].band->chunks.front().get());
      const cellmap::BandSlot& slot = bands_[b];
      for (const cellmap::Ref<cellmap::Chunk>& chunk : slot.band->chunks) {
        visit(slot.number, static_cast<const void*>(chunk.get()), chunk->stamp);
      }
    }
  }

  // Calls visit(CellEntry) for every cell in rows 0..=last_row and columns
  // 0..=last_col whose formula is an array entered over more than one cell,
  // row-major. Only chunks marked as possibly holding one are read, so a
  // sheet of plain values or ordinary formulas costs a step per chunk.
  template <class Visit>
  void for_each_multi_cell_array(std::uint32_t last_row, std::uint32_t last_col, Visit&& visit) const {
    for (const cellmap::BandSlot& slot : bands_) {
      const std::uint32_t first_row = slot.number << cellmap::kBandShift;
      if (first_row > last_row) return;
      for (const cellmap::Ref<cellmap::Chunk>& chunk : slot.band->chunks) {
        const cellmap::Chunk& c = *chunk;
        if (!c.may_hold_arrays) continue;
        for (std::size_t i = 0; i < c.formulas.size(); ++i) {
          const std::uint32_t key = c.keys[i];
          const core::CellRef pos{first_row + cellmap::key_row_offset(key), cellmap::key_col(key)};
          if (pos.row > last_row) return;
          if (pos.col > last_col || !cellmap::is_multi_cell_array(c.formulas[i])) continue;
          visit(CellEntry{pos, CellView(&c.values[i], &c.formulas[i], c.style_at(i))});
        }
      }
    }
  }

  // Calls visit(CellEntry) for every stored cell, row-major, as iter() would
  // meet them, while it returns true: one step per cell, without the
  // cursor's range checks.
  template <class Visit>
  void for_each_cell_while(Visit&& visit) const {
    for (const cellmap::BandSlot& slot : bands_) {
      const std::uint32_t first_row = slot.number << cellmap::kBandShift;
      for (const cellmap::Ref<cellmap::Chunk>& chunk : slot.band->chunks) {
        const cellmap::Chunk& c = *chunk;
        for (std::size_t i = 0; i < c.size(); ++i) {
          const std::uint32_t key = c.keys[i];
          if (!visit(CellEntry{core::CellRef{first_row + cellmap::key_row_offset(key), cellmap::key_col(key)},
                               CellView(&c.values[i], &c.formula_at(i), c.style_at(i))}))
            return;
        }
      }
    }
  }

  // The smallest range holding every stored cell; none when empty.
  std::optional<core::RangeRef> bounds() const;

  // The positions whose cells differ: band by band, first the positions of
  // a's cells that b lacks or holds differently, then those only b holds.
  // Blocks that both stores share are skipped without comparing cells.
  static std::vector<core::CellRef> diff(const CellStore& a, const CellStore& b);

  // Moves for inserting and deleting rows, columns and cells. A negative
  // delta moves up or left; cells moved off the sheet are dropped; moved
  // cells replace cells at their destination.
  void shift_rows(std::uint32_t first_row, std::int64_t delta);
  void shift_columns(std::uint32_t first_col, std::int64_t delta);
  void shift_columns_in_rows(std::uint32_t row_a, std::uint32_t row_b, std::uint32_t first_col,
                             std::int64_t delta);
  void shift_rows_in_columns(std::uint32_t col_a, std::uint32_t col_b, std::uint32_t first_row,
                             std::int64_t delta);

  // Cuts the rectangle r0..=r1 x c0..=c1 out, row by row (columns beyond the
  // sheet are accepted and mean "to the last column").
  std::vector<TakenRow> take_region(std::uint32_t r0, std::uint32_t r1, std::uint32_t c0, std::uint32_t c1);
  // Merges one row's cells back: each cell replaces or adds; a blank cell
  // removes the cell at its column. `cells` must be in ascending column order.
  void put_row(std::uint32_t row, std::vector<std::pair<std::uint32_t, Cell>> cells);
  // The same with the cells moved out of storage the caller keeps (a reader
  // filling one buffer row after row).
  void put_row(std::uint32_t row, std::span<std::pair<std::uint32_t, Cell>> cells);

  // {"bands": {"0": {"rows": {"0": {"0": cell, ...}}}}, "len": n}.
  void write_json(core::json::Writer& w) const;
  // Rebuilds the store by inserting every cell read: band numbers and the
  // count are not trusted, blank cells are dropped, and a row or column key
  // off the sheet is refused.
  static core::Result<CellStore> read_json(core::json::Source& src);

  // Introspection for tests and measurements.
  std::size_t band_count() const { return bands_.size(); }
  // Identity of a band's shared block, or null when the band is absent.
  const void* band_identity(std::uint32_t band) const;
  // Identities of every band and chunk block, in order.
  std::vector<const void*> block_identities() const;
  // Identities of every chunk's key list, in order.
  std::vector<const void*> key_identities() const;
  StoreStats stats() const;

 private:
  friend class CellCursor;
  friend class CellMut;
  friend class CellValueWriter;

  struct Found {
    std::size_t band;
    std::size_t chunk;
    std::size_t entry;
  };
  std::optional<Found> find(std::uint32_t row, std::uint32_t col) const;
  // Index of the band slot, or the insertion point.
  std::size_t band_lower_bound(std::uint32_t number) const;
  cellmap::Band* band_for_write(std::uint32_t number);
  void erase_at(const Found& at);
  // Inserts a cell whose row has no cell yet into the band.
  void insert_new_row(cellmap::Band& band, std::uint32_t row_offset, std::uint32_t col, Cell&& cell);
  void drop_band_if_empty(std::uint32_t number);
  bool append_row_after_all(std::uint32_t number, std::uint32_t offset, std::span<std::pair<std::uint32_t, Cell>> cells);
  template <class Emit>
  void extract(std::uint32_t r0, std::uint32_t r1, std::uint32_t c0, std::uint32_t c1, Emit&& emit);
  bool shift_bands_whole(std::uint32_t first_row, std::int64_t delta);
  bool shift_rows_rebuild(std::uint32_t first_row, std::int64_t delta);

  // A walk over the bands reaches each band's first chunk through three
  // blocks of the heap, and its keys and formulas through two more: they are
  // fetched in stages a few bands ahead of the one walked, each stage
  // reading what the one before fetched. Nothing is read that the walk
  // would not read anyway.
  void fetch_bands_ahead(std::size_t b) const {
    const std::size_t n = bands_.size();
    if (b + 6 < n) __builtin_prefetch(bands_[b + 6].band.get());
    if (b + 4 < n) __builtin_prefetch(bands_[b + 4].band->chunks.data());
    if (b + 2 < n && !bands_[b + 2].band->chunks.empty()) {
      __builtin_prefetch(bands_[b + 2].band->chunks.front().get());
    }
    if (b + 1 < n && !bands_[b + 1].band->chunks.empty()) {
      const cellmap::Chunk& next = *bands_[b + 1].band->chunks.front();
      __builtin_prefetch(next.keys.data());
      __builtin_prefetch(next.formulas.block());
    }
  }

  std::vector<cellmap::BandSlot> bands_;
  std::uint64_t len_ = 0;
};

}  // namespace tabloom::model
