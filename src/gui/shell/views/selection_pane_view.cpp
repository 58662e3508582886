// The Selection pane's body: "Show All" and "Hide All" over the sheet's
// objects, topmost first, each a row whose name selects it, whose eye shows
// or hides it and whose "▲", "▼" and "✕" bring it forward, send it backward
// or delete it (slicers too: the engine decides what each kind allows and
// says why it refuses). A hidden object's name is greyed and its eye struck.
#include <imgui.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>

#include "engine/engine.h"
#include "gui/state/internal/desktop_theme.h"
#include "gui/state/internal/pane_host.h"
#include "gui/state/internal/sheet_view_requests.h"
#include "gui/widgets/internal/interface_palette.h"
#include "gui/internal/app_commands.h"
#include "gui/internal/ui_state.h"
#include "gui/panes/internal/task_panes.h"
#include "gui/shell/internal/icon_painter.h"
#include "gui/shell/internal/side_panes.h"
#include "gui/shell/internal/ui_text.h"
#include "gui/shell/internal/view_bodies.h"
#include "gui/shell/internal/widgets.h"
#include "gui/views/internal/dialog_context.h"
#include "gui/views/selection_pane/selection_pane.h"

namespace tabloom::gui {

namespace {

// Which selection a pressed command ends: an object deleted or hidden is
// no longer selected, for nothing of it shows to act on.
enum class Unselects : std::uint8_t { Nothing, Target, All };

// A command a press asked for, with the selection it ends once it ran.
struct PaneAct {
  std::string command;
  core::json::JsonValue params;
  Unselects unselects = Unselects::Nothing;
};

// One of a row's buttons: its sign, the hover text naming it, the command it runs.
struct RowButton {
  const char* sign;
  const char* hover;
  const char* command;
  const char* control;
  Unselects unselects = Unselects::Nothing;
};
constexpr RowButton kRowButtons[] = {
    {"\u25B2", "Bring Forward", "arrange.bringForward", "forward:"},
    {"\u25BC", "Send Backward", "arrange.sendBackward", "backward:"},
    {"\u2715", "Delete", "object.delete", "delete:", Unselects::Target},
};

// The eye button's side: the height of the row's text buttons.
float eye_side() { return ImGui::GetFrameHeight(); }

// "Show All" and "Hide All", each usable only when it would change something;
// the command to run when one was pressed.
std::optional<PaneAct> show_hide_all_row(PaneHost& panes, bool any_hidden, bool any_shown) {
  std::optional<PaneAct> act;
  const std::pair<const char*, bool> buttons[] = {{"Show All", false}, {"Hide All", true}};
  for (const auto& [text, hide] : buttons) {
    if (hide) ImGui::SameLine();
    ImGui::BeginDisabled(hide ? !any_shown : !any_hidden);
    const ui::ShownText label = ui::tr(text);
    const bool pressed = ui::button(label, hide ? "hideAll" : "showAll");
    ImGui::EndDisabled();
    note_pane_control(panes, hide ? "selection.hideAll" : "selection.showAll", label.shown());
    if (!pressed) continue;
    core::json::JsonValue p = core::json::JsonValue::object();
    p.set("hidden", hide);
    act = PaneAct{"arrange.setAllHidden", std::move(p), hide ? Unselects::All : Unselects::Nothing};
  }
  return act;
}

}  // namespace

void draw_selection_pane(const PaneParts& parts) {
  const core::json::JsonValue& result = pane_query(parts.panes, parts.ctx.engine, parts.ctx.commands,
                                                   "arrange.selectionPane", core::json::JsonValue::object());
  pane_error_line(parts.panes, effective_dark(parts.ctx.ui_state, parts.display));
  if (!result.is_array() || result.items().empty()) {
    pane_label(ui::tr(kPaneNoObjects));
    return;
  }
  const auto& items = result.items();
  auto is_hidden = [](const core::json::JsonValue& entry) {
    const core::json::JsonValue* hidden = entry.is_object() ? entry.find("hidden") : nullptr;
    return hidden != nullptr && hidden->is_bool() && hidden->as_bool();
  };
  const bool any_hidden = std::any_of(items.begin(), items.end(), is_hidden);
  const bool any_shown = std::any_of(items.begin(), items.end(), [&](const auto& e) { return e.is_object() && !is_hidden(e); });
  std::optional<PaneAct> act = show_hide_all_row(parts.panes, any_hidden, any_shown);

  const bool dark = effective_dark(parts.ctx.ui_state, parts.display);
  const Palette& palette = Palette::of(dark);
  const float gap = ImGui::GetStyle().ItemSpacing.x;
  float buttons = eye_side() + gap;
  for (const RowButton& b : kRowButtons)
    buttons += ui::text_width(ui::as_is(b.sign, ui::AsIs::Symbol)) + ImGui::GetStyle().FramePadding.x * 2 + gap;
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
    const bool hidden = is_hidden(*it);
    // A row without a name still says what it is, for the eye and the reader.
    const std::string shown =
        name != nullptr && name->is_string() ? name->as_string() : (kind_text + " " + id_text);
    const bool selected = parts.ctx.sheet_view.selected_chart == std::optional<std::uint32_t>(object_id);
    ImGui::PushID(static_cast<int>(it - items.rbegin()));
    // The object's name as the engine gives it, greyed while the object is hidden.
    if (hidden) ImGui::PushStyleColor(ImGuiCol_Text, im_colour(palette.text_disabled));
    if (ui::selectable(ui::as_is(shown, ui::AsIs::Name), selected, "object" + id_text, 0,
                       std::max(ImGui::GetContentRegionAvail().x - buttons, 40.0f)))
      parts.ctx.sheet_view.selected_chart = object_id;
    if (hidden) ImGui::PopStyleColor();
    note_pane_control(parts.panes, "object:" + id_text, shown);
    ImGui::SameLine();
    // The eye shows what the object is now; pressing it turns that over.
    const ui::ShownText eye_text = ui::tr(hidden ? "Show Object" : "Hide Object");
    const WidgetResponse eye = icon_button(hidden ? Icon::EyeHidden : Icon::Eye, icon_colour(im_colour(palette.text)),
                                           eye_text, eye_side(), eye_side(), dark);
    note_pane_control(parts.panes, "visibility:" + id_text, eye_text.shown());
    if (eye.clicked) {
      core::json::JsonValue p = core::json::JsonValue::object();
      p.set("hidden", !hidden);
      p.set("id", object_id);
      act = PaneAct{"arrange.setHidden", std::move(p), hidden ? Unselects::Nothing : Unselects::Target};
    }
    for (const RowButton& b : kRowButtons) {
      ImGui::SameLine();
      const bool pressed = ui::small_button(ui::as_is(b.sign, ui::AsIs::Symbol), b.control);
      ui::item_tooltip(ui::tr(b.hover));
      note_pane_control(parts.panes, b.control + id_text, b.hover);
      if (!pressed) continue;
      core::json::JsonValue p = core::json::JsonValue::object();
      p.set("id", object_id);
      p.set("kind", kind_text);
      act = PaneAct{b.command, std::move(p), b.unselects};
    }
    ImGui::PopID();
  }
  if (!act) return;
  const core::json::JsonValue* target_id = act->params.find("id");
  const std::optional<std::uint32_t> target =
      target_id != nullptr ? std::optional<std::uint32_t>(static_cast<std::uint32_t>(target_id->as_number().as_f64()))
                           : std::nullopt;
  if (!run_pane_command(parts.panes, parts.ctx.commands, act->command, std::move(act->params))) return;
  std::optional<std::uint32_t>& selected = parts.ctx.sheet_view.selected_chart;
  if (act->unselects == Unselects::All || (act->unselects == Unselects::Target && target && selected == target))
    selected.reset();
}

}  // namespace tabloom::gui
