// The ribbon's click rules (the action a control runs now, where the
// layout offers an action, the control a Picker keytip opens), the Formulas
// tab's cached lists, the pointer guard and the control channel's report.
// What a click then does is the program's: `AppCommands::run_ribbon_action`.
#include <algorithm>
#include <cstdint>
#include <utility>

#include "core/json.h"
#include "engine/document.h"
#include "engine/engine.h"
#include "engine/executor.h"
#include "gui/actions/internal/actions.h"
#include "gui/internal/app_commands.h"
#include "gui/internal/ui_state.h"
#include "gui/keytips/internal/keytip_mode.h"
#include "gui/ribbon/internal/ribbon_layout.h"
#include "gui/ribbon/internal/ribbon_state.h"

namespace tabloom::gui {

using core::json::JsonValue;

// Only one step is taken: the `when_checked` action's own `when_checked` is not followed. An id
// that `find_ui_action` does not know leaves the action as it is. The result refers either to the
// looked-up action or to the argument itself, so the argument has to outlive it.
const UiAction& ribbon_action_now(const ActionScene& scene, const UiAction& action) {
  if (action.when_checked.empty() || action.checked == nullptr || !action.checked(scene)) return action;
  const UiAction* instead = find_ui_action(action.when_checked);
  return instead != nullptr ? *instead : action;
}

// A row wins over a menu entry. `find_ribbon_row` falls back to another tab's row when the given
// tab has none, so the tab returned may differ from the one asked for. Empty means that neither
// the rows nor a menu's entries hold the action.
std::string_view ribbon_control_place(std::string_view action_id, std::string_view tab) {
  if (const RibbonRow* row = find_ribbon_row(action_id, tab)) return row->tab;
  for (const RibbonMenu& m : ribbon_menus()) {
    if (std::find(m.entries.begin(), m.entries.end(), action_id) != m.entries.end()) return m.id;
  }
  return {};
}

core::Result<JsonValue> click_ribbon_control(AppCommands& commands, std::string_view tab,
                                             std::string_view action_id) {
  const std::string_view where = ribbon_control_place(action_id, tab);
  // Both checks come before the run, so an error reply means nothing was carried out.
  if (where.empty() || find_ui_action(action_id) == nullptr)
    return core::make_error("no ribbon control runs `" + std::string(action_id) + "`");
  commands.run_ribbon_action(action_id);
  JsonValue r = JsonValue::object();
  // The reply repeats the id as it was asked for, with the tab or menu found before the run.
  r.set("action", std::string(action_id));
  r.set("in", std::string(where));
  return r;
}

namespace {

// Picker keytips whose drop-down a control of another action opens.
constexpr std::pair<std::string_view, std::string_view> kPickerControls[] = {{"home.borderLineColor", "home.borders"}};

// The control that a Picker keytip's target names: the opener of that
// picker, a control listed above, or a command control of that target.
const RibbonRow* picker_control(std::string_view target, std::string_view tab) {
  // The three passes run in order of preference. An action that opens the picker but has no row is
  // passed over, and the search goes on with the next action of the same target.
  for (const UiAction& a : ui_actions()) {
    if (a.kind != ActionKind::Picker || a.target != target) continue;
    if (const RibbonRow* row = find_ribbon_row(a.id, tab)) return row;
  }
  // A listed picker ends the search here even when its control has no row. `home.borderLineColor`
  // leads to the row of `home.borders`, on the given tab if there is one.
  for (const auto& [picker, action] : kPickerControls) {
    if (picker == target) return find_ribbon_row(action, tab);
  }
  // This pass does not look at the tab: the first matching row in table order is returned.
  for (const RibbonRow& row : all_ribbon_rows()) {
    const UiAction* a = find_ui_action(row.action);
    if (a != nullptr && a->kind == ActionKind::Command && a->target == target) return &row;
  }
  return nullptr;
}

}  // namespace

// Both parts are needed: a popup still recorded after keytip mode has ended holds nothing.
bool keytips_hold_drop_down(const KeytipMode& keytip_mode, const RibbonState& ribbon) {
  return keytip_mode.active && ribbon.keytip_popup.has_value();
}

void open_ribbon_picker(UiState& ui, AppCommands& commands, std::string_view target) {
  const RibbonRow* row = picker_control(target, ui.ribbon_tab);
  if (row == nullptr) return;
  const UiAction* a = find_ui_action(row->action);
  // A command control has no drop-down, so it runs at once and the tab and the collapsed state
  // stay as they are. The target is compared again because a control from `kPickerControls` is
  // found under a picker's name that need not be its own target; such a control goes on to be
  // opened.
  if (a != nullptr && a->kind == ActionKind::Command && a->target == target) {
    commands.run_ribbon_action(row->action);
    return;
  }
  // The row may sit on another tab than the current one, so its tab is brought forward and the
  // ribbon unfolded. The drop-down is not opened here; `keytip_menu` carries the request.
  ui.ribbon_tab = std::string(row->tab);
  ui.ribbon_collapsed = false;
  ui.keytip_menu = std::string(target);
}

// Runs the command only when the key of document id, revision and journal length has changed. The
// reference returned is to the list inside the ribbon state, so a later call can change what it
// shows.
const std::vector<std::string>& recent_functions(RibbonState& ribbon, engine::Engine& engine) {
  CachedList& c = ribbon.recent_functions;
  const engine::Document* doc = engine.active_document();
  // Without an active document the id and revision count as 0, so the result for that state is
  // cached too.
  const std::uint64_t document = doc != nullptr ? doc->id : 0;
  const std::uint64_t revision = doc != nullptr ? doc->revision : 0;
  // The list follows the journal of cell entries, so its length is part of the key.
  const std::uint64_t journal = engine.journal.size();
  // `filled` tells a list that was read from one that never was, which a key of zeros could not.
  // `commands_run` holds the journal's length here.
  if (c.filled && c.document == document && c.revision == revision && c.commands_run == journal) return c.items;
  // The key is stored and the old items dropped before the command runs. A failed read is
  // therefore kept as an empty list and not tried again until the key changes.
  c.filled = true;
  c.document = document;
  c.revision = revision;
  c.commands_run = journal;
  c.items.clear();
  ++c.reads;
  core::Result<JsonValue> r = engine::execute(engine, "formulas.recentlyUsed", JsonValue::object());
  if (!r.ok()) return c.items;
  // The reply may be the list itself or an object around it. Of an object the first member that is
  // an array is taken, whatever its key: `["SUM"]` and `{"names": ["SUM"]}` give the same items.
  // `list` points into `r`, which has to live until the loop below is done.
  const JsonValue* list = &r.value();
  if (list->is_object()) {
    for (const auto& [key, value] : list->members()) {
      if (value.is_array()) {
        list = &value;
        break;
      }
    }
  }
  if (!list->is_array()) return c.items;
  for (const JsonValue& v : list->items()) {
    // An entry is a plain string or an object with a string `name`; others are dropped, so the
    // list can be shorter than the reply.
    if (v.is_string()) {
      c.items.push_back(v.as_string());
    } else if (const JsonValue* name = v.is_object() ? v.find("name") : nullptr; name != nullptr && name->is_string()) {
      c.items.push_back(name->as_string());
    }
  }
  return c.items;
}

// Popups are tested by their own rectangles, so a drop-down that reaches past the panel still
// counts. A title bar or panel that is not set is passed over.
bool ribbon_takes_pointer(const RibbonState& r, float x, float y) {
  if (r.title_bar && r.title_bar->contains(x, y)) return true;
  if (r.panel && r.panel->contains(x, y)) return true;
  return std::any_of(r.popups.begin(), r.popups.end(), [x, y](const Rect& p) { return p.contains(x, y); });
}

namespace {

JsonValue rect_json(const Rect& r) {
  JsonValue a = JsonValue::array();
  a.push_back(static_cast<double>(r.x));
  a.push_back(static_cast<double>(r.y));
  a.push_back(static_cast<double>(r.w));
  a.push_back(static_cast<double>(r.h));
  return a;
}

// [{<key>: name, "rect": [x, y, w, h]}, ...]
JsonValue named_rects_json(const std::vector<std::pair<std::string, Rect>>& list, std::string_view key) {
  JsonValue out = JsonValue::array();
  for (const auto& [name, rect] : list) {
    JsonValue one = JsonValue::object();
    one.set(std::string(key), name);
    one.set("rect", rect_json(rect));
    out.push_back(std::move(one));
  }
  return out;
}

}  // namespace

JsonValue ribbon_report(const RibbonState& r, const UiState& ui, const ContextualScene& contextual_scene) {
  JsonValue out = JsonValue::object();
  out.set("tab", ui.ribbon_tab);
  out.set("body", r.body);
  out.set("collapsed", ui.ribbon_collapsed);
  out.set("tabs", named_rects_json(r.tabs, "caption"));
  JsonValue contextual = JsonValue::array();
  // Worked out from the scene given, while `tabs` comes from rectangles stored in the state; the
  // two can differ when the scene has changed since those were stored.
  for (std::string_view c : contextual_tabs(contextual_scene)) contextual.push_back(std::string(c));
  out.set("contextual", std::move(contextual));
  JsonValue groups = named_rects_json(r.groups, "name");
  // Fits and captions belong to the groups by index. The double bound allows for lists of unequal
  // length: a group without an entry just lacks the key.
  for (std::size_t i = 0; i < r.group_fits.size() && i < groups.items().size(); ++i) {
    groups.items()[i].set("fit", r.group_fits[i]);
  }
  for (std::size_t i = 0; i < r.group_captions.size() && i < groups.items().size(); ++i) {
    // A caption rectangle without width gives no `caption` key, so readers have to treat that key
    // as optional.
    if (r.group_captions[i].w > 0) groups.items()[i].set("caption", rect_json(r.group_captions[i]));
  }
  // The groups are moved away here, so fits and captions have to be written before this.
  out.set("groups", std::move(groups));
  JsonValue controls = JsonValue::array();
  for (const DrawnControl& c : r.controls) {
    JsonValue one = JsonValue::object();
    one.set("action", c.action);
    one.set("checked", c.checked);
    one.set("enabled", c.enabled);
    one.set("kind", c.kind);
    one.set("rect", rect_json(c.rect));
    controls.push_back(std::move(one));
  }
  out.set("controls", std::move(controls));
  JsonValue badges = JsonValue::array();
  for (const DrawnBadge& b : r.badges) {
    JsonValue one = JsonValue::object();
    one.set("text", b.text);
    one.set("x", static_cast<double>(b.x));
    one.set("y", static_cast<double>(b.y));
    badges.push_back(std::move(one));
  }
  out.set("badges", std::move(badges));
  out.set("contentWidth", static_cast<double>(r.content_width));
  out.set("bodyWidth", static_cast<double>(r.viewport_width));
  // When no menu is open the key is still set, with a default value; `panel` and `titleBar` below
  // do the same.
  out.set("openMenu", r.open_menu ? JsonValue(*r.open_menu) : JsonValue());
  // The open drop-downs' windows, a sub-menu's after its menu's.
  JsonValue menus = JsonValue::array();
  for (const Rect& m : r.popups) menus.push_back(rect_json(m));
  out.set("menus", std::move(menus));
  out.set("panel", r.panel ? rect_json(*r.panel) : JsonValue());
  out.set("titleBar", r.title_bar ? rect_json(*r.title_bar) : JsonValue());
  out.set("tabFont", static_cast<double>(r.tab_font));
  out.set("drawMs", r.draw_ms);
  return out;
}

}  // namespace tabloom::gui
