// Matching the action table and running the chosen action.
#include "gui/dialogs/command_search/internal/state.h"

#include <algorithm>
#include <memory>

#include "core/unicode.h"
#include "engine/registry.h"
#include "gui/actions/internal/actions.h"
#include "gui/internal/app_commands.h"
#include "gui/views/internal/dialog_context.h"
#include "gui/views/internal/dialog_model.h"
#include "gui/views/internal/dialog_state.h"
#include "gui/views/internal/view_registry.h"

namespace tabloom::gui {

using core::json::JsonValue;

namespace {

std::string lowered(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

}  // namespace

std::vector<CommandMatch> search_commands(std::string_view query, const engine::Engine* engine) {
  const std::string q = lowered(query);
  std::vector<CommandMatch> out;
  for (const UiAction& a : ui_actions()) {
    if ((a.kind != ActionKind::Command && a.kind != ActionKind::Dialog)) continue;
    const std::string label = action_label(a);
    if (label == a.id || label == a.target) continue;  // nothing to show it by yet
    if (!q.empty() && lowered(label).find(q) == std::string::npos && lowered(a.id).find(q) == std::string::npos &&
        lowered(a.target).find(q) == std::string::npos)
      continue;
    // A two-line ribbon caption reads as one line here.
    std::string text = label;
    std::replace(text.begin(), text.end(), '\n', ' ');
    std::string shortcut;
    if (a.kind == ActionKind::Command) {
      if (const engine::CommandDescriptor* c = engine::find_command(a.target)) {
        // A command that would refuse to run now is not offered.
        if (engine != nullptr && c->enabled != nullptr && c->enabled(*engine)) continue;
        std::string path;
        for (std::string_view step : c->menu) path += (path.empty() ? "" : " \u203A ") + std::string(step);
        if (!path.empty()) text += "    " + path;
        // The chord the shortcut map runs for this action.
        if (const Shortcut* chord = shown_shortcut(a, false)) shortcut = shortcut_text(*chord, false);
        if (!shortcut.empty()) text += "    " + shortcut;
      }
    }
    text = std::string(core::utf8_prefix(text, 88));
    out.push_back({&a, std::move(text), std::move(shortcut)});
    if (out.size() == 40) break;
  }
  return out;
}

void run_command_match(AppCommands& commands, const CommandMatch& match) {
  core::Result<JsonValue> args = core::json::parse(match.action->args);
  JsonValue params = args.ok() ? std::move(args).value() : JsonValue::object();
  if (match.action->kind == ActionKind::Dialog) {
    commands.run_command(match.action->target, params);
  } else {
    commands.execute_and_report(match.action->target, std::move(params));
  }
}

core::Status open_command_search(const DialogContext& ctx, const ViewRow& row, const JsonValue&) {
  // The search text and the highlighted row are the host's own members.
  ctx.dialog = DialogState::custom(row.id, row.title, JsonValue::object());
  ctx.dialog->model = std::make_unique<ValuelessDialog>();
  return core::ok_status();
}

}  // namespace tabloom::gui
