// The table tools. Resize Table: a table of the active sheet takes a new
// range under its header row and rebuilds its columns from the header cells,
// keeping the settings of every column whose header stays. Remove Duplicates
// over a table.
#include <string>
#include <vector>

#include "core/unicode.h"
#include "engine/document.h"
#include "engine/edit/internal/edit.h"
#include "engine/engine.h"
#include "engine/executor.h"
#include "engine/internal/args.h"
#include "engine/tables/internal/table_tool_handlers.h"
#include "model/sheet.h"
#include "model/table.h"
#include "model/workbook.h"

namespace tabloom::engine {

using core::json::JsonValue;

namespace {

// The index of the table named (ignoring ASCII case) or, without a name, of
// the first table holding the active cell.
std::optional<std::size_t> table_to_resize(const model::Sheet& sheet, const std::optional<std::string>& name,
                                           core::CellRef active) {
  for (std::size_t i = 0; i < sheet.tables.size(); ++i) {
    const model::Table& table = sheet.tables[i];
    if (name ? core::equals_ascii_ci(table.name, *name) : table.range.contains(active)) return i;
  }
  return std::nullopt;
}

std::vector<model::TableColumn> columns_from_headers(const model::Sheet& sheet, const model::Table& table,
                                                     const core::RangeRef& range) {
  std::vector<model::TableColumn> columns;
  for (std::uint32_t col = range.start.col; col <= range.end.col; ++col) {
    std::string header = sheet.value_at(range.start.row, col).to_text();
    if (header.empty()) header = "Column" + std::to_string(col - range.start.col + 1);
    const model::TableColumn* kept = nullptr;
    for (const model::TableColumn& existing : table.columns) {
      if (core::equals_ascii_ci(existing.name, header)) {
        kept = &existing;
        break;
      }
    }
    if (kept != nullptr) {
      columns.push_back(*kept);
    } else {
      model::TableColumn fresh;
      fresh.name = std::move(header);
      columns.push_back(std::move(fresh));
    }
    if (col == range.end.col) break;
  }
  return columns;
}

}  // namespace

CommandResult<JsonValue> table_resize(Engine& engine, const JsonValue& params) {
  const std::optional<std::string> text = arg_str(params, "range");
  const std::optional<core::RangeRef> range = text ? core::RangeRef::parse_a1(*text) : std::nullopt;
  if (!range) return CommandError::invalid_params("table.resize", "missing `range`");
  YXO_CMD_ASSIGN_OR_RETURN(const Document* doc, engine.active_document_or_err());
  const model::Sheet* sheet = doc->workbook->active();
  if (sheet == nullptr) return CommandError::no_workbook();
  const std::optional<std::size_t> index =
      table_to_resize(*sheet, arg_str(params, "table"), doc->selection.active);
  if (!index) return CommandError::invalid_params("table.resize", "select a cell in a table");
  const std::uint64_t sheet_index = doc->workbook->active_sheet;
  const core::RangeRef new_range = *range;
  const std::size_t table_index = *index;
  return run_edit(engine, [sheet_index, table_index, new_range](EditContext& ctx) -> EditResult {
    YXO_CMD_ASSIGN_OR_RETURN(model::Sheet * target, sheet_mut_checked(ctx.workbook, sheet_index));
    model::Table& table = target->tables[table_index];
    if (new_range.start.row != table.range.start.row || !new_range.intersects(table.range)) {
      return CommandError::failed(
          "The headers must remain in the same row, and the resulting table range must overlap the original "
          "table range.");
    }
    table.columns = columns_from_headers(*target, table, new_range);
    table.range = new_range;
    ctx.full_recalc = true;
    return JsonValue();
  });
}

// Remove Duplicates of the table tools: the data command over the table
// named, or else the one holding the active cell (its rows above the totals
// row, its header row as the header), unless a range is given; without a
// table it is the data command as given. `table` itself goes no further.
CommandResult<JsonValue> table_remove_duplicates(Engine& engine, const JsonValue& params) {
  const JsonValue given = params.is_object() ? params : JsonValue::object();
  JsonValue forwarded = JsonValue::object();
  for (const auto& [key, value] : given.members()) {
    if (key != "table") forwarded.set(key, value);
  }
  const std::optional<std::string> name = arg_str(params, "table");
  const Document* doc = engine.active_document();
  const model::Sheet* sheet = doc != nullptr ? doc->workbook->active() : nullptr;
  if (forwarded.find("range") == nullptr && sheet != nullptr) {
    const model::Table* table = nullptr;
    for (const model::Table& t : sheet->tables) {
      if (name ? core::equals_ascii_ci(t.name, *name) : t.range.contains(doc->selection.active)) {
        table = &t;
        break;
      }
    }
    if (table == nullptr && name) {
      return CommandError::invalid_params("table.removeDuplicates", "no table named `" + *name + "` on the active sheet");
    }
    if (table != nullptr) {
      core::RangeRef rows = table->range;
      if (table->totals_row && rows.end.row > rows.start.row) --rows.end.row;
      forwarded.set("range", rows.to_a1());
      if (forwarded.find("header") == nullptr) forwarded.set("header", table->header_row);
    }
  }
  return dispatch_command(engine, "data.removeDuplicates", std::move(forwarded));
}

}  // namespace tabloom::engine
