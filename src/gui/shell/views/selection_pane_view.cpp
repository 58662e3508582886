// The Selection pane's body: the sheet's objects, topmost first, each a
// row whose name selects it and whose "▲", "▼" and "✕" bring it forward,
// send it backward or delete it (slicers too: the engine decides what
// each kind allows and says why it refuses).
#include <imgui.h>

#include <algorithm>

#include "gui/panes/internal/task_panes.h"
#include "gui/shell/internal/side_panes.h"
#include "gui/shell/internal/ui_text.h"
#include "gui/views/selection_pane/selection_pane.h"

namespace tabloom::gui {

namespace {

// One of a row's buttons: its sign, the hover text naming it, the command it runs.
struct RowButton {
  const char* sign;
  const char* hover;
  const char* command;
  const char* control;
};
constexpr RowButton kRowButtons[] = {
    {"\u25B2", "Bring Forward", "arrange.bringForward", "forward:"},
    {"\u25BC", "Send Backward", "arrange.sendBackward", "backward:"},
    {"\u2715", "Delete", "object.delete", "delete:"},
};

}  // namespace

void draw_selection_pane(GuiApp& app) {
  const core::json::JsonValue& result = pane_query(app, "arrange.selectionPane", core::json::JsonValue::object());
  pane_error_line(app);
  if (!result.is_array() || result.items().empty()) {
    pane_label(ui::tr(kPaneNoObjects));
    return;
  }
  const auto& items = result.items();
  const float gap = ImGui::GetStyle().ItemSpacing.x;
  float buttons = 0;
  for (const RowButton& b : kRowButtons)
    buttons += ui::text_width(ui::as_is(b.sign, ui::AsIs::Symbol)) + ImGui::GetStyle().FramePadding.x * 2 + gap;
  std::optional<std::pair<std::string, core::json::JsonValue>> act;
  for (auto it = items.rbegin(); it != items.rend(); ++it) {
    if (!it->is_object()) continue;
    const core::json::JsonValue* kind = it->find("kind");
    const core::json::JsonValue* id = it->find("id");
    const core::json::JsonValue* name = it->find("name");
    // The kind goes to the commands as the engine listed it, empty when it gave none.
    const std::string kind_text = kind != nullptr && kind->is_string() ? kind->as_string() : std::string();
    const auto object_id =
        id != nullptr && id->is_number() ? static_cast<std::uint32_t>(id->as_number().as_f64()) : std::uint32_t{0};
    const std::string id_text = std::to_string(object_id);
    // A row without a name still says what it is, for the eye and the reader.
    const std::string shown =
        name != nullptr && name->is_string() ? name->as_string() : (kind_text + " " + id_text);
    const bool selected = app.selected_chart == std::optional<std::uint32_t>(object_id);
    ImGui::PushID(static_cast<int>(it - items.rbegin()));
    // The object's name as the engine gives it.
    if (ui::selectable(ui::as_is(shown, ui::AsIs::Name), selected, "object" + id_text, 0,
                       std::max(ImGui::GetContentRegionAvail().x - buttons, 40.0f)))
      app.selected_chart = object_id;
    note_pane_control(app, "object:" + id_text, shown);
    for (const RowButton& b : kRowButtons) {
      ImGui::SameLine();
      const bool pressed = ui::small_button(ui::as_is(b.sign, ui::AsIs::Symbol), b.control);
      ui::item_tooltip(ui::tr(b.hover));
      note_pane_control(app, b.control + id_text, b.hover);
      if (!pressed) continue;
      core::json::JsonValue p = core::json::JsonValue::object();
      p.set("id", object_id);
      p.set("kind", kind_text);
      act.emplace(b.command, std::move(p));
    }
    ImGui::PopID();
  }
  if (!act) return;
  const bool deleted = act->first == "object.delete";
  const std::uint32_t target = static_cast<std::uint32_t>(act->second.find("id")->as_number().as_f64());
  if (run_pane_command(app, act->first, std::move(act->second)) && deleted && app.selected_chart == target)
    app.selected_chart.reset();
}

}  // namespace tabloom::gui
