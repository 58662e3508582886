// The dependency graph: formula records by 32-bit id, single-cell edges,
// row spans per column band, rectangles per sheet, and the queries over them.
#include "calc/dep_graph.h"

#include <algorithm>
#include <utility>

namespace tabloom::calc {

namespace {

using detail::kNoValue;
using detail::RectPayload;
using detail::RowPayload;
using detail::Span;

// The high half of the hash is kept in each index slot as a tag, so a probe that meets another
// key's slot can usually reject it without reading keys_.
std::uint32_t tag_of(std::uint64_t hash) { return static_cast<std::uint32_t>(hash >> 32); }

}  // namespace

// ---------------------------------------------------------------------------
// Formula records

std::uint32_t DependencyGraph::find_id(const CellKey& key) const {
  // Only formulas with a record of their own are found here. A member of a run has no id, so a
  // caller that gets kNoValue must still ask find_run before concluding that the cell holds no
  // formula.
  const std::uint64_t h = detail::cell_key_hash(key);
  const std::uint32_t tag = tag_of(h);
  const std::size_t i =
      key_index_.find(h, [&](const IdSlot& s) { return s.tag == tag && keys_[s.id] == key; });
  return i == key_index_.npos ? kNoValue : key_index_.at(i).id;
}

// The key must not be in the index yet, because the insert below does not look for an existing
// slot. A freed id is reused before the arrays grow, which keeps the parallel arrays keys_,
// range_begin_, range_size_ and flags_ at one length, each indexed by id.
std::uint32_t DependencyGraph::allocate_id(const CellKey& key) {
  std::uint32_t id;
  if (!free_ids_.empty()) {
    id = free_ids_.back();
    free_ids_.pop_back();
    keys_[id] = key;
  } else {
    id = static_cast<std::uint32_t>(keys_.size());
    keys_.push_back(key);
    range_begin_.push_back(0);
    range_size_.push_back(0);
    flags_.push_back(0);
  }
  const std::uint64_t h = detail::cell_key_hash(key);
  key_index_.insert(h, IdSlot{id, tag_of(h)});
  // Assigned rather than or-ed, so that a reused id starts with no flag but kLive. compact_ranges
  // copies the words of live ids only, hence the flag must be set before any ranges are stored.
  flags_[id] = kLive;
  return id;
}

bool DependencyGraph::contains(const CellKey& key) const {
  // The member count is tested first, so a graph without runs never pays for the run search.
  return find_id(key) != kNoValue || (run_members_ != 0 && find_run(key) != kNoValue);
}

std::vector<CellKey> DependencyGraph::formula_keys() const {
  std::vector<CellKey> out;
  out.reserve(formula_count());
  key_index_.for_each([&](const IdSlot& s) { out.push_back(keys_[s.id]); });
  // The index yields its slots in table order, so the keys are sorted before the run members are
  // merged in.
  std::sort(out.begin(), out.end());
  merge_run_members(false, out);
  return out;
}

std::vector<SheetRange> DependencyGraph::precedents_of(const CellKey& key) const {
  const std::uint32_t id = find_id(key);
  std::vector<SheetRange> out;
  if (id != kNoValue) {
    load_ranges(id, out);
  } else if (const std::uint32_t run = run_members_ == 0 ? kNoValue : find_run(key); run != kNoValue) {
    const Run& r = runs_[run];
    // A run stores one shape for all its members. The precedents of one member are worked out from
    // that shape and the member's position in the run, not read from range_words_.
    for (std::size_t i = 0; i < r.shape.size(); ++i) out.push_back(r.precedent(i, r.position(key)));
  }
  return out;
}

// Writes the precedents of a formula as 32-bit words: three for a single cell (flagged sheet, row,
// column) and five for a larger range. A formula reading one cell and one column range thus takes
// 3 + 5 = 8 words. The id must hold no ranges when this is called: it is either new or has been
// through remove_edges, otherwise its old words would be lost without being counted as garbage.
void DependencyGraph::store_ranges(std::uint32_t id, const std::vector<SheetRange>& ranges) {
  constexpr std::uint64_t kMaxCompactSheet = 0x7FFFFFFEu;
  // A sheet id has to leave room for the single-cell flag in its word. One sheet id above the
  // limit sends the whole list of the formula to wide_ranges_, so a formula's ranges are never
  // split between the two stores.
  const bool wide = std::any_of(ranges.begin(), ranges.end(),
                                [](const SheetRange& r) { return r.sheet > kMaxCompactSheet; });
  if (wide) {
    flags_[id] |= kWideSheets;
    wide_ranges_[id] = ranges;
    range_begin_[id] = 0;
    range_size_[id] = 0;
    return;
  }
  // Must come before range_begin_ is taken from the end of the array, since compaction moves every
  // stored range. Both conditions must hold: with 10,000 words in the array, 5,001 garbage words
  // trigger it and 5,000 do not, so small arrays and modest waste are left as they are.
  if (garbage_words_ > 4096 && garbage_words_ > range_words_.size() / 2) compact_ranges();
  range_begin_[id] = static_cast<std::uint32_t>(range_words_.size());
  for (const SheetRange& r : ranges) {
    const auto sheet = static_cast<std::uint32_t>(r.sheet);
    if (r.range.start == r.range.end) {
      range_words_.insert(range_words_.end(), {sheet | kSingleCellBit, r.range.start.row, r.range.start.col});
    } else {
      range_words_.insert(range_words_.end(),
                          {sheet, r.range.start.row, r.range.start.col, r.range.end.row, r.range.end.col});
    }
  }
  range_size_[id] = static_cast<std::uint32_t>(range_words_.size() - range_begin_[id]);
}

// Gives back the ranges in the order they were stored, duplicates included, and replaces what
// `out` held. remove_edges relies on this to derive the same edges that add_formula created.
void DependencyGraph::load_ranges(std::uint32_t id, std::vector<SheetRange>& out) const {
  out.clear();
  if ((flags_[id] & kWideSheets) != 0) {
    out = wide_ranges_.at(id);
    return;
  }
  const std::uint32_t* w = range_words_.data() + range_begin_[id];
  const std::uint32_t* end = w + range_size_[id];
  while (w != end) {
    // The flag in the first word tells how long the entry is, so the words can only be read from
    // the beginning of a formula's block, one entry after another.
    if ((w[0] & kSingleCellBit) != 0) {
      const core::CellRef c{w[1], w[2]};
      out.push_back(SheetRange{core::RangeRef{c, c}, w[0] & ~kSingleCellBit});
      w += 3;
    } else {
      out.push_back(SheetRange{core::RangeRef{core::CellRef{w[1], w[2]}, core::CellRef{w[3], w[4]}}, w[0]});
      w += 5;
    }
  }
}

bool DependencyGraph::is_volatile(const CellKey& key) const {
  const std::uint32_t id = find_id(key);
  if (id != kNoValue) return (flags_[id] & kVolatile) != 0;
  // Tests the count of volatile run members, not of all run members: when no run is volatile the
  // search is skipped, and kNoValue leads to the right answer, false.
  const std::uint32_t run = volatile_run_members_ == 0 ? kNoValue : find_run(key);
  return run != kNoValue && runs_[run].is_volatile;
}

std::vector<CellKey> DependencyGraph::volatile_keys() const {
  std::vector<CellKey> out;
  out.reserve(volatile_count());
  volatile_.for_each([&](std::uint32_t id) { out.push_back(keys_[id]); });
  std::sort(out.begin(), out.end());
  if (volatile_run_members_ != 0) merge_run_members(true, out);
  return out;
}

// Decides which of the three indexes holds each range: a single cell becomes an edge, a range of
// at most kMaxBandColumns columns a row span in the band of exactly its columns, and a wider one a
// rectangle of its sheet. add_formula and remove_edges both go through here, so an edge is looked
// for on removal where it was put on insertion.
void DependencyGraph::classify(const std::vector<SheetRange>& ranges, Classified& out) const {
  out.cells.clear();
  out.bands.clear();
  out.rects.clear();
  for (const SheetRange& r : ranges) {
    const core::RangeRef range =
        core::RangeRef::make(r.range.start.row, r.range.start.col, r.range.end.row, r.range.end.col);
    if (range.is_single_cell()) {
      out.cells.push_back(CellKey{r.sheet, range.start.row, range.start.col});
    } else if (range.col_count() <= kMaxBandColumns) {
      out.bands.push_back(BandEntry{r.sheet, range.start.col, range.end.col, range.start.row, range.end.row});
    } else {
      out.rects.push_back(RectEntry{r.sheet, range.start.row, range.end.row, range.start.col, range.end.col});
    }
  }
  // A formula may name the same range twice, as in A1+A1. Dropping the repeats gives one edge per
  // formula and precedent, so one removal is enough to undo it.
  auto sort_unique = [](auto& v) {
    std::sort(v.begin(), v.end());
    v.erase(std::unique(v.begin(), v.end()), v.end());
  };
  sort_unique(out.cells);
  sort_unique(out.bands);
  sort_unique(out.rects);
}

// Adds the formula or replaces the one at `key`. Index maintenance is only noted here through
// touch_band and touch_sheet; flush does the rebuilding and the dropping of dead bands later.
void DependencyGraph::add_formula(const CellKey& key, const FormulaPrecedents& precedents) {
  std::uint32_t id = find_id(key);
  if (id == kNoValue) {
    if (run_members_ != 0) {
      // A run member that gets a formula of its own is first taken out of its run. Otherwise the
      // cell would be held both by the run and by a record, and queries could report it through
      // its old precedents.
      if (const std::uint32_t run = find_run(key); run != kNoValue) split_run(run, runs_[run].position(key));
    }
    id = allocate_id(key);
  } else {
    // The same id is kept, so unchanged precedents revive their tombstones.
    remove_edges(id);
  }
  // Comes after remove_edges, which fills the same scratch_ with the old precedents.
  classify(precedents.ranges, scratch_);
  for (const CellKey& cell : scratch_.cells) add_cell_edge(cell, id);
  for (const BandEntry& e : scratch_.bands) {
    const std::uint32_t band = band_for(e);
    bands_[band].index.add(Span<RowPayload>{e.row_start, e.row_end, RowPayload{id}});
    touch_band(band);
  }
  for (const RectEntry& e : scratch_.rects) {
    rect_spans_[e.sheet].add(Span<RectPayload>{e.row_start, e.row_end, RectPayload{e.col_start, e.col_end, id}});
    touch_sheet(e.sheet);
  }
  if (precedents.is_volatile) {
    volatile_.insert(id);
    flags_[id] |= kVolatile;
  }
  // The ranges are stored as given, not as classified, so that precedents_of returns the formula's
  // own list. It has to follow remove_edges, which reads the old list to find the edges to take
  // away.
  store_ranges(id, precedents.ranges);
}

void DependencyGraph::remove_formula(const CellKey& key) {
  const std::uint64_t h = detail::cell_key_hash(key);
  const std::uint32_t tag = tag_of(h);
  const std::size_t slot =
      key_index_.find(h, [&](const IdSlot& s) { return s.tag == tag && keys_[s.id] == key; });
  if (slot == key_index_.npos) {
    if (run_members_ != 0) {
      // A run member has no record to free; splitting the run at its position is the whole
      // removal. A key that is in neither place is ignored.
      if (const std::uint32_t run = find_run(key); run != kNoValue) split_run(run, runs_[run].position(key));
    }
    return;
  }
  const std::uint32_t id = key_index_.at(slot).id;
  // Runs while the id still has its flags and ranges, since both are needed to find the edges. It
  // leaves key_index_ alone, so `slot` is still good for the erase that follows.
  remove_edges(id);
  key_index_.erase_at(slot);
  flags_[id] = 0;
  free_ids_.push_back(id);
  // This counts formulas with a record only; runs may remain and are not touched. The free list
  // has to go together with the arrays: an id left in it would index past the end of the emptied
  // keys_. Numbering then starts again from 0.
  if (key_index_.size() == 0) {
    // Nothing left: give the record arrays back.
    keys_ = {};
    range_begin_ = {};
    range_size_ = {};
    flags_ = {};
    range_words_ = {};
    free_ids_ = {};
    garbage_words_ = 0;
  }
}

// Takes away every edge of the formula by deriving them again from its stored ranges, then resets
// the record's ranges and its volatile and wide flags. kLive stays, so add_formula can go on with
// the same id, while remove_formula clears it afterwards.
void DependencyGraph::remove_edges(std::uint32_t id) {
  load_ranges(id, scratch_ranges_);
  classify(scratch_ranges_, scratch_);
  for (const CellKey& cell : scratch_.cells) remove_cell_edge(cell, id);
  for (const BandEntry& e : scratch_.bands) {
    const std::uint32_t band = find_band(e.sheet, e.col_start, e.col_end);
    if (band == kNoValue) continue;
    bands_[band].index.remove(Span<RowPayload>{e.row_start, e.row_end, RowPayload{id}});
    // The band is kept even if this was its last span. flush decides whether to drop it, so
    // replacing a formula does not destroy and recreate its band in between.
    touch_band(band);
  }
  for (const RectEntry& e : scratch_.rects) {
    auto it = rect_spans_.find(e.sheet);
    if (it == rect_spans_.end()) continue;
    it->second.remove(Span<RectPayload>{e.row_start, e.row_end, RectPayload{e.col_start, e.col_end, id}});
    touch_sheet(e.sheet);
  }
  volatile_.erase(id);
  if ((flags_[id] & kWideSheets) != 0) wide_ranges_.erase(id);
  flags_[id] &= static_cast<std::uint8_t>(~(kVolatile | kWideSheets));
  // The words stay in range_words_ until a compaction and are only counted here. Setting the size
  // to 0 next keeps them from being counted twice. For a wide formula the size is already 0, so
  // nothing is added.
  garbage_words_ += range_size_[id];
  range_size_[id] = 0;
  range_begin_[id] = 0;
}

// Copies the words of the live ids into a new array in id order and points each id at its new
// place. Any offset into range_words_ taken before the call is invalid after it.
void DependencyGraph::compact_ranges() {
  std::vector<std::uint32_t> words;
  words.reserve(range_words_.size() - garbage_words_);
  for (std::size_t id = 0; id < keys_.size(); ++id) {
    if ((flags_[id] & kLive) == 0) continue;
    // The old offset is saved first because the next line overwrites it, and the copy still reads
    // from the old array.
    const std::uint32_t begin = range_begin_[id];
    range_begin_[id] = static_cast<std::uint32_t>(words.size());
    words.insert(words.end(), range_words_.begin() + begin, range_words_.begin() + begin + range_size_[id]);
  }
  range_words_ = std::move(words);
  garbage_words_ = 0;
}

// ---------------------------------------------------------------------------
// Single-cell edges

void DependencyGraph::add_cell_edge(const CellKey& cell, std::uint32_t id) {
  // The value of a cell is either the id of its only dependent or, with kListBit set, the number
  // of a set in edge_lists_. Most of the cost of a set is thereby avoided for cells read by one
  // formula. With ids 7 and then 9, the value is first 7, then a list holding 7 and 9, and the
  // edge count goes from 1 to 2.
  auto [value, inserted] = cell_edges_.emplace(cell, id);
  if (inserted) {
    ++cell_edge_count_;
    return;
  }
  if ((*value & kListBit) == 0) {
    // The same edge again changes nothing and is not counted.
    if (*value == id) return;
    std::uint32_t list;
    if (!free_lists_.empty()) {
      list = free_lists_.back();
      free_lists_.pop_back();
    } else {
      list = static_cast<std::uint32_t>(edge_lists_.size());
      edge_lists_.emplace_back();
    }
    // The id stored inline must move into the set before the value is overwritten with the list
    // number. A list from free_lists_ is empty, since remove_cell_edge clears it before giving it
    // up.
    edge_lists_[list].insert(*value);
    edge_lists_[list].insert(id);
    *value = kListBit | list;
    ++cell_edge_count_;
    return;
  }
  if (edge_lists_[*value & ~kListBit].insert(id)) ++cell_edge_count_;
}

void DependencyGraph::remove_cell_edge(const CellKey& cell, std::uint32_t id) {
  std::uint32_t* value = cell_edges_.find(cell);
  if (value == nullptr) return;
  if ((*value & kListBit) == 0) {
    if (*value != id) return;
    cell_edges_.erase(cell);
    --cell_edge_count_;
    return;
  }
  const std::uint32_t list = *value & ~kListBit;
  detail::U32Set& set = edge_lists_[list];
  if (!set.erase(id)) return;
  --cell_edge_count_;
  // Undoes the switch to a list: the remaining id goes back inline and the list number is
  // recycled. A list therefore holds at least two ids between calls, and a cell without dependents
  // has no entry at all.
  if (set.size() == 1) {
    std::uint32_t last = kNoValue;
    set.for_each([&](std::uint32_t v) { last = v; });
    set.clear();
    free_lists_.push_back(list);
    *value = last;
  }
}

template <class F>
void DependencyGraph::for_each_cell_dependent(const CellKey& cell, F&& f) const {
  const std::uint32_t* value = cell_edges_.find(cell);
  if (value == nullptr) return;
  if ((*value & kListBit) == 0) {
    f(*value);
  } else {
    edge_lists_[*value & ~kListBit].for_each(f);
  }
}

// ---------------------------------------------------------------------------
// Bands and rectangles

std::uint32_t DependencyGraph::find_band(std::uint64_t sheet, std::uint32_t col_start, std::uint32_t col_end) const {
  auto it = band_ids_.find(BandKey{sheet, col_start, col_end});
  return it == band_ids_.end() ? kNoValue : it->second;
}

std::uint32_t DependencyGraph::band_for(const BandEntry& e) {
  // The placeholder kNoValue reserves the entry with a single lookup and is replaced once the band
  // has a number. Nothing in between changes band_ids_, so the iterator holds.
  auto [it, inserted] = band_ids_.try_emplace(BandKey{e.sheet, e.col_start, e.col_end}, kNoValue);
  if (!inserted) return it->second;
  std::uint32_t band;
  if (!free_bands_.empty()) {
    band = free_bands_.back();
    free_bands_.pop_back();
  } else {
    band = static_cast<std::uint32_t>(bands_.size());
    bands_.emplace_back();
  }
  Band& b = bands_[band];
  b.sheet = e.sheet;
  b.col_start = e.col_start;
  b.col_end = e.col_end;
  b.live = true;
  b.touched = false;
  b.index = {};
  it->second = band;
  // The band is listed under each of its columns, so a query for one column finds it directly: a
  // band over columns 2 to 4 appears in the lists of 2, 3 and 4. The loop ends on equality instead
  // of testing c <= col_end, which would never fail if col_end were the largest 32-bit value.
  for (std::uint32_t c = e.col_start;; ++c) {
    column_bands_[{e.sheet, c}].push_back(band);
    if (c == e.col_end) break;
  }
  return band;
}

// Undoes band_for. The number must leave every column list before it is recycled, or a query on an
// old column would search the spans of whichever band takes the number next.
void DependencyGraph::drop_band(std::uint32_t band) {
  Band& b = bands_[band];
  band_ids_.erase(BandKey{b.sheet, b.col_start, b.col_end});
  for (std::uint32_t c = b.col_start;; ++c) {
    auto it = column_bands_.find({b.sheet, c});
    if (it != column_bands_.end()) {
      std::erase(it->second, band);
      if (it->second.empty()) column_bands_.erase(it);
    }
    if (c == b.col_end) break;
  }
  b.live = false;
  b.index = {};
  free_bands_.push_back(band);
}

void DependencyGraph::touch_band(std::uint32_t band) {
  // The flag keeps a band from being queued twice, however many of its spans change before the
  // next flush.
  if (bands_[band].touched) return;
  bands_[band].touched = true;
  touched_bands_.push_back(band);
}

void DependencyGraph::touch_sheet(std::uint64_t sheet) {
  if (std::find(touched_sheets_.begin(), touched_sheets_.end(), sheet) == touched_sheets_.end()) {
    touched_sheets_.push_back(sheet);
  }
}

void DependencyGraph::flush() {
  left_alone_ = {};
  tighten_runs();
  // The queue is moved out and reset before the loop, so a band touched from here on goes into a
  // fresh queue and the loop's vector does not change under it.
  std::vector<std::uint32_t> bands = std::move(touched_bands_);
  touched_bands_ = {};
  for (std::uint32_t band : bands) {
    Band& b = bands_[band];
    b.touched = false;
    if (!b.live) continue;
    // The rebuild comes before the is_dead test, so a band is judged by its rebuilt index. The
    // rectangles of a sheet are treated the same way below.
    if (b.index.rebuild_due()) b.index.rebuild();
    if (b.index.is_dead()) drop_band(band);
  }
  std::vector<std::uint64_t> sheets = std::move(touched_sheets_);
  touched_sheets_ = {};
  for (std::uint64_t sheet : sheets) {
    auto it = rect_spans_.find(sheet);
    if (it == rect_spans_.end()) continue;
    if (it->second.rebuild_due()) it->second.rebuild();
    if (it->second.is_dead()) rect_spans_.erase(it);
  }
  // store_ranges makes the same test, but only when a formula is added. This one reclaims the
  // words after a batch of pure removals.
  if (garbage_words_ > 4096 && garbage_words_ > range_words_.size() / 2) compact_ranges();
}

// ---------------------------------------------------------------------------
// Queries

void DependencyGraph::dependents_of(std::uint64_t sheet, std::uint32_t row, std::uint32_t col,
                                    std::vector<CellKey>& out) const {
  // Appends to `out` without clearing it and without removing repeats: a formula reading both A1
  // and A1:A10 is met here as an edge of A1 and again in the band of column A.
  for_each_cell_dependent(CellKey{sheet, row, col}, [&](std::uint32_t id) { out.push_back(keys_[id]); });
  const core::RangeRef cell{core::CellRef{row, col}, core::CellRef{row, col}};
  if (auto it = column_bands_.find({sheet, col}); it != column_bands_.end()) {
    for (std::uint32_t band : it->second) {
      bands_[band].index.visit_overlapping(
          row, row, [&](const Span<RowPayload>& s) { append_payload(s.payload.id, cell, out); });
    }
  }
  if (auto it = rect_spans_.find(sheet); it != rect_spans_.end()) {
    it->second.visit_overlapping(row, row, [&](const Span<RectPayload>& s) {
      // The index of a sheet's rectangles is searched by rows alone, so the columns have to be
      // checked for each span found.
      if (s.payload.contains_col(col)) append_payload(s.payload.id, cell, out);
    });
  }
}

void DependencyGraph::collect_dependents_once(std::uint64_t sheet, std::uint32_t row, std::uint32_t col,
                                              ClosureMarks& marks, std::vector<CellKey>& out) const {
  // With `claim` false, formulas are not checked against the marks on the single-cell path, so one
  // reached from two cells in separate calls can be appended twice. The collect_new variants pass
  // true and get each id at most once per set of marks.
  collect_once(sheet, core::RangeRef::make(row, col, row, col), marks, false, false, out, nullptr);
}

void DependencyGraph::collect_new_dependents(std::uint64_t sheet, std::uint32_t row, std::uint32_t col,
                                             ClosureMarks& marks, std::vector<CellKey>& out) const {
  collect_once(sheet, core::RangeRef::make(row, col, row, col), marks, true, false, out, nullptr);
}

void DependencyGraph::collect_new_dependents(std::uint64_t sheet, std::uint32_t row, std::uint32_t col,
                                             ClosureMarks& marks, std::vector<CellKey>& out,
                                             RunMembersSink runs) const {
  collect_once(sheet, core::RangeRef::make(row, col, row, col), marks, true, false, out, &runs);
}

void DependencyGraph::collect_new_dependents_of_range(std::uint64_t sheet, const core::RangeRef& range,
                                                      ClosureMarks& marks, std::vector<CellKey>& out,
                                                      RunMembersSink runs) const {
  collect_once(sheet, range, marks, true, true, out, &runs);
}

// Returns true the first time an id is seen with these marks. The marks grow on demand to cover
// all ids. They are indexed by id, and ids are reused after a removal, so marks belong to one
// traversal of an unchanged graph: a formula given a recycled id would count as already claimed.
bool DependencyGraph::claim_id(std::uint32_t id, ClosureMarks& marks) const {
  if (marks.formulas_.size() < keys_.size()) marks.formulas_.resize(keys_.size(), 0);
  if (marks.formulas_[id] != 0) return false;
  marks.formulas_[id] = 1;
  return true;
}

// False has two meanings here: the formula was claimed before, or the cell holds no formula. For a
// run member the claim covers the single position `pos` to `pos`, and it is new when
// report_run_rows returns something other than 0.
bool DependencyGraph::claim_once(const CellKey& key, ClosureMarks& marks) const {
  if (const std::uint32_t id = find_id(key); id != kNoValue) return claim_id(id, marks);
  const std::uint32_t run = run_members_ == 0 ? kNoValue : find_run(key);
  if (run == kNoValue) return false;
  const std::uint32_t pos = runs_[run].position(key);
  return report_run_rows(run, pos, pos, marks, nullptr) != 0;
}

template <class F>
void DependencyGraph::for_each_cell_dependent_in(std::uint64_t sheet, const core::RangeRef& range, F&& f) const {
  // Probe each cell of a small range (or of one smaller than the table of
  // edges), else scan the edges.
  const std::uint64_t cells = range.cell_count();
  // Scans only when that is clearly less work. With 100,000 cells in the table, a range of 10,000
  // cells is probed (10,000 is not above 25,000), while a full column of 1,048,576 cells makes it
  // scan. The order in which dependents are visited differs between the two ways.
  if (cells > 4096 && cells > cell_edges_.size() / 4) {
    cell_edges_.for_each([&](const CellKey& cell, std::uint32_t) {
      if (cell.sheet == sheet && range.contains(cell.row, cell.col)) for_each_cell_dependent(cell, f);
    });
    return;
  }
  for (core::CellRef cell : range.cells()) for_each_cell_dependent(CellKey{sheet, cell.row, cell.col}, f);
}

template <class F>
void DependencyGraph::for_each_band_meeting(std::uint64_t sheet, const core::RangeRef& range, F&& f) const {
  // Through the per-column lists when there are at least as many bands as
  // the range has columns, else by scanning the bands.
  if (band_ids_.size() < range.col_count()) {
    for (const auto& [key, band] : band_ids_) {
      if (key.sheet == sheet && key.col_start <= range.end.col && range.start.col <= key.col_end) f(band);
    }
    return;
  }
  for (std::uint32_t c = range.start.col;; ++c) {
    if (auto it = column_bands_.find({sheet, c}); it != column_bands_.end()) {
      // `f` must not create or drop bands, since that would change the lists being walked.
      for (std::uint32_t band : it->second) {
        // A band over several columns of the range is met at the first of them only.
        if (c == std::max(bands_[band].col_start, range.start.col)) f(band);
      }
    }
    if (c == range.end.col) break;
  }
}

// Common body of the collect functions: single-cell edges, then bands, then the rectangles of the
// sheet. The marks kept per band and per sheet carry over between calls with the same `marks`,
// which is how spans handled for one cell need not be handled again for the next. `runs` may be
// null, when the caller gave no sink for run members.
void DependencyGraph::collect_once(std::uint64_t sheet, const core::RangeRef& area, ClosureMarks& marks, bool claim,
                                   bool along, std::vector<CellKey>& out, const RunMembersSink* runs) const {
  for_each_cell_dependent_in(sheet, area, [&](std::uint32_t id) {
    if (!claim || claim_id(id, marks)) out.push_back(keys_[id]);
  });
  const std::uint32_t lo = area.start.row, hi = area.end.row;
  const std::uint32_t col_lo = area.start.col, col_hi = area.end.col;
  for_each_band_meeting(sheet, area, [&](std::uint32_t band) {
    bands_[band].index.visit_once(lo, hi, col_lo, col_hi, marks.bands_[band], [&](const Span<RowPayload>& s) {
      return append_payload_once(s.payload.id, area, sheet, marks, claim, along, out, runs);
    });
  });
  if (auto it = rect_spans_.find(sheet); it != rect_spans_.end()) {
    it->second.visit_once(lo, hi, col_lo, col_hi, marks.sheets_[sheet], [&](const Span<RectPayload>& s) {
      return append_payload_once(s.payload.id, area, sheet, marks, claim, along, out, runs);
    });
  }
}

void DependencyGraph::dependents_of_range(std::uint64_t sheet, const core::RangeRef& range,
                                          std::vector<CellKey>& out) const {
  // As in dependents_of, repeats are kept: for the range A1:A2, a formula A1+A2 is appended twice,
  // once for each cell. Callers that need each formula once use the collect functions or remove
  // the repeats.
  for_each_cell_dependent_in(sheet, range, [&](std::uint32_t id) { out.push_back(keys_[id]); });
  for_each_band_meeting(sheet, range, [&](std::uint32_t band) {
    bands_[band].index.visit_overlapping(range.start.row, range.end.row, [&](const Span<RowPayload>& s) {
      append_payload(s.payload.id, range, out);
    });
  });
  if (auto it = rect_spans_.find(sheet); it != rect_spans_.end()) {
    it->second.visit_overlapping(range.start.row, range.end.row, [&](const Span<RectPayload>& s) {
      if (s.payload.meets_cols(range.start.col, range.end.col)) {
        append_payload(s.payload.id, range, out);
      }
    });
  }
}

// ---------------------------------------------------------------------------
// Measurements

std::optional<SpanIndexStats> DependencyGraph::band_index_stats(std::uint64_t sheet, std::uint32_t col_start,
                                                                std::uint32_t col_end) const {
  // Only a band with exactly these columns is measured; asking for column B does not find a band
  // over B:C.
  const std::uint32_t band = find_band(sheet, col_start, col_end);
  if (band == kNoValue) return std::nullopt;
  return bands_[band].index.stats();
}

std::optional<SpanIndexStats> DependencyGraph::rect_index_stats(std::uint64_t sheet) const {
  auto it = rect_spans_.find(sheet);
  if (it == rect_spans_.end()) return std::nullopt;
  return it->second.stats();
}

std::size_t DependencyGraph::memory_bytes() const {
  // Per node of a standard hash map: the value, a next pointer and the cached hash.
  constexpr std::size_t kNode = 2 * sizeof(void*);
  // An estimate from container sizes. Vectors count by capacity, so space kept for reuse after
  // removals is included.
  std::size_t bytes = keys_.capacity() * sizeof(CellKey) + range_begin_.capacity() * 4 +
                      range_size_.capacity() * 4 + flags_.capacity() + range_words_.capacity() * 4 +
                      free_ids_.capacity() * 4 + key_index_.memory_bytes() + volatile_.memory_bytes() +
                      cell_edges_.memory_bytes() + edge_lists_.capacity() * sizeof(detail::U32Set) +
                      free_lists_.capacity() * 4 + bands_.capacity() * sizeof(Band) + free_bands_.capacity() * 4;
  for (const detail::U32Set& list : edge_lists_) bytes += list.memory_bytes();
  for (const auto& [id, ranges] : wide_ranges_) bytes += kNode + sizeof(ranges) + ranges.capacity() * sizeof(SheetRange);
  for (const Band& band : bands_) bytes += band.index.memory_bytes();
  bytes += band_ids_.size() * (sizeof(BandKey) + 4 + kNode) + band_ids_.bucket_count() * sizeof(void*);
  for (const auto& [key, list] : column_bands_) bytes += kNode + sizeof(key) + sizeof(list) + list.capacity() * 4;
  bytes += column_bands_.bucket_count() * sizeof(void*);
  for (const auto& [sheet, index] : rect_spans_) bytes += kNode + sizeof(sheet) + sizeof(index) + index.memory_bytes();
  // Runs, and per column or row a red-black tree node (three pointers, a colour, two ids) per run.
  bytes += runs_.capacity() * sizeof(Run) + free_runs_.capacity() * 4 + grown_runs_.capacity() * 4;
  for (const Run& run : runs_) bytes += run.shape.capacity() * sizeof(detail::RunRange);
  for (const LineRuns* lines : {&column_runs_, &row_runs_}) {
    // The 40 bytes per run are the tree node on a 64-bit platform: 8 for the padded colour, 24 for
    // three pointers and 8 for two 32-bit ids.
    for (const auto& [key, list] : *lines) bytes += kNode + sizeof(key) + sizeof(list) + list.size() * 40;
    bytes += lines->bucket_count() * sizeof(void*);
  }
  return bytes;
}

}  // namespace tabloom::calc
