// What the ribbon's controls do when clicked (the same path for a press on
// a drawn control and for `ui.ribbon {"click"}`), the Formulas tab's cached
// lists, the pointer guard and the control channel's report.
#include <algorithm>
#include <chrono>

#include "core/json.h"
#include "engine/document.h"
#include "engine/engine.h"
#include "engine/executor.h"
#include "engine/registry.h"
#include "gui/app/internal/app.h"
#include "gui/app/internal/command_hooks.h"
#include "gui/state/internal/desktop_theme.h"
#include "gui/chrome/file_view/info/internal/info.h"
#include "gui/objects/internal/objects_layer.h"
#include "gui/page_layout/internal/header_footer_tab.h"
#include "gui/ribbon/internal/ribbon_layout.h"
#include "gui/ribbon/internal/ribbon_state.h"
#include "model/sheet.h"
#include "model/table.h"

namespace tabloom::gui {

using core::json::JsonValue;

namespace {

JsonValue parsed_args(std::string_view text) {
  core::Result<JsonValue> v = core::json::parse(text);
  return v.ok() && v.value().is_object() ? std::move(v).value() : JsonValue::object();
}

// The table or chart a contextual command acts on, when the command takes
// one and the control did not name it.
void add_context_params(const GuiApp& app, std::string_view command_id, JsonValue& params) {
  const engine::CommandDescriptor* c = engine::find_command(command_id);
  if (c == nullptr) return;
  if (engine::find_param_spec(*c, "table") != nullptr && params.find("table") == nullptr) {
    const engine::Document* doc = app.engine.active_document();
    const model::Sheet* s = doc != nullptr ? doc->workbook->active() : nullptr;
    if (const model::Table* t =
            s != nullptr ? s->table_at(doc->selection.active.row, doc->selection.active.col) : nullptr) {
      params.set("table", t->name);
    }
  }
  if (app.sheet_view.selected_chart && engine::find_param_spec(*c, "chart") != nullptr &&
      params.find("chart") == nullptr && command_id.starts_with("chart.")) {
    params.set("chart", static_cast<std::uint64_t>(*app.sheet_view.selected_chart));
  }
}

// Bring Forward and Send Backward act on the selected picture, shape or
// chart; false (with the user told) when none is selected.
bool add_selected_object(GuiApp& app, std::string_view command_id, JsonValue& params) {
  if (!command_id.starts_with("arrange.") || params.find("id") != nullptr) return true;
  const engine::CommandDescriptor* c = engine::find_command(command_id);
  if (c == nullptr || engine::find_param_spec(*c, "id") == nullptr || engine::find_param_spec(*c, "kind") == nullptr)
    return true;
  const engine::Document* doc = app.engine.active_document();
  const model::Sheet* s = doc != nullptr ? doc->workbook->active() : nullptr;
  const std::optional<std::string> kind = s != nullptr && app.sheet_view.selected_chart
                                              ? objects::object_kind_of(*s, *app.sheet_view.selected_chart)
                                              : std::nullopt;
  if (!kind || *kind == "slicer") {
    app.messages.message_box = MessageBox{"YXO Sheets", "Select a picture, shape or chart first."};
    return false;
  }
  params.set("kind", *kind);
  params.set("id", static_cast<std::uint64_t>(*app.sheet_view.selected_chart));
  return true;
}

void run_command_action(GuiApp& app, const UiAction& a) {
  JsonValue params = parsed_args(a.args);
  const std::string_view id = a.target;
  constexpr ActionSurface kFrom = ActionSurface::Ribbon;
  if (run_instead_hooks(app, id, HookStage::Instead, params, kFrom)) return;
  run_prepare_hooks(app, id, params, kFrom);
  add_context_params(app, id, params);
  if (!add_selected_object(app, id, params)) return;
  if (run_instead_hooks(app, id, HookStage::Run, params, kFrom)) return;
  app.execute_and_report(id, std::move(params));
  run_after_hooks(app, id, HookStage::AfterGesture, nullptr, kFrom);
  app.sheet_view.scroll_to_active = true;
}

}  // namespace

const UiAction& ribbon_action_now(const GuiApp& app, const UiAction& action) {
  if (action.when_checked.empty() || action.checked == nullptr || !action.checked(action_scene_of(app))) return action;
  const UiAction* instead = find_ui_action(action.when_checked);
  return instead != nullptr ? *instead : action;
}

void run_ribbon_action(GuiApp& app, std::string_view action_id) {
  const UiAction* a = find_ui_action(action_id);
  if (a == nullptr) return;
  a = &ribbon_action_now(app, *a);
  app.chrome.ribbon.ran_in_panel = true;
  switch (a->kind) {
    case ActionKind::Command:
    case ActionKind::CatalogCommand:
      if (a->kind == ActionKind::CatalogCommand && engine::find_command(a->target) == nullptr) return;
      run_command_action(app, *a);
      return;
    case ActionKind::Dialog: {
      JsonValue params = parsed_args(a->args);
      if (a->target == "selectData" || a->target == "chartTitle") {
        if (app.sheet_view.selected_chart)
          params.set("chart", static_cast<std::uint64_t>(*app.sheet_view.selected_chart));
      }
      app.run_command(a->target, params);
      return;
    }
    case ActionKind::Picker:
      app.chrome.ribbon.open_request = std::string(a->target);
      app.window.repaint = true;
      return;
    case ActionKind::Tab:
      app.ui_state.ribbon_tab = std::string(a->target);
      app.ui_state.ribbon_collapsed = false;
      return;
    case ActionKind::Grid:
      app.carry_out_key_action(key_action_of(*a), Modifiers{});
      return;
    case ActionKind::Unavailable:
      return;
  }
}

core::Result<JsonValue> click_ribbon_control(GuiApp& app, std::string_view action_id) {
  std::string_view where;
  if (const RibbonRow* row = find_ribbon_row(action_id, app.ui_state.ribbon_tab)) {
    where = row->tab;
  } else {
    for (const RibbonMenu& m : ribbon_menus()) {
      if (std::find(m.entries.begin(), m.entries.end(), action_id) != m.entries.end()) {
        where = m.id;
        break;
      }
    }
  }
  if (where.empty() || find_ui_action(action_id) == nullptr)
    return core::make_error("no ribbon control runs `" + std::string(action_id) + "`");
  run_ribbon_action(app, action_id);
  JsonValue r = JsonValue::object();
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
  for (const UiAction& a : ui_actions()) {
    if (a.kind != ActionKind::Picker || a.target != target) continue;
    if (const RibbonRow* row = find_ribbon_row(a.id, tab)) return row;
  }
  for (const auto& [picker, action] : kPickerControls) {
    if (picker == target) return find_ribbon_row(action, tab);
  }
  for (const RibbonRow& row : all_ribbon_rows()) {
    const UiAction* a = find_ui_action(row.action);
    if (a != nullptr && a->kind == ActionKind::Command && a->target == target) return &row;
  }
  return nullptr;
}

}  // namespace

bool keytips_hold_drop_down(const ChromeState& chrome) {
  return chrome.keytip_mode.active && chrome.ribbon.keytip_popup.has_value();
}

void open_ribbon_picker(GuiApp& app, std::string_view target) {
  const RibbonRow* row = picker_control(target, app.ui_state.ribbon_tab);
  if (row == nullptr) return;
  const UiAction* a = find_ui_action(row->action);
  if (a != nullptr && a->kind == ActionKind::Command && a->target == target) {
    run_ribbon_action(app, row->action);
    return;
  }
  app.ui_state.ribbon_tab = std::string(row->tab);
  app.ui_state.ribbon_collapsed = false;
  app.ui_state.keytip_menu = std::string(target);
}

const std::vector<std::string>& recent_functions(RibbonState& ribbon, engine::Engine& engine) {
  CachedList& c = ribbon.recent_functions;
  const engine::Document* doc = engine.active_document();
  const std::uint64_t document = doc != nullptr ? doc->id : 0;
  const std::uint64_t revision = doc != nullptr ? doc->revision : 0;
  // The list follows the journal of cell entries, so its length is part of the key.
  const std::uint64_t journal = engine.journal.size();
  if (c.filled && c.document == document && c.revision == revision && c.commands_run == journal) return c.items;
  c.filled = true;
  c.document = document;
  c.revision = revision;
  c.commands_run = journal;
  c.items.clear();
  ++c.reads;
  core::Result<JsonValue> r = engine::execute(engine, "formulas.recentlyUsed", JsonValue::object());
  if (!r.ok()) return c.items;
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
    if (v.is_string()) {
      c.items.push_back(v.as_string());
    } else if (const JsonValue* name = v.is_object() ? v.find("name") : nullptr; name != nullptr && name->is_string()) {
      c.items.push_back(name->as_string());
    }
  }
  return c.items;
}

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

JsonValue ribbon_report(const GuiApp& app) {
  const RibbonState& r = app.chrome.ribbon;
  JsonValue out = JsonValue::object();
  out.set("tab", app.ui_state.ribbon_tab);
  out.set("body", r.body);
  out.set("collapsed", app.ui_state.ribbon_collapsed);
  out.set("tabs", named_rects_json(r.tabs, "caption"));
  JsonValue contextual = JsonValue::array();
  for (std::string_view c : contextual_tabs(contextual_scene_of(app))) contextual.push_back(std::string(c));
  out.set("contextual", std::move(contextual));
  JsonValue groups = named_rects_json(r.groups, "name");
  for (std::size_t i = 0; i < r.group_fits.size() && i < groups.items().size(); ++i) {
    groups.items()[i].set("fit", r.group_fits[i]);
  }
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
  out.set("openMenu", r.open_menu ? JsonValue(*r.open_menu) : JsonValue());
  out.set("panel", r.panel ? rect_json(*r.panel) : JsonValue());
  out.set("titleBar", r.title_bar ? rect_json(*r.title_bar) : JsonValue());
  out.set("tabFont", static_cast<double>(r.tab_font));
  out.set("drawMs", r.draw_ms);
  return out;
}

ContextualScene contextual_scene_of(const GuiApp& app) {
  return ContextualScene{app.engine, app.sheet_view.selected_chart,
                         page_layout::header_footer_tab_shown(app.page_layout.get())};
}

ActionScene action_scene_of(const GuiApp& app) {
  return ActionScene{app.engine, app.ui_state, effective_dark(app),
                     page_layout::edited_header_sheet(app.page_layout.get()), app.clock.engine_commands_run};
}

}  // namespace tabloom::gui
