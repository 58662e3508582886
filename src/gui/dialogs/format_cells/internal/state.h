// Format Cells: one working style edited in six tabs. The dialog keeps the
// style as the active cell had it when it opened and the working style.
// When every selected cell has the active cell's style, OK sends the whole
// working style; over cells of several styles it sends only what differs
// between the two (in the style's JSON form), so those cells keep their own
// fonts, fills and borders wherever the user changed nothing.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"
#include "core/result.h"
#include "gui/dialogs/format_cells/internal/borders.h"
#include "gui/views/internal/dialog_model.h"
#include "gui/views/internal/dialog_state.h"
#include "model/border.h"
#include "model/style.h"

namespace tabloom::engine {
class Engine;
}

namespace tabloom::gui {

struct DialogContext;
struct ViewRow;
struct DialogFrame;

// The Format Cells dialog's state. The Border tab edits the selection's
// edges with a pen, apart from the working style.
struct FormatCellsDialog final : DialogModelOf<FormatCellsDialog> {
  SelectionEdges edges_at_open;
  SelectionEdges edges;
  model::Style style_at_open;
  bool one_style = true;  // every selected cell has the active cell's style
  model::Style style;
  std::optional<model::BorderLine> pen;  // none until the user picks one
  // Where the Border tab's preview lies on the screen (x, y, width, height),
  // once drawn, so that a driver of the window can click its edges.
  std::optional<std::vector<double>> preview_area;
  template <typename V>
  void visit(V&& v) {
    v("edgesAtOpen", edges_at_open);
    v("edges", edges);
    v("styleAtOpen", style_at_open);
    v("oneStyle", one_style);
    v("style", style);
    v("pen", pen);
    v("previewArea", preview_area);
  }
};

core::Status open_format_cells(const DialogContext& ctx, const ViewRow& row, const core::json::JsonValue& params);
// The Format Cells dialog's state when `dialog` is Format Cells.
FormatCellsDialog* format_cells_of(DialogState& dialog);
const FormatCellsDialog* format_cells_of(const DialogState& dialog);
// The pen the Border tab draws with: Thin in automatic colour at first.
model::BorderLine border_pen(const FormatCellsDialog& dialog);
// The members of `after` that differ from `before`, objects compared member
// by member; empty when nothing changed.
core::json::JsonValue json_difference(const core::json::JsonValue& before, const core::json::JsonValue& after);
// What OK sends to `home.formatCells`: `style` (whole, or what changed over
// a selection of several styles) and `edges` with the Border tab's changed
// lines; null when a selection of several styles was left as it was.
core::json::JsonValue format_cells_params(const FormatCellsDialog& dialog);
// The Number tab's sample: the active cell's value through `code`, as the
// grid would show it; empty for an empty cell or without a workbook.
std::string number_sample(const engine::Engine& engine, std::string_view code);
// OK: `home.formatCells` with what changed; the dialog stays open with its
// values when the command fails. True when the dialog may close.
bool apply_format_cells(const DialogContext& ctx, DialogState& dialog);
core::Result<core::json::JsonValue> confirm_format_cells(const DialogContext& ctx);

}  // namespace tabloom::gui
