// The view toggles, zoom and frozen panes of the active sheet.
#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

#include "core/json.h"
#include "engine/document.h"
#include "engine/edit/internal/edit.h"
#include "engine/engine.h"
#include "engine/internal/args.h"
#include "engine/view/internal/view_handlers.h"
#include "model/sheet.h"
#include "model/workbook.h"

namespace tabloom::engine {

using core::json::JsonValue;

namespace {

// The reply carries the state after the command, not whether anything changed: asking for `on`
// when the setting is already on still answers true.
JsonValue on_result(bool on) {
  JsonValue out = JsonValue::object();
  out.set_ordered("on", on);
  return out;
}

// Rows come first, then columns, so a freeze at C4 gives [3, 2]. The `freeze` key is written in
// both cases and is null without frozen panes, so a caller must test the value, not the presence
// of the key.
JsonValue freeze_result(const std::optional<std::pair<std::uint32_t, std::uint32_t>>& freeze) {
  JsonValue out = JsonValue::object();
  if (freeze) {
    JsonValue pair = JsonValue::array();
    pair.push_back(static_cast<std::uint64_t>(freeze->first));
    pair.push_back(static_cast<std::uint64_t>(freeze->second));
    out.set_ordered("freeze", std::move(pair));
  } else {
    out.set_ordered("freeze", JsonValue());
  }
  return out;
}

ViewHandlerResult zoom_to(Engine& engine, double percent) {
  // The clamp has to come before the cast: it holds the value within 10..400, which fits 16 bits.
  // 133.9 is stored as 133, 5 as 10 and 900 as 400.
  const auto zoom = static_cast<std::uint16_t>(std::trunc(std::clamp(percent, 10.0, 400.0)));
  YXO_CMD_ASSIGN_OR_RETURN(Document * doc, engine.active_document_mut_or_err());
  // The zoom is set on a duplicate, which then replaces the document's workbook as a whole, so the
  // current workbook is not altered in place.
  model::Workbook changed = doc->workbook->duplicate();
  if (model::Sheet* sheet = changed.sheet_mut(changed.active_sheet)) sheet->zoom = zoom;
  // A view property: a clean document stays clean.
  doc->install_view_change(std::move(changed));
  JsonValue out = JsonValue::object();
  out.set_ordered("zoom", static_cast<std::uint64_t>(zoom));
  return out;
}

// An empty `freeze` clears the panes, which is how unfreezing is done. Unlike zoom, this goes
// through run_edit and so counts as an edit of the workbook.
ViewHandlerResult store_freeze(Engine& engine,
                               std::optional<std::pair<std::uint32_t, std::uint32_t>> freeze) {
  YXO_CMD_TRY(run_edit(engine, [&](EditContext& ctx) -> EditResult {
    YXO_CMD_ASSIGN_OR_RETURN(model::Sheet * sheet,
                             sheet_mut_checked(ctx.workbook, active_sheet_index(ctx.workbook)));
    sheet->freeze = freeze;
    return JsonValue();
  }));
  return freeze_result(freeze);
}

}  // namespace

ViewHandlerResult toggle_sheet_setting(Engine& engine, const JsonValue& params, SheetFlag flag) {
  const std::optional<bool> on = arg_bool(params, "on");
  bool stored = false;
  YXO_CMD_TRY(run_edit(engine, [&](EditContext& ctx) -> EditResult {
    YXO_CMD_ASSIGN_OR_RETURN(model::Sheet * sheet,
                             sheet_mut_checked(ctx.workbook, active_sheet_index(ctx.workbook)));
    // This must stay a reference into the edit's own workbook, because the assignment below writes
    // the setting through it. Without `on` the current value is flipped.
    bool& field = flag(*sheet);
    field = on.value_or(!field);
    // The lambda's own result is null, so the final state leaves the edit through this captured
    // variable.
    stored = field;
    return JsonValue();
  }));
  return on_result(stored);
}

ViewHandlerResult toggle_workbook_setting(Engine& engine, const JsonValue& params, WorkbookFlag flag) {
  const std::optional<bool> on = arg_bool(params, "on");
  bool stored = false;
  YXO_CMD_TRY(run_edit(engine, [&](EditContext& ctx) -> EditResult {
    // The flag is taken from the workbook itself, so this variant needs no active sheet.
    bool& field = flag(ctx.workbook);
    field = on.value_or(!field);
    stored = field;
    return JsonValue();
  }));
  return on_result(stored);
}

ViewHandlerResult view_formula_bar(Engine& engine, const JsonValue& params) {
  // The formula bar is an engine preference, so this works with no document open and makes no
  // edit.
  const bool on = arg_bool(params, "on").value_or(!engine.prefs.formula_bar);
  engine.prefs.formula_bar = on;
  return on_result(on);
}

ViewHandlerResult view_zoom(Engine& engine, const JsonValue& params) {
  const std::optional<double> percent = arg_f64(params, "percent");
  if (!percent) return CommandError::invalid_params("view.zoom", "missing `percent`");
  return zoom_to(engine, *percent);
}

ViewHandlerResult view_zoom100(Engine& engine, const JsonValue&) { return zoom_to(engine, 100.0); }

ViewHandlerResult view_zoom_to_selection(Engine& engine, const JsonValue& params) {
  YXO_CMD_ASSIGN_OR_RETURN(const Document* doc, engine.active_document_or_err());
  const model::Sheet* sheet = doc->workbook->active();
  if (sheet == nullptr) return CommandError::no_workbook();
  const core::RangeRef area = doc->selection.primary_range();
  // Measuring from the start of the first column to the start of the one after the last includes
  // the last column's width. The floor of 1.0 keeps a selection of zero width from causing a
  // division by zero.
  const double width = std::max(1.0, sheet->col_offset(area.end.col + 1) - sheet->col_offset(area.start.col));
  const double height =
      std::max(1.0, sheet->row_offset(area.end.row + 1) - sheet->row_offset(area.start.row));
  const double view_width = arg_f64(params, "viewWidth").value_or(1200.0);
  const double view_height = arg_f64(params, "viewHeight").value_or(700.0);
  // The tighter direction wins so that both fit: a 600 by 100 selection in the default 1200 by 700
  // view gives 200 and 700, hence 200. Rounding down keeps the selection from outgrowing the view.
  const double percent =
      std::floor(std::clamp(std::min(view_width / width, view_height / height) * 100.0, 10.0, 400.0));
  // A non-finite size gives NaN, which clamp leaves as it is: take the smallest zoom.
  return zoom_to(engine, std::isnan(percent) ? 10.0 : percent);
}

ViewHandlerResult view_freeze_panes(Engine& engine, const JsonValue& params) {
  YXO_CMD_ASSIGN_OR_RETURN(const Document* doc, engine.active_document_or_err());
  const model::Sheet* sheet = doc->workbook->active();
  if (sheet == nullptr) return CommandError::no_workbook();
  // Without a `cell` the command acts as a toggle, so a frozen sheet is released. With a `cell` it
  // moves the existing freeze instead.
  if (sheet->freeze && params.find("cell") == nullptr) return store_freeze(engine, std::nullopt);
  YXO_CMD_ASSIGN_OR_RETURN(const std::optional<core::CellRef> given,
                           resolve_cell_on_active_sheet(engine, params, "cell"));
  const core::CellRef cell = given.value_or(doc->selection.active);
  // Indexes count from zero, so the cell's row and column are also the numbers of rows above and
  // columns left of it. A1 has neither, and freezing there clears the panes.
  if (cell.row == 0 && cell.col == 0) return store_freeze(engine, std::nullopt);
  return store_freeze(engine, std::make_pair(cell.row, cell.col));
}

ViewHandlerResult view_freeze_top_row(Engine& engine, const JsonValue&) {
  return store_freeze(engine, std::make_pair(1u, 0u));
}

ViewHandlerResult view_freeze_first_column(Engine& engine, const JsonValue&) {
  return store_freeze(engine, std::make_pair(0u, 1u));
}

ViewHandlerResult view_unfreeze_panes(Engine& engine, const JsonValue&) {
  return store_freeze(engine, std::nullopt);
}

}  // namespace tabloom::engine
