// The Watch Window pane's body: Add Watch, a header row "Cell", "Value",
// "Formula", and a row per watched cell (its reference, value and formula)
// with a "✕" that removes it.
#include <imgui.h>

#include <algorithm>

#include "gui/state/internal/desktop_theme.h"
#include "gui/state/internal/pane_host.h"
#include "gui/internal/app_commands.h"
#include "gui/panes/internal/task_panes.h"
#include "gui/shell/internal/dialog_widgets.h"
#include "gui/shell/internal/side_panes.h"
#include "gui/shell/internal/ui_text.h"
#include "gui/shell/internal/view_bodies.h"
#include "gui/views/internal/dialog_context.h"
#include "gui/views/watch/watch.h"

namespace tabloom::gui {

namespace {

std::string member_text(const core::json::JsonValue& row, std::string_view key) {
  const core::json::JsonValue* v = row.find(key);
  return v == nullptr || v->is_null() ? std::string() : pane_value_text(*v);
}

}  // namespace

void draw_watch_pane(const PaneParts& parts) {
  if (ui::button(ui::tr(kPaneAddWatch))) {
    if (std::optional<std::string> ref = watch_reference(parts.ctx.engine)) {
      core::json::JsonValue p = core::json::JsonValue::object();
      p.set("add", *ref);
      (void)run_pane_command(parts.panes, parts.ctx.commands, "formulas.watchWindow", std::move(p));
    }
  }
  note_pane_control(parts.panes, "watch.add", std::string(kPaneAddWatch));
  pane_error_line(parts.panes, effective_dark(parts.ctx.ui_state, parts.display));
  const core::json::JsonValue& rows = pane_query(parts.panes, parts.ctx.engine, parts.ctx.commands,
                                                 "formulas.watchWindow", core::json::JsonValue::object());
  // Each column's share of the width is at least its heading's, so no
  // heading is cut while the pane has room for them side by side.
  const char* headings[] = {"Cell", "Value", "Formula"};
  const float shares[] = {1.2f, 1.0f, 1.2f};
  const float remove_w = 30.0f * ImGui::GetIO().FontGlobalScale;
  const float cell_padding = 2 * ImGui::GetStyle().CellPadding.x;
  const float room = std::max(ImGui::GetContentRegionAvail().x - remove_w - 4 * cell_padding, 1.0f);
  float weights[3];
  for (int i = 0; i < 3; ++i) {
    weights[i] = std::max(room * shares[i] / 3.4f, ui::text_width(ui::tr(headings[i])) + 1 + cell_padding);
  }
  if (!ImGui::BeginTable("watch_grid", 4, ImGuiTableFlags_RowBg | ImGuiTableFlags_SizingStretchProp)) return;
  ImGui::TableSetupColumn("##cell", ImGuiTableColumnFlags_WidthStretch, weights[0]);
  ImGui::TableSetupColumn("##value", ImGuiTableColumnFlags_WidthStretch, weights[1]);
  ImGui::TableSetupColumn("##formula", ImGuiTableColumnFlags_WidthStretch, weights[2]);
  ImGui::TableSetupColumn("##remove", ImGuiTableColumnFlags_WidthFixed, remove_w);
  // The header row, also over a list the engine could not give.
  ImGui::TableNextRow();
  for (int i = 0; i < 3; ++i) {
    ImGui::TableSetColumnIndex(i);
    strong_text(ui::tr(headings[i]));
  }
  std::optional<std::string> remove;
  const std::vector<core::json::JsonValue> none;
  for (const core::json::JsonValue& row : rows.is_array() ? rows.items() : none) {
    if (!row.is_object()) continue;
    const std::string cell = member_text(row, "cell");
    ImGui::PushID(cell.c_str());
    ImGui::TableNextRow();
    ImGui::TableSetColumnIndex(0);
    ui::label(ui::as_is(cell, ui::AsIs::Reference));
    ImGui::TableSetColumnIndex(1);
    ui::label(ui::as_is(member_text(row, "value"), ui::AsIs::CellContent));
    ImGui::TableSetColumnIndex(2);
    ui::label(ui::as_is(member_text(row, "formula"), ui::AsIs::CellContent));
    ImGui::TableSetColumnIndex(3);
    if (ui::small_button(ui::as_is("\u2715", ui::AsIs::Symbol), "remove")) remove = cell;
    ui::item_tooltip(ui::tr("Delete Watch"));
    note_pane_control(parts.panes, "watch.remove:" + cell, "Delete Watch");
    ImGui::PopID();
  }
  ImGui::EndTable();
  if (remove) {
    // The next frame's list shows the outcome; a refusal is said in the pane.
    core::json::JsonValue p = core::json::JsonValue::object();
    p.set("remove", *remove);
    (void)run_pane_command(parts.panes, parts.ctx.commands, "formulas.watchWindow", std::move(p));
  }
}

}  // namespace tabloom::gui
