// The search machinery of the lookup functions: kinds and orders, the
// approximate and binary searches, the exact search and the XLOOKUP search.
#include "functions/internal/lookup_search.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "functions/criteria.h"
#include "functions/internal/lookup_index.h"

namespace tabloom::functions {

using core::CellError;
using core::Ordering;
using core::Value;
using core::ValueKind;

bool same_kind(const Value& element, const Value& lookup) {
  const ValueKind k = lookup.kind();
  return element.kind() == k && (k == ValueKind::Number || k == ValueKind::Text || k == ValueKind::Bool);
}

Ordering lookup_order(const Value& element, const Value& lookup) {
  if (element.is_number() && lookup.is_number()) {
    const double a = element.number_value();
    const double b = lookup.number_value();
    if (a < b) return Ordering::Less;
    if (a > b) return Ordering::Greater;
    return Ordering::Equal;
  }
  return Value::compare(element, lookup);
}

namespace {

// Two numbers or two logicals that are the same value (NaN equals nothing):
// where the runs of the jump tables may stand in for comparisons.
bool exactly_equal_to(const Value& element, const Value& lookup) {
  if (element.is_number() && lookup.is_number()) return element.number_value() == lookup.number_value();
  return element.is_bool() && lookup.is_bool() && element.bool_value() == lookup.bool_value();
}

Ordering reversed(Ordering o) {
  if (o == Ordering::Less) return Ordering::Greater;
  if (o == Ordering::Greater) return Ordering::Less;
  return o;
}

// The halving step of the binary searches: assumes p holds on a leading
// part of [0, n) and gives the first position where it stops holding.
template <class Pred>
std::size_t partition_point(std::size_t n, Pred p) {
  if (n == 0) return 0;
  std::size_t base = 0;
  std::size_t size = n;
  while (size > 1) {
    const std::size_t half = size / 2;
    const std::size_t mid = base + half;
    if (p(mid)) base = mid;
    size -= half;
  }
  return p(base) ? base + 1 : base;
}

}  // namespace

Ordering search_order(const Value& element, const Value& lookup, bool descending) {
  if (element.is_empty()) return Ordering::Greater;
  const Ordering o = lookup_order(element, lookup);
  return descending ? reversed(o) : o;
}

ArgResult<Value> lookup_value_arg(ArgList args, std::size_t i) {
  ArgResult<const FunctionArg*> arg = required_arg(args, i);
  if (!arg.ok()) return arg.error();
  Value v = arg_scalar(*arg.value());
  if (v.is_empty()) return Value::number(0.0);
  if (v.is_error()) return v.error_value();
  return v;
}

ValueSeq ValueSeq::sparse(std::span<const std::uint64_t> positions, std::span<const Value> values, std::size_t size,
                          const Value* fill, std::shared_ptr<const void> keep) {
  ValueSeq seq;
  seq.first_ = values.data();
  seq.size_ = size;
  seq.fill_ = fill;
  seq.sparse_ = true;
  seq.positions_ = positions.first(std::min(positions.size(), values.size()));
  seq.keep_ = std::move(keep);
  return seq;
}

std::size_t ValueSeq::held_from(std::size_t i) const {
  return static_cast<std::size_t>(std::lower_bound(positions_.begin(), positions_.end(), std::uint64_t{i}) -
                                  positions_.begin());
}

const Value& ValueSeq::sparse_at(std::size_t i) const {
  const std::size_t k = held_from(i);
  return k < positions_.size() && positions_[k] == i ? first_[k] : *fill_;
}

std::optional<std::size_t> ValueSeq::first_unheld_from(std::size_t i) const {
  for (std::size_t k = held_from(i); i < size_; ++i, ++k) {
    if (k >= positions_.size() || positions_[k] != i) return i;
  }
  return std::nullopt;
}

std::optional<std::size_t> ValueSeq::last_unheld_upto(std::size_t i) const {
  if (size_ == 0) return std::nullopt;
  i = std::min(i, size_ - 1);
  // positions_[k - 1] is the last held position at or before i.
  for (std::size_t k = held_from(i + 1);; --i, --k) {
    if (k == 0 || positions_[k - 1] != i) return i;
    if (i == 0) return std::nullopt;
  }
}

namespace {

// The line of a sparse array: its held cells in that line, at their
// positions along it.
ValueSeq sparse_line(const core::Array& array, SearchLine line) {
  const std::span<const std::uint64_t> positions = array.entry_positions();
  const std::span<const Value> values = array.entry_values();
  const bool vector = line == SearchLine::Vector;
  if (vector) {
    const std::size_t size = array.rows() == 1 ? array.cols() : array.rows();
    return ValueSeq::sparse(positions, values, size, &array.fill());
  }
  const std::uint64_t cols = array.cols();
  struct Gathered {
    std::vector<std::uint64_t> positions;
    std::vector<Value> values;
  };
  auto gathered = std::make_shared<Gathered>();
  for (std::size_t k = 0; k < positions.size(); ++k) {
    const std::uint64_t at = positions[k];
    if (line == SearchLine::FirstRow) {
      if (at >= cols) break;
      gathered->positions.push_back(at);
    } else {
      if (at % cols != 0) continue;
      gathered->positions.push_back(at / cols);
    }
    gathered->values.push_back(values[k]);
  }
  const std::size_t size = line == SearchLine::FirstRow ? array.cols() : array.rows();
  const std::span<const std::uint64_t> p(gathered->positions);
  const std::span<const Value> v(gathered->values);
  return ValueSeq::sparse(p, v, size, &array.fill(), std::move(gathered));
}

}  // namespace

std::optional<ValueSeq> vector_values(const core::Array& array) {
  if (array.rows() != 1 && array.cols() != 1) return std::nullopt;
  if (array.is_sparse()) return sparse_line(array, SearchLine::Vector);
  if (!array.is_lazy()) return ValueSeq(std::span<const Value>(array.stored()));
  const std::size_t size = array.rows() == 1 ? array.cols() : array.rows();
  return ValueSeq(array.stored().data(), array.stored().size(), 1, size, &array.fill());
}

ValueSeq first_column(const core::Array& array) {
  if (array.is_sparse()) return sparse_line(array, SearchLine::FirstColumn);
  if (!array.is_lazy()) return ValueSeq(array.stored().data(), array.stored().empty() ? 0 : array.rows(), array.cols());
  const std::size_t held = array.stored().empty() ? 0 : array.stored_rows();
  return ValueSeq(array.stored().data(), held, array.stored_cols(), array.rows(), &array.fill());
}

ValueSeq first_row(const core::Array& array) {
  if (array.is_sparse()) return sparse_line(array, SearchLine::FirstRow);
  if (!array.is_lazy()) return ValueSeq(array.stored().data(), array.stored().empty() ? 0 : array.cols(), 1);
  const std::size_t held = array.stored().empty() ? 0 : array.stored_cols();
  return ValueSeq(array.stored().data(), held, 1, array.cols(), &array.fill());
}

std::optional<ValueSeq> line_values(const core::Array& array, SearchLine line) {
  switch (line) {
    case SearchLine::Vector: return vector_values(array);
    case SearchLine::FirstColumn: return first_column(array);
    case SearchLine::FirstRow: return first_row(array);
  }
  return std::nullopt;
}

std::vector<Value> row_values(const core::Array& array, std::size_t r) {
  std::vector<Value> out(array.cols());
  for (std::size_t c = 0; c < out.size(); ++c) {
    if (const Value* v = array.get(r, c)) out[c] = *v;
  }
  return out;
}

std::vector<Value> column_values(const core::Array& array, std::size_t c) {
  std::vector<Value> out(array.rows());
  for (std::size_t r = 0; r < out.size(); ++r) {
    if (const Value* v = array.get(r, c)) out[r] = *v;
  }
  return out;
}

namespace {

// The approximate search over a sparse line: the steps of the walk below,
// with each gap between held values passed at once.
SearchHit approximate_search_sparse(const Value& lookup, const ValueSeq& values, bool descending) {
  const std::size_t n = values.size();
  const std::span<const std::uint64_t> held = values.held_positions();
  const Value& fill = *values.fill();
  const bool fill_of_kind = same_kind(fill, lookup);
  const bool fill_equal = fill_of_kind && lookup_order(fill, lookup) == Ordering::Equal;
  // The last held position before i, or -1.
  const auto held_before = [&](std::int64_t i) -> std::int64_t {
    const std::size_t k = values.held_from(static_cast<std::size_t>(i));
    return k == 0 ? -1 : static_cast<std::int64_t>(held[k - 1]);
  };
  const auto is_held = [&](std::size_t i) {
    const std::size_t k = values.held_from(i);
    return k < held.size() && held[k] == i;
  };
  std::int64_t lo = 0;
  std::int64_t hi = static_cast<std::int64_t>(n) - 1;
  SearchHit best;
  const Ordering wanted = descending ? Ordering::Greater : Ordering::Less;
  while (hi >= lo) {
    const std::int64_t mid = lo + (hi - lo) / 2;
    std::int64_t i = mid;
    // Back to the last value of lookup's kind.
    while (i >= lo) {
      const auto u = static_cast<std::size_t>(i);
      if (is_held(u)) {
        if (same_kind(values[u], lookup)) break;
        --i;
      } else {
        if (fill_of_kind) break;
        i = held_before(i);
      }
    }
    if (i < lo) {
      lo = mid + 1;
      continue;
    }
    std::size_t at = static_cast<std::size_t>(i);
    const Ordering ord = lookup_order(values[at], lookup);
    if (ord == Ordering::Equal) {
      // Forward over the run of values equal to this one, a gap of equal
      // fill at once.
      while (at + 1 < n) {
        const std::size_t next = at + 1;
        if (is_held(next)) {
          const Value& v = values[next];
          if (!same_kind(v, lookup) || lookup_order(v, lookup) != Ordering::Equal) break;
          at = next;
        } else {
          if (!fill_equal) break;
          const std::size_t k = values.held_from(next);
          at = k < held.size() ? static_cast<std::size_t>(held[k]) - 1 : n - 1;
        }
      }
      return at;
    }
    if (ord == wanted) {
      best = at;
      lo = mid + 1;
      continue;
    }
    if (i == 0) return best;
    hi = i - 1;
  }
  return best;
}

// The approximate search, walking the values or, given `jumps` (built for
// lookup's kind over these values), taking the same steps through them.
SearchHit approximate_search_with(const Value& lookup, ValueSeq values, bool descending, const LineJumps* jumps) {
  const std::size_t n = values.size();
  if (n == 0) return std::nullopt;
  if (values.is_sparse()) return approximate_search_sparse(lookup, values, descending);
  const std::size_t stored = values.stored_size();
  // Signed bounds: hi drops below lo when the range is used up.
  std::int64_t lo = 0;
  std::int64_t hi = static_cast<std::int64_t>(n) - 1;
  SearchHit best;
  const Ordering wanted = descending ? Ordering::Greater : Ordering::Less;
  while (hi >= lo) {
    const std::int64_t mid = lo + (hi - lo) / 2;
    std::int64_t i = mid;
    // A repeated fill of another kind is stepped over at once.
    if (values.has_fill() && static_cast<std::size_t>(i) >= stored && !same_kind(*values.fill(), lookup)) {
      i = static_cast<std::int64_t>(stored) - 1;
    }
    // Back to the last value of lookup's kind (a fill reached here is of it).
    if (jumps != nullptr && i >= 0 && static_cast<std::size_t>(i) < stored) {
      i = std::max<std::int64_t>(jumps->last_of_kind[static_cast<std::size_t>(i)], lo - 1);
    } else {
      while (i >= lo && !same_kind(values[static_cast<std::size_t>(i)], lookup)) --i;
    }
    if (i < lo) {
      lo = mid + 1;
      continue;
    }
    std::size_t at = static_cast<std::size_t>(i);
    const Ordering ord = lookup_order(values[at], lookup);
    if (ord == Ordering::Equal) {
      // Equal values reaching the repeated fill run to the end.
      if (at >= stored) return n - 1;
      // The walk below passes every value of a run equal to this one.
      if (jumps != nullptr && !jumps->run_end.empty() && exactly_equal_to(values[at], lookup)) {
        at = static_cast<std::size_t>(jumps->run_end[at]);
      }
      while (at + 1 < n && same_kind(values[at + 1], lookup) && lookup_order(values[at + 1], lookup) == Ordering::Equal) {
        if (at + 1 >= stored) return n - 1;
        ++at;
      }
      return at;
    }
    if (ord == wanted) {
      best = at;
      lo = mid + 1;
      continue;
    }
    if (i == 0) return best;
    hi = i - 1;
  }
  return best;
}

}  // namespace

SearchHit approximate_search(const Value& lookup, ValueSeq values, bool descending) {
  return approximate_search_with(lookup, values, descending, nullptr);
}

SearchHit approximate_search(const Value& lookup, const core::Array& array, SearchLine line, bool descending) {
  const std::optional<ValueSeq> values = line_values(array, line);
  if (!values) return std::nullopt;
  return approximate_search_with(lookup, *values, descending, line_jumps(array, line, lookup.kind()));
}

SearchHit binary_search_not_greater(const Value& lookup, ValueSeq values, bool descending) {
  const std::size_t p = partition_point(values.size(), [&](std::size_t i) {
    return search_order(values[i], lookup, descending) != Ordering::Greater;
  });
  if (p == 0) return std::nullopt;
  return p - 1;
}

SearchHit binary_search_not_less(const Value& lookup, ValueSeq values, bool descending) {
  const std::size_t p = partition_point(values.size(), [&](std::size_t i) {
    return search_order(values[i], lookup, descending) == Ordering::Less;
  });
  if (p == values.size()) return std::nullopt;
  return p;
}

SearchHit binary_search_exact(const Value& lookup, ValueSeq values, bool descending) {
  const SearchHit at = binary_search_not_less(lookup, values, descending);
  if (!at || search_order(values[*at], lookup, descending) != Ordering::Equal) return std::nullopt;
  return at;
}

namespace {

// find_exact_linear over a sparse line: the held values in the walk's
// order, and the fill at the first (last when reverse) position not held.
SearchHit find_exact_sparse(const LookupMatcher& matcher, const ValueSeq& values, bool reverse) {
  const std::span<const std::uint64_t> held = values.held_positions();
  const std::span<const Value> held_values = values.held_values();
  const std::size_t n = values.size();
  const std::optional<std::size_t> gap =
      n == 0 || !matcher.matches(*values.fill())
          ? std::nullopt
          : (reverse ? values.last_unheld_upto(n - 1) : values.first_unheld_from(0));
  if (reverse) {
    for (std::size_t k = held.size(); k-- > 0;) {
      if (gap && held[k] < *gap) return gap;
      if (matcher.matches(held_values[k])) return static_cast<std::size_t>(held[k]);
    }
    return gap;
  }
  for (std::size_t k = 0; k < held.size(); ++k) {
    if (gap && held[k] > *gap) return gap;
    if (matcher.matches(held_values[k])) return static_cast<std::size_t>(held[k]);
  }
  return gap;
}

}  // namespace

SearchHit find_exact_linear(const Value& lookup, ValueSeq values, bool wildcard_mode, bool reverse) {
  const bool wildcards = wildcard_mode && lookup.is_text() && has_wildcards(lookup.text_value());
  const LookupMatcher matcher(lookup, wildcards);
  if (values.is_sparse()) return find_exact_sparse(matcher, values, reverse);
  // A repeated fill is tested once, where the walk first meets it.
  const std::size_t n = values.size();
  const std::size_t stored = values.stored_size();
  const bool fill_matches = values.has_fill() && matcher.matches(*values.fill());
  if (reverse) {
    if (fill_matches) return n - 1;
    for (std::size_t i = stored; i-- > 0;) {
      if (matcher.matches(values[i])) return i;
    }
    return std::nullopt;
  }
  for (std::size_t i = 0; i < stored; ++i) {
    if (matcher.matches(values[i])) return i;
  }
  if (fill_matches) return stored;
  return std::nullopt;
}

namespace {

// The exact search of a text through the line's text index: the first (last
// when reverse) of the positions under the text's hash that the scan's
// comparison accepts.
SearchHit find_text_by_index(const Value& lookup, ValueSeq values, const LineTexts& texts, bool reverse) {
  const LookupMatcher matcher(lookup, false);
  const auto [first, last] =
      std::equal_range(texts.hashes.begin(), texts.hashes.end(), folded_text_hash(lookup.text_value()));
  const auto from = static_cast<std::size_t>(first - texts.hashes.begin());
  const auto to = static_cast<std::size_t>(last - texts.hashes.begin());
  if (reverse) {
    for (std::size_t k = to; k-- > from;) {
      if (matcher.matches(values[texts.positions[k]])) return texts.positions[k];
    }
    return std::nullopt;
  }
  for (std::size_t k = from; k < to; ++k) {
    if (matcher.matches(values[texts.positions[k]])) return texts.positions[k];
  }
  return std::nullopt;
}

}  // namespace

SearchHit find_exact(const Value& lookup, const core::Array& array, bool wildcard_mode, bool reverse) {
  if (lookup.is_text() && !(wildcard_mode && has_wildcards(lookup.text_value()))) {
    if (const std::optional<ValueSeq> vector = vector_values(array)) {
      if (const LineTexts* texts = line_texts(array, SearchLine::Vector)) {
        return find_text_by_index(lookup, *vector, *texts, reverse);
      }
    }
    if (const std::vector<std::uint32_t>* positions = array.text_positions(lookup.text_value())) {
      if (positions->empty()) return std::nullopt;
      return reverse ? positions->back() : positions->front();
    }
  }
  if (lookup.is_number()) {
    if (const std::optional<std::span<const std::uint32_t>> positions = array.number_positions(lookup.number_value())) {
      if (positions->empty()) return std::nullopt;
      return reverse ? positions->back() : positions->front();
    }
  }
  const std::optional<ValueSeq> vector = vector_values(array);
  // A table held by its cells is searched only along a line.
  if (!vector && array.is_sparse()) return std::nullopt;
  return find_exact_linear(lookup, vector ? *vector : ValueSeq(std::span<const Value>(array.values())), wildcard_mode,
                           reverse);
}

SearchHit find_exact_in_line(const Value& lookup, const core::Array& array, SearchLine line, bool wildcard_mode) {
  if (line == SearchLine::Vector) return find_exact(lookup, array, wildcard_mode, false);
  // The array's positions run row by row: the first of them in the line.
  const std::size_t cols = array.cols();
  const auto first_in_line = [&](std::span<const std::uint32_t> positions) -> SearchHit {
    for (const std::uint32_t p : positions) {
      if (line == SearchLine::FirstRow) return p < cols ? SearchHit(p) : SearchHit();
      if (p % cols == 0) return p / cols;
    }
    return std::nullopt;
  };
  if (lookup.is_text() && !(wildcard_mode && has_wildcards(lookup.text_value()))) {
    if (const LineTexts* texts = line_texts(array, line)) {
      if (const std::optional<ValueSeq> values = line_values(array, line))
        return find_text_by_index(lookup, *values, *texts, false);
    }
    if (const std::vector<std::uint32_t>* positions = array.text_positions(lookup.text_value()))
      return first_in_line(*positions);
  }
  if (lookup.is_number()) {
    if (const std::optional<std::span<const std::uint32_t>> positions = array.number_positions(lookup.number_value()))
      return first_in_line(*positions);
  }
  const std::optional<ValueSeq> values = line_values(array, line);
  return values ? find_exact_linear(lookup, *values, wildcard_mode, false) : SearchHit();
}

namespace {

// Match modes -1 and 1 after no exact match: the largest value below
// lookup (-1) or the smallest above it (1), first visited among equals.
SearchHit nearest_linear(const Value& lookup, ValueSeq values, bool larger, bool reverse) {
  const Ordering side = larger ? Ordering::Greater : Ordering::Less;
  const Ordering better = larger ? Ordering::Less : Ordering::Greater;
  SearchHit best;
  const auto visit = [&](std::size_t i) {
    const Value& e = values[i];
    if (!same_kind(e, lookup) || lookup_order(e, lookup) != side) return;
    if (!best || lookup_order(e, values[*best]) == better) best = i;
  };
  const std::size_t n = values.size();
  if (values.is_sparse()) {
    // The held values in the walk's order, the fill where the walk first meets it.
    const std::span<const std::uint64_t> held = values.held_positions();
    // n stands for no position left unheld.
    const std::size_t gap =
        n == 0 ? n : (reverse ? values.last_unheld_upto(n - 1) : values.first_unheld_from(0)).value_or(n);
    bool gap_seen = gap == n;
    for (std::size_t step = 0; step < held.size(); ++step) {
      const std::size_t k = reverse ? held.size() - 1 - step : step;
      const auto at = static_cast<std::size_t>(held[k]);
      if (!gap_seen && (reverse ? at < gap : at > gap)) {
        visit(gap);
        gap_seen = true;
      }
      visit(at);
    }
    if (!gap_seen) visit(gap);
    return best;
  }
  // Of a repeated fill only the position visited first can win.
  const std::size_t stored = values.stored_size();
  if (reverse && values.has_fill()) visit(n - 1);
  for (std::size_t step = 0; step < stored; ++step) visit(reverse ? stored - 1 - step : step);
  if (!reverse && values.has_fill()) visit(stored);
  return best;
}

// nearest_linear for a number through the line's number order: the best
// stored value is found by halving, the first visited of its equals taken,
// and the repeated fill weighed where the walk would meet it.
SearchHit nearest_by_order(const Value& lookup, ValueSeq values, const LineOrder& order, bool larger, bool reverse) {
  const Ordering better = larger ? Ordering::Less : Ordering::Greater;
  const double x = lookup.number_value();
  const std::vector<double>& sorted = order.sorted;
  SearchHit stored_best;
  // The stored values on the wanted side of x, nearest first.
  auto edge = larger ? std::upper_bound(sorted.begin(), sorted.end(), x) : std::lower_bound(sorted.begin(), sorted.end(), x);
  if (larger ? edge != sorted.end() : edge != sorted.begin()) {
    const double v = larger ? *edge : *(edge - 1);
    const auto [first, last] = std::equal_range(sorted.begin(), sorted.end(), v);
    const auto k = static_cast<std::size_t>((reverse ? last - 1 : first) - sorted.begin());
    stored_best = order.positions[k];
  }
  if (!values.has_fill()) return stored_best;
  const Value& fill = *values.fill();
  const Ordering side = larger ? Ordering::Greater : Ordering::Less;
  if (!same_kind(fill, lookup) || lookup_order(fill, lookup) != side) return stored_best;
  const std::size_t fill_at = reverse ? values.size() - 1 : values.stored_size();
  if (!stored_best) return fill_at;
  // Visited first, the fill keeps its place unless a stored value is better;
  // visited last, it takes the place only when it is better.
  if (reverse) return lookup_order(values[*stored_best], fill) == better ? stored_best : SearchHit(fill_at);
  return lookup_order(fill, values[*stored_best]) == better ? SearchHit(fill_at) : stored_best;
}

// nearest_linear over the array's vector values, through its number order
// when it has one.
SearchHit nearest(const Value& lookup, const core::Array& array, ValueSeq values, bool larger, bool reverse) {
  if (lookup.is_number() && !std::isnan(lookup.number_value())) {
    if (const LineOrder* order = line_order(array, SearchLine::Vector)) {
      return nearest_by_order(lookup, values, *order, larger, reverse);
    }
  }
  return nearest_linear(lookup, values, larger, reverse);
}

}  // namespace

ArgResult<SearchHit> xlookup_search(const Value& lookup, const core::Array& array, ValueSeq values,
                                    std::int64_t match_mode, std::int64_t search_mode) {
  if (match_mode < -1 || match_mode > 2) return CellError::Value;
  if (search_mode != 1 && search_mode != -1 && search_mode != 2 && search_mode != -2) return CellError::Value;
  const bool binary = search_mode == 2 || search_mode == -2;
  if (match_mode == 2 && binary) return CellError::Value;
  if (binary) {
    const bool descending = search_mode == -2;
    // The halving orders values of every kind as the comparison does
    // (numbers before texts before logicals), so where it lands is the
    // answer even when that element is of another kind than the lookup.
    switch (match_mode) {
      case 0:
        return binary_search_exact(lookup, values, descending);
      case -1:
        return descending ? binary_search_not_less(lookup, values, true)
                          : binary_search_not_greater(lookup, values, false);
      default:
        return descending ? binary_search_not_greater(lookup, values, true)
                          : binary_search_not_less(lookup, values, false);
    }
  }
  const bool reverse = search_mode == -1;
  if (SearchHit hit = find_exact(lookup, array, match_mode == 2, reverse)) return hit;
  if (match_mode == 0 || match_mode == 2) return SearchHit();
  return nearest(lookup, array, values, match_mode == 1, reverse);
}

}  // namespace tabloom::functions
