// The Watch Window pane's body: Add Watch and the watched cells.
#include <imgui.h>

#include "gui/panes/internal/task_panes.h"
#include "gui/shell/internal/side_panes.h"
#include "gui/shell/internal/ui_text.h"
#include "gui/views/watch/watch.h"

namespace tabloom::gui {

void draw_watch_pane(GuiApp& app) {
  if (ui::button(ui::tr(kPaneAddWatch))) {
    if (std::optional<std::string> ref = watch_reference(app)) {
      core::json::JsonValue p = core::json::JsonValue::object();
      p.set("add", *ref);
      (void)app.run_engine_command("formulas.watchWindow", std::move(p));
    }
  }
  const core::json::JsonValue& rows =
      pane_query(app, "formulas.watchWindow", core::json::JsonValue::object());
  const core::json::JsonValue* list =
      rows.is_array() ? &rows : (rows.is_object() ? rows.find("watches") : nullptr);
  if (ImGui::BeginTable("watch_grid", 4, ImGuiTableFlags_RowBg)) {
    if (list != nullptr && list->is_array()) {
      for (const core::json::JsonValue& row : list->items()) {
        int column = 0;
        ImGui::TableNextRow();
        if (!row.is_object()) continue;
        for (const auto& member : row.members()) {
          if (column == 4) break;
          ImGui::TableSetColumnIndex(column++);
          // The watch's book, sheet, name, cell, value and formula.
          ui::label(ui::as_is(pane_value_text(member.second), ui::AsIs::CellContent));
        }
      }
    }
    ImGui::EndTable();
  }
}

}  // namespace tabloom::gui
