// Pivot value aggregation: value fields resolved to source columns or
// calculated fields, the accumulators each report cell keeps while the
// records are read, the eleven summary functions, the show-as modes with
// their totals, and the number format of each value field's cells.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/result.h"
#include "core/value.h"
#include "model/pivot_table.h"

namespace tabloom::model {
struct Workbook;
}  // namespace tabloom::model

namespace tabloom::pivot {

struct PivotSource;
class CalcFieldSet;

// At most this many value fields take part in a rendering.
inline constexpr std::size_t kMaxPivotValueFields = 256;

// What one report cell has met of one column.
struct ValueAccumulator {
  std::uint64_t count = 0;    // non-empty values
  std::uint64_t numbers = 0;  // numbers
  double sum = 0.0;
  double product = 0.0;
  double min = 0.0;
  double max = 0.0;
  double mean = 0.0;                     // running mean of the numbers
  double m2 = 0.0;                       // running sum of squared deviations
  std::optional<core::CellError> error;  // the first error met
};

void accumulate(ValueAccumulator& acc, const core::Value& value);
core::Value finish_accumulator(const ValueAccumulator& acc, model::PivotFunc func);

// A value field of the definition bound to a source column or a calculated field.
struct ResolvedValueField {
  model::PivotValue value;
  std::optional<std::size_t> column;      // a column value field
  std::optional<std::size_t> calc_field;  // a calculated value field
};

struct ResolvedValueFields {
  std::vector<ResolvedValueField> fields;
  // Source columns the calculated value fields need, each once.
  std::vector<std::size_t> tracked;
};

core::Result<ResolvedValueFields> resolve_value_fields(const model::PivotTable& pivot,
                                                       const PivotSource& source,
                                                       const CalcFieldSet& calc_fields);

// The value as a fraction of the total (none: unchanged).
core::Value percent_of(const core::Value& value, const std::optional<core::Value>& total);

std::optional<std::string> value_number_format(const ResolvedValueField& field, const PivotSource& source);

using ItemPath = std::vector<std::uint32_t>;

// Appends the path as 4 bytes per item, for hashing.
void append_path_key(std::string& out, std::span<const std::uint32_t> path);

// The display order of the row axis that show-as needs: the top-level
// items, and each parent path (as append_path_key writes it) mapped to its
// children's items.
struct SiblingLists {
  std::vector<std::uint32_t> top;
  std::unordered_map<std::string, std::vector<std::uint32_t>> children;
};

// Prefixes of item paths numbered as a trie: 0 is the empty path, and a
// path's id is found from its parent's id and its last item.
class PathTrie {
 public:
  // The id of the child of `parent` for the item, numbering it when new.
  std::uint32_t child(std::uint32_t parent, std::uint32_t item);
  // The id of the whole path, or none when it was never numbered.
  std::optional<std::uint32_t> find(std::span<const std::uint32_t> path) const;

 private:
  std::unordered_map<std::uint64_t, std::uint32_t> ids_;
};

// The report cells that records reached, each with one accumulator per value
// field and one per tracked column. A cell is a (row path, column path) pair.
class PivotCellTable {
 public:
  PivotCellTable(const model::Workbook& workbook, const PivotSource& source,
                 const ResolvedValueFields& fields, const CalcFieldSet& calc_fields);

  // The ids a record's keys were given: the whole row key and every column
  // key prefix, shortest first.
  struct RecordIds {
    std::uint32_t row = 0;
    std::vector<std::uint32_t> column_prefixes;
  };
  // Feeds the record into every cell (row key prefix, column key prefix).
  void collect(std::span<const std::uint32_t> row_key, std::span<const std::uint32_t> column_key,
               std::span<const core::Value> record, RecordIds& ids);
  std::size_t cell_count() const { return cells_.size(); }
  std::size_t accumulators_per_cell() const { return per_cell_; }

  // None when the field index is out of range or no record reached the cell.
  std::optional<core::Value> cell_value(std::span<const std::uint32_t> row_path,
                                        std::span<const std::uint32_t> column_path, std::size_t field);
  // The show-as mode of the field applied to a present raw value.
  core::Value show_as_value(std::size_t field, std::span<const std::uint32_t> row_path,
                            std::span<const std::uint32_t> column_path, const core::Value& raw,
                            const SiblingLists& siblings);

 private:
  std::optional<std::size_t> find_cell(std::span<const std::uint32_t> row_path,
                                       std::span<const std::uint32_t> column_path) const;
  core::Value rank_of(std::size_t field, std::span<const std::uint32_t> row_path,
                      std::span<const std::uint32_t> column_path, double x, const SiblingLists& siblings);
  core::Value running_total(std::size_t field, std::span<const std::uint32_t> row_path,
                            std::span<const std::uint32_t> column_path, const SiblingLists& siblings);

  const model::Workbook& workbook_;
  const PivotSource& source_;
  const ResolvedValueFields& fields_;
  const CalcFieldSet& calc_fields_;
  std::size_t per_cell_ = 0;
  PathTrie rows_;
  PathTrie columns_;
  // (row path id << 32 | column path id) -> cell number.
  std::unordered_map<std::uint64_t, std::uint32_t> cells_;
  std::vector<ValueAccumulator> accumulators_;
  std::vector<std::uint32_t> row_prefixes_;  // scratch
  std::unordered_map<std::uint64_t, core::Value> calc_values_;
  // Show-as caches: sorted sibling numbers per (parent, column, field) and
  // running sums over the top-level items per (inner path, column, field).
  std::unordered_map<std::string, std::vector<double>> rank_numbers_;
  std::unordered_map<std::string, std::vector<double>> running_sums_;
  std::unordered_map<std::uint32_t, std::size_t> top_position_;
};

}  // namespace tabloom::pivot
