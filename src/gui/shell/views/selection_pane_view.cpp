// The Selection pane's body: the sheet's objects, topmost first.
#include <imgui.h>

#include "gui/panes/internal/task_panes.h"
#include "gui/shell/internal/side_panes.h"
#include "gui/shell/internal/ui_text.h"
#include "gui/views/selection_pane/selection_pane.h"

namespace tabloom::gui {

void draw_selection_pane(GuiApp& app) {
  const core::json::JsonValue& result =
      pane_query(app, "arrange.selectionPane", core::json::JsonValue::object());
  if (!result.is_array() || result.items().empty()) {
    pane_label(ui::tr(kPaneNoObjects));
    return;
  }
  const auto& items = result.items();
  for (auto it = items.rbegin(); it != items.rend(); ++it) {
    const core::json::JsonValue* kind = it->is_object() ? it->find("kind") : nullptr;
    const core::json::JsonValue* id = it->is_object() ? it->find("id") : nullptr;
    const std::string kind_text = kind != nullptr && kind->is_string() ? kind->as_string() : std::string();
    const std::string id_text =
        id != nullptr && id->is_number() ? core::json::to_string(*id) : std::string("0");
    // The object's kind as the engine names it, and its number.
    ui::label(ui::as_is(kind_text + " " + id_text, ui::AsIs::Id));
  }
}

}  // namespace tabloom::gui
