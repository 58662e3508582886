// A field or values array of GROUPBY and PIVOTBY read by rows and columns:
// an ordinary array through its cells, a lazy one (a whole column read as
// a value) through the cells it holds, so that a large area costs its
// stored cells and not its rows times its columns.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "core/value.h"
#include "functions/args.h"
#include "functions/internal/dynamic_common.h"
#include "functions/internal/dynamic_fns.h"

namespace tabloom::functions::dynamic {

class GroupArray {
 public:
  // `by_columns`: the array's columns are aggregated (the values argument).
  GroupArray(const core::Array& array, bool by_columns);

  std::size_t rows() const { return array_.rows(); }
  std::size_t cols() const { return array_.cols(); }
  const core::Value& get(std::size_t r, std::size_t c) const { return *array_.get(r, c); }
  // Sets `out` to the key of row r: equal for two rows exactly when their
  // values are (as row_key tells).
  void key(std::size_t r, std::string& out) const;
  Row row(std::size_t r) const;
  // #NUM! when the values of an array's columns cannot be read one by one
  // within the range-read limit: a lazy array beyond it whose cells outside
  // the held ones are not blank.
  static std::optional<core::CellError> check_values(const core::Array& array);
  // The aggregate of column c over the data rows `rows` (ascending).
  core::Value aggregate(AggregationKind kind, std::size_t c, std::span<const std::size_t> rows,
                        EvalContext& context) const;

 private:
  // The indexes [first, last) of the held cells of row r.
  std::pair<std::size_t, std::size_t> held_in_row(std::size_t r) const;
  // (index within the group's rows, value) of the held cells of column c
  // at those rows, ascending.
  std::vector<std::pair<std::size_t, const core::Value*>> held_at(std::size_t c,
                                                                  std::span<const std::size_t> rows) const;

  const core::Array& array_;
  bool lazy_;
  std::string fill_key_;
  // The held cells in row-major order.
  std::vector<std::uint64_t> held_positions_;
  std::vector<const core::Value*> held_values_;
  // By column: (row, value) of its held cells, ascending rows.
  std::vector<std::vector<std::pair<std::size_t, const core::Value*>>> columns_;
};

}  // namespace tabloom::functions::dynamic
