// The Selection pane's body: the sheet's objects, topmost first; a row
// selects its object, and the selected one can be brought forward, sent
// backward or deleted.
#include <imgui.h>

#include "gui/panes/internal/task_panes.h"
#include "gui/shell/internal/side_panes.h"
#include "gui/shell/internal/ui_text.h"
#include "gui/views/selection_pane/selection_pane.h"

namespace tabloom::gui {

void draw_selection_pane(GuiApp& app) {
  const core::json::JsonValue& result = pane_query(app, "arrange.selectionPane", core::json::JsonValue::object());
  pane_error_line(app);
  if (!result.is_array() || result.items().empty()) {
    pane_label(ui::tr(kPaneNoObjects));
    return;
  }
  const auto& items = result.items();
  std::optional<std::pair<std::string, core::json::JsonValue>> act;
  for (auto it = items.rbegin(); it != items.rend(); ++it) {
    if (!it->is_object()) continue;
    const core::json::JsonValue* kind = it->find("kind");
    const core::json::JsonValue* id = it->find("id");
    const core::json::JsonValue* name = it->find("name");
    if (kind == nullptr || !kind->is_string() || id == nullptr || !id->is_number()) continue;
    const auto object_id = static_cast<std::uint32_t>(id->as_number().as_f64());
    const std::string id_text = std::to_string(object_id);
    const std::string shown = name != nullptr && name->is_string() ? name->as_string() : kind->as_string() + " " + id_text;
    const bool selected = app.selected_chart == std::optional<std::uint32_t>(object_id);
    // The object's name as the engine gives it.
    if (ui::selectable(ui::as_is(shown, ui::AsIs::Name), selected, "object" + id_text)) app.selected_chart = object_id;
    note_pane_control(app, "object:" + id_text, shown);
    if (!selected) continue;
    core::json::JsonValue p = core::json::JsonValue::object();
    p.set("kind", kind->as_string());
    p.set("id", object_id);
    if (kind->as_string() != "slicer") {
      if (ui::small_button(ui::tr("Bring Forward"), "forward" + id_text)) act.emplace("arrange.bringForward", p);
      note_pane_control(app, "forward:" + id_text, "Bring Forward");
      ImGui::SameLine();
      if (ui::small_button(ui::tr("Send Backward"), "backward" + id_text)) act.emplace("arrange.sendBackward", p);
      note_pane_control(app, "backward:" + id_text, "Send Backward");
      ImGui::SameLine();
    }
    if (ui::small_button(ui::tr("Delete"), "delete" + id_text)) act.emplace("object.delete", p);
    note_pane_control(app, "delete:" + id_text, "Delete");
  }
  if (act && run_pane_command(app, act->first, std::move(act->second)) && act->first == "object.delete") {
    app.selected_chart.reset();
  }
}

}  // namespace tabloom::gui
