// Slicer items, the filter a slicer writes into its table sheet's
// AutoFilter, and the slicer a command targets.
#include "engine/slicer/internal/slicer.h"

#include <algorithm>
#include <optional>
#include <unordered_set>

#include "core/addr.h"
#include "core/unicode.h"
#include "engine/document.h"
#include "engine/internal/args.h"
#include "model/display.h"
#include "engine/edit/internal/edit.h"
#include "engine/edit/edit_upkeep.h"
#include "engine/engine.h"
#include "engine/slicer/internal/slicer_internal.h"
#include "model/sheet.h"
#include "model/table.h"
#include "model/workbook.h"

namespace tabloom::engine {

using core::RangeRef;
using core::json::JsonValue;

namespace {

}  // namespace

// Turns the table and column names a slicer stores into sheet positions, and uses them both to
// list the slicer's items and to write its filter. The names are looked up again on each call:
// find_slicer_table gives a location, table_at turns it into a pointer, and locate_slicer_column
// joins the two into a sheet column. The table may lie on another sheet than the slicer, so
// reading cells and filtering work on the located sheet. apply_slicer_filter reads the selection
// stored in the slicer, so a caller must store a new selection before calling it.
std::optional<TableLocation> find_slicer_table(const model::Workbook& workbook, std::uint64_t sheet,
                                               std::string_view table) {
  if (const model::Sheet* s = workbook.sheet(sheet)) {
    for (std::size_t i = 0; i < s->tables.size(); ++i) {
      if (core::equals_ascii_ci(s->tables[i].name, table)) return TableLocation{sheet, i};
    }
  }
  if (std::optional<std::pair<std::size_t, std::size_t>> found = workbook.table_by_name(table))
    return TableLocation{found->first, found->second};
  return std::nullopt;
}

// Checks both indices, so a location that no longer fits gives null. The pointer goes into the
// sheet's table list and must not be kept across changes to that list.
const model::Table* table_at(const model::Workbook& workbook, const TableLocation& location) {
  const model::Sheet* s = workbook.sheet(location.sheet);
  if (s == nullptr || location.table >= s->tables.size()) return nullptr;
  return &s->tables[location.table];
}

std::optional<SlicerColumn> locate_slicer_column(const model::Workbook& workbook, std::uint64_t sheet,
                                                 std::string_view table, std::string_view column) {
  const std::optional<TableLocation> location = find_slicer_table(workbook, sheet, table);
  if (!location) return std::nullopt;
  const model::Table* t = table_at(workbook, *location);
  if (t == nullptr) return std::nullopt;
  const std::optional<std::size_t> index = t->column_index(column);
  if (!index) return std::nullopt;
  // The column index counts from the table's first column: a table starting at column 3 with index
  // 2 gives column 5. The sum is 64-bit so that it cannot wrap before the limit check.
  const std::uint64_t col = std::uint64_t{ordered_range(t->range).start.col} + *index;
  if (col >= core::kMaxCols) return std::nullopt;
  return SlicerColumn{*location, static_cast<std::uint32_t>(col)};
}

void remove_column_criteria(model::AutoFilter& filter, std::uint32_t column) {
  const std::uint32_t first = ordered_range(filter.range).start.col;
  const std::uint32_t rel = column >= first ? column - first : 0;
  // Criteria are keyed by their offset from the filter's first column, so with a filter starting
  // at column 2, sheet column 5 is key 3. Several entries with that key all go.
  std::erase_if(filter.criteria, [rel](const model::FilterPair& p) { return p.first == rel; });
}

std::vector<std::string> slicer_values(const model::Workbook& workbook, std::uint64_t sheet,
                                       std::string_view table, std::string_view column) {
  const std::optional<SlicerColumn> located = locate_slicer_column(workbook, sheet, table, column);
  if (!located) return {};
  // No null check is needed, since locate_slicer_column has just resolved this same location in
  // the same unchanged workbook.
  const model::Table* t = table_at(workbook, located->table);
  const std::optional<RangeRef> data = t->data_range();
  if (!data) return {};
  const model::Sheet& table_sheet = *workbook.sheet(located->table.sheet);
  std::vector<std::string> items;
  std::unordered_set<std::string> seen;
  const std::uint32_t last = std::min(data->end.row, core::kMaxRows - 1);
  for (std::uint32_t row = data->start.row; row <= last; ++row) {
    std::string text = display_text_with_formulas(workbook, table_sheet, row, located->column);
    // The set takes a copy, which leaves the text free to be moved into the list. Cells showing
    // East, West, East, nothing, east give East, West, east.
    if (!text.empty() && seen.insert(text).second) items.push_back(std::move(text));
    if (row == last) break;
  }
  return items;
}

std::vector<std::string> slicer_items(const model::Workbook& workbook, std::uint64_t sheet,
                                      const model::Slicer& slicer) {
  return slicer_values(workbook, sheet, slicer.table, slicer.column);
}

bool slicer_selection_has(const std::vector<std::string>& selection, std::string_view item) {
  return std::any_of(selection.begin(), selection.end(),
                     [item](const std::string& s) { return core::equals_ascii_ci(s, item); });
}

SlicerItem slicer_item_state(const model::Slicer& slicer, std::string item) {
  // Worked out before the item is moved from. No list selects every item, while an empty list
  // selects none.
  const bool selected = !slicer.selected || slicer_selection_has(*slicer.selected, item);
  return SlicerItem{std::move(item), selected};
}

std::vector<SlicerItem> slicer_item_states(const model::Workbook& workbook, std::uint64_t sheet,
                                           const model::Slicer& slicer) {
  std::vector<SlicerItem> out;
  for (std::string& item : slicer_items(workbook, sheet, slicer)) out.push_back(slicer_item_state(slicer, std::move(item)));
  return out;
}

void apply_slicer_filter(EditContext& context, std::uint64_t sheet, std::uint32_t slicer_id) {
  model::Workbook& wb = context.workbook;
  const model::Sheet* s = wb.sheet(sheet);
  if (s == nullptr) return;
  const auto slicer = std::find_if(s->slicers.begin(), s->slicers.end(),
                                   [slicer_id](const model::Slicer& x) { return x.id == slicer_id; });
  if (slicer == s->slicers.end()) return;
  // Copied, so that the list does not depend on the slicer's storage once the table's sheet is
  // opened for writing.
  const std::optional<std::vector<std::string>> selected = slicer->selected;
  const std::optional<SlicerColumn> located = locate_slicer_column(wb, sheet, slicer->table, slicer->column);
  if (!located) return;
  const RangeRef table_range = ordered_range(table_at(wb, located->table)->range);

  model::Sheet* table_sheet = wb.sheet_mut(located->table.sheet);
  // A filter that already exists keeps its own range, which can start at another column than the
  // table. The offset below is therefore counted from the filter's range, not from the table's.
  if (!table_sheet->autofilter) table_sheet->autofilter = model::AutoFilter{table_range, {}};
  model::AutoFilter& filter = *table_sheet->autofilter;
  // Dropping the old criteria first leaves a single criterion on the column. With no selection,
  // this step alone is what clears the slicer's filter.
  remove_column_criteria(filter, located->column);
  if (selected) {
    const std::uint32_t first = ordered_range(filter.range).start.col;
    const std::uint32_t rel = located->column >= first ? located->column - first : 0;
    filter.criteria.emplace_back(rel, model::FilterCriterion(model::ValuesFilter{*selected, false, {}}));
  }
  refresh_autofilter(wb, located->table.sheet);
}

CommandResult<std::pair<std::size_t, std::uint32_t>> resolve_slicer(const Engine& engine,
                                                                    const JsonValue& params) {
  YXO_CMD_ASSIGN_OR_RETURN(const Document* doc, engine.active_document_or_err());
  const model::Sheet* sheet = doc->workbook->active();
  if (sheet == nullptr) return CommandError::no_workbook();
  const std::vector<model::Slicer>& slicers = sheet->slicers;
  // An id that matches no slicer ends in the error below; only a call without an id falls back to
  // the last slicer.
  if (const std::optional<std::uint32_t> id = arg_u32(params, "slicer")) {
    for (std::size_t i = 0; i < slicers.size(); ++i) {
      if (slicers[i].id == *id) return std::pair{i, *id};
    }
  } else if (!slicers.empty()) {
    return std::pair{slicers.size() - 1, slicers.back().id};
  }
  return CommandError::invalid_params("slicer", "no slicer on this sheet");
}

}  // namespace tabloom::engine
