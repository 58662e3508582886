// The ribbon's layout as data: every control and menu entry reaches a
// registered command whose typed parameters accept the control's, a
// registered dialog or pane, or an interface verb; custom controls have a
// drawer; no chord is claimed by the worksheet and the ribbon both; the
// keytip targets that once named nothing resolve; and the frame's rules
// (tab strip, scroll arrows, tab presses, badges, tooltips, hit test).
#include "gui/ribbon/internal/ribbon_layout.h"

#include <gtest/gtest.h>

#include <array>
#include <set>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/registry.h"
#include "gui/app/internal/control_methods.h"
#include "gui/i18n/translate.h"
#include "gui/icons/internal/icons.h"
#include "gui/keytips/internal/keytips.h"
#include "gui/shell/internal/ribbon_draw.h"
#include "gui/views/internal/view_registry.h"
#include "languages_with_tables.h"

namespace tabloom::gui {
namespace {

using core::json::JsonValue;

// Why an action a control runs does not resolve; empty when it does.
std::string ribbon_target_problem(const UiAction& a, std::string_view tab, std::string_view adds = "{}") {
  switch (a.kind) {
    case ActionKind::Command:
    case ActionKind::CatalogCommand: {
      if (is_interface_command(a.target)) return {};
      const engine::CommandDescriptor* c = engine::find_command(a.target);
      if (c == nullptr) return a.kind == ActionKind::CatalogCommand ? std::string() : "no command " + std::string(a.target);
      core::Result<JsonValue> args = core::json::parse(a.args);
      if (!args.ok() || !args.value().is_object()) return "arguments are not an object";
      JsonValue params = std::move(args).value();
      const JsonValue added = core::json::parse(adds).value();
      for (const auto& [key, value] : added.members()) params.set(key, value);
      // What the contextual tabs add: the table or chart the command acts on.
      if ((tab == "Table Design") && engine::find_param_spec(*c, "table") != nullptr) params.set("table", "Table1");
      if ((tab == "Chart Design") && engine::find_param_spec(*c, "chart") != nullptr) params.set("chart", 1);
      const engine::CommandStatus status = engine::check_params(*c, params);
      if (!status.ok()) return "parameters refused: " + status.error().message();
      return {};
    }
    case ActionKind::Dialog:
      return find_view(a.target) != nullptr ? std::string() : "no dialog or pane " + std::string(a.target);
    case ActionKind::Picker:
    case ActionKind::Tab:
      return a.target.empty() ? "no target" : std::string();
    case ActionKind::Grid:
      return {};
    case ActionKind::Unavailable:
      return a.target.empty() ? std::string() : "an unavailable action names a target";
  }
  return "unknown kind";
}

// What a custom control adds to its action's parameters when it sends it.
std::string_view custom_adds(std::string_view custom) {
  if (custom == "tableName") return R"({"name":"Sales"})";
  return "{}";
}

bool drawn_by_custom(RibbonKind k) {
  return k == RibbonKind::Custom || k == RibbonKind::Combo || k == RibbonKind::ColorPicker ||
         k == RibbonKind::Gallery;
}

TEST(RibbonLayout, EveryControlAndMenuEntryResolves) {
  std::size_t controls = 0;
  for (const RibbonRow& r : all_ribbon_rows()) {
    ++controls;
    const UiAction* a = find_ui_action(r.action);
    ASSERT_NE(a, nullptr) << r.tab << " / " << r.group << ": no action " << r.action;
    EXPECT_EQ(ribbon_target_problem(*a, r.tab, custom_adds(r.menu)), "") << r.tab << " / " << r.action;
    if (drawn_by_custom(r.kind)) {
      EXPECT_TRUE(has_custom_drawer(r.menu)) << r.action << ": no drawer for " << r.menu;
    }
    if (r.kind == RibbonKind::Split || r.kind == RibbonKind::Menu) {
      EXPECT_NE(find_ribbon_menu(r.menu), nullptr) << r.action << ": no menu " << r.menu;
    }
    // Menus and pickers open drop-downs; the other kinds run what they name.
    if (r.kind == RibbonKind::Menu) {
      EXPECT_EQ(a->kind, ActionKind::Picker) << r.action;
    }
    if (r.kind == RibbonKind::Button || r.kind == RibbonKind::Toggle) {
      EXPECT_NE(a->kind, ActionKind::Picker) << r.action;
    }
    EXPECT_NE(action_label(*a), a->id) << r.action << " has no label";
    // Buttons draw their action's icon; a missing one would draw a stand-in.
    // (A small toggle without an icon draws a check box.)
    const bool check_box = r.kind == RibbonKind::Toggle && r.size == RibbonSize::Small;
    if (!drawn_by_custom(r.kind) && !check_box) {
      EXPECT_TRUE(a->icon.has_value()) << r.tab << " / " << r.action << " has no icon";
    }
  }
  EXPECT_GT(controls, 150u);
  std::size_t entries = 0;
  for (const RibbonMenu& m : ribbon_menus()) {
    EXPECT_FALSE(m.entries.empty()) << m.id;
    for (std::string_view e : m.entries) {
      if (e == "-") continue;
      if (e.starts_with("menu:")) {
        EXPECT_NE(find_ribbon_menu(e.substr(5)), nullptr) << m.id << ": no sub-menu " << e;
        continue;
      }
      ++entries;
      const UiAction* a = find_ui_action(e);
      ASSERT_NE(a, nullptr) << m.id << ": no action " << e;
      const RibbonRow* opener = nullptr;
      for (const RibbonRow& r : all_ribbon_rows()) {
        if (r.menu == m.id) opener = &r;
      }
      EXPECT_EQ(ribbon_target_problem(*a, opener != nullptr ? opener->tab : std::string_view()), "") << m.id << " / " << e;
      EXPECT_NE(a->kind, ActionKind::Picker) << e;
    }
  }
  EXPECT_GT(entries, 200u);
}

TEST(RibbonLayout, EveryMenuIsReachedAndEveryTabHasGroups) {
  std::set<std::string_view> reached;
  for (const RibbonRow& r : all_ribbon_rows()) {
    if (!r.menu.empty()) reached.insert(r.menu);
  }
  for (const RibbonMenu& m : ribbon_menus()) {
    for (std::string_view e : m.entries) {
      if (e.starts_with("menu:")) reached.insert(e.substr(5));
    }
  }
  reached.insert("themeMode");  // the title bar's dark-mode button opens it too
  for (const RibbonMenu& m : ribbon_menus()) EXPECT_TRUE(reached.count(m.id)) << m.id << " is never opened";
  for (std::string_view tab : fixed_ribbon_tabs()) {
    EXPECT_FALSE(ribbon_groups(tab).empty()) << tab;
    EXPECT_EQ(body_tab(tab), tab);
  }
  for (const ContextualTab& t : contextual_tab_rows()) EXPECT_FALSE(ribbon_groups(t.caption).empty()) << t.caption;
  // A tab text that names no tab draws the Home body.
  EXPECT_EQ(body_tab("Nonsense"), "Home");
  EXPECT_EQ(body_tab(""), "Home");
  // The Borders drop-down lists all fourteen presets.
  std::size_t presets = 0;
  for (std::string_view e : menu_actions("borders")) presets += e.starts_with("home.borders:") ? 1 : 0;
  EXPECT_EQ(presets, 14u);
}

// Within one group of any tab no two controls that do different things
// show one icon: a person tells the buttons of a group apart by their
// pictures before their captions ("Shapes" and "Icons" side by side), and
// a group narrowed to icons shows nothing else.
TEST(RibbonLayout, NoTwoControlsOfAGroupShowOneIcon) {
  std::vector<std::string_view> tabs(fixed_ribbon_tabs().begin(), fixed_ribbon_tabs().end());
  for (const ContextualTab& t : contextual_tab_rows()) tabs.push_back(t.caption);
  for (std::string_view tab : tabs) {
    for (const RibbonGroup& g : ribbon_groups(tab)) {
      std::vector<std::pair<Icon, std::string_view>> seen;  // each icon and the command it stands for
      for (const RibbonColumn& c : g.columns) {
        for (const auto& row : c.rows) {
          for (const RibbonRow* r : row) {
            const UiAction* a = find_ui_action(r->action);
            // Custom controls draw their own pictures; lists and cells draw none.
            if (a == nullptr || !a->icon || r->kind == RibbonKind::Custom || r->kind == RibbonKind::Combo ||
                r->size == RibbonSize::Cell)
              continue;
            for (const auto& [icon, target] : seen) {
              EXPECT_FALSE(icon == *a->icon && target != a->target)
                  << tab << " / " << g.name << ": " << r->action << " shows the icon of " << target;
            }
            seen.emplace_back(*a->icon, a->target);
          }
        }
      }
    }
  }
}

// Whether one of the group's controls carries the group's own name.
bool group_names_a_control(const RibbonGroup& g) {
  for (const RibbonColumn& c : g.columns) {
    for (const auto& row : c.rows) {
      for (const RibbonRow* r : row) {
        const UiAction* a = find_ui_action(r->action);
        if (a != nullptr && (action_label(*a) == g.name || r->caption == g.name)) return true;
      }
    }
  }
  return false;
}

// In no language is a group captioned with the name of the tab it is on
// ("Affichage" the View tab holding a group "Affichage"): a person reads
// the caption as the tab's name again and the group's own as missing.
TEST(RibbonLayout, NoGroupIsCaptionedAsItsTab) {
  for (const i18n::Language language : test::languages_with_tables()) {
    for (std::string_view tab : fixed_ribbon_tabs()) {
      const std::string_view tab_text = i18n::translate(language, ribbon_tab_key(tab));
      for (const RibbonGroup& g : ribbon_groups(tab)) {
        // A group named as its tab in English, or as one of its own
        // controls (Page Setup and its dialog, "Mise en page" as the French
        // tab), takes the command's name.
        if (g.name == tab || group_names_a_control(g)) continue;
        EXPECT_NE(i18n::translate(language, ribbon_group_key(g.name)), tab_text)
            << i18n::code(language) << ": the " << tab << " tab's group " << g.name;
      }
    }
  }
}

TEST(RibbonLayout, NoPressIsClaimedByTheWorksheetAndTheRibbonBoth) {
  // A press the worksheet's map takes never reaches the ribbon's, so a
  // chord in both would be a ribbon shortcut that cannot work.
  for (int k = static_cast<int>(Key::None) + 1; k <= static_cast<int>(Key::F35); ++k) {
    for (int bits = 0; bits < 16; ++bits) {
      const Modifiers m{(bits & 1) != 0, (bits & 2) != 0, (bits & 4) != 0, false, (bits & 8) != 0};
      if (!m.ctrl && !m.command) continue;
      std::string worksheet, ribbon;
      std::string_view worksheet_target, ribbon_target;
      for (const UiAction& a : ui_actions()) {
        for (const Shortcut& s : a.shortcuts) {
          if (!s.holds(static_cast<Key>(k), m, false)) continue;
          (s.scope == ShortcutScope::Worksheet ? worksheet : ribbon) = std::string(a.id);
          (s.scope == ShortcutScope::Worksheet ? worksheet_target : ribbon_target) = a.target;
        }
      }
      // One action in both maps is no conflict.
      if (worksheet_target == ribbon_target) continue;
      EXPECT_TRUE(worksheet.empty() || ribbon.empty())
          << "key " << k << " modifiers " << bits << ": " << worksheet << " and " << ribbon;
    }
  }
}

TEST(RibbonLayout, TheKeytipTargetsThatOnceNamedNothingResolve) {
  // Each has a keytip and opens a dialog that sends its command.
  for (std::string_view id : {"forecastSheet", "dataTable", "scenarioManager", "consolidate", "advancedFilter"}) {
    EXPECT_NE(engine::find_command("data." + std::string(id)), nullptr) << id;
    EXPECT_NE(find_view(id), nullptr) << id;
    EXPECT_FALSE(keytips_for_command("dialog:" + std::string(id)).empty()) << id;
  }
  // Paste Name is a dialog and only that.
  EXPECT_EQ(engine::find_command("formulas.pasteName"), nullptr);
  EXPECT_FALSE(is_interface_command("formulas.pasteName"));
  ASSERT_NE(find_view("pasteName"), nullptr);
  EXPECT_FALSE(keytips_for_command("dialog:pasteName").empty());
  for (const UiAction& a : ui_actions()) {
    if (a.target == "pasteName" || a.target == "formulas.pasteName") {
      EXPECT_EQ(a.kind, ActionKind::Dialog) << a.id;
    }
  }
  // The Formulas tab's Use in Formula button opens it.
  const RibbonRow* use = find_ribbon_row("dialog:pasteName", "Formulas");
  ASSERT_NE(use, nullptr);
}

// A two-line caption shown on one line, as small and icon-only controls,
// tooltips and accessible names show it: a word broken after a hyphen is
// whole again, a hyphened compound keeps its hyphen, other lines join with
// a space, except between two Chinese or Japanese letters, which join with
// nothing between them (Korean writes its spaces).
TEST(RibbonLayout, ACaptionOnOneLineMendsTheWordsItsLineBreakSplit) {
  const std::array<std::pair<std::string_view, std::string_view>, 11> cases = {{
      {"\u6392\u5E8F\u548C\n\u7B5B\u9009", "\u6392\u5E8F\u548C\u7B5B\u9009"},
      {"\u5957\u7528\n\u8868\u683C\u683C\u5F0F", "\u5957\u7528\u8868\u683C\u683C\u5F0F"},
      {"\u30BB\u30EB\u306E\n\u30B9\u30BF\u30A4\u30EB", "\u30BB\u30EB\u306E\u30B9\u30BF\u30A4\u30EB"},
      {"\uC815\uB82C \uBC0F\n\uD544\uD130", "\uC815\uB82C \uBC0F \uD544\uD130"},
      {"Zellen-\nformatvorlagen", "Zellenformatvorlagen"},
      {"Daten-\nüberprüfung", "Datenüberprüfung"},
      {"Колон-\nтитулы", "Колонтитулы"},
      {"Namens-\nManager", "Namens-Manager"},
      {"Was-wäre-wenn-\nAnalyse", "Was-wäre-wenn-Analyse"},
      {"Cell\nStyles", "Cell Styles"},
      {"Merge &\nCenter", "Merge & Center"},
  }};
  for (const auto& [caption, one] : cases) EXPECT_EQ(caption_on_one_line(caption), one) << caption;
  EXPECT_EQ(caption_on_one_line("Bold"), "Bold");
  EXPECT_EQ(caption_on_one_line("Ends-\n"), "Ends-");
}

TEST(RibbonFrame, TabFontShrinksFromFifteenToFourteen) {
  struct Case {
    float w14, w15, available, size;
  };
  for (const Case& c : {Case{600, 640, 700, 15}, Case{600, 640, 640, 15}, Case{600, 640, 600, 14},
                        Case{600, 640, 500, 14}, Case{600, 640, 620, 14.5f}}) {
    EXPECT_FLOAT_EQ(tab_font_size(c.w14, c.w15, c.available), c.size) << c.available;
  }
  const float captions[] = {40, 50};
  EXPECT_FLOAT_EQ(tab_strip_width(captions, false), 8 + 52 + 62 + 2);
  EXPECT_FLOAT_EQ(tab_strip_width(captions, true), 8 + 52 + 62 + 2 + 54);
}

// Groups narrow from the right, one step at a time over all of them (small
// controls, then icons, then collapsed), a step taken only where it makes
// the group narrower; where the last step leaves room, the steps before it
// are taken back, latest first.
TEST(RibbonFrame, GroupsNarrowFromTheRightOneStepAtATime) {
  using F = GroupFit;
  // Widths at full, small, icons, collapsed; 10 between groups.
  const std::array<float, kGroupFits> a{100, 80, 40, 30}, b{100, 120, 50, 30}, c{60, 60, 60, 70};
  struct Case {
    std::vector<std::array<float, kGroupFits>> widths;
    float available;
    std::vector<GroupFit> want;
    bool fits = true;
  };
  const Case cases[] = {
      {{a, b, a}, 320, {F::Full, F::Full, F::Full}},        // fits as it is
      {{a, b, a}, 300, {F::Full, F::Full, F::Small}},       // the right-most first
      {{a, b, a}, 281, {F::Small, F::Full, F::Small}},      // b's small step is wider: skipped
      {{a, b, a}, 200, {F::Small, F::Icons, F::Icons}},     // all small is not enough: icons from the right
      {{a, b, a}, 140, {F::Icons, F::Icons, F::Collapsed}},
      {{a, b, a}, 235, {F::Small, F::Icons, F::Small}},     // the room the last step left undoes the one before
      {{c, c}, 125, {F::Full, F::Full}, false},             // collapsing c would widen it: it stays
      {{a, a}, 50, {F::Collapsed, F::Collapsed}, false},    // too narrow for all: as far as they go
  };
  for (const Case& t : cases) {
    const std::vector<GroupFit> got = choose_group_fits(t.widths, 10, t.available);
    EXPECT_EQ(got, t.want) << t.available;
    if (t.fits) {
      EXPECT_LE(fitted_groups_width(t.widths, got, 10), t.available) << t.available;
    }
  }
}

// Narrowed groups: large controls become small ones three to a column in
// their order, small ones with an icon become icons, check boxes and boxes
// keep their captions, and the groups of the Draw and Developer tabs keep
// their own layout.
TEST(RibbonFrame, NarrowedGroupsReshapeTheirControls) {
  const auto find = [](std::string_view tab, std::string_view name) {
    const std::vector<RibbonGroup>& groups = ribbon_groups(tab);
    for (std::size_t i = 0; i < groups.size(); ++i) {
      if (groups[i].name == name) return i;
    }
    ADD_FAILURE() << tab << " " << name;
    return std::size_t{0};
  };
  const std::size_t library = find("Formulas", "Function Library");
  const RibbonGroup& full = fitted_ribbon_group("Formulas", library, GroupFit::Full);
  ASSERT_EQ(full.columns.size(), 10u);
  const RibbonGroup& small = fitted_ribbon_group("Formulas", library, GroupFit::Small);
  ASSERT_EQ(small.columns.size(), 4u);
  std::vector<std::string_view> order;
  for (const RibbonColumn& c : small.columns) {
    EXPECT_FALSE(c.large);
    EXPECT_LE(c.rows.size(), 3u);
    for (const auto& row : c.rows) {
      ASSERT_EQ(row.size(), 1u);
      EXPECT_EQ(row[0]->size, RibbonSize::Small) << row[0]->action;
      order.push_back(row[0]->action);
    }
  }
  ASSERT_EQ(order.size(), 10u);
  for (std::size_t i = 0; i < 10; ++i) EXPECT_EQ(order[i], full.columns[i].rows[0][0]->action);
  // The layout's own rows are left as they were.
  EXPECT_EQ(full.columns[0].rows[0][0]->size, RibbonSize::Large);

  const RibbonGroup& icons = fitted_ribbon_group("Formulas", library, GroupFit::Icons);
  for (const RibbonColumn& c : icons.columns) {
    for (const auto& row : c.rows) EXPECT_EQ(row[0]->size, RibbonSize::Icon) << row[0]->action;
  }
  // The View tab's Show check boxes keep their captions.
  const RibbonGroup& show = fitted_ribbon_group("View", find("View", "Show"), GroupFit::Icons);
  for (const RibbonColumn& c : show.columns) {
    for (const auto& row : c.rows) EXPECT_EQ(row[0]->size, RibbonSize::Small) << row[0]->action;
  }
  // The font boxes stay boxes.
  const RibbonGroup& font = fitted_ribbon_group("Home", find("Home", "Font"), GroupFit::Icons);
  EXPECT_EQ(font.columns[0].rows[0][0]->kind, RibbonKind::Combo);
  EXPECT_EQ(font.columns[0].rows[0][0]->size, RibbonSize::Small);
  // Groups of their own width and of cells keep their layout.
  for (const auto& [tab, name] : {std::pair{"Draw", "Pens"}, std::pair{"Developer", "Code"}}) {
    const std::size_t i = find(tab, name);
    EXPECT_EQ(&fitted_ribbon_group(tab, i, GroupFit::Icons).columns[0].rows[0][0]->action,
              &ribbon_groups(tab)[i].columns[0].rows[0][0]->action)
        << tab;
  }
}

// The tab strip: the padding beside the captions shrinks from 12 to 4 first;
// below that the last tabs go behind the overflow button, the selected tab
// always showing.
TEST(RibbonFrame, TabStripShrinksItsPaddingThenOverflows) {
  const float captions[] = {50, 50, 50, 50};
  // Lead 10, spacing 2 (6 between four tabs).
  TabStripFit fit = fit_tab_strip(captions, 10, 2, 10 + 200 + 6 + 48, 30, std::nullopt, 1);
  EXPECT_FLOAT_EQ(fit.padding, 12);
  EXPECT_FALSE(fit.overflow);
  fit = fit_tab_strip(captions, 10, 2, 10 + 200 + 6 + 32, 30, std::nullopt, 1);
  EXPECT_FLOAT_EQ(fit.padding, 8);
  EXPECT_FALSE(fit.overflow);
  EXPECT_EQ(fit.shown, (std::vector<bool>{true, true, true, true}));
  // Too narrow at 4: two tabs of 56 and the button of 30 in 150.
  fit = fit_tab_strip(captions, 10, 2, 160, 30, std::nullopt, 1);
  EXPECT_TRUE(fit.overflow);
  EXPECT_FLOAT_EQ(fit.padding, 4);
  EXPECT_EQ(fit.shown, (std::vector<bool>{true, true, false, false}));
  fit = fit_tab_strip(captions, 10, 2, 160, 30, 3, 1);
  EXPECT_EQ(fit.shown, (std::vector<bool>{true, false, false, true}));
  // At twice the size the limits double.
  fit = fit_tab_strip(captions, 20, 4, 20 + 200 + 12 + 100, 60, std::nullopt, 2);
  EXPECT_FLOAT_EQ(fit.padding, 24);
}

TEST(RibbonFrame, TabPressesSelectCollapseAndDoubleClickFlips) {
  struct Case {
    std::string_view current;
    bool collapsed;
    std::string_view pressed;
    bool twice;
    std::string_view tab;
    bool collapsed_after;
  };
  for (const Case& c : {
           Case{"Home", false, "Home", false, "Home", true},    // the selected tab collapses
           Case{"Home", true, "Home", false, "Home", false},    // collapsed: a click expands
           Case{"Home", false, "Data", false, "Data", false},   // another tab is chosen
           Case{"Home", true, "Data", false, "Data", false},    // and expands
           Case{"Home", false, "Data", true, "Data", true},     // a double-click flips the start state
           Case{"Home", true, "Home", true, "Home", false},
           Case{"Nonsense", false, "View", false, "View", false},
       }) {
    const TabPress p = press_tab(c.current, c.collapsed, c.pressed, c.twice);
    EXPECT_EQ(p.tab, c.tab) << c.current << " " << c.pressed;
    EXPECT_EQ(p.collapsed, c.collapsed_after) << c.current << " " << c.pressed << " " << c.twice;
  }
}

TEST(RibbonFrame, BadgesShowWhatIsLeftToType) {
  EXPECT_EQ(keytip_badge_text("H", std::string_view("")), "H");
  EXPECT_EQ(keytip_badge_text("HFC", std::string_view("H")), "FC");
  EXPECT_EQ(keytip_badge_text("H", std::string_view("H")), std::nullopt);
  EXPECT_EQ(keytip_badge_text("NC1", std::string_view("H")), std::nullopt);
  EXPECT_EQ(keytip_badge_text("H", std::nullopt), std::nullopt);  // keytip mode off
}

TEST(RibbonFrame, TooltipsCarryTheChordAsThisPlatformWritesIt) {
  EXPECT_EQ(ribbon_tooltip(*find_ui_action("home.bold")), "Bold (Ctrl+B)");
  EXPECT_EQ(ribbon_tooltip(*find_ui_action("edit.undo")), "Undo (Ctrl+Z)");
  EXPECT_EQ(ribbon_tooltip(*find_ui_action("edit.redo")), "Redo (Ctrl+Y)");
  EXPECT_EQ(shortcut_text(Shortcut{Key::L, ShortcutMods::Cmd, Tri::Yes}), "Ctrl+Shift+L");
  EXPECT_EQ(shortcut_text(Shortcut{Key::F3, ShortcutMods::Plain, Tri::Yes}), "Shift+F3");
  EXPECT_EQ(shortcut_text(Shortcut{Key::Backtick, ShortcutMods::Cmd}), "Ctrl+`");
  // A caption's line break does not reach the tooltip.
  EXPECT_EQ(ribbon_tooltip(*find_ui_action("picker:home.sortFilter")).find('\n'), std::string::npos);
}

TEST(RibbonFrame, TheTitleBarDragsExceptOnItsButtonsAndTheEdgesResize) {
  const Rect buttons[] = {Rect{100, 6, 26, 26}};
  struct Case {
    float x, y;
    WindowHit hit;
  };
  for (const Case& c : {Case{300, 20, WindowHit::Draggable}, Case{110, 20, WindowHit::Normal},
                        Case{300, 100, WindowHit::Normal}, Case{2, 2, WindowHit::ResizeTopLeft},
                        Case{300, 1, WindowHit::ResizeTop}, Case{798, 300, WindowHit::ResizeRight},
                        Case{798, 598, WindowHit::ResizeBottomRight}, Case{300, 598, WindowHit::ResizeBottom},
                        Case{1, 300, WindowHit::ResizeLeft}}) {
    EXPECT_EQ(window_hit_test(c.x, c.y, 800, 600, 38, buttons), c.hit) << c.x << "," << c.y;
  }
}

TEST(RibbonFrame, TwoQuickNearPressesOnTheTitleBarAreADoubleClick) {
  struct Press {
    double ms;
    float x, y;
    bool double_click;
  };
  const struct {
    const char* what;
    std::vector<Press> presses;
  } cases[] = {
      {"quick and near", {{1000, 300, 20, false}, {1300, 302, 21, true}}},
      {"too slow", {{1000, 300, 20, false}, {1501, 300, 20, false}}},
      {"too far", {{1000, 300, 20, false}, {1100, 305, 20, false}}},
      // The third press after a double-click starts a new one.
      {"three", {{1000, 300, 20, false}, {1100, 300, 20, true}, {1200, 300, 20, false}, {1300, 300, 20, true}}},
      // A slow pair: the second press is the first of the next pair.
      {"slow then quick", {{1000, 300, 20, false}, {2000, 300, 20, false}, {2200, 300, 20, true}}},
      {"clock back", {{1000, 300, 20, false}, {900, 300, 20, false}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TitleBarPresses presses;
    for (const Press& p : c.presses) EXPECT_EQ(title_bar_double_click(presses, p.ms, p.x, p.y), p.double_click) << p.ms;
  }
}

TEST(RibbonFrame, SizesGrowWithTheInterfaceSize) {
  const RibbonMetrics m100 = ribbon_metrics(1.0f, false);
  EXPECT_FLOAT_EQ(m100.panel, 134);
  EXPECT_FLOAT_EQ(m100.title_bar, 38);
  EXPECT_FLOAT_EQ(ribbon_metrics(1.0f, true).panel, 34);
  const RibbonMetrics m150 = ribbon_metrics(1.5f, false);
  EXPECT_FLOAT_EQ(m150.panel, 201);
  EXPECT_FLOAT_EQ(m150.body, 144);
}


// A filter combo's keys: the list narrowed by the filter without regard to
// case, the arrows wrapping round the list, Enter taking the highlighted
// row (clamped to the narrowed list) or the text typed when nothing is
// listed, and nothing for a blank filter that lists nothing.
TEST(RibbonFilterCombo, ArrowsWrapAndEnterTakesTheRowOrTheTypedText) {
  const std::vector<std::string> labels = {"Aptos", "Arial", "Calibri", "Cambria", "Courier New"};
  EXPECT_EQ(filter_combo_rows(labels, ""), (std::vector<std::size_t>{0, 1, 2, 3, 4}));
  EXPECT_EQ(filter_combo_rows(labels, "CA"), (std::vector<std::size_t>{2, 3}));
  EXPECT_EQ(filter_combo_rows(labels, "ri"), (std::vector<std::size_t>{1, 2, 3, 4}));
  EXPECT_TRUE(filter_combo_rows(labels, "Times").empty());
  struct Step {
    std::int32_t from, step;
    std::size_t count;
    std::int32_t to;
  };
  for (const Step s : {Step{0, 1, 5, 1}, {4, 1, 5, 0}, {0, -1, 5, 4}, {2, -1, 5, 1}, {7, 1, 2, 0}, {0, 1, 0, 0}}) {
    EXPECT_EQ(filter_combo_step(s.from, s.step, s.count), s.to) << s.from << " " << s.step << " of " << s.count;
  }
  const std::vector<std::size_t> two = {2, 3};
  EXPECT_EQ(filter_combo_enter(two, 1, "ca").item, std::optional<std::size_t>(3));
  EXPECT_EQ(filter_combo_enter(two, 4, "ca").item, std::optional<std::size_t>(3));  // clamped to the list
  EXPECT_FALSE(filter_combo_enter(two, 0, "ca").typed);
  const std::vector<std::size_t> none;
  EXPECT_EQ(filter_combo_enter(none, 0, "  Times New Roman ").typed, std::optional<std::string>("Times New Roman"));
  EXPECT_FALSE(filter_combo_enter(none, 0, "  ").typed);
  EXPECT_FALSE(filter_combo_enter(none, 0, "  ").item);
}

}  // namespace
}  // namespace tabloom::gui
