// Whole PivotTables: changing the source, refreshing one or all, deleting.
#include <algorithm>
#include <optional>
#include <string>

#include "core/unicode.h"
#include "engine/document.h"
#include "engine/edit/internal/edit.h"
#include "engine/engine.h"
#include "engine/internal/args.h"
#include "engine/pivot/internal/pivot_commands.h"
#include "engine/pivot/internal/pivot_frame.h"
#include "model/sheet.h"
#include "model/workbook.h"
#include "pivot/pivot_chart.h"
#include "pivot/pivot_place.h"
#include "pivot/pivot_source.h"

namespace tabloom::engine {

using core::json::JsonValue;

namespace {

// Drops the entries of one list whose field the new source lacks, noting their names.
template <class Entry>
void keep_found(std::vector<Entry>& list, const pivot::PivotSource& source, JsonValue& dropped) {
  // erase_if tests each entry exactly once, so noting the name inside the predicate adds one name
  // per dropped entry.
  std::erase_if(list, [&](const Entry& e) {
    if (pivot::find_source_field(source.field_names, e.source_col)) return false;
    dropped.push_back(e.source_col);
    return true;
  });
}

}  // namespace

// The new source is checked before the edit starts, so a bad one fails with the table untouched.
// Inside the edit, each field the new source lacks leaves its area, and its name is returned under
// `dropped`.
PivotHandlerResult change_pivot_source(Engine& engine, const JsonValue& args) {
  if (!arg_str(args, "source") && !arg_str(args, "range"))
    return CommandError::invalid_params("pivot.changeSource", "missing `source`");
  YXO_CMD_ASSIGN_OR_RETURN(const std::string text, source_text_from_args(engine, args));
  YXO_CMD_ASSIGN_OR_RETURN(const PivotLocation at, resolve_pivot(engine, args));
  // A null or missing document ends the command here; below, the workbook is only read until
  // run_edit hands over its own context.
  YXO_CMD_ASSIGN_OR_RETURN(const Document* doc, engine.active_document_or_err());
  // Only the new source has to be valid: a PivotTable whose old source is
  // gone is exactly the one whose source needs changing.
  core::Result<pivot::PivotSource> fresh = pivot::validate_pivot_source(*doc->workbook, text, at.sheet);
  if (!fresh.ok()) return pivot_failure(fresh.error());
  const bool replace = arg_bool(args, "replace").value_or(false);
  // Runs inside the edit with the validated source. It takes its names from `source.field_names`,
  // so a field survives only if the new source has a column that find_source_field accepts for it.
  auto change = [&](model::PivotTable& p, const pivot::PivotSource& source) -> CommandResult<JsonValue> {
    p.source = text;
    JsonValue dropped = JsonValue::array();
    for (const bool on_rows : {true, false}) {
      std::vector<model::PivotField>& axis = on_rows ? p.rows : p.columns;
      // The index advances only past a kept field. With rows A, B, C where A and B are gone, both
      // removals happen at index 0, and C is then kept at index 0.
      for (std::size_t i = 0; i < axis.size();) {
        if (pivot::find_source_field(source.field_names, axis[i].source_col)) {
          ++i;
          continue;
        }
        dropped.push_back(axis[i].source_col);
        axis.erase(axis.begin() + static_cast<std::ptrdiff_t>(i));
        // Called once per removal with the index the field held at that moment, so the position of
        // the values is adjusted step by step along with the axis. Collecting the removals and
        // adjusting afterwards would pass indexes that no longer fit.
        shift_values_position(p, on_rows, i, false);
      }
    }
    keep_found(p.values, source, dropped);
    keep_found(p.filters, source, dropped);
    JsonValue out = JsonValue::object();
    out.set_ordered("dropped", std::move(dropped));
    out.set_ordered("source", text);
    return out;
  };
  // `change`, `at` and `fresh` live in this function's frame and are captured by reference, so
  // they must not be kept beyond this call.
  return run_edit(
      engine, [&](EditContext& ctx) { return apply_pivot_edit(ctx, at, change, replace, &fresh.value()); });
}

PivotHandlerResult refresh_pivot(Engine& engine, const JsonValue& args) {
  // The callback leaves the table's definition alone and only reports how many records the source
  // has; the rebuilding is left to run_pivot_edit.
  return run_pivot_edit(engine, args,
                        [](model::PivotTable&, const pivot::PivotSource& source) -> CommandResult<JsonValue> {
                          JsonValue out = JsonValue::object();
                          out.set_ordered("records", static_cast<std::uint64_t>(source.records.size()));
                          return out;
                        });
}

// One table's failure doesn't stop the others, and the command succeeds even then. With three
// tables of which one fails, the result holds `refreshed` 2 and one entry in `errors`.
PivotHandlerResult refresh_all_pivots(Engine& engine, const JsonValue& args) {
  const bool replace = arg_bool(args, "replace").value_or(false);
  return run_edit(engine, [&](EditContext& ctx) -> CommandResult<JsonValue> {
    model::Workbook& wb = ctx.workbook;
    std::uint64_t refreshed = 0;
    JsonValue errors = JsonValue::array();
    for (std::size_t s = 0; s < wb.sheet_count(); ++s) {
      for (std::size_t i = 0; i < wb.sheet(s)->pivots.size(); ++i) {
        // A copy, because place_pivot works on the workbook that owns the name, and the error
        // entry below still needs it.
        const std::string name = wb.sheet(s)->pivots[i].name;
        const core::Result<core::RangeRef> placed = pivot::place_pivot(wb, s, i, replace);
        if (placed.ok()) {
          ++refreshed;
          continue;
        }
        JsonValue e = JsonValue::object();
        e.set_ordered("error", placed.error());
        e.set_ordered("pivot", name);
        errors.push_back(std::move(e));
      }
    }
    // When no table could be refreshed, the edit isn't marked as a PivotTable change.
    if (refreshed > 0) mark_pivot_changed(ctx);
    JsonValue out = JsonValue::object();
    out.set_ordered("errors", std::move(errors));
    out.set_ordered("refreshed", refreshed);
    return out;
  });
}

// The steps run in a fixed order: linked charts are detached while the table's name can still be
// looked up, then the report is cleared, and the table's entry is erased last.
PivotHandlerResult delete_pivot(Engine& engine, const JsonValue& args) {
  YXO_CMD_ASSIGN_OR_RETURN(const PivotLocation at, resolve_pivot(engine, args));
  return run_edit(engine, [&](EditContext& ctx) -> CommandResult<JsonValue> {
    model::Workbook& wb = ctx.workbook;
    const model::Sheet* sheet = wb.sheet(at.sheet);
    if (sheet != nullptr && sheet->is_protected())
      return pivot_failure("The cell or chart you're trying to change is on a protected sheet.");
    if (sheet != nullptr && at.index < sheet->pivots.size()) {
      // Both names are copied because the loop below asks for sheets to write to, and the links
      // are matched by name until it ends.
      const std::string sheet_name = sheet->name;
      const std::string pivot_name = sheet->pivots[at.index].name;
      // A chart linked to the table may sit on any sheet, so all of them are searched.
      for (std::size_t s = 0; s < wb.sheet_count(); ++s) {
        const std::vector<model::Chart>& charts = wb.sheet(s)->charts;
        const bool linked = std::any_of(charts.begin(), charts.end(), [&](const model::Chart& c) {
          return c.pivot && pivot::pivot_link_matches(*c.pivot, sheet_name, pivot_name);
        });
        // The search above is read-only, so a sheet without a linked chart is never requested for
        // writing and can't make the deletion fail.
        if (!linked) continue;
        YXO_CMD_ASSIGN_OR_RETURN(model::Sheet * out, sheet_mut_checked(wb, s));
        // Only the link is removed; the chart itself stays on its sheet.
        for (model::Chart& c : out->charts)
          if (c.pivot && pivot::pivot_link_matches(*c.pivot, sheet_name, pivot_name)) c.pivot.reset();
      }
    }
    // This finds the table by its index, so it has to come before the erase, which would move the
    // next table into that index.
    pivot::clear_pivot_report(wb, at.sheet, at.index);
    YXO_CMD_ASSIGN_OR_RETURN(model::Sheet * out, sheet_mut_checked(wb, at.sheet));
    if (at.index < out->pivots.size())
      out->pivots.erase(out->pivots.begin() + static_cast<std::ptrdiff_t>(at.index));
    mark_pivot_changed(ctx);
    return JsonValue::object();
  });
}

}  // namespace tabloom::engine
