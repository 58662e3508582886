// Format Cells' state: the style at opening, the working style, and what OK sends.
#include "gui/dialogs/format_cells/internal/state.h"

#include <memory>

#include "engine/document.h"
#include "engine/engine.h"
#include "gui/internal/refusal_text.h"
#include "gui/state/internal/user_messages.h"
#include "gui/dialogs/host/internal/host.h"
#include "gui/internal/app_commands.h"
#include "gui/internal/params.h"
#include "gui/views/internal/dialog_context.h"
#include "gui/views/internal/dialog_state.h"
#include "gui/views/internal/view_registry.h"
#include "model/sheet.h"
#include "model/workbook.h"
#include "view/cell_display.h"

namespace tabloom::gui {

using core::json::JsonValue;

namespace {

// Whether every cell of the range has the active cell's style (a range too
// large to read counts as mixed).
bool range_has_one_style(const model::Sheet& sheet, const core::RangeRef& range, const core::CellRef& active) {
  if (range.cell_count() > kMaxReadEdgeCells) return false;
  const auto style = sheet.style_at(active.row, active.col);
  for (std::uint32_t r = range.start.row; r <= range.end.row; ++r) {
    for (std::uint32_t c = range.start.col; c <= range.end.col; ++c) {
      if (sheet.style_at(r, c) != style) return false;
    }
  }
  return true;
}

}  // namespace

core::Status open_format_cells(const DialogContext& ctx, const ViewRow& row, const JsonValue& params) {
  DialogState d = DialogState::custom(row.id, row.title, JsonValue::object());
  d.tab = text_param(params, "tab").value_or("Number");
  // The active cell's style, read from the workbook (a query, not a command).
  FormatCellsDialog fc;
  if (const engine::Document* doc = ctx.engine.active_document(); doc != nullptr) {
    if (const model::Sheet* sheet = doc->workbook->active()) {
      const core::CellRef at = doc->selection.active;
      fc.style_at_open = doc->workbook->styles.get(sheet->style_at(at.row, at.col));
      const core::RangeRef range = doc->selection.ranges.empty() ? core::RangeRef::make(at.row, at.col, at.row, at.col)
                                                                 : doc->selection.primary_range();
      fc.edges_at_open = read_selection_edges(*doc->workbook, *sheet, range);
      for (const core::RangeRef& r : doc->selection.ranges)
        fc.one_style = fc.one_style && range_has_one_style(*sheet, r, at);
    }
  }
  fc.edges = fc.edges_at_open;
  fc.style = fc.style_at_open;
  d.model = std::make_unique<FormatCellsDialog>(std::move(fc));
  ctx.dialog = std::move(d);
  return core::ok_status();
}

FormatCellsDialog* format_cells_of(DialogState& dialog) { return dialog.typed<FormatCellsDialog>(); }
const FormatCellsDialog* format_cells_of(const DialogState& dialog) { return dialog.typed<FormatCellsDialog>(); }

model::BorderLine border_pen(const FormatCellsDialog& dialog) {
  return dialog.pen.value_or(model::BorderLine{model::BorderStyle::Thin, model::Color::automatic()});
}

JsonValue json_difference(const JsonValue& before, const JsonValue& after) {
  if (!before.is_object() || !after.is_object()) return before == after ? JsonValue() : after;
  JsonValue out = JsonValue::object();
  for (const JsonValue::Member& m : after.members()) {
    const JsonValue* was = before.find(m.first);
    if (was == nullptr) {
      out.set(m.first, m.second);
      continue;
    }
    if (*was == m.second) continue;
    JsonValue inner = json_difference(*was, m.second);
    // Whole values (arrays, a member that turned from null into an object)
    // are sent as they are.
    out.set(m.first, inner.is_null() ? m.second : std::move(inner));
  }
  return out.members().empty() ? JsonValue() : out;
}

JsonValue format_cells_params(const FormatCellsDialog& dialog) {
  JsonValue p = JsonValue::object();
  // Both styles go through the same encoding, so an untouched one differs nowhere.
  const JsonValue after = dialog_json::to_json(dialog.style);
  if (dialog.one_style) {
    // The cells all have the style the dialog opened with: OK gives them
    // the whole working style, edited or not.
    p.set("style", after);
  } else if (JsonValue patch = json_difference(dialog_json::to_json(dialog.style_at_open), after); !patch.is_null()) {
    // Cells of other styles keep what the user left alone.
    p.set("style", std::move(patch));
  }
  // The Border tab's lines go as edges of the range as a whole, so an
  // outline is an outline and not a box around every cell.
  JsonValue edges = changed_edges_param(dialog.edges_at_open, dialog.edges);
  if (!edges.is_null()) p.set("edges", std::move(edges));
  return p.members().empty() ? JsonValue() : p;
}

std::string number_sample(const engine::Engine& engine, std::string_view code) {
  const engine::Document* doc = engine.active_document();
  if (doc == nullptr) return {};
  const model::Sheet* sheet = doc->workbook->active();
  if (sheet == nullptr) return {};
  const core::Value value = sheet->value_at(doc->selection.active.row, doc->selection.active.col);
  if (value.is_empty()) return {};
  view::DisplayOptions options;
  options.date_system = doc->workbook->date_system;
  // Wide enough that the sample is the code's own text, never "####".
  return view::cell_display_text(value, code, nullptr, options, 4000.0f, 7.0f).text;
}

bool apply_format_cells(const DialogContext& ctx, DialogState& dialog) {
  const FormatCellsDialog* fc = format_cells_of(dialog);
  if (fc == nullptr) return true;
  JsonValue p = format_cells_params(*fc);
  if (p.is_null()) return true;  // a mixed selection left as it was: nothing to send
  engine::CommandResult<JsonValue> done = ctx.commands.run_action("home.formatCells", std::move(p));
  if (!done.ok()) {
    ctx.messages.message_box = MessageBox{dialog.title, user_error_text(done.error())};
    return false;
  }
  return true;
}

core::Result<JsonValue> confirm_format_cells(const DialogContext& ctx) {
  if (!ctx.dialog) return core::make_error("no dialog is open");
  if (!apply_format_cells(ctx, *ctx.dialog))
    return core::make_error(ctx.messages.message_box ? ctx.messages.message_box->text
                                                     : std::string("Format Cells failed"));
  std::optional<DialogState> d = take_dialog(ctx);
  DialogOutcome out;
  out.keep_open = false;
  (void)finish_dialog_frame(ctx, std::move(*d), std::move(out));
  return JsonValue();
}

}  // namespace tabloom::gui
