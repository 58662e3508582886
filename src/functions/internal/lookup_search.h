// The search machinery of the lookup functions: reading the lookup value,
// the kinds and orders used to compare it with the searched values, the
// approximate search over sorted data that tolerates blanks and other kinds,
// the three binary searches, the exact search (wildcards, text index) and the
// combined search of XLOOKUP and XMATCH with its match and search modes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "core/value.h"
#include "functions/args.h"

namespace tabloom::functions {

// A run of values read in place: a whole values list (stride 1) or one
// column of a row-major array (stride = the array's column count). A line
// of a lazy array holds its stored values and then repeats the fill to its
// full length. A sparse line holds values at ascending positions and the
// fill everywhere else; the searches walk its held values and weigh the
// fill where they would first meet it.
class ValueSeq {
 public:
  ValueSeq() = default;
  ValueSeq(const core::Value* first, std::size_t size, std::size_t stride = 1)
      : first_(first), stored_(size), size_(size), stride_(stride) {}
  // `stored` values in place, then copies of *fill up to `size`.
  ValueSeq(const core::Value* first, std::size_t stored, std::size_t stride, std::size_t size,
           const core::Value* fill)
      : first_(first), stored_(stored), size_(size), stride_(stride), fill_(fill) {}
  explicit ValueSeq(std::span<const core::Value> values)
      : first_(values.data()), stored_(values.size()), size_(values.size()) {}
  // `values[k]` at `positions[k]` (ascending, below `size`), *fill elsewhere;
  // `keep` owns the two lists when they were gathered for this line.
  static ValueSeq sparse(std::span<const std::uint64_t> positions, std::span<const core::Value> values,
                         std::size_t size, const core::Value* fill, std::shared_ptr<const void> keep = nullptr);

  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  const core::Value& operator[](std::size_t i) const {
    if (sparse_) return sparse_at(i);
    return i < stored_ ? first_[i * stride_] : *fill_;
  }
  // The values before the repeated fill (all of them when there is none);
  // none for a sparse line.
  std::size_t stored_size() const { return stored_; }
  // The value of every position from stored_size() on, and of every
  // position a sparse line does not hold.
  const core::Value* fill() const { return fill_; }
  bool has_fill() const { return stored_ < size_; }

  bool is_sparse() const { return sparse_; }
  std::span<const std::uint64_t> held_positions() const { return positions_; }
  std::span<const core::Value> held_values() const { return {first_, positions_.size()}; }
  // Of a sparse line: the index in held_positions() of the first held
  // position at or after i (held_positions().size() when none).
  std::size_t held_from(std::size_t i) const;
  // Of a sparse line: the first position at or after i that it does not
  // hold, and the last at or before i; none when there is none.
  std::optional<std::size_t> first_unheld_from(std::size_t i) const;
  std::optional<std::size_t> last_unheld_upto(std::size_t i) const;

 private:
  const core::Value& sparse_at(std::size_t i) const;

  const core::Value* first_ = nullptr;
  std::size_t stored_ = 0;
  std::size_t size_ = 0;
  std::size_t stride_ = 1;
  const core::Value* fill_ = nullptr;
  bool sparse_ = false;
  std::span<const std::uint64_t> positions_;
  std::shared_ptr<const void> keep_;
};

// A position found (0-based), or none.
using SearchHit = std::optional<std::size_t>;

// Which line of an array a search reads: the values of a one-row or
// one-column array, or the first column or first row of a table.
enum class SearchLine : std::uint8_t { Vector, FirstColumn, FirstRow };

// The line's values; none for a Vector line of an array with more than one
// row and column.
std::optional<ValueSeq> line_values(const core::Array& array, SearchLine line);

// Both Numbers, both Texts or both Bools.
bool same_kind(const core::Value& element, const core::Value& lookup);
// Two Numbers exactly (an unordered pair is Equal); any other pair by Value::compare.
core::Ordering lookup_order(const core::Value& element, const core::Value& lookup);
// An Empty element is Greater in either direction; otherwise lookup_order,
// reversed when descending.
core::Ordering search_order(const core::Value& element, const core::Value& lookup, bool descending);

// The lookup value at i: missing #VALUE!; an array gives its first element;
// Empty becomes the Number 0; an Error value gives its error.
ArgResult<core::Value> lookup_value_arg(ArgList args, std::size_t i);
// The values list of an array with one row or one column; none otherwise.
std::optional<ValueSeq> vector_values(const core::Array& array);
// The first column (rows values) and first row (cols values) of an array, in place.
ValueSeq first_column(const core::Array& array);
ValueSeq first_row(const core::Array& array);
// Copies of row r (cols values) and column c (rows values); Empty where the array lacks a cell.
std::vector<core::Value> row_values(const core::Array& array, std::size_t r);
std::vector<core::Value> column_values(const core::Array& array, std::size_t c);

// The sorted-data search of LOOKUP, MATCH and VLOOKUP/HLOOKUP: ascending,
// the last of the values not greater than lookup (the first of them not
// less when descending); elements of other kinds are stepped over.
SearchHit approximate_search(const core::Value& lookup, ValueSeq values, bool descending);
// approximate_search over a line of an array. Searched again, the array
// serves the walks over other kinds and over runs of equal values from an
// index kept with it: the same hit, in steps that do not grow with the line.
SearchHit approximate_search(const core::Value& lookup, const core::Array& array, SearchLine line, bool descending);
// In ascending data, the last element not greater than lookup.
SearchHit binary_search_not_greater(const core::Value& lookup, ValueSeq values, bool descending);
// In ascending data, the first element not less than lookup.
SearchHit binary_search_not_less(const core::Value& lookup, ValueSeq values, bool descending);
SearchHit binary_search_exact(const core::Value& lookup, ValueSeq values, bool descending);
// The first (last when reverse) element equal to lookup: numbers exactly,
// texts ignoring case or as a wildcard pattern when wildcard_mode is set.
SearchHit find_exact_linear(const core::Value& lookup, ValueSeq values, bool wildcard_mode, bool reverse);
// find_exact_linear over the array's values, served by the array's text
// index for a text lookup without wildcards once the array offers one.
SearchHit find_exact(const core::Value& lookup, const core::Array& array, bool wildcard_mode, bool reverse);
// find_exact_linear over a line of a table (VLOOKUP's first column,
// HLOOKUP's first row), served by the array's exact index like find_exact.
SearchHit find_exact_in_line(const core::Value& lookup, const core::Array& array, SearchLine line, bool wildcard_mode);
// The search of XLOOKUP and XMATCH; `values` is the array's vector data.
// Invalid modes (or wildcards with a binary search) give #VALUE!.
ArgResult<SearchHit> xlookup_search(const core::Value& lookup, const core::Array& array, ValueSeq values,
                                    std::int64_t match_mode, std::int64_t search_mode);

}  // namespace tabloom::functions
