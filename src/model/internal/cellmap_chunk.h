// Internal helpers of the cell store that work on one band or chunk: row
// lookups by ordered search, moving cells in and out of the columnar
// arrays, and building a chunk's arrays afresh. Included only by the
// store's .cpp files.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <utility>
#include <vector>

#include "model/cellmap_block.h"

namespace tabloom::model::cellmap {

inline constexpr std::size_t kNone = static_cast<std::size_t>(-1);

// Index of the last chunk whose first row is at or before the row offset,
// or kNone. The row, when stored, lies in that chunk.
inline std::size_t chunk_for_row(const Band& band, std::uint32_t row_offset) {
  auto it = std::upper_bound(band.chunks.begin(), band.chunks.end(), row_offset,
                             [](std::uint32_t r, const Ref<Chunk>& c) { return r < c->first_row_offset(); });
  if (it == band.chunks.begin()) return kNone;
  return static_cast<std::size_t>(it - band.chunks.begin()) - 1;
}

// [first, last) of the row's entries in the chunk (empty when absent).
inline std::pair<std::size_t, std::size_t> row_span(const Chunk& c, std::uint32_t row_offset) {
  auto b = std::lower_bound(c.keys.begin(), c.keys.end(), make_key(row_offset, 0));
  auto e = std::lower_bound(b, c.keys.end(), row_end_key(row_offset));
  return {static_cast<std::size_t>(b - c.keys.begin()), static_cast<std::size_t>(e - c.keys.begin())};
}

inline std::size_t lower_index(const Chunk& c, std::size_t from, std::uint32_t key) {
  return static_cast<std::size_t>(std::lower_bound(c.keys.begin() + static_cast<std::ptrdiff_t>(from), c.keys.end(), key) -
                                  c.keys.begin());
}

// True when the chunk holds a cell in rows lo..=hi (offsets) and columns
// c0..=c1, found by ordered lookups row by row.
inline bool has_cells_in(const Chunk& c, std::uint32_t lo, std::uint32_t hi, std::uint32_t c0, std::uint32_t c1) {
  if (c.keys.empty() || c.last_row_offset() < lo || c.first_row_offset() > hi) return false;
  std::size_t i = lower_index(c, 0, make_key(lo, 0));
  if (c0 == 0 && c1 == kColMask) return i < c.size() && key_row_offset(c.keys[i]) <= hi;
  while (i < c.size()) {
    const std::uint32_t r = key_row_offset(c.keys[i]);
    if (r > hi) return false;
    const std::size_t j = lower_index(c, i, make_key(r, c0));
    if (j < c.size() && c.keys[j] <= make_key(r, c1)) return true;
    i = lower_index(c, j, row_end_key(r));
  }
  return false;
}

// Moves the cell at index i out of the chunk's arrays (the slot is left
// hollow; the caller erases or overwrites it).
inline Cell take_cell(Chunk& c, std::size_t i) {
  Cell cell;
  cell.value = std::move(c.values[i]);
  if (!c.formulas.empty()) cell.formula = std::move(c.formulas[i]);
  cell.style = c.style_at(i);
  return cell;
}

inline void set_style_at(Chunk& c, std::size_t i, StyleId style) {
  if (c.styles.empty()) {
    if (style == 0) return;
    c.styles.assign(c.size(), 0);
  }
  c.styles[i] = style;
}

inline void set_formula_at(Chunk& c, std::size_t i, FormulaRef formula) {
  if (is_multi_cell_array(formula)) c.may_hold_arrays = true;
  if (c.formulas.empty()) {
    if (!formula) return;
    c.formulas.resize(c.size());
  }
  c.formulas[i] = std::move(formula);
}

// Overwrites slot i with the cell.
inline void store_cell(Chunk& c, std::size_t i, Cell&& cell) {
  c.values[i] = std::move(cell.value);
  set_style_at(c, i, cell.style);
  set_formula_at(c, i, std::move(cell.formula));
}

// Inserts a cell before index i.
inline void insert_cell(Chunk& c, std::size_t i, std::uint32_t key, Cell&& cell) {
  const std::size_t n = c.size();
  const auto at = static_cast<std::ptrdiff_t>(i);
  c.keys.insert(i, key);
  c.values.insert(c.values.begin() + at, std::move(cell.value));
  if (!c.styles.empty() || cell.style != 0) {
    if (c.styles.empty()) c.styles.assign(n, 0);
    c.styles.insert(c.styles.begin() + at, cell.style);
  }
  if (!c.formulas.empty() || cell.formula) {
    if (is_multi_cell_array(cell.formula)) c.may_hold_arrays = true;
    if (c.formulas.empty()) c.formulas.resize(n);
    c.formulas.insert(c.formulas.begin() + at, std::move(cell.formula));
  }
}

// Adds a cell after the chunk's last: insert_cell at the end.
inline void append_cell(Chunk& c, std::uint32_t key, Cell&& cell) {
  const std::size_t n = c.size();
  c.keys.push_back(key);
  c.values.push_back(std::move(cell.value));
  if (!c.styles.empty() || cell.style != 0) {
    if (c.styles.empty()) c.styles.assign(n, 0);
    c.styles.push_back(cell.style);
  }
  if (!c.formulas.empty() || cell.formula) {
    if (is_multi_cell_array(cell.formula)) c.may_hold_arrays = true;
    if (c.formulas.empty()) c.formulas.resize(n);
    c.formulas.push_back(std::move(cell.formula));
  }
}

inline void erase_entries(Chunk& c, std::size_t i, std::size_t j) {
  const auto a = static_cast<std::ptrdiff_t>(i);
  const auto b = static_cast<std::ptrdiff_t>(j);
  c.keys.erase(i, j);
  c.values.erase(c.values.begin() + a, c.values.begin() + b);
  if (!c.styles.empty()) c.styles.erase(c.styles.begin() + a, c.styles.begin() + b);
  if (!c.formulas.empty()) c.formulas.erase(c.formulas.begin() + a, c.formulas.begin() + b);
}

// Builds a chunk's arrays entry by entry, in key order; styles and formulas
// are allocated only once an entry needs them.
class ChunkBuilder {
 public:
  void reserve(std::size_t n) {
    keys_.reserve(n);
    values_.reserve(n);
  }
  std::size_t size() const { return keys_.size(); }

  void push(std::uint32_t key, core::Value&& value, StyleId style, FormulaRef&& formula) {
    const std::size_t n = keys_.size();
    keys_.push_back(key);
    values_.push_back(std::move(value));
    if (!styles_.empty() || style != 0) {
      if (styles_.empty()) styles_.assign(n, 0);
      styles_.push_back(style);
    }
    if (!formulas_.empty() || formula) {
      if (is_multi_cell_array(formula)) arrays_ = true;
      if (formulas_.empty()) formulas_.resize(n);
      formulas_.push_back(std::move(formula));
    }
  }
  // Moves entry i of `c` in under a (possibly new) key.
  void push_from(Chunk& c, std::size_t i, std::uint32_t key) {
    FormulaRef f = c.formulas.empty() ? FormulaRef() : std::move(c.formulas[i]);
    push(key, std::move(c.values[i]), c.style_at(i), std::move(f));
  }
  // Copies entry i of `c` in under a (possibly new) key.
  void push_copy(const Chunk& c, std::size_t i, std::uint32_t key) {
    push(key, core::Value(c.values[i]), c.style_at(i), FormulaRef(c.formula_at(i)));
  }
  void push_cell(std::uint32_t key, Cell&& cell) {
    push(key, std::move(cell.value), cell.style, std::move(cell.formula));
  }
  // Moves every entry of [i, j) of `c` in unchanged.
  void push_range(Chunk& c, std::size_t i, std::size_t j) {
    for (std::size_t k = i; k < j; ++k) push_from(c, k, c.keys[k]);
  }

  // Replaces the entries [first, last) of `c` with the built ones (which
  // must fit the key order there) and empties the builder.
  void splice_into(Chunk& c, std::size_t first, std::size_t last) {
    const std::size_t n = c.size();
    const std::size_t k = keys_.size();
    if (!c.styles.empty() || !styles_.empty()) {
      if (c.styles.empty()) c.styles.assign(n, 0);
      if (styles_.empty()) styles_.assign(k, 0);
      replace_range(c.styles, first, last, styles_);
    }
    if (!c.formulas.empty() || !formulas_.empty()) {
      if (c.formulas.empty()) c.formulas.resize(n);
      if (formulas_.empty()) formulas_.resize(k);
      replace_range(c.formulas.own(), first, last, formulas_);
    }
    c.keys.edit([&](KeyList::Vector& v) { replace_range(v, first, last, keys_); });
    replace_range(c.values, first, last, values_);
    c.may_hold_arrays = c.may_hold_arrays || arrays_;
    keys_.clear();
    values_.clear();
    styles_.clear();
    formulas_.clear();
    arrays_ = false;
  }

  // Replaces the chunk's arrays with the built ones.
  void install(Chunk& c) {
    c.keys = std::move(keys_);
    c.values = std::move(values_);
    c.styles = std::move(styles_);
    c.formulas = std::move(formulas_);
    c.may_hold_arrays = arrays_;
    keys_.clear();
    values_.clear();
    styles_.clear();
    formulas_.clear();
    arrays_ = false;
  }

 private:
  template <class V>
  static void replace_range(V& v, std::size_t first, std::size_t last, V& with) {
    const std::size_t common = std::min(last - first, with.size());
    std::move(with.begin(), with.begin() + static_cast<std::ptrdiff_t>(common),
              v.begin() + static_cast<std::ptrdiff_t>(first));
    const auto at = v.begin() + static_cast<std::ptrdiff_t>(first + common);
    if (with.size() > common) {
      v.insert(at, std::make_move_iterator(with.begin() + static_cast<std::ptrdiff_t>(common)),
               std::make_move_iterator(with.end()));
    } else {
      v.erase(at, v.begin() + static_cast<std::ptrdiff_t>(last));
    }
  }

  std::vector<std::uint32_t> keys_;
  ValueVector values_;
  std::vector<StyleId> styles_;
  std::vector<FormulaRef> formulas_;
  bool arrays_ = false;
};

// Rebuilds one chunk of a band: entries are moved out when no other store
// shares the chunk and copied otherwise (so a shared chunk is read once,
// never copied whole first); finish() puts the rebuilt arrays into the same
// block, or into a new block that replaces a shared one.
class ChunkRewrite {
 public:
  explicit ChunkRewrite(Ref<Chunk>& ref)
      : ref_(ref), own_(ref.unique() ? ref.mutate() : nullptr), src_(*ref) {
    b_.reserve(src_.size());
  }
  const Chunk& source() const { return src_; }
  // Keeps entry i under `key`.
  void keep(std::size_t i, std::uint32_t key) {
    if (own_) {
      b_.push_from(*own_, i, key);
    } else {
      b_.push_copy(src_, i, key);
    }
  }
  void keep_range(std::size_t i, std::size_t j) {
    for (std::size_t k = i; k < j; ++k) keep(k, src_.keys[k]);
  }
  // Entry i as a cell, leaving it out of the rebuilt chunk.
  Cell take(std::size_t i) {
    if (own_) return take_cell(*own_, i);
    return Cell{src_.values[i], src_.formula_at(i), src_.style_at(i)};
  }
  void finish() {
    if (own_) {
      b_.install(*own_);
      return;
    }
    Ref<Chunk> fresh = Ref<Chunk>::make();
    b_.install(*fresh.mutate());
    ref_ = std::move(fresh);
  }

 private:
  Ref<Chunk>& ref_;
  Chunk* own_;
  const Chunk& src_;
  ChunkBuilder b_;
};

}  // namespace tabloom::model::cellmap
