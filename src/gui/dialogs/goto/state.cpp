// Go To: the name list and the move.
#include "gui/dialogs/goto/internal/state.h"

#include "engine/engine.h"
#include "gui/app/internal/app.h"
#include "gui/dialogs/data_tools/internal/data_tools.h"
#include "gui/dialogs/host/internal/host.h"
#include "gui/views/internal/dialog_state.h"
#include "gui/views/internal/view_registry.h"

namespace tabloom::gui {

using core::json::JsonValue;

core::Status open_go_to_dialog(GuiApp& app, const ViewRow& row, const JsonValue& params) {
  JsonValue values = JsonValue::object();
  values.set("reference", "");
  if (params.is_object()) {
    if (const JsonValue* r = params.find("reference"); r != nullptr && r->is_string()) values.set("reference", *r);
  }
  app.dialog = DialogState::custom(row.id, row.title, values);
  return core::ok_status();
}

const std::vector<std::string>& go_to_names(GoToNames& cache, const engine::Document* doc) {
  const std::uint64_t id = doc != nullptr ? doc->id : 0, revision = doc != nullptr ? doc->revision : 0;
  if (cache.built && cache.document == id && cache.revision == revision) return cache.names;
  cache.names.clear();
  if (doc != nullptr) {
    for (const model::DefinedName& n : doc->workbook->names) cache.names.push_back(n.name);
  }
  cache.built = true;
  cache.document = id;
  cache.revision = revision;
  return cache.names;
}

core::Result<JsonValue> go_to_ok(GuiApp& app, DialogState& d) {
  JsonValue p = JsonValue::object();
  p.set("reference", tool_text(d, "reference"));
  core::Result<JsonValue> r = run_tool_command(app, d, "edit.goTo", std::move(p));
  if (r.ok()) app.sheet_view.scroll_to_active = true;
  return r;
}

core::Result<JsonValue> confirm_go_to_dialog(GuiApp& app) { return confirm_tool_dialog(app, go_to_ok); }

}  // namespace tabloom::gui
