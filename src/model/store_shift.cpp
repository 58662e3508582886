// The cell store's moves for inserting and deleting rows, columns and cells.
// Column moves rewrite only the rows (and so the chunks and bands) that hold
// a cell in the moved span; whole-band row moves renumber shared bands.
#include <algorithm>
#include <cassert>

#include "model/internal/cellmap_chunk.h"
#include "model/store.h"

namespace tabloom::model {

using namespace cellmap;
using core::CellRef;
using core::RangeRef;

namespace {

// The destination of index + delta, or -1 when it leaves 0..limit-1.
std::int64_t moved_index(std::uint32_t index, std::int64_t delta, std::uint32_t limit) {
  // The sum is taken in signed 64 bits with an overflow check, so an extreme delta gives -1 and
  // not a wrapped index. With limit 100, index 98 and delta 1 give 99, while delta 2 gives -1.
  std::int64_t out = 0;
  if (__builtin_add_overflow(static_cast<std::int64_t>(index), delta, &out)) return -1;
  return out >= 0 && out < static_cast<std::int64_t>(limit) ? out : -1;
}

std::size_t cell_count(const Band& band) {
  std::size_t n = 0;
  for (const Ref<Chunk>& c : band.chunks) n += c->size();
  return n;
}

}  // namespace

// Row moves by whole bands (first row and delta multiples of 64) keep every
// band shared. Gives false when the move needs cells merged into bands that
// stay in place.
bool CellStore::shift_bands_whole(std::uint32_t first_row, std::int64_t delta) {
  // Both exits with false come before bands_ or len_ changes, so shift_rows can go on to its next
  // method with the store intact.
  if (first_row % kBandRows != 0 || delta % kBandRows != 0) return false;
  const std::uint32_t first_band = first_row >> kBandShift;
  // The cast keeps the division signed: a delta of -128 becomes -2 bands.
  const std::int64_t band_delta = delta / static_cast<std::int64_t>(kBandRows);
  const std::uint32_t band_limit = core::kMaxRows >> kBandShift;
  const std::size_t from = band_lower_bound(first_band);
  if (delta < 0) {
    // The bands between the destination and the first moved band stay and
    // would receive cells.
    const std::int64_t dest_first = std::max<std::int64_t>(0, first_band + band_delta);
    // Both values are positions in bands_, which is sorted by band number, so they differ exactly
    // when a stored band lies in the gap. With first_row 128 and delta -64, a stored band 1 makes
    // the move fail here.
    const std::size_t stay = band_lower_bound(static_cast<std::uint32_t>(dest_first));
    if (stay < from) return false;
  }
  // One delta for the whole tail keeps the numbers ascending, so the new list needs no sorting.
  std::vector<BandSlot> out;
  out.reserve(bands_.size());
  for (std::size_t i = 0; i < bands_.size(); ++i) {
    if (i < from) {
      out.push_back(std::move(bands_[i]));
      continue;
    }
    const std::int64_t dest = moved_index(bands_[i].number, band_delta, band_limit);
    if (dest < 0) {
      // The band is about to be dropped with its cells, so they must leave the count here.
      len_ -= cell_count(*bands_[i].band);
      continue;
    }
    out.push_back(BandSlot{static_cast<std::uint32_t>(dest), std::move(bands_[i].band)});
  }
  bands_ = std::move(out);
  return true;
}

// Row moves that land every moved row after the rows that stay: the moved
// rows' chunks are rebuilt straight into new bands, which are appended.
// Gives false when moved rows would merge into rows that stay (a move up
// over rows that are not empty).
bool CellStore::shift_rows_rebuild(std::uint32_t first_row, std::int64_t delta) {
  // A move down cannot meet staying rows, so the check is for moves up. The low end is clamped:
  // first_row 3 with delta -5 needs rows 0 to 2 empty. This is the one false result, and it comes
  // before any change.
  if (delta < 0) {
    const std::uint32_t lo = static_cast<std::uint32_t>(std::max<std::int64_t>(0, first_row + delta));
    if (lo < first_row &&
        CellRange(CellCursor(this, lo, first_row - 1, 0, core::kLastCol)).begin() != std::default_sentinel)
      return false;
  }
  // A moved chunk with its source band number. The keys hold the row only as an offset within the
  // band, so the number is needed to work out the full row.
  struct Piece {
    std::uint32_t band;
    Ref<Chunk> chunk;
  };
  std::vector<Piece> pieces;
  const std::uint32_t first_band = first_row >> kBandShift;
  // Row 130, for example, is band 2, offset 2.
  const std::uint32_t first_offset = first_row & (kBandRows - 1);
  std::size_t bi = band_lower_bound(first_band);
  // The count of leading bands that survive the erase below. It takes in the band that first_row
  // cuts through, unless the split leaves that band without chunks.
  std::size_t keep = bi;
  if (bi < bands_.size() && bands_[bi].number == first_band && first_offset > 0) {
    keep = bi + 1;
    const Band& rb = *bands_[bi].band;
    // Looked up through the read-only view first, so that a band with nothing to move is not
    // opened for writing and can stay shared.
    const bool moves = std::any_of(rb.chunks.begin(), rb.chunks.end(),
                                   [&](const Ref<Chunk>& c) { return c->last_row_offset() >= first_offset; });
    if (moves) {
      Band* band = bands_[bi].band.mutate();
      Band::Chunks stay;
      for (Ref<Chunk>& chunk : band->chunks) {
        if (chunk->last_row_offset() < first_offset) {
          stay.push_back(std::move(chunk));
        } else if (chunk->first_row_offset() >= first_offset) {
          pieces.push_back(Piece{first_band, std::move(chunk)});
        } else {
          Chunk* c = chunk.mutate();
          // This chunk has rows on both sides of first_row. Entries from this index on go into a
          // new tail chunk, and must be taken before erase_entries removes them from the old one.
          const std::size_t at = lower_index(*c, 0, make_key(first_offset, 0));
          Ref<Chunk> tail = Ref<Chunk>::make();
          ChunkBuilder b;
          b.reserve(c->size() - at);
          b.push_range(*c, at, c->size());
          b.install(*tail.mutate());
          erase_entries(*c, at, c->size());
          stay.push_back(std::move(chunk));
          pieces.push_back(Piece{first_band, std::move(tail)});
        }
      }
      band->chunks = std::move(stay);
      if (band->chunks.empty()) keep = bi;
    }
    ++bi;
  }
  for (std::size_t j = bi; j < bands_.size(); ++j)
    for (const Ref<Chunk>& chunk : bands_[j].band->chunks) pieces.push_back(Piece{bands_[j].number, chunk});
  // This must come before the rebuild: it drops the bands' own references to the moved chunks, so
  // that unique() below can be true, and it leaves bands_ ending with the staying rows, ready for
  // appending.
  bands_.erase(bands_.begin() + static_cast<std::ptrdiff_t>(std::min(keep, bands_.size())), bands_.end());

  // Rebuild the moved rows in order; each destination band is appended
  // after the rows that stay.
  std::uint32_t current = UINT32_MAX;
  Band* target = nullptr;
  ChunkBuilder b;
  auto flush_chunk = [&] {
    if (b.size() == 0) return;
    Ref<Chunk> chunk = Ref<Chunk>::make();
    b.install(*chunk.mutate());
    target->chunks.push_back(std::move(chunk));
  };
  for (Piece& piece : pieces) {
    // A chunk held by nobody else may have its cells moved out; a shared one is read and copied,
    // so its other holders see no change.
    const bool own = piece.chunk.unique();
    Chunk* writable = own ? piece.chunk.mutate() : nullptr;
    const Chunk& c = *piece.chunk;
    std::size_t i = 0;
    while (i < c.size()) {
      const std::uint32_t r = key_row_offset(c.keys[i]);
      // Entries of one row share a destination, so the row's run in this chunk is moved or dropped
      // as a unit.
      const std::size_t row_last = lower_index(c, i, row_end_key(r));
      const std::int64_t dest = moved_index((piece.band << kBandShift) + r, delta, core::kMaxRows);
      if (dest < 0) {
        len_ -= row_last - i;
        i = row_last;
        continue;
      }
      const auto dest_row = static_cast<std::uint32_t>(dest);
      // Cells waiting in the builder belong to the previous destination band and must be flushed
      // before target is switched.
      if ((dest_row >> kBandShift) != current) {
        if (target) flush_chunk();
        current = dest_row >> kBandShift;
        assert(bands_.empty() || bands_.back().number <= current);
        // The last staying band may also be the first destination. With first_row 130 and delta 1,
        // band 2 keeps rows 128 and 129 and also receives row 131, so it is extended, not added
        // twice.
        if (bands_.empty() || bands_.back().number != current)
          bands_.push_back(BandSlot{current, Ref<Band>::make()});
        target = bands_.back().band.mutate();
      } else if (b.size() > 0 && b.size() + (row_last - i) > kChunkCells) {
        flush_chunk();
      }
      const std::uint32_t offset = dest_row & (kBandRows - 1);
      if (b.size() == 0) b.reserve(row_last - i);
      for (; i < row_last; ++i) {
        if (own) {
          b.push_from(*writable, i, make_key(offset, key_col(c.keys[i])));
        } else {
          b.push_copy(c, i, make_key(offset, key_col(c.keys[i])));
        }
      }
    }
    // Lets go of each source chunk once it is rebuilt, so the old and new forms of all moved rows
    // need not be held together.
    piece.chunk = Ref<Chunk>();
  }
  // The last chunk is still in the builder; target is null when no row landed on the sheet.
  if (target) flush_chunk();
  return true;
}

// Tries the cheapest method first: renumbering bands, then rebuilding the tail, then taking rows
// out and merging them back one by one.
void CellStore::shift_rows(std::uint32_t first_row, std::int64_t delta) {
  if (delta == 0 || first_row >= core::kMaxRows) return;
  if (shift_bands_whole(first_row, delta)) return;
  if (shift_rows_rebuild(first_row, delta)) return;
  // All moving rows are taken out before the first is put back, so none can land on a row that has
  // yet to move. Rows with no destination are simply not put back.
  std::vector<TakenRow> rows = take_region(first_row, core::kLastRow, 0, core::kLastCol);
  for (TakenRow& taken : rows) {
    const std::int64_t dest = moved_index(taken.row, delta, core::kMaxRows);
    if (dest >= 0) put_row(static_cast<std::uint32_t>(dest), std::move(taken.cells));
  }
}

void CellStore::shift_columns(std::uint32_t first_col, std::int64_t delta) {
  shift_columns_in_rows(0, core::kLastRow, first_col, delta);
}

void CellStore::shift_columns_in_rows(std::uint32_t row_a, std::uint32_t row_b, std::uint32_t first_col,
                                      std::int64_t delta) {
  std::uint32_t r0 = std::min(row_a, row_b);
  std::uint32_t r1 = std::min(std::max(row_a, row_b), core::kLastRow);
  // Only the upper row is clamped, so r0 > r1 means that both rows lie below the sheet.
  if (delta == 0 || first_col >= core::kMaxCols || r0 > r1) return;
  const std::uint32_t first_band = r0 >> kBandShift;
  const std::uint32_t last_band = r1 >> kBandShift;
  std::size_t bi = band_lower_bound(first_band);
  std::vector<std::size_t> hits;
  std::vector<std::pair<std::uint32_t, std::size_t>> moved;  // (new column, entry index)
  while (bi < bands_.size() && bands_[bi].number <= last_band) {
    const std::uint32_t number = bands_[bi].number;
    // Limits within the band: rows 70 to 130 give offsets 6 to 63 in band 1 and 0 to 2 in band 2.
    const std::uint32_t lo = number == first_band ? (r0 & (kBandRows - 1)) : 0;
    const std::uint32_t hi = number == last_band ? (r1 & (kBandRows - 1)) : kBandRows - 1;
    hits.clear();
    // The search for affected chunks is read-only; mutate() is called once there is a hit, so
    // other bands are left as they are.
    const Band& rb = *bands_[bi].band;
    for (std::size_t ci = 0; ci < rb.chunks.size(); ++ci)
      if (has_cells_in(*rb.chunks[ci], lo, hi, first_col, core::kLastCol)) hits.push_back(ci);
    if (hits.empty()) {
      ++bi;
      continue;
    }
    Band* band = bands_[bi].band.mutate();
    for (const std::size_t ci : hits) {
      ChunkRewrite rw(band->chunks[ci]);
      const Chunk& c = rw.source();
      std::size_t i = 0;
      while (i < c.size()) {
        const std::uint32_t r = key_row_offset(c.keys[i]);
        const std::size_t row_last = lower_index(c, i, row_end_key(r));
        const std::size_t split = lower_index(c, i, make_key(r, first_col));
        // Rows outside the span share chunks with rows inside it, so they must be carried over
        // unchanged, as must rows with no cell at or after first_col.
        if (r < lo || r > hi || split == row_last) {
          rw.keep_range(i, row_last);
          i = row_last;
          continue;
        }
        // The row's cells from first_col move; those landing off the sheet
        // are dropped, and a moved cell replaces a staying one in its place.
        moved.clear();
        for (std::size_t k = split; k < row_last; ++k) {
          const std::int64_t dest = moved_index(key_col(c.keys[k]), delta, core::kMaxCols);
          if (dest >= 0) {
            moved.emplace_back(static_cast<std::uint32_t>(dest), k);
          } else {
            --len_;
          }
        }
        std::size_t s = i;
        std::size_t m = 0;
        // Merges two runs, each ascending by column, so the new keys come out in order. With
        // columns 1, 3, 5, 6, first_col 5 and delta -2, the moved cells go to 3 and 4: 1 stays,
        // the old 3 is replaced, and len_ falls by one.
        while (s < split || m < moved.size()) {
          const bool stay = m == moved.size() || (s < split && key_col(c.keys[s]) < moved[m].first);
          if (stay) {
            rw.keep(s, c.keys[s]);
            ++s;
            continue;
          }
          if (s < split && key_col(c.keys[s]) == moved[m].first) {
            --len_;
            ++s;
          }
          rw.keep(moved[m].second, make_key(r, moved[m].first));
          ++m;
        }
        i = row_last;
      }
      rw.finish();
    }
    // A chunk can lose all its cells off the sheet's edge; empty chunks and bands are not kept.
    std::erase_if(band->chunks, [](const Ref<Chunk>& c) { return c->keys.empty(); });
    if (band->chunks.empty()) {
      // The next band slides into this position, so bi is not advanced.
      bands_.erase(bands_.begin() + static_cast<std::ptrdiff_t>(bi));
    } else {
      ++bi;
    }
  }
}

void CellStore::shift_rows_in_columns(std::uint32_t col_a, std::uint32_t col_b, std::uint32_t first_row,
                                      std::int64_t delta) {
  if (delta == 0 || first_row >= core::kMaxRows) return;
  const std::uint32_t c0 = std::min(col_a, col_b);
  const std::uint32_t c1 = std::max(col_a, col_b);
  // Other columns of these rows stay, so whole rows cannot be moved. The cells are all removed
  // before any is inserted, which keeps a moved cell from meeting one still waiting to move.
  auto removed = remove_range(RangeRef{CellRef{first_row, c0}, CellRef{core::kLastRow, c1}});
  for (auto& [pos, cell] : removed) {
    const std::int64_t dest = moved_index(pos.row, delta, core::kMaxRows);
    if (dest >= 0) insert(static_cast<std::uint32_t>(dest), pos.col, std::move(cell));
  }
}

}  // namespace tabloom::model
