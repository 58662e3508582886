// The slicer commands: insert a slicer for a table column, toggle an item,
// clear the selection and delete the slicer. Parameters are checked before
// the edit starts, so a refused command changes nothing.
#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/addr.h"
#include "core/unicode.h"
#include "engine/document.h"
#include "engine/edit/edit_upkeep.h"
#include "engine/edit/internal/edit.h"
#include "engine/engine.h"
#include "engine/internal/args.h"
#include "engine/slicer/internal/slicer.h"
#include "engine/slicer/internal/slicer_internal.h"
#include "model/sheet.h"
#include "model/table.h"
#include "model/workbook.h"

namespace tabloom::engine {

using core::CellRef;
using core::RangeRef;
using core::json::JsonValue;

namespace {

// Carries out the slicer commands in two phases: targets and parameters are resolved against the
// document as it stands, then run_edit applies the change. Toggling and clearing both end in
// set_selection, which stores the selection and has apply_slicer_filter carry it into the table's
// AutoFilter. Slicers are found again inside the edit by their position on the active sheet,
// because pointers taken beforehand belong to the state before the edit. Inserting only adds a
// slicer and leaves the filter alone, while deleting also removes the criteria on the slicer's
// column.
constexpr std::string_view kSlicerInsertId = "insert.slicer";
constexpr std::string_view kToggleId = "slicer.toggle";

// A name that is passed must match a table of this sheet, ignoring ASCII case; there is no
// fallback to the table under the active cell or to other sheets.
const model::Table* find_insert_table(const model::Sheet& sheet, const JsonValue& params, CellRef active) {
  if (const std::optional<std::string> name = arg_str(params, "table")) {
    const auto it = std::find_if(sheet.tables.begin(), sheet.tables.end(),
                                 [&](const model::Table& t) { return core::equals_ascii_ci(t.name, *name); });
    return it == sheet.tables.end() ? nullptr : &*it;
  }
  return sheet.table_at(active.row, active.col);
}

// Chooses the column by name, else by the active cell, else takes the first. For a table of three
// columns starting at column 2, an active cell in column 4 gives index 2 and one in column 5 gives
// 0. A name without a match is an error, not a reason to fall back.
CommandResult<std::size_t> insert_column_index(const model::Table& table, const JsonValue& params,
                                               CellRef active) {
  if (const std::optional<std::string> name = arg_str(params, "column")) {
    for (std::size_t i = 0; i < table.columns.size(); ++i) {
      if (core::equals_ascii_ci(table.columns[i].name, *name)) return i;
    }
    return CommandError::invalid_params(kSlicerInsertId, "table has no column `" + *name + "`");
  }
  // Refusing an empty table here makes index 0 valid in the last return, and the caller relies on
  // a valid index.
  if (table.columns.empty()) return CommandError::invalid_params(kSlicerInsertId, "the table has no columns");
  const std::uint32_t first = ordered_range(table.range).start.col;
  // The first test keeps the unsigned subtraction from wrapping when the active cell is left of
  // the table.
  if (active.col >= first && active.col - first < table.columns.size())
    return std::size_t{active.col - first};
  return std::size_t{0};
}

// The slicer at the position of the active sheet of the document's workbook.
const model::Slicer* slicer_at(const Document& doc, std::size_t position) {
  const model::Sheet* sheet = doc.workbook->active();
  if (sheet == nullptr || position >= sheet->slicers.size()) return nullptr;
  return &sheet->slicers[position];
}

// The new selection after toggling `value`; none: nothing filtered.
std::optional<std::vector<std::string>> toggled_selection(
    const std::optional<std::vector<std::string>>& current, const std::vector<std::string>& items,
    const std::string& value, bool multi) {
  if (!multi) {
    // Toggling the only selected value again removes the selection; a different value, or a list
    // of several, is replaced by this value alone.
    if (current && current->size() == 1 && current->front() == value) return std::nullopt;
    return std::vector<std::string>{value};
  }
  // Without a selection every item counts as selected, so the toggle starts from the full list:
  // items A, B, C with B toggled give A, C.
  std::vector<std::string> next = current.value_or(items);
  if (std::find(next.begin(), next.end(), value) != next.end()) {
    std::erase(next, value);
  } else {
    next.push_back(value);
  }
  const bool holds_every_item = std::all_of(items.begin(), items.end(), [&](const std::string& item) {
    return slicer_selection_has(next, item);
  });
  // Toggling B back on gives A, C, B, which covers every item and becomes no selection again. A
  // list that also holds a text no longer in the column differs in size and is kept. Removing the
  // last value leaves an empty list, which is not the same as no selection.
  if (next.size() == items.size() && holds_every_item) return std::nullopt;
  return next;
}

// Sets the selection of the slicer at the position and filters its table.
EditResult set_selection(Engine& engine, std::size_t position, std::uint32_t id,
                         std::optional<std::vector<std::string>> selection) {
  return run_edit(engine, [&](EditContext& ctx) -> EditResult {
    const std::uint64_t sheet = active_sheet_index(ctx.workbook);
    YXO_CMD_ASSIGN_OR_RETURN(model::Sheet * s, sheet_mut_checked(ctx.workbook, sheet));
    if (position >= s->slicers.size()) return CommandError::invalid_params(kToggleId, "no slicer");
    // The selection has to be stored before the filter is applied, as apply_slicer_filter finds
    // the slicer by its id and reads the list from it.
    s->slicers[position].selected = std::move(selection);
    apply_slicer_filter(ctx, sheet, id);
    ctx.structure_changed = true;
    return JsonValue();
  });
}

}  // namespace

CommandResult<JsonValue> insert_slicer(Engine& engine, const JsonValue& params) {
  YXO_CMD_ASSIGN_OR_RETURN(const std::uint64_t sheet_index, resolve_sheet(engine, params));
  YXO_CMD_ASSIGN_OR_RETURN(const Document* doc, engine.active_document_or_err());
  const model::Workbook& wb = *doc->workbook;
  const model::Sheet* sheet = wb.sheet(sheet_index);
  if (sheet == nullptr) return CommandError::no_workbook();
  const model::Table* table = find_insert_table(*sheet, params, doc->selection.active);
  if (table == nullptr) return CommandError::failed("Select a cell inside a table first, or pass `table`.");
  YXO_CMD_ASSIGN_OR_RETURN(const std::size_t column,
                           insert_column_index(*table, params, doc->selection.active));
  YXO_CMD_ASSIGN_OR_RETURN(const std::optional<CellRef> at,
                           resolve_cell_on_active_sheet(engine, params, "at"));
  const RangeRef range = ordered_range(table->range);
  // By default the slicer starts on the table's first row with one column left free: a table
  // ending at column 4 puts it in column 6. The cap keeps the cell on the sheet when the table
  // ends near the last column.
  const CellRef cell =
      at.value_or(CellRef{range.start.row, std::min<std::uint32_t>(range.end.col + 2, core::kMaxCols - 1)});
  // Values out of range are pulled in rather than refused: 0 becomes 1 and 25 becomes 10. Width
  // and height are treated the same way, so a width of 20 becomes 60.
  const std::uint32_t columns =
      std::clamp<std::uint32_t>(arg_u32(params, "columns").value_or(1), 1, kMaxSlicerColumns);
  const double width =
      std::clamp(arg_f64(params, "width").value_or(kDefaultSlicerWidth), kMinSlicerSize, kMaxSlicerSize);
  const double height =
      std::clamp(arg_f64(params, "height").value_or(kDefaultSlicerHeight), kMinSlicerSize, kMaxSlicerSize);
  // The id is obtained before the edit, so failing to get one returns an error with the workbook
  // unchanged.
  core::Result<std::uint32_t> next_id = wb.next_object_id();
  if (!next_id.ok()) return CommandError::failed(next_id.error());

  const std::uint32_t id = *next_id;
  // The slicer keeps the names of its table and column, not their positions; later lookups resolve
  // them through locate_slicer_column.
  const std::string& column_name = table->columns.at(column).name;
  model::Slicer slicer{id,
                       table->name,
                       column_name,
                       column_name,
                       model::Anchor{cell, 4.0f, 4.0f, static_cast<float>(width), static_cast<float>(height),
                                     model::AnchorMode::MoveOnly},
                       std::nullopt,
                       columns};
  return run_edit(engine, [&](EditContext& ctx) -> EditResult {
    YXO_CMD_ASSIGN_OR_RETURN(model::Sheet * s, sheet_mut_checked(ctx.workbook, sheet_index));
    // Added at the end, which makes the new slicer the one resolve_slicer picks when a later
    // command on this sheet names no id.
    s->slicers.push_back(std::move(slicer));
    JsonValue out = JsonValue::object();
    out.set_ordered("slicer", id);
    return out;
  });
}

CommandResult<JsonValue> toggle_slicer_value(Engine& engine, const JsonValue& params) {
  YXO_CMD_ASSIGN_OR_RETURN(const auto target, resolve_slicer(engine, params));
  const std::optional<std::string> value = arg_str(params, "value");
  if (!value) return CommandError::invalid_params(kToggleId, "missing `value`");
  const bool multi = arg_bool(params, "multi").value_or(false);
  YXO_CMD_ASSIGN_OR_RETURN(const Document* doc, engine.active_document_or_err());
  const model::Slicer* slicer = slicer_at(*doc, target.first);
  if (slicer == nullptr) return CommandError::invalid_params(kToggleId, "no slicer");
  const std::vector<std::string> items =
      slicer_values(*doc->workbook, doc->workbook->active_sheet, slicer->table, slicer->column);
  // The match is exact, including case, against the texts the cells show now. It also ensures that
  // the item list is not empty when the new selection is worked out.
  if (std::find(items.begin(), items.end(), *value) == items.end())
    return CommandError::invalid_params(kToggleId, "value is not in the column");
  // The new selection is computed as an argument, so the slicer pointer is last read before the
  // edit begins.
  YXO_CMD_TRY(set_selection(engine, target.first, target.second,
                            toggled_selection(slicer->selected, items, *value, multi)));
  return ok_null();
}

CommandResult<JsonValue> clear_slicer(Engine& engine, const JsonValue& params) {
  YXO_CMD_ASSIGN_OR_RETURN(const auto target, resolve_slicer(engine, params));
  // With no selection, the filter step removes the column's criteria and adds none; the slicer
  // itself stays.
  YXO_CMD_TRY(set_selection(engine, target.first, target.second, std::nullopt));
  return ok_null();
}

CommandResult<JsonValue> delete_slicer(Engine& engine, const JsonValue& params) {
  YXO_CMD_ASSIGN_OR_RETURN(const auto target, resolve_slicer(engine, params));
  YXO_CMD_ASSIGN_OR_RETURN(const Document* doc, engine.active_document_or_err());
  const model::Slicer* slicer = slicer_at(*doc, target.first);
  std::optional<SlicerColumn> located;
  if (slicer != nullptr)
    located =
        locate_slicer_column(*doc->workbook, doc->workbook->active_sheet, slicer->table, slicer->column);
  const std::size_t position = target.first;
  const auto id = target.second;
  YXO_CMD_TRY(run_edit(engine, [&](EditContext& ctx) -> EditResult {
    const std::uint64_t sheet = active_sheet_index(ctx.workbook);
    YXO_CMD_ASSIGN_OR_RETURN(model::Sheet * s, sheet_mut_checked(ctx.workbook, sheet));
    // Both position and id must match, so that another slicer standing at this position is not
    // erased.
    if (position < s->slicers.size() && s->slicers[position].id == id)
      s->slicers.erase(s->slicers.begin() + static_cast<std::ptrdiff_t>(position));
    if (located) {
      if (model::Sheet* table_sheet = ctx.workbook.sheet_mut(located->table.sheet);
          table_sheet && table_sheet->autofilter)
        remove_column_criteria(*table_sheet->autofilter, located->column);
      refresh_autofilter(ctx.workbook, located->table.sheet);
    } else {
      // Without a known table or column there are no criteria to remove, so only the active
      // sheet's filter is refreshed.
      refresh_autofilter(ctx.workbook, sheet);
    }
    ctx.structure_changed = true;
    return JsonValue();
  }));
  return ok_null();
}

}  // namespace tabloom::engine
