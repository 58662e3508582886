// GroupArray: the rows, keys and column aggregates of a GROUPBY or PIVOTBY
// array, read through the held cells of a lazy one.
#include "functions/internal/group_array.h"

#include <algorithm>

namespace tabloom::functions::dynamic {

using core::Array;
using core::CellError;
using core::Value;

namespace {

// The cells a lazy values array may have read one by one, as a range read
// would hold them.
constexpr std::uint64_t kMaxFilledCells = 16'000'000;
// A lambda aggregation receives a group's column whole up to this many
// rows; a longer one with cells the array does not hold comes as a lazy
// column of its held cells.
constexpr std::size_t kWholeLambdaColumnRows = 16'384;

}  // namespace

GroupArray::GroupArray(const Array& array, bool by_columns) : array_(array), lazy_(array.is_lazy()) {
  if (!lazy_) return;
  fill_key_ = value_key(array.fill());
  held_positions_.reserve(static_cast<std::size_t>(array.held_count()));
  held_values_.reserve(static_cast<std::size_t>(array.held_count()));
  array.for_each_held([&](std::uint64_t at, const Value& v) {
    held_positions_.push_back(at);
    held_values_.push_back(&v);
  });
  if (!by_columns) return;
  columns_.resize(array.cols());
  for (std::size_t k = 0; k < held_positions_.size(); ++k) {
    const std::uint64_t at = held_positions_[k];
    columns_[static_cast<std::size_t>(at % array.cols())].emplace_back(static_cast<std::size_t>(at / array.cols()),
                                                                        held_values_[k]);
  }
}

void GroupArray::key(std::size_t r, std::string& out) const {
  out.clear();
  if (!lazy_) {
    const std::span<const Value> all(array_.values());
    append_row_key(out, all.subspan(r * cols(), cols()));
    return;
  }
  // The cells that differ from the fill, each with its column.
  const auto [first, last] = held_in_row(r);
  for (std::size_t k = first; k < last; ++k) {
    const Value& v = *held_values_[k];
    if (value_key(v) == fill_key_) continue;
    out += std::to_string(held_positions_[k] % cols());
    out.push_back('@');
    append_row_key(out, std::span<const Value>(&v, 1));
  }
}

Row GroupArray::row(std::size_t r) const {
  if (!lazy_) {
    const std::span<const Value> all(array_.values());
    const std::span<const Value> cells = all.subspan(r * cols(), cols());
    return Row(cells.begin(), cells.end());
  }
  Row out(cols(), array_.fill());
  const auto [first, last] = held_in_row(r);
  for (std::size_t k = first; k < last; ++k) out[static_cast<std::size_t>(held_positions_[k] % cols())] = *held_values_[k];
  return out;
}

std::pair<std::size_t, std::size_t> GroupArray::held_in_row(std::size_t r) const {
  const std::uint64_t start = std::uint64_t{r} * cols();
  const auto first = std::lower_bound(held_positions_.begin(), held_positions_.end(), start);
  const auto last = std::lower_bound(first, held_positions_.end(), start + cols());
  return {static_cast<std::size_t>(first - held_positions_.begin()),
          static_cast<std::size_t>(last - held_positions_.begin())};
}

std::optional<CellError> GroupArray::check_values(const Array& array) {
  if (array.is_lazy() && !array.fill().is_empty() && array.cell_count() > kMaxFilledCells) return CellError::Num;
  return std::nullopt;
}

std::vector<std::pair<std::size_t, const Value*>> GroupArray::held_at(std::size_t c,
                                                                     std::span<const std::size_t> rows) const {
  const auto& held = columns_[c];
  std::vector<std::pair<std::size_t, const Value*>> found;
  // Each of the shorter list looked up in the longer.
  if (rows.size() <= held.size()) {
    for (std::size_t i = 0; i < rows.size(); ++i) {
      const auto it = std::lower_bound(held.begin(), held.end(), rows[i],
                                       [](const auto& cell, std::size_t row) { return cell.first < row; });
      if (it != held.end() && it->first == rows[i]) found.emplace_back(i, it->second);
    }
  } else {
    for (const auto& [row, v] : held) {
      const auto it = std::lower_bound(rows.begin(), rows.end(), row);
      if (it != rows.end() && *it == row) found.emplace_back(static_cast<std::size_t>(it - rows.begin()), v);
    }
  }
  return found;
}

Value GroupArray::aggregate(AggregationKind kind, std::size_t c, std::span<const std::size_t> rows,
                            EvalContext& context) const {
  if (!lazy_) {
    std::vector<Value> group;
    group.reserve(rows.size());
    for (std::size_t r : rows) group.push_back(get(r, c));
    return aggregate_values(kind, group, context);
  }
  const std::vector<std::pair<std::size_t, const Value*>> found = held_at(c, rows);
  const Value& fill = array_.fill();
  // The built-in aggregations pass over blank cells.
  if (kind != AggregationKind::Lambda && fill.is_empty()) {
    std::vector<Value> held;
    held.reserve(found.size());
    for (const auto& cell : found) held.push_back(*cell.second);
    return aggregate_builtin(kind, held);
  }
  if (kind != AggregationKind::Lambda || rows.size() <= kWholeLambdaColumnRows || found.size() == rows.size()) {
    std::vector<Value> group(rows.size(), fill);
    for (const auto& [i, v] : found) group[i] = *v;
    return aggregate_values(kind, group, context);
  }
  std::vector<std::uint64_t> positions;
  std::vector<Value> values;
  positions.reserve(found.size());
  values.reserve(found.size());
  for (const auto& [i, v] : found) {
    positions.push_back(i);
    values.push_back(*v);
  }
  return aggregate_column_by_lambda(
      Array::create_sparse(rows.size(), 1, std::move(positions), std::move(values), fill), context);
}

}  // namespace tabloom::functions::dynamic
