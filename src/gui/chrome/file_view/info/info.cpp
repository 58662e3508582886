// The Info page's property drafts and the Protect Workbook action.
#include "gui/chrome/file_view/info/internal/info.h"

#include "engine/document.h"
#include "engine/engine.h"
#include "gui/internal/app_commands.h"
#include "model/workbook.h"

namespace tabloom::gui {

// Keeps the Info page's text drafts in step with the active workbook's properties and switches its
// structure protection. A draft is written back when its field loses the focus, through the
// "file.properties" command. The index here must follow the order of kPropertyFields, as drafts
// and values are compared by position.
const std::string& property_value(const model::DocProps& props, std::size_t index) {
  switch (index) {
    case 0: return props.title;
    case 1: return props.subject;
    case 2: return props.author;
    case 3: return props.company;
    case 4: return props.keywords;
    default: return props.description;
  }
}

void property_drafts_frame(AppCommands& commands, const engine::Engine& engine, FileViewState& state, std::optional<std::size_t> focused) {
  const engine::Document* doc = engine.active_document();
  if (doc == nullptr) {
    // Forgetting the field keeps its draft from being written into a workbook opened later.
    state.focused_property.reset();
    return;
  }
  // The focus has left a field: its draft is sent only if it differs from the stored value, so
  // merely passing through runs no command.
  if (state.focused_property && state.focused_property != focused) {
    const std::size_t i = *state.focused_property;
    if (i < kPropertyFields.size() && state.property_drafts[i] != property_value(doc->workbook->props, i)) {
      core::json::JsonValue p = core::json::JsonValue::object();
      p.set(std::string(kPropertyFields[i].key), state.property_drafts[i]);
      commands.execute_and_report("file.properties", std::move(p));
    }
  }
  state.focused_property = focused;
  // Fetched again because the command may have changed the engine's state.
  const engine::Document* now = engine.active_document();
  if (now == nullptr) return;
  for (std::size_t i = 0; i < kPropertyFields.size(); ++i) {
    // The focused field is skipped, or each frame would overwrite what is being typed. Moving from
    // field 0 to 1 stores draft 0, reloads it and leaves draft 1 alone; a rejected value falls
    // back to the stored one.
    if (focused != i) state.property_drafts[i] = property_value(now->workbook->props, i);
  }
}

std::pair<bool, bool> workbook_protection_state(const engine::Engine& engine) {
  const engine::Document* doc = engine.active_document();
  if (doc == nullptr) return {false, false};
  return {doc->workbook->protected_structure, doc->workbook->structure_password.has_value()};
}

// Only a lock without a password is lifted directly; the other two cases go to their own commands.
void toggle_workbook_protection(AppCommands& commands, const engine::Engine& engine) {
  const auto [locked, password] = workbook_protection_state(engine);
  if (locked && password) {
    commands.run_command("unprotectWorkbook", core::json::JsonValue::object());
  } else if (locked) {
    core::json::JsonValue p = core::json::JsonValue::object();
    p.set("on", false);
    commands.execute_and_report("review.protectWorkbook", std::move(p));
  } else {
    commands.run_command("protectWorkbook", core::json::JsonValue::object());
  }
}

}  // namespace tabloom::gui
