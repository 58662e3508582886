// Walking the cell store: the lazy cursor over a rectangle (ordered seeks
// past rows and columns outside it) and the comparison of two stores that
// skips the blocks they share.
#include <algorithm>

#include "model/internal/cellmap_chunk.h"
#include "model/store.h"

namespace tabloom::model {

using namespace cellmap;
using core::CellRef;
using core::RangeRef;

// ---- cursor ----

CellCursor::CellCursor(const CellStore* store, std::uint32_t r0, std::uint32_t r1, std::uint32_t c0,
                       std::uint32_t c1)
    : store_(store),
      r0_(r0),
      r1_(std::min(r1, core::kLastRow)),
      c0_(c0),
      c1_(std::min(c1, core::kLastCol)),
      done_(false) {
  // Inclusive bounds that cross hold no cell. A start past the last row or column also ends here,
  // because only the ends were clamped.
  if (r0_ > r1_ || c0_ > c1_) {
    done_ = true;
    return;
  }
  // The seek may land past a chunk's end or on a cell outside the rectangle, so settle() must
  // follow before a position is read.
  seek(r0_, c0_);
  settle();
}

// Valid only while the cursor is not done: the three indexes are used unchecked, and band_ may
// equal the number of bands at the end.
CellRef CellCursor::pos() const {
  const BandSlot& slot = store_->bands_[band_];
  const std::uint32_t key = slot.band->chunks[chunk_]->keys[entry_];
  return CellRef{(slot.number << kBandShift) + key_row_offset(key), key_col(key)};
}

// The view is given pointers into the chunk's own arrays, so it relies on the store keeping that
// chunk alive and unchanged.
CellView CellCursor::cell() const {
  const Chunk& c = *store_->bands_[band_].band->chunks[chunk_];
  return CellView(&c.values[entry_], &c.formula_at(entry_), c.style_at(entry_));
}

void CellCursor::next() {
  if (done_) return;
  ++entry_;
  settle();
}

// Moves forward to the first entry at or after (row, col). The target must not lie before the
// current entry, since the searches start from the current band, chunk and entry.
void CellCursor::seek(std::uint32_t row, std::uint32_t col) {
  const auto& bands = store_->bands_;
  const std::uint32_t number = row >> kBandShift;
  if (band_ < bands.size() && bands[band_].number < number) {
    band_ = static_cast<std::size_t>(
        std::lower_bound(bands.begin() + static_cast<std::ptrdiff_t>(band_), bands.end(), number,
                         [](const BandSlot& s, std::uint32_t n) { return s.number < n; }) -
        bands.begin());
    chunk_ = 0;
    entry_ = 0;
  }
  // The target's band is absent, so the first entry of the next stored band, if there is one, is
  // the nearest candidate.
  if (band_ >= bands.size() || bands[band_].number > number) {
    chunk_ = 0;
    entry_ = 0;
    return;
  }
  const Band& band = *bands[band_].band;
  const std::uint32_t key = make_key(row & (kBandRows - 1), col);
  // The first chunk that holds a key at or after the target.
  const auto it =
      std::partition_point(band.chunks.begin() + static_cast<std::ptrdiff_t>(chunk_), band.chunks.end(),
                           [key](const Ref<Chunk>& c) { return c->keys.back() < key; });
  const std::size_t ci = static_cast<std::size_t>(it - band.chunks.begin());
  // An entry index means something only within its own chunk; in the same chunk it stays as the
  // lower bound of the search.
  if (ci != chunk_) entry_ = 0;
  chunk_ = ci;
  if (chunk_ < band.chunks.size()) entry_ = lower_index(*band.chunks[chunk_], entry_, key);
}

// Advances until the entry lies in the rectangle or nothing is left. Each seek aims strictly past
// the current entry, so the loop ends. With rows 2 to 4 and columns 3 to 5, a cell at (2, 7) leads
// to a seek to (3, 3), and one at (4, 6) finishes.
void CellCursor::settle() {
  const auto& bands = store_->bands_;
  for (;;) {
    if (band_ >= bands.size()) {
      done_ = true;
      return;
    }
    const BandSlot& slot = bands[band_];
    const Band& band = *slot.band;
    if (chunk_ >= band.chunks.size()) {
      ++band_;
      chunk_ = 0;
      entry_ = 0;
      continue;
    }
    const Chunk& c = *band.chunks[chunk_];
    if (entry_ >= c.size()) {
      ++chunk_;
      entry_ = 0;
      continue;
    }
    const std::uint32_t key = c.keys[entry_];
    const std::uint32_t row = (slot.number << kBandShift) + key_row_offset(key);
    const std::uint32_t col = key_col(key);
    if (row > r1_) {
      done_ = true;
      return;
    }
    if (row < r0_) {
      seek(r0_, c0_);
    } else if (col < c0_) {
      seek(row, c0_);
    } else if (col > c1_) {
      // No later cell can qualify after the last row. Stopping here also keeps row + 1 within r1_.
      if (row == r1_) {
        done_ = true;
        return;
      }
      seek(row + 1, c0_);
    } else {
      return;
    }
  }
}

CellRange CellStore::iter() const {
  return CellRange(CellCursor(this, 0, core::kLastRow, 0, core::kLastCol));
}

CellRange CellStore::iter_range(const RangeRef& range) const {
  return CellRange(CellCursor(this, range.start.row, range.end.row, range.start.col, range.end.col));
}

CellRange CellStore::iter_row(std::uint32_t row, std::uint32_t first_col, std::uint32_t last_col) const {
  return CellRange(CellCursor(this, row, row, first_col, last_col));
}

// ---- diff ----

namespace {

// The entry of `key` in the band, or null.
struct EntryRef {
  const Chunk* chunk = nullptr;
  std::size_t index = 0;
};

// A null band counts as empty. Finding a chunk for the row does not prove that the column is
// present, hence the exact key check.
EntryRef find_in_band(const Band* band, std::uint32_t key) {
  if (band == nullptr) return {};
  const std::size_t ci = chunk_for_row(*band, key_row_offset(key));
  if (ci == kNone) return {};
  const Chunk& c = *band->chunks[ci];
  const std::size_t i = lower_index(c, 0, key);
  if (i == c.size() || c.keys[i] != key) return {};
  return EntryRef{&c, i};
}

// A change in style alone makes two cells differ, even with equal value and formula.
bool entries_equal(const Chunk& a, std::size_t i, const Chunk& b, std::size_t j) {
  return a.style_at(i) == b.style_at(j) && a.values[i] == b.values[j] &&
         same_formula(a.formula_at(i), b.formula_at(j));
}

// Whether the other band holds this very chunk block (chunks hold whole
// rows, so a shared chunk holds the same cells in both).
bool chunk_shared(const Ref<Chunk>& chunk, const Band* other) {
  if (other == nullptr) return false;
  const std::size_t ci = chunk_for_row(*other, chunk->first_row_offset());
  // Compares identity, not contents: separately built but equal chunks give false, and their cells
  // are then compared one by one.
  return ci != kNone && other->chunks[ci].get() == chunk.get();
}

// The first pass reports cells of a that b lacks or holds differently, the second only cells
// missing from a, so no position appears twice. Added cells therefore follow the others, and the
// output is not in row order within a band.
void diff_band(std::uint32_t number, const Band* a, const Band* b, std::vector<CellRef>& out) {
  const std::uint32_t base = number << kBandShift;
  auto pos = [base](std::uint32_t key) { return CellRef{base + key_row_offset(key), key_col(key)}; };
  if (a != nullptr) {
    for (const Ref<Chunk>& chunk : a->chunks) {
      if (chunk_shared(chunk, b)) continue;
      const Chunk& c = *chunk;
      for (std::size_t i = 0; i < c.size(); ++i) {
        // Looked up by key because the two bands may divide their rows into chunks differently.
        const EntryRef other = find_in_band(b, c.keys[i]);
        if (other.chunk == nullptr || !entries_equal(c, i, *other.chunk, other.index))
          out.push_back(pos(c.keys[i]));
      }
    }
  }
  if (b != nullptr) {
    for (const Ref<Chunk>& chunk : b->chunks) {
      if (chunk_shared(chunk, a)) continue;
      const Chunk& c = *chunk;
      for (std::size_t i = 0; i < c.size(); ++i)
        if (find_in_band(a, c.keys[i]).chunk == nullptr) out.push_back(pos(c.keys[i]));
    }
  }
}

}  // namespace

// Merges both band lists by ascending number. With bands 0 and 2 in a and 2 and 5 in b, the steps
// are 0 from a alone, 2 from both, then 5 from b alone.
std::vector<CellRef> CellStore::diff(const CellStore& a, const CellStore& b) {
  std::vector<CellRef> out;
  std::size_t i = 0;
  std::size_t j = 0;
  while (i < a.bands_.size() || j < b.bands_.size()) {
    const bool take_a =
        j == b.bands_.size() || (i < a.bands_.size() && a.bands_[i].number <= b.bands_[j].number);
    const bool take_b =
        i == a.bands_.size() || (j < b.bands_.size() && b.bands_[j].number <= a.bands_[i].number);
    const Band* band_a = take_a ? a.bands_[i].band.get() : nullptr;
    const Band* band_b = take_b ? b.bands_[j].band.get() : nullptr;
    const std::uint32_t number = take_a ? a.bands_[i].number : b.bands_[j].number;
    // The same block on both sides cannot differ, so it is skipped whole.
    if (band_a != band_b) diff_band(number, band_a, band_b, out);
    if (take_a) ++i;
    if (take_b) ++j;
  }
  return out;
}

}  // namespace tabloom::model
