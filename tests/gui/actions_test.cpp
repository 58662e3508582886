// The action table's consistency: every row runs something that exists,
// shortcuts never compete for a press, keytip sequences are unique; the
// keytip table and the shortcut map read it; its states are cached per
// snapshot; a command not built yet says so.
#include "gui/actions/internal/actions.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "app_harness.h"
#include "engine/registry.h"
#include "gui/app/internal/control_methods.h"
#include "gui/shortcuts/internal/shortcuts.h"
#include "gui/keytips/internal/keytips.h"
#include "gui/ribbon/internal/ribbon_state.h"
#include "gui/views/internal/view_registry.h"

namespace tabloom::gui {
namespace {

using test::Harness;
using test::object_of;

// The problem with a row's target, or empty when it resolves.
std::string unresolved(const UiAction& a) {
  switch (a.kind) {
    case ActionKind::Command:
      if (engine::find_command(a.target) != nullptr || is_interface_command(a.target)) return {};
      return "no command " + std::string(a.target);
    case ActionKind::Dialog:
      return find_view(a.target) != nullptr ? std::string() : "no dialog or pane " + std::string(a.target);
    case ActionKind::CatalogCommand:  // runs only once the registry lists it
    case ActionKind::Picker:          // a control of the ribbon
    case ActionKind::Tab:
      return a.target.empty() ? "no target" : std::string();
    case ActionKind::Grid:
      return a.target.empty() && a.grid != KeyAction::Kind::Command && a.grid != KeyAction::Kind::Dialog
                 ? std::string()
                 : "a grid action names a target";
    case ActionKind::Unavailable:  // greyed, it names nothing to run
      return a.target.empty() && a.enabled != nullptr && a.keytips.empty() ? std::string()
                                                                            : "an unavailable action names a target";
  }
  return "unknown kind";
}

TEST(ActionTable, EveryRowResolvesToACommandDialogOrControl) {
  std::set<std::string_view> ids;
  for (const UiAction& a : ui_actions()) {
    EXPECT_TRUE(ids.insert(a.id).second) << "duplicate id " << a.id;
    EXPECT_EQ(unresolved(a), "") << a.id;
    EXPECT_NE(action_label(a), a.id) << a.id << " has no label";
    // Keytips run their target without parameters, or an action with
    // parameters of its own (a border preset) itself.
    for (std::string_view keys : a.keytips) {
      EXPECT_EQ(keytip_target(keys)->action, a.args == "{}" ? std::string_view() : a.id) << a.id;
    }
    const core::Result<core::json::JsonValue> args = core::json::parse(a.args);
    EXPECT_TRUE(args.ok() && args.value().is_object()) << a.id;
  }
  EXPECT_NE(find_ui_action("home.bold"), nullptr);
  EXPECT_EQ(find_ui_action("home.Bold"), nullptr);
}

// What a row acts on is said by the row: every Chart command that takes a
// chart acts on the selected one, Bring Forward and Send Backward on the
// selected object, and each Borders preset row is marked as one.
TEST(ActionTable, RowsSayWhatTheyActOn) {
  for (const UiAction& a : ui_actions()) {
    const engine::CommandDescriptor* c =
        a.kind == ActionKind::Command ? engine::find_command(a.target) : nullptr;
    auto takes = [&](std::string_view name) { return c != nullptr && engine::find_param_spec(*c, name) != nullptr; };
    if (takes("chart") && a.target.starts_with("chart.")) {
      EXPECT_EQ(a.acts_on, ActsOn::SelectedChart) << a.id;
    }
    if (a.target.starts_with("arrange.") && takes("id") && takes("kind")) {
      EXPECT_EQ(a.acts_on, ActsOn::SelectedObject) << a.id;
    }
    if (a.acts_on == ActsOn::SelectedObject) {
      EXPECT_TRUE(takes("id") && takes("kind")) << a.id;
    }
    const core::Result<core::json::JsonValue> args = core::json::parse(a.args);
    const bool preset = a.target == "home.borders" && args.ok() && args.value().find("preset") != nullptr;
    EXPECT_EQ(a.border_preset, preset) << a.id;
  }
  EXPECT_EQ(find_ui_action("dialog:selectData")->acts_on, ActsOn::SelectedChart);
}

TEST(ActionTable, NoTwoShortcutsOfAScopeClaimTheSamePress) {
  // Every press of every key with every modifier set, on both layouts.
  for (int k = static_cast<int>(Key::None) + 1; k <= static_cast<int>(Key::F35); ++k) {
    for (int bits = 0; bits < 16; ++bits) {
      const Modifiers m{(bits & 1) != 0, (bits & 2) != 0, (bits & 4) != 0, false, (bits & 8) != 0};
      for (int variant = 0; variant < 4; ++variant) {
        const ShortcutScope scope = variant < 2 ? ShortcutScope::Worksheet : ShortcutScope::Ribbon;
        const bool mac = variant % 2 == 1;
        std::vector<std::string_view> claims;
        for (const UiAction& a : ui_actions()) {
          for (const Shortcut& s : a.shortcuts) {
            if (s.scope == scope && s.holds(static_cast<Key>(k), m, mac)) claims.push_back(a.id);
          }
        }
        EXPECT_LE(claims.size(), 1u) << "scope " << variant / 2 << " key " << k << " modifiers " << bits
                                     << " mac " << mac << ": "
                                     << (claims.size() > 1
                                             ? std::string(claims[0]) + ", " + std::string(claims[1])
                                             : std::string());
      }
    }
  }
}

TEST(ActionTable, KeytipPathsAreUniqueAndPrefixStepsLeadOn) {
  std::set<std::string_view> paths;
  for (const UiAction& a : ui_actions()) {
    for (std::string_view keys : a.keytips) EXPECT_TRUE(paths.insert(keys).second) << keys << " twice";
  }
  for (std::string_view step : keytip_prefix_steps()) {
    EXPECT_TRUE(paths.insert(step).second) << step << " is both a step and a sequence";
    bool leads_on = false;
    for (const UiAction& a : ui_actions()) {
      for (std::string_view keys : a.keytips)
        leads_on = leads_on || (keys.size() > step.size() && keys.starts_with(step));
    }
    EXPECT_TRUE(leads_on) << step;
  }
}

TEST(ActionTable, TheKeytipTableAndShortcutMapAreViewsOfIt) {
  // A row added to the table shows in both: its keytip and its shortcut.
  const UiAction* bold = find_ui_action("home.bold");
  ASSERT_NE(bold, nullptr);
  ASSERT_FALSE(bold->keytips.empty());
  ASSERT_FALSE(bold->shortcuts.empty());
  EXPECT_EQ(keytip_target(bold->keytips.front())->target, "home.bold");
  std::size_t rows = 0;
  for (const UiAction& a : ui_actions()) rows += a.keytips.size();
  EXPECT_EQ(keytip_table().size(), rows + keytip_prefix_steps().size());
  // Every shortcut of the table gives its own action.
  for (const UiAction& a : ui_actions()) {
    for (const Shortcut& s : a.shortcuts) {
      Modifiers m;
      m.shift = s.shift == Tri::Yes;
      switch (s.mods) {
        case ShortcutMods::Cmd:
        case ShortcutMods::CmdOrCtrl:
        case ShortcutMods::CmdWithoutCtrl:
          m.command = true;
          break;
        case ShortcutMods::Ctrl:
        case ShortcutMods::CtrlWithoutCmd:
          m.ctrl = true;
          break;
        case ShortcutMods::Alt:
          m.alt = true;
          break;
        case ShortcutMods::CtrlAlt:
          m.ctrl = m.alt = true;
          break;
        case ShortcutMods::CtrlAndCmd:
          m.ctrl = m.command = true;
          break;
        case ShortcutMods::Plain:
          break;
      }
      const bool mac = s.mac == Tri::Yes;
      ASSERT_TRUE(s.holds(s.key, m, mac)) << a.id;
      const std::optional<KeyAction> found = s.scope == ShortcutScope::Ribbon
                                                 ? ribbon_shortcut_action(s.key, m, mac)
                                                 : shortcut_action(s.key, m, mac);
      EXPECT_EQ(found, key_action_of(a)) << a.id;
    }
  }
}

TEST(RibbonShortcuts, OnlyShiftChangesWhatTheCommandModifierDoes) {
  const Modifiers cmd{false, true, false, false, true};
  const Modifiers cmd_shift{false, true, true, false, true};
  struct Case {
    Key key;
    Modifiers modifiers;
    std::string_view id;  // "" for none
  };
  for (const Case& c :
       {Case{Key::B, cmd, "home.bold"}, Case{Key::B, cmd_shift, "home.bold"}, Case{Key::Z, cmd, "edit.undo"},
        Case{Key::Z, cmd_shift, "edit.redo"}, Case{Key::F, cmd, "find"},
        Case{Key::F, cmd_shift, ""}, Case{Key::S, cmd_shift, "file.saveAs"},
        Case{Key::Num1, cmd, "formatCells"}, Case{Key::Equals, cmd, ""}, Case{Key::C, cmd, ""},
        Case{Key::Num2, cmd, ""}, Case{Key::B, Modifiers{}, ""},
        Case{Key::B, Modifiers{true, true, false, false, true}, ""}}) {
    const std::optional<KeyAction> a = ribbon_shortcut_action(c.key, c.modifiers, false);
    EXPECT_EQ(a ? a->id : std::string_view(), c.id)
        << static_cast<int>(c.key) << " shift " << c.modifiers.shift;
  }
  // Filter's Command+Shift+F is the Mac layout's: elsewhere Ctrl+Shift+F is
  // the worksheet's Format Cells (Font), and Ctrl+Shift+L filters.
  EXPECT_EQ(ribbon_shortcut_action(Key::F, cmd_shift, true)->id, "data.filter");
  EXPECT_EQ(shortcut_action(Key::F, std::nullopt, cmd_shift, false)->id, "formatCells");
  EXPECT_EQ(ribbon_shortcut_action(Key::Minus, cmd, false)->kind, KeyAction::Kind::DeleteBySelection);
  EXPECT_EQ(ribbon_shortcut_action(Key::Plus, cmd_shift, false)->kind, KeyAction::Kind::InsertBySelection);
}

TEST(RibbonShortcuts, DeleteAndInsertFollowTheSelection) {
  const Modifiers cmd{false, true, false, false, true};
  const Modifiers cmd_shift{false, true, true, false, true};
  struct Case {
    const char* selection;
    Key key;
    Modifiers modifiers;
    std::string_view command;  // the command run, or "" when the dialog opens
    std::string_view dialog;
  };
  const Case cases[] = {
      {"2:3", Key::Minus, cmd, "home.deleteRows", ""},
      {"B:C", Key::Minus, cmd, "home.deleteColumns", ""},
      {"B:B,D:D", Key::Minus, cmd, "home.deleteColumns", ""},
      {"B2:C3", Key::Minus, cmd, "", "deleteCells"},
      {"2:2", Key::Equals, cmd_shift, "home.insertRows", ""},
      {"B:B,D:D", Key::Equals, cmd_shift, "", "insertCells"},
      {"B2", Key::Plus, cmd_shift, "", "insertCells"},
  };
  for (const Case& c : cases) {
    Harness h;
    core::json::JsonValue sel = core::json::JsonValue::object();
    sel.set("range", c.selection);
    ASSERT_TRUE(h.app.run_engine_command("selection.set", std::move(sel)).ok()) << c.selection;
    const std::size_t journal = h.app.engine.journal.size();
    EXPECT_TRUE(perform_ribbon_shortcut(shortcut_parts_of(h.app), c.key, c.modifiers)) << c.selection;
    if (c.command.empty()) {
      ASSERT_TRUE(h.app.dialog.has_value()) << c.selection;
      EXPECT_EQ(h.app.dialog->kind, c.dialog);
      EXPECT_EQ(h.app.engine.journal.size(), journal);
    } else {
      EXPECT_FALSE(h.app.dialog.has_value()) << c.selection;
      ASSERT_GT(h.app.engine.journal.size(), journal) << c.selection;
      EXPECT_EQ(h.app.engine.journal.back().id, c.command);
    }
  }
  Harness h;
  EXPECT_FALSE(perform_ribbon_shortcut(shortcut_parts_of(h.app), Key::C, cmd));
}

TEST(ActionTable, RowsWhoseCommandsExistNowhereOpenTheirDialogs) {
  // Paste Name, Forecast Sheet and the data table are dialogs; their old
  // command ids were never commands.
  EXPECT_EQ(keytip_target("MSP")->kind, KeytipKind::Dialog);
  EXPECT_EQ(keytip_target("MSP")->target, "pasteName");
  EXPECT_EQ(keytip_target("AFC")->target, "forecastSheet");
  EXPECT_EQ(keytip_target("AWT")->target, "dataTable");
  EXPECT_EQ(keytip_target("DT")->target, "dataTable");
}

TEST(ActionStates, ComputedOncePerSnapshotAndSelection) {
  Harness h;
  ActionStates& states = h.app.chrome.action_states;
  EXPECT_TRUE(states.state(action_scene_of(h.app), "view.gridlines").checked);
  EXPECT_TRUE(states.state(action_scene_of(h.app), "home.bold").enabled);
  const std::uint64_t once = states.refreshes();
  for (int i = 0; i < 5; ++i) (void)states.state(action_scene_of(h.app), "view.gridlines");
  EXPECT_EQ(states.refreshes(), once);  // an idle frame asks nothing again

  ASSERT_TRUE(h.app.run_engine_command("view.gridlines", core::json::JsonValue::object()).ok());
  EXPECT_FALSE(states.state(action_scene_of(h.app), "view.gridlines").checked);
  EXPECT_EQ(states.refreshes(), once + 1);

  core::json::JsonValue move = core::json::JsonValue::object();
  move.set("dr", 1);
  move.set("dc", 0);
  ASSERT_TRUE(h.app.run_engine_command("selection.move", std::move(move)).ok());
  (void)states.state(action_scene_of(h.app), "home.bold");
  EXPECT_EQ(states.refreshes(), once + 2);

  // Whether comments show is the engine's, beside the snapshot.
  EXPECT_FALSE(states.state(action_scene_of(h.app), "review.showComments").checked);
  ASSERT_TRUE(h.app.run_engine_command("review.showComments", object_of(R"({"on":true})")).ok());
  EXPECT_TRUE(states.state(action_scene_of(h.app), "review.showComments").checked);

  // Pending commands and catalog commands the registry lacks are disabled;
  // interface commands and registered dialogs are enabled.
  EXPECT_EQ(states.state(action_scene_of(h.app), "data.consolidate").enabled,
            engine::find_command("data.consolidate") != nullptr);
  EXPECT_FALSE(states.state(action_scene_of(h.app), "insert.wordArt").enabled);
  EXPECT_TRUE(states.state(action_scene_of(h.app), "view.collapseRibbon").enabled);
  EXPECT_TRUE(states.state(action_scene_of(h.app), "dialog:pasteSpecial").enabled);
  EXPECT_FALSE(states.state(action_scene_of(h.app), "no.such.action").enabled);
}

// Every action's state as the cache gives it equals the state computed
// afresh: the names of those that differ.
std::vector<std::string> stale_states(GuiApp& app) {
  std::vector<std::string> stale;
  ActionStates fresh;
  for (std::size_t i = 0; i < ui_actions().size(); ++i) {
    const ActionState kept = app.chrome.action_states.state(action_scene_of(app), i);
    const ActionState now = fresh.state(action_scene_of(app), i);
    if (kept.enabled != now.enabled || kept.checked != now.checked) stale.emplace_back(ui_actions()[i].id);
  }
  return stale;
}

TEST(ActionStates, InterfaceSettingsChangedWithoutAnEngineCommandShowAtOnce) {
  // Each setting changed the ways the program changes it without an engine
  // command: an interface command (the View tab, the Options page), the
  // control channel's ui.set, the desktop's theme. The action shown for it
  // turns checked, and no state is left as it was before the change.
  struct Case {
    const char* what;
    std::function<void(Harness&)> change;
    const char* action;
  };
  const std::vector<Case> cases = {
      {"dark mode", [](Harness& h) { (void)h.app.run_action("view.darkMode", object_of(R"({"on":true})")); },
       "view.darkMode"},
      {"dark theme", [](Harness& h) { (void)h.app.run_action("view.theme", object_of(R"({"mode":"dark"})")); },
       "view.theme:dark"},
      {"system theme", [](Harness& h) { (void)h.app.run_action("view.theme", object_of(R"({"mode":"system"})")); },
       "view.theme:system"},
      {"the desktop turns dark",
       [](Harness& h) {
         h.app.ui_state.system_theme = true;
         h.app.display.desktop_dark = true;
       },
       "view.darkMode"},
      {"animations on", [](Harness& h) { (void)h.app.run_action("view.animations", object_of(R"({"on":true})")); },
       "view.animations"},
      {"animations through ui.set", [](Harness& h) { (void)h.call("ui.set", object_of(R"({"animations":true})")); },
       "view.animations"},
      {"interface size",
       [](Harness& h) { (void)h.app.run_action("view.interfaceScale", object_of(R"({"percent":150})")); },
       "view.interfaceScale:150"},
      {"grid size", [](Harness& h) { (void)h.app.run_action("view.gridScale", object_of(R"({"percent":125})")); },
       "view.gridScale:125"},
      {"language", [](Harness& h) { (void)h.app.run_action("app.language.set", object_of(R"({"language":"de"})")); },
       "app.language:de"},
      {"Japanese", [](Harness& h) { (void)h.app.run_action("app.language.japanese", core::json::JsonValue::object()); },
       "app.language:ja"},
      {"formula bar through ui.set", [](Harness& h) { (void)h.call("ui.set", object_of(R"({"formulaBar":true})")); },
       "view.formulaBar"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Harness h;
    h.app.ui_state.animations = false;
    h.app.ui_state.dark = false;
    h.app.ui_state.system_theme = false;
    h.app.display.desktop_dark = false;
    h.app.engine.prefs.formula_bar = false;
    // Every state asked once before the change, as a frame's ribbon does.
    for (std::size_t i = 0; i < ui_actions().size(); ++i) (void)h.app.chrome.action_states.state(action_scene_of(h.app), i);
    ASSERT_FALSE(h.app.chrome.action_states.state(action_scene_of(h.app), c.action).checked);
    c.change(h);
    EXPECT_TRUE(h.app.chrome.action_states.state(action_scene_of(h.app), c.action).checked);
    const std::vector<std::string> stale = stale_states(h.app);
    EXPECT_TRUE(stale.empty()) << stale.size() << " stale, the first " << (stale.empty() ? "" : stale.front());
  }
}

TEST(ActionStates, CommandsThatNeedAWorkbookAreDisabledWithoutOne) {
  GuiApp app{engine::Engine{}};
  EXPECT_FALSE(app.chrome.action_states.state(action_scene_of(app), "home.bold").enabled);
  EXPECT_FALSE(app.chrome.action_states.state(action_scene_of(app), "view.gridlines").checked);
  EXPECT_TRUE(app.chrome.action_states.state(action_scene_of(app), "file.new").enabled);
}

}  // namespace
}  // namespace tabloom::gui
