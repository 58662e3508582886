// The AutoFilter commands: switching a sheet's or a table's filter on and
// off, setting one column's criterion, clearing every criterion and
// applying the criteria again.
#include <set>
#include <utility>
#include <vector>

#include "engine/data/internal/data_args.h"
#include "engine/data/internal/data_handlers.h"
#include "engine/data/internal/filter_args.h"
#include "engine/document.h"
#include "engine/edit/edit_upkeep.h"
#include "engine/edit/internal/edit.h"
#include "engine/engine.h"
#include "engine/internal/args.h"
#include "engine/selection.h"
#include "model/pivot_table.h"
#include "model/sheet.h"
#include "model/table.h"
#include "model/workbook.h"

namespace tabloom::engine {

namespace {

using core::RangeRef;
using core::json::JsonValue;

// Carries the AutoFilter commands from their arguments to one edit of the active sheet. Each
// handler first passes the protection check and then reads what it needs through const pointers to
// the current state. The change itself happens inside run_edit, which fetches a mutable sheet
// again by index. A filter's criteria live on the sheet, and a table over the same range holds a
// second copy, so handlers that change criteria write both. After criteria change,
// refresh_autofilter must run, as it applies them to the rows.
struct FilterSheet {
  const model::Sheet* sheet;
  std::uint64_t index;
  core::CellRef active;
};

// The active sheet, refused when its protection does not allow filtering.
CommandResult<FilterSheet> filter_sheet(const Engine& engine) {
  // Without an open document this returns the engine's own error; a document without an active
  // sheet gets NoWorkbook below.
  YXO_CMD_ASSIGN_OR_RETURN(const Document* doc, engine.active_document_or_err());
  const model::Sheet* sheet = doc->workbook->active();
  if (sheet == nullptr) return CommandError::no_workbook();
  // An unprotected sheet passes, and so does a protected one whose protection grants the
  // autofilter permission.
  if (sheet->protection && !sheet->protection->autofilter) {
    return CommandError::failed("The cell or chart you're trying to change is on a protected sheet.");
  }
  return FilterSheet{sheet, doc->workbook->active_sheet, doc->selection.active};
}

// The table at the active cell when it has a header row, with its filter range.
std::optional<std::pair<const model::Table*, RangeRef>> table_with_filter_range(const FilterSheet& at) {
  // The pointer returned belongs to the sheet as it is before the edit. Callers therefore hand on
  // only the table's name and range, and look the table up again inside the edit.
  const model::Table* table = at.sheet->table_at(at.active.row, at.active.col);
  if (table == nullptr) return std::nullopt;
  const std::optional<RangeRef> range = table->filter_range();
  if (!range) return std::nullopt;
  return std::pair{table, *range};
}

// The table that keeps a copy of the criteria of an AutoFilter on `range`.
model::Table* owning_table(model::Sheet& sheet, const RangeRef& range) {
  for (model::Table& table : sheet.tables) {
    // A table without a filter range gives an empty optional here, which equals no range, so such
    // a table can match only by its whole range.
    if (table.filter_range() == range || table.range == range) return &table;
  }
  return nullptr;
}

// The range a new AutoFilter covers: a table's filter range, else the data
// range, a selected header row growing down over the data below it.
CommandResult<RangeRef> new_filter_range(const Engine& engine, const FilterSheet& at,
                                         const JsonValue& params) {
  // The sources are tried in order: an explicit `range`, then the table at the active cell, then
  // the data range. An explicit range is taken as given, even if it is a single row.
  const bool given = param_value(params, "range") != nullptr;
  RangeRef range;
  if (given) {
    YXO_CMD_ASSIGN_OR_RETURN(range, resolve_range(engine, params));
  } else if (auto table = table_with_filter_range(at)) {
    range = table->second;
  } else {
    YXO_CMD_ASSIGN_OR_RETURN(range, resolve_data_range(engine, params));
    // Only the end row grows, the columns stay as resolved. With A1:D1 resolved and a region that
    // reaches row 20, the filter covers A1:D20.
    if (range.row_count() == 1) {
      const RangeRef region = current_region(*at.sheet, range.start.row, range.start.col);
      if (region.end.row > range.end.row) range.end.row = region.end.row;
    }
  }
  // Checked after all three sources, so an explicit range over a pivot table is refused too. A
  // pivot without a last range has nothing to compare and is passed over.
  for (const model::PivotTable& pivot : at.sheet->pivots) {
    if (pivot.last_range && pivot.last_range->intersects(range)) {
      return CommandError::unavailable("data.filter", "Filter isn't available in a PivotTable report.");
    }
  }
  return range;
}

// The answer of the on/off commands. The range is reported only when the filter is on.
JsonValue switched(bool on, std::optional<RangeRef> range) {
  JsonValue out = JsonValue::object();
  out.set("filter", on);
  if (on && range) out.set("range", range->to_a1());
  return out;
}

// Shows the rows a filter hid, collected before the filter went.
void show_rows(model::Sheet& sheet, const std::vector<std::uint32_t>& rows) {
  for (const std::uint32_t row : rows) {
    // The lookup comes first so that a row without a record does not gain one through operator[].
    if (auto it = sheet.rows.find(row); it != sheet.rows.end() && it->second.hidden) sheet.rows[row].hidden = false;
  }
}

// Switches the filter of one table. If the sheet's filter already covers the table's range it goes
// off, otherwise a new one is set from the criteria the table holds. The caller has already
// refused a sheet filter on a different range.
CommandResult<JsonValue> toggle_table_filter(Engine& engine, const FilterSheet& at, const std::string& name,
                                             const RangeRef& range) {
  return run_edit(engine, [&](EditContext& ctx) -> EditResult {
    YXO_CMD_ASSIGN_OR_RETURN(model::Sheet * sheet, sheet_mut_checked(ctx.workbook, at.index));
    ctx.full_recalc = true;
    model::Table* table = nullptr;
    for (model::Table& t : sheet->tables) {
      // Found by name, because the pointer the caller had was to the sheet before the edit.
      if (t.name == name) table = &t;
    }
    if (sheet->autofilter && sheet->autofilter->range == range) {
      std::vector<std::uint32_t> hidden;
      // Starts below the header row. The second condition ends the loop should the 32-bit row wrap
      // round to 0 after its largest value.
      for (std::uint32_t row = range.start.row + 1; row <= range.end.row && row > range.start.row; ++row) {
        if (sheet->row_hidden_by_filter(row)) hidden.push_back(row);
      }
      // The rows had to be collected before this reset, since afterwards there is no filter left
      // to say which ones it hid.
      sheet->autofilter.reset();
      // Without this the table's copy would bring the old criteria back the next time the filter
      // is switched on.
      if (table != nullptr) table->filter.clear();
      show_rows(*sheet, hidden);
      return switched(false, std::nullopt);
    }
    sheet->autofilter =
        model::AutoFilter{range, table != nullptr ? table->filter : std::vector<model::FilterPair>{}};
    refresh_autofilter(ctx.workbook, at.index);
    return switched(true, range);
  });
}

}  // namespace

// Sets a filter with no criteria and replaces whatever filter the sheet had. The range is resolved
// before the edit starts, so a refused range changes nothing.
CommandResult<JsonValue> enable_autofilter(Engine& engine, const JsonValue& params) {
  YXO_CMD_ASSIGN_OR_RETURN(FilterSheet at, filter_sheet(engine));
  YXO_CMD_ASSIGN_OR_RETURN(RangeRef range, new_filter_range(engine, at, params));
  return run_edit(engine, [&](EditContext& ctx) -> EditResult {
    YXO_CMD_ASSIGN_OR_RETURN(model::Sheet * sheet, sheet_mut_checked(ctx.workbook, at.index));
    sheet->autofilter = model::AutoFilter{range, {}};
    return switched(true, range);
  });
}

// A given `range` goes straight to enable_autofilter, even if a filter is on. Without one, the
// table at the active cell decides first, then the sheet's existing filter is switched off, and
// only a sheet without a filter gets a new one.
CommandResult<JsonValue> toggle_autofilter(Engine& engine, const JsonValue& params) {
  YXO_CMD_ASSIGN_OR_RETURN(FilterSheet at, filter_sheet(engine));
  const bool given = param_value(params, "range") != nullptr;
  const std::optional<model::AutoFilter>& current = at.sheet->autofilter;
  if (!given) {
    if (auto table = table_with_filter_range(at)) {
      // A sheet holds one filter, so a table's filter cannot be switched on while another range
      // has it.
      if (current && current->range != table->second) {
        return CommandError::unavailable("data.filter",
                                         "another filter range is already active on this sheet");
      }
      return toggle_table_filter(engine, at, table->first->name, table->second);
    }
    // The active cell need not lie within the filter's range for this to switch it off.
    if (current) {
      return run_edit(engine, [&](EditContext& ctx) -> EditResult {
        YXO_CMD_ASSIGN_OR_RETURN(model::Sheet * sheet, sheet_mut_checked(ctx.workbook, at.index));
        const std::set<std::uint32_t> hidden = sheet->row_infos();
        sheet->autofilter.reset();
        show_rows(*sheet, std::vector<std::uint32_t>(hidden.begin(), hidden.end()));
        ctx.full_recalc = true;
        return switched(false, std::nullopt);
      });
    }
  }
  return enable_autofilter(engine, params);
}

CommandResult<JsonValue> filter_by_column(Engine& engine, const JsonValue& params) {
  constexpr std::string_view id = "data.filterBy";
  YXO_CMD_ASSIGN_OR_RETURN(FilterSheet at, filter_sheet(engine));
  // A filter the call has to create is made in the same transaction as the
  // criterion, so a refused criterion leaves no filter behind.
  std::optional<RangeRef> created;
  RangeRef range;
  // An existing filter wins over a `range` parameter, which is read only when a filter has to be
  // created.
  if (at.sheet->autofilter) {
    range = at.sheet->autofilter->range;
  } else {
    // A drop-down of a table elsewhere than the active cell names the table's range.
    JsonValue where = JsonValue::object();
    // Only `range` is copied over, so the column and criterion parameters of this command do not
    // reach the range lookup.
    if (const JsonValue* given = param_value(params, "range")) where.set("range", *given);
    YXO_CMD_ASSIGN_OR_RETURN(range, new_filter_range(engine, at, where));
    created = range;
  }
  const JsonValue* column_value = param_value(params, "column");
  std::optional<std::uint32_t> column = column_arg(column_value, range.start.col);
  if (!column) {
    // An unsigned number that column_arg turned down was present but unusable, so it is reported
    // as outside the range and not as missing.
    const bool overflowed = column_value != nullptr && column_value->is_number() &&
                            column_value->as_number().kind == core::json::Number::Kind::U64;
    return CommandError::invalid_params(id,
                                        overflowed ? "column outside the filter range" : "missing `column`");
  }
  if (*column < range.start.col || *column > range.end.col) {
    return CommandError::invalid_params(id, "column outside the filter range");
  }
  // Criteria are keyed by position within the filter, not by sheet column. For a filter on C1:F20,
  // column E is index 4 and the offset is 4 - 2 = 2.
  const std::uint32_t offset = *column - range.start.col;
  // An empty criterion is valid and means that the column's filter is to be removed.
  YXO_CMD_ASSIGN_OR_RETURN(std::optional<model::FilterCriterion> criterion, read_filter_criterion(params));
  return run_edit(engine, [&](EditContext& ctx) -> EditResult {
    YXO_CMD_ASSIGN_OR_RETURN(model::Sheet * sheet, sheet_mut_checked(ctx.workbook, at.index));
    if (created) {
      // A table's filter made the sheet's keeps the criteria the table holds.
      const model::Table* table = owning_table(*sheet, *created);
      sheet->autofilter = model::AutoFilter{*created, table != nullptr ? table->filter : std::vector<model::FilterPair>{}};
    }
    if (!sheet->autofilter) return CommandError::failed("no filter");
    std::vector<model::FilterPair>& criteria = sheet->autofilter->criteria;
    // Erasing before adding keeps at most one criterion per column. With no new criterion the
    // erase alone clears the column.
    std::erase_if(criteria, [&](const model::FilterPair& pair) { return pair.first == offset; });
    if (criterion) criteria.emplace_back(offset, *criterion);
    // The table's copy must follow the sheet's, because toggling the filter on reads it from the
    // table.
    if (model::Table* table = owning_table(*sheet, sheet->autofilter->range)) table->filter = criteria;
    refresh_autofilter(ctx.workbook, at.index);
    ctx.full_recalc = true;
    std::uint64_t hidden = 0;
    // Counts the hidden row records of the whole sheet, whatever hid them: 3 rows hidden by the
    // filter and 2 by hand give 5.
    for (const auto& [row, info] : sheet->rows) hidden += info.hidden ? 1 : 0;
    JsonValue out = JsonValue::object();
    out.set("hiddenRows", hidden);
    return out;
  });
}

// Drops the criteria but keeps the filter and its range, so the sheet stays filterable. A sheet
// without a filter returns null unchanged.
CommandResult<JsonValue> clear_autofilter(Engine& engine, const JsonValue&) {
  YXO_CMD_ASSIGN_OR_RETURN(FilterSheet at, filter_sheet(engine));
  return run_edit(engine, [&](EditContext& ctx) -> EditResult {
    YXO_CMD_ASSIGN_OR_RETURN(model::Sheet * sheet, sheet_mut_checked(ctx.workbook, at.index));
    if (!sheet->autofilter) return JsonValue();
    sheet->autofilter->criteria.clear();
    if (model::Table* table = owning_table(*sheet, sheet->autofilter->range)) table->filter.clear();
    refresh_autofilter(ctx.workbook, at.index);
    ctx.full_recalc = true;
    return JsonValue();
  });
}

CommandResult<JsonValue> reapply_autofilter(Engine& engine, const JsonValue&) {
  YXO_CMD_ASSIGN_OR_RETURN(FilterSheet at, filter_sheet(engine));
  return run_edit(engine, [&](EditContext& ctx) -> EditResult {
    // The pointer is not needed here; the call is made for its refusal, which ends the edit before
    // the refresh.
    YXO_CMD_TRY(sheet_mut_checked(ctx.workbook, at.index));
    refresh_autofilter(ctx.workbook, at.index);
    ctx.full_recalc = true;
    return JsonValue();
  });
}

}  // namespace tabloom::engine
