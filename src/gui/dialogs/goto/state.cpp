// Go To: the name list and the move.
#include "gui/dialogs/goto/internal/state.h"

#include <memory>
#include <utility>

#include "engine/document.h"
#include "engine/engine.h"
#include "gui/state/internal/sheet_view_requests.h"
#include "gui/dialogs/data_tools/internal/data_tools.h"
#include "gui/dialogs/host/internal/host.h"
#include "gui/internal/listed_names.h"
#include "gui/views/internal/dialog_context.h"
#include "gui/views/internal/dialog_state.h"
#include "gui/views/internal/view_registry.h"

namespace tabloom::gui {

using core::json::JsonValue;

// Keeps the Go To dialog's state, its list of names, and the command its OK runs. Opening stores a
// GoToDialog as the model of a custom dialog, and go_to_dialog_of gets it back for go_to_ok. A
// "reference" parameter that is missing or not a string leaves the default in place. The name list
// is kept in a cache the caller owns.
core::Status open_go_to_dialog(const DialogContext& ctx, const ViewRow& row, const JsonValue& params) {
  GoToDialog go_to;
  if (params.is_object()) {
    if (const JsonValue* r = params.find("reference"); r != nullptr && r->is_string()) go_to.reference = r->as_string();
  }
  ctx.dialog = DialogState::custom(row.id, row.title, JsonValue::object());
  ctx.dialog->model = std::make_unique<GoToDialog>(std::move(go_to));
  return core::ok_status();
}

GoToDialog* go_to_dialog_of(DialogState& dialog) { return dialog.typed<GoToDialog>(); }

const std::vector<std::string>& go_to_names(GoToNames& cache, const engine::Document* doc) {
  const std::uint64_t id = doc != nullptr ? doc->id : 0, revision = doc != nullptr ? doc->revision : 0;
  // Both numbers must match, so an edit that raises the revision rebuilds the list. No document
  // counts as 0 and 0, which is why built is tested too: a new cache could otherwise pass for
  // filled.
  if (cache.built && cache.document == id && cache.revision == revision) return cache.names;
  cache.names.clear();
  if (doc != nullptr) {
    for (const model::DefinedName& n : doc->workbook->names) {
      if (is_listed_name(n)) cache.names.push_back(n.name);
    }
  }
  cache.built = true;
  cache.document = id;
  cache.revision = revision;
  return cache.names;
}

core::Result<JsonValue> go_to_ok(const DialogContext& ctx, DialogState& d) {
  const GoToDialog* go_to = go_to_dialog_of(d);
  if (go_to == nullptr) return core::make_error("the Go To dialog is not open");
  JsonValue p = JsonValue::object();
  p.set("reference", go_to->reference);
  core::Result<JsonValue> r = run_tool_command(ctx, d, "edit.goTo", std::move(p));
  // Set only on success, so a refused reference leaves the view where it was.
  if (r.ok()) ctx.sheet_view.scroll_to_active = true;
  return r;
}

core::Result<JsonValue> confirm_go_to_dialog(const DialogContext& ctx) { return confirm_tool_dialog(ctx, go_to_ok); }

}  // namespace tabloom::gui
