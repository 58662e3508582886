// The cell store: point access, insertion and removal with copy on write of
// the bands and chunks they touch, cutting and merging rows, and bounds.
#include "model/store.h"

#include <algorithm>
#include <cassert>
#include <string>

#include "formula/ast.h"
#include "model/internal/cellmap_chunk.h"

namespace tabloom::model {

using namespace cellmap;
using core::CellRef;
using core::RangeRef;
using core::Value;

namespace {

bool on_sheet(std::uint32_t row, std::uint32_t col) { return row < core::kMaxRows && col < core::kMaxCols; }

// Splits chunks of more than one row that grew past the chunk size, at a
// row boundary, until every chunk from `ci` fits. A chunk that grew at its
// last row while it ends the band sheds just that row (rows written in
// order then fill chunks); others split near the middle. The part that
// stays gives back its spare capacity.
void split_if_large(Band& band, std::size_t ci, std::uint32_t grown_row) {
  std::size_t end = ci + 1;
  while (ci < end && ci < band.chunks.size()) {
    const Chunk& rc = *band.chunks[ci];
    if (rc.size() <= kChunkCells || rc.first_row_offset() == rc.last_row_offset()) {
      ++ci;
      continue;
    }
    std::size_t at;
    if (ci + 1 == band.chunks.size() && grown_row == rc.last_row_offset()) {
      at = row_span(rc, grown_row).first;
    } else {
      const std::size_t mid = rc.size() / 2;
      const auto [row_first, row_last] = row_span(rc, key_row_offset(rc.keys[mid]));
      if (row_first == 0) {
        at = row_last;
      } else if (row_last == rc.size()) {
        at = row_first;
      } else {
        at = (mid - row_first <= row_last - mid) ? row_first : row_last;
      }
    }
    Chunk* c = band.chunks[ci].mutate();
    Ref<Chunk> tail = Ref<Chunk>::make();
    ChunkBuilder b;
    b.reserve(c->size() - at);
    b.push_range(*c, at, c->size());
    b.install(*tail.mutate());
    erase_entries(*c, at, c->size());
    c->keys.shrink_to_fit();
    c->values.shrink_to_fit();
    c->styles.shrink_to_fit();
    c->formulas.shrink_to_fit();
    band.chunks.insert(band.chunks.begin() + static_cast<std::ptrdiff_t>(ci) + 1, std::move(tail));
    end = ci + 2;  // both parts may still be too large
  }
}

}  // namespace

// ---- CellView / CellMut ----

bool CellView::operator==(const CellView& o) const {
  return style_ == o.style_ && *value_ == *o.value_ && same_formula(*formula_, *o.formula_);
}

bool CellView::operator==(const Cell& c) const {
  return style_ == c.style && *value_ == c.value && same_formula(*formula_, c.formula);
}

const Value& CellMut::value() const { return chunk_->values[index_]; }
StyleId CellMut::style() const { return chunk_->style_at(index_); }
const FormulaRef& CellMut::formula() const { return chunk_->formula_at(index_); }
Cell CellMut::to_cell() const { return Cell{value(), formula(), style()}; }

void CellMut::set_value(Value value) {
  if (!chunk_) return;
  chunk_->stamp.forget();
  chunk_->values[index_] = std::move(value);
  remove_if_blank();
}

void CellMut::set_style(StyleId style) {
  if (!chunk_) return;
  chunk_->stamp.forget();
  set_style_at(*chunk_, index_, style);
  remove_if_blank();
}

void CellMut::set_formula(FormulaRef formula) {
  if (!chunk_) return;
  chunk_->stamp.forget();
  set_formula_at(*chunk_, index_, std::move(formula));
  remove_if_blank();
}

void CellMut::remove_if_blank() {
  if (!chunk_->values[index_].is_empty() || chunk_->formula_at(index_) || chunk_->style_at(index_) != 0)
    return;
  chunk_ = nullptr;
  store_->remove(pos_.row, pos_.col);
}

// ---- lookups ----

std::size_t CellStore::band_lower_bound(std::uint32_t number) const {
  if (bands_.empty() || number <= bands_.front().number) return 0;
  // Band numbers rise by at least one a slot, so the band sits at most
  // (number - first) slots in, and exactly there on a sheet without empty
  // bands before it: tried first, then searched for below it.
  const std::size_t guess = number - bands_.front().number;
  if (guess < bands_.size() && bands_[guess].number == number) return guess;
  const auto end = bands_.begin() + static_cast<std::ptrdiff_t>(std::min(guess, bands_.size()));
  auto it = std::lower_bound(bands_.begin(), end, number,
                             [](const BandSlot& s, std::uint32_t n) { return s.number < n; });
  return static_cast<std::size_t>(it - bands_.begin());
}

std::optional<CellStore::Found> CellStore::find(std::uint32_t row, std::uint32_t col) const {
  if (!on_sheet(row, col)) return std::nullopt;
  const std::uint32_t number = row >> kBandShift;
  const std::size_t bi = band_lower_bound(number);
  if (bi == bands_.size() || bands_[bi].number != number) return std::nullopt;
  const Band& band = *bands_[bi].band;
  const std::uint32_t offset = row & (kBandRows - 1);
  const std::size_t ci = chunk_for_row(band, offset);
  if (ci == kNone) return std::nullopt;
  const Chunk& c = *band.chunks[ci];
  const std::uint32_t key = make_key(offset, col);
  const std::size_t i = lower_index(c, 0, key);
  if (i == c.size() || c.keys[i] != key) return std::nullopt;
  return Found{bi, ci, i};
}

std::optional<CellView> CellStore::get(std::uint32_t row, std::uint32_t col) const {
  const auto f = find(row, col);
  if (!f) return std::nullopt;
  const Chunk& c = *bands_[f->band].band->chunks[f->chunk];
  return CellView(&c.values[f->entry], &c.formula_at(f->entry), c.style_at(f->entry));
}

std::optional<CellView> CellStore::get_near(std::uint32_t row, std::uint32_t col, CellHint& hint) const {
  if (!on_sheet(row, col)) return std::nullopt;
  const std::uint32_t number = row >> kBandShift;
  const std::uint32_t offset = row & (kBandRows - 1);
  const std::uint32_t key = make_key(offset, col);
  if (hint.band >= bands_.size() || bands_[hint.band].number != number) {
    const std::size_t bi = band_lower_bound(number);
    if (bi == bands_.size() || bands_[bi].number != number) return std::nullopt;
    hint.band = bi;
    hint.chunk = kNone;
  }
  const Band& band = *bands_[hint.band].band;
  // A chunk holding rows on both sides of the row (or the row itself) is
  // the one chunk that may hold it.
  if (hint.chunk >= band.chunks.size() || offset < band.chunks[hint.chunk]->first_row_offset() ||
      offset > band.chunks[hint.chunk]->last_row_offset()) {
    const std::size_t ci = chunk_for_row(band, offset);
    if (ci == kNone) return std::nullopt;
    hint.chunk = ci;
    hint.entry = 0;
  }
  const Chunk& c = *band.chunks[hint.chunk];
  // The cell found last, read again (several formulas of a row read one
  // input), or one after it.
  if (hint.entry < c.size() && c.keys[hint.entry] == key) {
    return CellView(&c.values[hint.entry], &c.formula_at(hint.entry), c.style_at(hint.entry));
  }
  const std::size_t from = hint.entry < c.size() && c.keys[hint.entry] < key ? hint.entry + 1 : 0;
  std::size_t i = from;
  const std::size_t stop = std::min(c.size(), from + 8);
  while (i < stop && c.keys[i] < key) ++i;
  if (i == stop && i < c.size()) i = lower_index(c, i, key);
  if (i == c.size() || c.keys[i] != key) return std::nullopt;
  hint.entry = i;
  return CellView(&c.values[i], &c.formula_at(i), c.style_at(i));
}

bool CellStore::is_filled(std::uint32_t row, std::uint32_t col) const {
  const auto v = get(row, col);
  return v && v->is_filled();
}

std::optional<CellMut> CellStore::get_mut(std::uint32_t row, std::uint32_t col) {
  const auto f = find(row, col);
  if (!f) return std::nullopt;
  Band* band = bands_[f->band].band.mutate();
  Chunk* c = band->chunks[f->chunk].mutate();
  return CellMut(this, CellRef{row, col}, c, f->entry);
}

// ---- ordered value writes ----

bool CellValueWriter::set_value(std::uint32_t row, std::uint32_t col, Value value) {
  if (!on_sheet(row, col)) return false;
  const std::uint32_t number = row >> kBandShift;
  const std::uint32_t offset = row & (kBandRows - 1);
  const std::uint32_t key = make_key(offset, col);
  std::size_t from = 0;
  bool near = false;
  if (chunk_ != nullptr && number == band_number_ && offset >= chunk_->first_row_offset() &&
      offset <= chunk_->last_row_offset()) {
    if (chunk_->keys[entry_] < key) {
      from = entry_ + 1;
      near = true;
    }
  } else if (chunk_ == nullptr || number != band_number_) {
    const std::size_t bi = store_->band_lower_bound(number);
    if (bi == store_->bands_.size() || store_->bands_[bi].number != number) return false;
    {
      cellmap::ArenaScope scope(copy_to(store_->bands_[bi].band.get()));
      band_ = store_->bands_[bi].band.mutate();
    }
    band_number_ = number;
    chunk_ = nullptr;
  }
  if (!near) {
    const std::size_t ci = chunk_for_row(*band_, offset);
    if (ci == kNone) return false;
    if (chunk_ == nullptr || ci != chunk_index_) {
      chunk_index_ = ci;
      // A block shared with a snapshot stays alive there once copied, so
      // the values found in it earlier still lie where they were found.
      const Chunk& before = *band_->chunks[ci];
      source_values_ = before.values.data();
      source_count_ = before.values.size();
      cellmap::ArenaScope scope(copy_to(&before));
      chunk_ = band_->chunks[ci].mutate();
      entry_ = 0;
    }
  }
  Chunk& c = *chunk_;
  // The next position written is mostly a few entries on (the values beside
  // a block of formulas in between): stepped to, then searched by halves.
  std::size_t i = from;
  const std::size_t stop = std::min(c.size(), from + 4);
  while (i < stop && c.keys[i] < key) ++i;
  if (i == stop && i < c.size()) i = lower_index(c, i, key);
  if (i == c.size() || c.keys[i] != key) return false;
  entry_ = i;
  if (value.is_empty() && !c.formula_at(i) && c.style_at(i) == 0) {
    // The cell becomes blank and leaves the store, which changes its blocks.
    forget();
    band_ = nullptr;
    removed_ = true;
    store_->remove(row, col);
    return true;
  }
  c.values[i] = std::move(value);
  return true;
}

bool CellValueWriter::set_found_value(const Value* found, Value& value) {
  if (chunk_ == nullptr || removed_ || value.is_empty() || source_values_ == nullptr) return false;
  const auto at = reinterpret_cast<std::uintptr_t>(found);
  const auto first = reinterpret_cast<std::uintptr_t>(source_values_);
  if (at < first || at >= first + source_count_ * sizeof(Value) || (at - first) % sizeof(Value) != 0) return false;
  const std::size_t i = (at - first) / sizeof(Value);
  if (i >= chunk_->values.size()) return false;
  chunk_->values[i] = std::move(value);
  entry_ = i;
  return true;
}

// ---- insertion and removal ----

Band* CellStore::band_for_write(std::uint32_t number) {
  if (bands_.empty() || bands_.back().number < number) {
    bands_.push_back(BandSlot{number, Ref<Band>::make()});
    return bands_.back().band.mutate();
  }
  if (bands_.back().number == number) return bands_.back().band.mutate();
  const std::size_t bi = band_lower_bound(number);
  if (bands_[bi].number != number)
    bands_.insert(bands_.begin() + static_cast<std::ptrdiff_t>(bi), BandSlot{number, Ref<Band>::make()});
  return bands_[bi].band.mutate();
}

void CellStore::drop_band_if_empty(std::uint32_t number) {
  const std::size_t bi = band_lower_bound(number);
  if (bi < bands_.size() && bands_[bi].number == number && bands_[bi].band->chunks.empty())
    bands_.erase(bands_.begin() + static_cast<std::ptrdiff_t>(bi));
}

namespace {

// Chooses the chunk that takes a row the band does not hold yet, `count`
// cells long, creating an empty chunk when no neighbour has room. The
// chunk before the row must take it when that chunk also holds later rows.
std::size_t chunk_for_new_row(Band& band, std::uint32_t row_offset, std::size_t count) {
  const std::size_t before = chunk_for_row(band, row_offset);
  if (before != kNone) {
    const Chunk& p = *band.chunks[before];
    if (p.last_row_offset() > row_offset || p.size() + count <= kChunkCells) return before;
  }
  const std::size_t after = before == kNone ? 0 : before + 1;
  if (after < band.chunks.size() && band.chunks[after]->size() + count <= kChunkCells) return after;
  band.chunks.insert(band.chunks.begin() + static_cast<std::ptrdiff_t>(after), Ref<Chunk>::make());
  return after;
}

// Makes room in the chunk for a row of `count` cells appended at its end.
// Rows read in order are mostly alike: a row that directly follows the
// chunk's last one takes room for as many such rows as the band and the
// chunk size leave, so a chunk filled row by row is allocated about once
// instead of growing by doubling, and its values are seldom moved; other
// rows grow it by doubling.
void reserve_for_appended_row(Chunk& c, std::uint32_t row_offset, std::size_t count) {
  const std::size_t need = c.size() + count;
  if (need <= c.keys.capacity() && need <= c.values.capacity()) return;
  std::size_t room = std::max(need, 2 * c.keys.capacity());
  if (!c.keys.empty() && c.last_row_offset() + 1 == row_offset) {
    const std::size_t like_rows = std::size_t{kBandRows} - row_offset;
    room = std::max(need, std::min(kChunkCells, c.size() + count * like_rows));
  }
  c.keys.reserve(room);
  c.values.reserve(room);
  if (!c.styles.empty()) c.styles.reserve(room);
  if (!c.formulas.empty()) c.formulas.reserve(room);
}

}  // namespace

void CellStore::insert_new_row(Band& band, std::uint32_t row_offset, std::uint32_t col, Cell&& cell) {
  const std::size_t ci = chunk_for_new_row(band, row_offset, 1);
  Chunk* c = band.chunks[ci].mutate();
  const std::uint32_t key = make_key(row_offset, col);
  insert_cell(*c, lower_index(*c, 0, key), key, std::move(cell));
  if (c->size() > kChunkCells) split_if_large(band, ci, row_offset);
}

namespace {

// The formula `beside` (stored at `beside_at`) moved to `at`, sharing its
// body, when that is `formula` (whose text is `text`) itself: the same text,
// the same tree and the same other fields.
std::optional<SavedFormula> moved_from_beside(const SavedFormula& beside, CellRef beside_at,
                                              const SavedFormula& formula, const std::string& text, CellRef at) {
  const formula::Expr* tree = beside.cached_expr().get();
  if (tree == nullptr || beside.body_id() == formula.body_id() || beside.array() ||
      tree->kind() != formula.cached_expr()->kind() || beside.legacy_implicit() != formula.legacy_implicit() ||
      beside.file_functions() != formula.file_functions())
    return std::nullopt;
  std::optional<SavedFormula> moved =
      beside.moved_by(std::int64_t{at.row} - beside_at.row, std::int64_t{at.col} - beside_at.col);
  if (!moved) return std::nullopt;
  // The text, as the file or the person wrote it, then the tree it stands for.
  std::string printed;
  moved->append_text(printed);
  if (printed != text) return std::nullopt;
  const ExprRef moved_tree = moved->expr_view();
  if (!moved_tree || !formula::Expr::equals(*moved_tree, *formula.cached_expr())) return std::nullopt;
  return moved;
}

// Formulas stored one by one down a column or along a row (typed, pasted
// cell by cell, read from a file that does not share them) are most often
// the formula above or on the left moved: they then share its body, as
// filled formulas do. `formula` is replaced by that formula when it is one.
void share_with_beside(const CellStore& store, std::uint32_t row, std::uint32_t col, FormulaRef& formula) {
  if (formula->row_offset() != 0 || formula->col_offset() != 0 || !formula->cached_expr() || formula->array()) return;
  const CellRef at{row, col};
  std::string text;
  const auto take = [&](CellRef beside) {
    const std::optional<CellView> there = store.get(beside);
    if (!there || !there->formula()) return false;
    if (text.empty()) text = formula->text();
    std::optional<SavedFormula> moved = moved_from_beside(*there->formula(), beside, *formula, text, at);
    if (!moved) return false;
    // Dropped first, so that the new record may take the room of this one.
    formula.reset();
    formula = make_formula_ref(std::move(*moved));
    return true;
  };
  if (row > 0 && take(CellRef{row - 1, col})) return;
  if (col > 0) take(CellRef{row, col - 1});
}

}  // namespace

bool CellStore::insert(std::uint32_t row, std::uint32_t col, Cell cell) {
  if (!on_sheet(row, col)) return false;
  if (cell.is_blank()) {
    remove(row, col);
    return true;
  }
  if (cell.formula) share_with_beside(*this, row, col, cell.formula);
  Band* band = band_for_write(row >> kBandShift);
  const std::uint32_t offset = row & (kBandRows - 1);
  const std::uint32_t key = make_key(offset, col);
  const std::size_t ci = chunk_for_row(*band, offset);
  if (ci != kNone) {
    const Chunk& rc = *band->chunks[ci];
    if (key > rc.keys.back() && key_row_offset(rc.keys.back()) == offset) {
      // Appending to the chunk's last row: the common case of writing in order.
      Chunk* c = band->chunks[ci].mutate();
      insert_cell(*c, c->size(), key, std::move(cell));
      ++len_;
      if (c->size() > kChunkCells) split_if_large(*band, ci, offset);
      return true;
    }
    const auto [first, last] = row_span(rc, offset);
    if (first != last) {
      const auto it = std::lower_bound(rc.keys.begin() + static_cast<std::ptrdiff_t>(first),
                                       rc.keys.begin() + static_cast<std::ptrdiff_t>(last), key);
      const std::size_t i = static_cast<std::size_t>(it - rc.keys.begin());
      const bool replace = i < last && rc.keys[i] == key;
      Chunk* c = band->chunks[ci].mutate();
      if (replace) {
        store_cell(*c, i, std::move(cell));
        return true;
      }
      insert_cell(*c, i, key, std::move(cell));
      ++len_;
      if (c->size() > kChunkCells) split_if_large(*band, ci, offset);
      return true;
    }
  }
  insert_new_row(*band, offset, col, std::move(cell));
  ++len_;
  return true;
}

void CellStore::erase_at(const Found& at) {
  Band* band = bands_[at.band].band.mutate();
  Chunk* c = band->chunks[at.chunk].mutate();
  erase_entries(*c, at.entry, at.entry + 1);
  if (c->keys.empty()) band->chunks.erase(band->chunks.begin() + static_cast<std::ptrdiff_t>(at.chunk));
  if (band->chunks.empty()) bands_.erase(bands_.begin() + static_cast<std::ptrdiff_t>(at.band));
  assert(len_ > 0);
  --len_;
}

std::optional<Cell> CellStore::remove(std::uint32_t row, std::uint32_t col) {
  const auto f = find(row, col);
  if (!f) return std::nullopt;
  Band* band = bands_[f->band].band.mutate();
  Chunk* c = band->chunks[f->chunk].mutate();
  Cell cell = take_cell(*c, f->entry);
  erase_at(*f);
  return cell;
}

// Cuts every cell of rows r0..=r1 and columns c0..=c1 out, calling
// emit(row, col, Cell&&) in row-major order. Only chunks holding such a cell
// are copied or changed.
template <class Emit>
void CellStore::extract(std::uint32_t r0, std::uint32_t r1, std::uint32_t c0, std::uint32_t c1, Emit&& emit) {
  r1 = std::min(r1, core::kLastRow);
  c1 = std::min(c1, core::kLastCol);
  if (r0 > r1 || c0 > c1) return;
  const std::uint32_t first_band = r0 >> kBandShift;
  const std::uint32_t last_band = r1 >> kBandShift;
  std::size_t bi = band_lower_bound(first_band);
  std::vector<std::size_t> hits;
  while (bi < bands_.size() && bands_[bi].number <= last_band) {
    const std::uint32_t number = bands_[bi].number;
    const std::uint32_t base = number << kBandShift;
    const std::uint32_t lo = number == first_band ? (r0 & (kBandRows - 1)) : 0;
    const std::uint32_t hi = number == last_band ? (r1 & (kBandRows - 1)) : kBandRows - 1;
    hits.clear();
    const Band& rb = *bands_[bi].band;
    for (std::size_t ci = 0; ci < rb.chunks.size(); ++ci)
      if (has_cells_in(*rb.chunks[ci], lo, hi, c0, c1)) hits.push_back(ci);
    if (hits.empty()) {
      ++bi;
      continue;
    }
    Band* band = bands_[bi].band.mutate();
    for (const std::size_t ci : hits) {
      ChunkRewrite rw(band->chunks[ci]);
      const Chunk& c = rw.source();
      for (std::size_t i = 0; i < c.size(); ++i) {
        const std::uint32_t key = c.keys[i];
        const std::uint32_t r = key_row_offset(key);
        const std::uint32_t col = key_col(key);
        if (r >= lo && r <= hi && col >= c0 && col <= c1) {
          emit(base + r, col, rw.take(i));
          --len_;
        } else {
          rw.keep(i, key);
        }
      }
      rw.finish();
    }
    std::erase_if(band->chunks, [](const Ref<Chunk>& c) { return c->keys.empty(); });
    if (band->chunks.empty()) {
      bands_.erase(bands_.begin() + static_cast<std::ptrdiff_t>(bi));
    } else {
      ++bi;
    }
  }
}

std::vector<std::pair<CellRef, Cell>> CellStore::remove_range(const RangeRef& range) {
  std::vector<std::pair<CellRef, Cell>> out;
  extract(range.start.row, range.end.row, range.start.col, range.end.col,
          [&](std::uint32_t row, std::uint32_t col, Cell&& cell) {
            out.emplace_back(CellRef{row, col}, std::move(cell));
          });
  return out;
}

std::vector<TakenRow> CellStore::take_region(std::uint32_t r0, std::uint32_t r1, std::uint32_t c0,
                                             std::uint32_t c1) {
  std::vector<TakenRow> out;
  extract(r0, r1, c0, c1, [&](std::uint32_t row, std::uint32_t col, Cell&& cell) {
    if (out.empty() || out.back().row != row) out.push_back(TakenRow{row, {}});
    out.back().cells.emplace_back(col, std::move(cell));
  });
  return out;
}

void CellStore::put_row(std::uint32_t row, std::vector<std::pair<std::uint32_t, Cell>> cells) {
  put_row(row, std::span<std::pair<std::uint32_t, Cell>>(cells));
}

// A row after every row of the last band, as rows read in order come, when
// the band's last chunk has room for it: what put_row's general path does
// with such a row (that chunk takes it at its end, no split), without
// searching for the band, the chunk and the row. False, with nothing
// changed, for any other row.
bool CellStore::append_row_after_all(std::uint32_t number, std::uint32_t offset,
                                     std::span<std::pair<std::uint32_t, Cell>> cells) {
  if (bands_.empty() || bands_.back().number != number) return false;
  const Band& last_band = *bands_.back().band;
  if (last_band.chunks.empty()) return false;
  const Chunk& last = *last_band.chunks.back();
  std::size_t count = 0;
  for (const auto& e : cells) count += e.second.is_blank() ? 0 : 1;
  if (last.keys.empty() || last.last_row_offset() >= offset || last.size() + count > kChunkCells) return false;
  Chunk* c = bands_.back().band.mutate()->chunks.back().mutate();
  reserve_for_appended_row(*c, offset, count);
  for (auto& [col, cell] : cells)
    if (!cell.is_blank()) append_cell(*c, make_key(offset, col), std::move(cell));
  len_ += count;
  return true;
}

void CellStore::put_row(std::uint32_t row, std::span<std::pair<std::uint32_t, Cell>> cells) {
  if (row >= core::kMaxRows) return;
  if (!std::is_sorted(cells.begin(), cells.end(),
                      [](const auto& a, const auto& b) { return a.first < b.first; }))
    std::stable_sort(cells.begin(), cells.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
  // Of several cells for one column the last counts; columns off the sheet are dropped.
  std::size_t w = 0;
  for (std::size_t i = 0; i < cells.size(); ++i) {
    if (cells[i].first >= core::kMaxCols) continue;
    if (w > 0 && cells[w - 1].first == cells[i].first) {
      cells[w - 1] = std::move(cells[i]);
    } else {
      if (w != i) cells[w] = std::move(cells[i]);
      ++w;
    }
  }
  cells = cells.first(w);

  const std::uint32_t number = row >> kBandShift;
  const std::uint32_t offset = row & (kBandRows - 1);
  const bool any_cell =
      std::any_of(cells.begin(), cells.end(), [](const auto& e) { return !e.second.is_blank(); });
  if (any_cell && append_row_after_all(number, offset, cells)) return;
  const std::size_t bi = band_lower_bound(number);
  const bool band_exists = bi < bands_.size() && bands_[bi].number == number;
  std::size_t ci = kNone;
  std::pair<std::size_t, std::size_t> span{0, 0};
  if (band_exists) {
    const Band& rb = *bands_[bi].band;
    ci = chunk_for_row(rb, offset);
    if (ci != kNone) span = row_span(*rb.chunks[ci], offset);
  }
  const bool row_exists = span.first != span.second;
  if (!row_exists && !any_cell) return;

  Band* band = band_for_write(number);
  if (!row_exists) {
    std::size_t count = 0;
    for (const auto& e : cells) count += e.second.is_blank() ? 0 : 1;
    ci = chunk_for_new_row(*band, offset, count);
    Chunk* c = band->chunks[ci].mutate();
    const std::size_t at = lower_index(*c, 0, make_key(offset, 0));
    if (at == c->size()) {
      // A row after every row of its chunk, as rows read in order come: the
      // cells go straight to the chunk's end.
      reserve_for_appended_row(*c, offset, count);
      for (auto& [col, cell] : cells)
        if (!cell.is_blank()) append_cell(*c, make_key(offset, col), std::move(cell));
    } else {
      ChunkBuilder b;
      b.reserve(count);
      for (auto& [col, cell] : cells)
        if (!cell.is_blank()) b.push_cell(make_key(offset, col), std::move(cell));
      b.splice_into(*c, at, at);
    }
    len_ += count;
    split_if_large(*band, ci, offset);
    return;
  }

  Chunk* c = band->chunks[ci].mutate();
  ChunkBuilder b;
  b.reserve(span.second - span.first + cells.size());
  std::size_t i = span.first;
  std::size_t j = 0;
  while (i < span.second || j < cells.size()) {
    const bool take_old = j == cells.size() || (i < span.second && key_col(c->keys[i]) < cells[j].first);
    if (take_old) {
      b.push_from(*c, i, c->keys[i]);
      ++i;
      continue;
    }
    const bool replaces = i < span.second && key_col(c->keys[i]) == cells[j].first;
    Cell& incoming = cells[j].second;
    if (incoming.is_blank()) {
      if (replaces) --len_;
    } else {
      b.push_cell(make_key(offset, cells[j].first), std::move(incoming));
      if (!replaces) ++len_;
    }
    if (replaces) ++i;
    ++j;
  }
  b.splice_into(*c, span.first, span.second);
  if (c->keys.empty()) band->chunks.erase(band->chunks.begin() + static_cast<std::ptrdiff_t>(ci));
  if (band->chunks.empty()) {
    drop_band_if_empty(number);
    return;
  }
  split_if_large(*band, ci, offset);
}

// ---- bounds ----

std::optional<RangeRef> CellStore::bounds() const {
  if (bands_.empty()) return std::nullopt;
  const BandSlot& first = bands_.front();
  const BandSlot& last = bands_.back();
  const std::uint32_t first_row =
      (first.number << kBandShift) + first.band->chunks.front()->first_row_offset();
  const std::uint32_t last_row = (last.number << kBandShift) + last.band->chunks.back()->last_row_offset();
  std::uint32_t min_col = core::kLastCol;
  std::uint32_t max_col = 0;
  // One pass over the keys without branches, which the compiler turns into
  // wide minimum and maximum steps: cheaper than finding each row's ends.
  for (const BandSlot& slot : bands_) {
    for (const Ref<Chunk>& chunk : slot.band->chunks) {
      std::uint32_t lo = core::kLastCol;
      std::uint32_t hi = 0;
      for (const std::uint32_t key : chunk->keys) {
        const std::uint32_t col = key_col(key);
        lo = col < lo ? col : lo;
        hi = col > hi ? col : hi;
      }
      min_col = std::min(min_col, lo);
      max_col = std::max(max_col, hi);
    }
  }
  return RangeRef{CellRef{first_row, min_col}, CellRef{last_row, max_col}};
}

// ---- introspection ----

const void* CellStore::band_identity(std::uint32_t band) const {
  const std::size_t bi = band_lower_bound(band);
  if (bi == bands_.size() || bands_[bi].number != band) return nullptr;
  return bands_[bi].band.get();
}

std::vector<const void*> CellStore::block_identities() const {
  std::vector<const void*> out;
  for (const BandSlot& slot : bands_) {
    out.push_back(slot.band.get());
    for (const Ref<Chunk>& c : slot.band->chunks) out.push_back(c.get());
  }
  return out;
}

std::vector<const void*> CellStore::key_identities() const {
  std::vector<const void*> out;
  for (const BandSlot& slot : bands_) {
    for (const Ref<Chunk>& c : slot.band->chunks) out.push_back(c->keys.data());
  }
  return out;
}

StoreStats CellStore::stats() const {
  StoreStats s;
  s.bytes = bands_.capacity() * sizeof(BandSlot);
  for (const BandSlot& slot : bands_) {
    ++s.bands;
    const Band& b = *slot.band;
    s.bytes += sizeof(Band) + b.chunks.capacity() * sizeof(Ref<Chunk>);
    for (const Ref<Chunk>& chunk : b.chunks) {
      ++s.chunks;
      const Chunk& c = *chunk;
      s.bytes += sizeof(Chunk) + c.keys.capacity() * sizeof(std::uint32_t) +
                 c.values.capacity() * sizeof(Value) + c.styles.capacity() * sizeof(StyleId) +
                 c.formulas.capacity() * sizeof(FormulaRef);
    }
  }
  return s;
}

}  // namespace tabloom::model
