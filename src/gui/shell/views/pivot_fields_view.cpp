// The PivotTable Fields pane's body: the PivotTable's name and its fields.
#include <imgui.h>

#include "gui/panes/internal/task_panes.h"
#include "gui/shell/internal/side_panes.h"
#include "gui/shell/internal/ui_text.h"
#include "gui/views/pivot_fields/pivot_fields.h"

namespace tabloom::gui {

void draw_pivot_fields_pane(GuiApp& app) {
  const std::optional<std::string> name = pivot_at_active_cell(app);
  if (!name) return;
  core::json::JsonValue p = core::json::JsonValue::object();
  p.set("pivot", *name);
  const core::json::JsonValue& fields = pane_query(app, "pivot.fields", p);
  ui::label(ui::as_is(*name, ui::AsIs::Name));
  ImGui::Separator();
  const core::json::JsonValue* list = fields.is_object() ? fields.find("fields") : nullptr;
  if (list == nullptr || !list->is_array()) return;
  for (const core::json::JsonValue& f : list->items()) {
    const core::json::JsonValue* n = f.is_object() ? f.find("name") : nullptr;
    ui::label(ui::as_is(n != nullptr && n->is_string() ? n->as_string() : pane_value_text(f), ui::AsIs::Name));
  }
}

}  // namespace tabloom::gui
