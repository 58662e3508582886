// The row-set cache of criteria pairs: each (range, criterion) pair's
// matching rows computed at most once per run, and the multi-pair
// conditional aggregations answered by intersecting those row sets
// (smallest first), testing the pairs met for the first time on the rows
// they select, and walking the target's values at the common rows in
// ascending order.
#include <algorithm>
#include <bit>

#include "calc/agg_cache.h"
#include "functions/criteria.h"

namespace tabloom::calc {

using core::Value;

namespace {

// The heap and table bytes a row-set entry is charged beyond its lists.
constexpr std::uint64_t kRowSetEntryOverhead = 64;

// Moves `pos` to the first element of the ascending list not below `target`
// by galloping from where it stands; true when that element is `target`.
bool gallop_to(const std::vector<std::uint32_t>& list, std::size_t& pos, std::uint32_t target) {
  const std::size_t n = list.size();
  if (pos >= n || list[pos] >= target) return pos < n && list[pos] == target;
  std::size_t low = pos;
  std::size_t step = 1;
  std::size_t high = pos + 1;
  while (high < n && list[high] < target) {
    low = high;
    step *= 2;
    high = low + step;
  }
  high = std::min(high, n);
  pos = static_cast<std::size_t>(std::lower_bound(list.begin() + static_cast<std::ptrdiff_t>(low),
                                                  list.begin() + static_cast<std::ptrdiff_t>(high), target) -
                                 list.begin());
  return pos < n && list[pos] == target;
}

}  // namespace

bool AggregationCaches::criteria_areas_cacheable(const AggCellSource& source, std::span<const AggArea> areas) {
  if (areas.empty() || source.iterative()) return false;
  const std::uint32_t rows = areas.front().range.row_count();
  if (rows < 1 || rows > core::kMaxRows) return false;
  for (const AggArea& area : areas) {
    const core::RangeRef& r = area.range;
    if (r.col_count() != 1 || r.row_count() != rows) return false;
    if (!is_plain_range(source, area.sheet, r)) return false;
    if (!extend_column_cache(source, area.sheet, r.start.col, r.start.row, r.end.row, true)) return false;
  }
  return true;
}

bool AggregationCaches::RowSet::selects(std::uint32_t offset) const {
  if (dense()) return contains(offset);
  return std::binary_search(offsets.begin(), offsets.end(), offset);
}

void AggregationCaches::RowSet::set_selected(std::uint32_t offset, bool selected) {
  if (dense()) {
    if (contains(offset) == selected) return;
    bits[offset >> 6] ^= std::uint64_t{1} << (offset & 63);
    count = selected ? count + 1 : count - 1;
    return;
  }
  auto at = std::lower_bound(offsets.begin(), offsets.end(), offset);
  const bool present = at != offsets.end() && *at == offset;
  if (present == selected) return;
  if (selected) {
    offsets.insert(at, offset);
    ++count;
  } else {
    offsets.erase(at);
    --count;
  }
}

std::uint64_t AggregationCaches::row_set_charge(const CriteriaKey& key, const RowSet& set) {
  return kRowSetEntryOverhead + sizeof(CriteriaKey) + sizeof(RowSet) + key.criterion.capacity() +
         set.offsets.capacity() * sizeof(std::uint32_t) + set.bits.capacity() * sizeof(std::uint64_t);
}

bool AggregationCaches::charge_row_set_bytes(std::uint64_t bytes) {
  if (bytes > row_set_budget_ || row_set_bytes_ > row_set_budget_ - bytes) return false;
  row_set_bytes_ += bytes;
  return true;
}

const AggregationCaches::RowSet* AggregationCaches::build_row_set(CriteriaKey key, std::span<const Value> slice,
                                                                  const functions::Criterion& criterion,
                                                                  RowSet& spare) {
  // Rows past the stored cells are Empty: their answer is asked once.
  const bool empty_matches = criterion.matches(Value());
  std::vector<std::uint32_t> offsets;
  const std::size_t n = slice.size();
  for (std::size_t i = 0; i < n; ++i) {
    const Value& v = slice[i];
    if (v.is_empty() ? empty_matches : criterion.matches(v)) offsets.push_back(static_cast<std::uint32_t>(i));
  }
  RowSet set;
  set.criterion = criterion;
  set.count = static_cast<std::uint32_t>(offsets.size());
  // A list costs 32 bits per matching row, a bitset one bit per row.
  if (std::uint64_t{set.count} * 32 > n) {
    set.bits.assign((n + 63) / 64, 0);
    for (std::uint32_t o : offsets) set.bits[o >> 6] |= std::uint64_t{1} << (o & 63);
  } else {
    offsets.shrink_to_fit();
    set.offsets = std::move(offsets);
  }
  if (charge_row_set_bytes(row_set_charge(key, set))) return &row_sets_.emplace(std::move(key), std::move(set)).first->second;
  spare = std::move(set);
  return &spare;
}

namespace {

// A pair met for the first time: its criterion is tested on the rows the
// row sets select.
struct RowFilter {
  std::span<const Value> slice;
  const functions::Criterion* criterion;
};

bool passes(std::span<const RowFilter> filters, std::uint32_t offset) {
  for (const RowFilter& f : filters) {
    if (!f.criterion->matches(f.slice[offset])) return false;
  }
  return true;
}

}  // namespace

std::optional<Value> AggregationCaches::criteria_aggregate_pairs(const AggCellSource& source, AggregateKind kind,
                                                                 std::span<const AggCriteriaPair> pairs,
                                                                 const std::optional<AggArea>& target) {
  if (pairs.empty() || pairs.size() > kCriteriaMaxPairs) return std::nullopt;
  if ((kind == AggregateKind::Count) != !target.has_value()) return std::nullopt;
  std::vector<AggArea> areas;
  areas.reserve(pairs.size() + 1);
  for (const AggCriteriaPair& pair : pairs) {
    if (pair.criterion == nullptr) return std::nullopt;
    areas.push_back(pair.range);
  }
  if (target) areas.push_back(*target);
  if (!criteria_areas_cacheable(source, areas)) return std::nullopt;

  std::vector<std::span<const Value>> slices;
  slices.reserve(areas.size());
  for (const AggArea& area : areas) {
    const core::RangeRef& r = area.range;
    auto slice = cached_column_slice(area.sheet, r.start.col, r.start.row, r.end.row);
    if (!slice) return std::nullopt;
    slices.push_back(*slice);
  }

  // The row sets at hand; the other pairs wait in argument order.
  std::vector<const RowSet*> sets;
  sets.reserve(pairs.size());
  std::vector<std::pair<std::size_t, CriteriaKey>> waiting;
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    CriteriaKey key{pairs[i].range.range, pairs[i].range.sheet, criterion_key(*pairs[i].criterion)};
    if (auto hit = row_sets_.find(key); hit != row_sets_.end()) {
      sets.push_back(&hit->second);
    } else {
      waiting.emplace_back(i, std::move(key));
    }
  }
  // Row sets not kept by the cache live here for the call.
  std::vector<RowSet> spares(waiting.size());
  std::vector<RowFilter> filters;
  for (std::size_t w = 0; w < waiting.size(); ++w) {
    auto& [i, key] = waiting[w];
    const bool met_before = pairs_seen_.erase(key) != 0;
    if (sets.empty() || met_before) {
      sets.push_back(build_row_set(std::move(key), slices[i], *pairs[i].criterion, spares[w]));
    } else {
      filters.push_back(RowFilter{slices[i], pairs[i].criterion});
      if (charge_row_set_bytes(kRowSetEntryOverhead + sizeof(CriteriaKey) + key.criterion.capacity())) {
        pairs_seen_.insert(std::move(key));
      }
    }
  }
  std::stable_sort(sets.begin(), sets.end(), [](const RowSet* a, const RowSet* b) { return a->count < b->count; });

  std::optional<std::span<const Value>> values;
  if (target) values = slices.back();

  // The tally of the ordinary path: numbers summed in ascending row order,
  // the first error met ends the call, anything else is skipped.
  std::uint64_t matched = 0;
  double sum = 0.0;
  std::uint64_t count = 0;
  double lowest = 0.0;
  double highest = 0.0;
  std::optional<Value> error;
  auto take = [&](std::uint32_t offset) {
    if (!passes(filters, offset)) return true;
    ++matched;
    if (!values) return true;
    const Value& v = (*values)[offset];
    if (v.is_error()) {
      error = v;
      return false;
    }
    if (!v.is_number()) return true;
    const double x = v.number_value();
    if (count == 0 || x > highest) highest = x;
    if (count == 0 || x < lowest) lowest = x;
    sum += x;
    ++count;
    return true;
  };

  const RowSet& first = *sets.front();
  if (first.count == 0) {
    // Nothing matches.
  } else if (first.dense()) {
    // Every set is a bitset: intersect word by word.
    const std::size_t words = first.bits.size();
    bool go_on = true;
    for (std::size_t w = 0; w < words && go_on; ++w) {
      std::uint64_t word = first.bits[w];
      for (std::size_t j = 1; j < sets.size() && word != 0; ++j) word &= sets[j]->bits[w];
      if (!values && filters.empty()) {
        matched += static_cast<std::uint64_t>(std::popcount(word));
        continue;
      }
      while (word != 0 && go_on) {
        const auto bit = static_cast<std::uint32_t>(std::countr_zero(word));
        word &= word - 1;
        go_on = take(static_cast<std::uint32_t>(w * 64 + bit));
      }
    }
  } else {
    std::vector<std::size_t> cursors(sets.size(), 0);
    for (std::uint32_t offset : first.offsets) {
      bool all = true;
      bool exhausted = false;
      for (std::size_t j = 1; j < sets.size(); ++j) {
        const RowSet& other = *sets[j];
        if (other.dense()) {
          if (!other.contains(offset)) {
            all = false;
            break;
          }
        } else if (!gallop_to(other.offsets, cursors[j], offset)) {
          all = false;
          exhausted = cursors[j] >= other.offsets.size();
          break;
        }
      }
      if (exhausted) break;
      if (all && !take(offset)) break;
    }
  }

  if (error) return *error;
  switch (kind) {
    case AggregateKind::Count:
      return Value::number(static_cast<double>(matched));
    case AggregateKind::Sum:
      return Value::number(sum);
    case AggregateKind::Average:
      if (count == 0) return Value::error(core::CellError::Div0);
      return Value::number(sum / static_cast<double>(count));
    case AggregateKind::Min:
      return Value::number(count == 0 ? 0.0 : lowest);
    case AggregateKind::Max:
      return Value::number(count == 0 ? 0.0 : highest);
  }
  return std::nullopt;
}

}  // namespace tabloom::calc
