// Pivot axes: the row and column fields and filters resolved against the
// source, the per-field item registries, the pass over the source records
// that filters them, keys them and feeds the report cells, the ordered
// item trees, and the row entries and column slots each layout form lays
// out (with the Values entry, collapsed items, subtotals and grand totals).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/result.h"
#include "core/value.h"
#include "model/pivot_table.h"
#include "pivot/pivot_items.h"
#include "pivot/internal/pivot_values.h"

namespace tabloom::model {
struct Workbook;
}  // namespace tabloom::model

namespace tabloom::pivot {

struct PivotSource;

// Row and column fields together.
inline constexpr std::size_t kMaxPivotAxisFields = 32;
// Columns of a sheet, the widest report.
inline constexpr std::uint64_t kMaxPivotColumns = 16'384;
// Report cells that may collect values.
inline constexpr std::uint64_t kMaxCollectingCells = 5'000'000;
// Accumulators held in all (cells × accumulators per cell): keeps the memory
// of a rendering bounded whatever the number of value fields.
inline constexpr std::uint64_t kMaxAccumulators = 20'000'000;

inline constexpr std::string_view kPivotTooLarge = "The PivotTable report is too large.";
inline constexpr std::string_view kPivotWontFit = "The PivotTable report will not fit on the sheet.";

// The distinct items of one field in order of first appearance.
class ItemRegistry {
 public:
  std::uint32_t intern(const model::Workbook& workbook, const core::Value& value, model::PivotDateGroup group,
                       std::string_view number_format, std::uint64_t record);
  const std::vector<PivotItem>& items() const { return items_; }

 private:
  std::vector<PivotItem> items_;
  std::unordered_map<std::string, std::uint32_t> index_;
};

// A row or column field bound to its source column.
struct AxisField {
  model::PivotField field;
  std::size_t column = 0;
  std::string number_format;                  // the column's format
  std::unordered_set<std::string> collapsed;  // collapsed labels, ASCII lower-cased
  // The field's item order: ASCII lower-cased label -> rank.
  std::unordered_map<std::string, std::size_t> rank;
};

// The field's item is collapsed: a deeper field exists and the label is
// listed ignoring ASCII case.
bool item_collapsed(const AxisField& field, bool deeper_field, const PivotItem& item);

struct AxisFilter {
  model::PivotFilter filter;
  std::size_t column = 0;
  model::PivotDateGroup group = model::PivotDateGroup::None;
  bool on_axis = false;  // a row or column entry has the same name: no page-filter row
};

// Binds the fields that name a source column; the others are left out.
std::vector<AxisField> resolve_axis_fields(std::span<const model::PivotField> fields,
                                           const PivotSource& source);
std::vector<AxisFilter> resolve_filters(const model::PivotTable& pivot, const PivotSource& source);

struct SourcePass {
  std::vector<ItemRegistry> row_registries;
  std::vector<ItemRegistry> column_registries;
  // Distinct keys in order of first appearance.
  std::vector<ItemPath> row_keys;
  std::vector<ItemPath> column_keys;
};

struct SourcePassInput {
  std::span<const AxisField> rows;
  std::span<const AxisField> columns;
  std::span<const AxisFilter> filters;
  std::size_t value_count = 0;
  bool grand_totals_rows = false;
  bool empty = false;  // no row, column or value field
};

// Filters the records, interns their items, collects the keys and feeds
// every prefix cell of each record, stopping at the size limits.
core::Result<SourcePass> run_source_pass(const model::Workbook& workbook, const PivotSource& source,
                                         const SourcePassInput& input, PivotCellTable& cells);

// An item tree held flat: every node's children are contiguous, in display order.
struct AxisTree {
  struct Node {
    std::uint32_t item = 0;
    std::uint32_t parent = kNoParent;
    std::uint32_t first_child = 0;
    std::uint32_t child_count = 0;
  };
  static constexpr std::uint32_t kNoParent = 0xFFFFFFFF;
  std::vector<Node> nodes;
  std::uint32_t top_first = 0;
  std::uint32_t top_count = 0;

  ItemPath path_of(std::uint32_t node) const;
};

AxisTree build_axis_tree(std::span<const ItemPath> keys, std::span<const AxisField> fields,
                         std::span<const ItemRegistry> registries);
SiblingLists build_sibling_lists(const AxisTree& tree);

struct AxisLabel {
  core::Value value;
  std::uint32_t column = 0;
  std::uint8_t indent = 0;
  std::optional<std::string> number_format;
};

enum class AxisEntryKind : std::uint8_t { Item = 0, Group = 1, Subtotal = 2, GrandTotal = 3 };

struct AxisEntry {
  std::optional<std::size_t> value_field;
  ItemPath path;
  std::vector<AxisLabel> labels;
  bool leaf = false;
  bool has_values = false;
  AxisEntryKind kind = AxisEntryKind::Item;
};

struct RowAxisOptions {
  model::PivotLayout layout = model::PivotLayout::Compact;
  bool subtotals = true;
  bool subtotals_top = true;
  bool grand_totals_cols = true;
  bool values_field = false;          // the Values entry stands on the rows
  std::size_t values_position = 0;    // among the resolved row fields
  std::vector<std::string> captions;  // of the resolved value fields
  std::size_t max_entries = 0;        // building stops past this many entries
};

struct RowEntries {
  std::vector<AxisEntry> entries;
  bool overflow = false;  // more entries than max_entries
};

RowEntries build_row_entries(const AxisTree& tree, std::span<const AxisField> fields,
                             std::span<const ItemRegistry> registries, const RowAxisOptions& options);

// Label column and indent of a display level in the compact and outline forms.
std::pair<std::uint32_t, std::uint8_t> label_place(model::PivotLayout layout, std::size_t display_level);

enum class ColumnEntryKind : std::uint8_t { Item = 0, Subtotal = 1, GrandTotal = 2 };

struct ColumnEntry {
  ItemPath path;
  ColumnEntryKind kind = ColumnEntryKind::Item;
};

std::vector<ColumnEntry> build_column_entries(const AxisTree& tree, std::span<const AxisField> fields,
                                              std::span<const ItemRegistry> registries, bool subtotals,
                                              bool grand_totals_rows);

struct ColumnSlot {
  std::uint32_t entry = 0;
  std::optional<std::size_t> value_field;
};

core::Result<std::vector<ColumnSlot>> build_column_slots(std::span<const ColumnEntry> entries,
                                                         std::size_t value_count, bool values_field,
                                                         bool column_fields);

}  // namespace tabloom::pivot
