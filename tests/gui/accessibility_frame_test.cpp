// The window's accessible nodes built from the application's state without
// a window: the grid's popups and tips as menus, lists and tool tips with
// their states, the AutoFilter drop-down's partly chosen "(Select All)",
// and the announcements of notices and sheet changes, each said once.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "app_harness.h"
#include "engine/document.h"
#include "engine/executor.h"
#include "gui/grid/internal/grid_state.h"
#include "gui/grid/internal/sheet_view.h"
#include "gui/grid/popups/internal/grid_popups.h"
#include "gui/app/internal/accessibility_tree.h"
#include "gui/i18n/translate.h"
#include "gui/app/internal/app.h"
#include "gui/sheet/internal/sheet_frame.h"
#include "model/workbook.h"
#include "view/recording_painter.h"
#include "view/text_measure.h"

namespace tabloom::gui {
namespace {

using platform::AccessibleFrame;
using platform::AccessibleNode;
using platform::AccessRole;
using test::Harness;
using test::object_of;

void axf_run(Harness& h, std::string_view id, std::string_view params) {
  core::Result<core::json::JsonValue> r = engine::execute(h.app.engine, id, object_of(params));
  ASSERT_TRUE(r.ok()) << id << ": " << r.error();
}

void axf_press(Harness& h, view::PointF at, PointerButton button) {
  h.app.control.injected_input.push_back({InputEvent::moved(at.x, at.y),
                                          InputEvent::button_event(at.x, at.y, button, true, {}),
                                          InputEvent::button_event(at.x, at.y, button, false, {})});
  h.frame();
}

// A frame with the sheet view painted, so the grid's nodes are there.
void axf_paint(Harness& h) {
  h.frame();
  const std::optional<grid::GridViewport> v = grid::update_sheet_view(grid_parts_of(h.app), h.now);
  ASSERT_TRUE(v.has_value());
  view::RecordingPainter recorder;
  view::FixedAdvanceMeasure measure;
  grid::paint_sheet_view(grid_parts_of(h.app), recorder, measure, *v, {});
}

const AccessibleNode* axf_node(const AccessibleFrame& f, std::string_view name) {
  for (const AccessibleNode& n : f.nodes)
    if (n.name == name) return &n;
  return nullptr;
}
std::vector<const AccessibleNode*> axf_children(const AccessibleFrame& f, std::string_view parent) {
  std::vector<const AccessibleNode*> out;
  for (const AccessibleNode& n : f.nodes)
    if (n.parent == parent) out.push_back(&n);
  return out;
}

TEST(AccessibilityFrame, TheValidationListAndItsInputMessageAreAListAndATip) {
  Harness h;
  axf_run(h, "data.validation",
          R"({"range":"C4","type":"list","formula1":"Red,Green,Blue","inputTitle":"Colour","inputMessage":"Pick one"})");
  axf_run(h, "selection.set", R"({"cell":"C4"})");
  h.frame();
  AccessibleFrame f = build_accessible_frame(accessible_scene_of(h.app));
  const AccessibleNode* tip = axf_node(f, "Colour: Pick one");
  ASSERT_NE(tip, nullptr);
  EXPECT_EQ(tip->role, AccessRole::ToolTip);
  // Alt+Down opens the list; Down highlights its first item.
  h.app.control.injected_input.push_back(
      {InputEvent::key_event(Key::ArrowDown, true, Modifiers{true, false, false, false, false})});
  h.frame();
  h.app.control.injected_input.push_back({InputEvent::key_event(Key::ArrowDown, true, {})});
  axf_paint(h);
  f = build_accessible_frame(accessible_scene_of(h.app));
  const AccessibleNode* list = axf_node(f, "Validation list");
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->role, AccessRole::List);
  const std::vector<const AccessibleNode*> items = axf_children(f, list->id);
  ASSERT_EQ(items.size(), 3u);
  std::vector<std::string> names;
  for (const AccessibleNode* n : items) names.push_back(n->name);
  EXPECT_EQ(names, (std::vector<std::string>{"Red", "Green", "Blue"}));
  const std::size_t highlighted = *h.app.grid->popups.open->highlighted;
  for (std::size_t i = 0; i < items.size(); ++i) {
    EXPECT_EQ(items[i]->role, AccessRole::ListItem);
    EXPECT_EQ(items[i]->states.focused, i == highlighted) << names[i];
    EXPECT_EQ(items[i]->states.selected, i == highlighted) << names[i];
    EXPECT_GT(items[i]->w, 0.0f);
  }
  // The tip hides while its list is open, and the active cell, still
  // selected, has no keyboard focus then.
  EXPECT_EQ(axf_node(f, "Colour: Pick one"), nullptr);
  const AccessibleNode* c4 = axf_node(f, "C4: blank, active cell");
  ASSERT_NE(c4, nullptr);
  EXPECT_TRUE(c4->states.selected);
  EXPECT_FALSE(c4->states.focused);
  h.app.control.injected_input.push_back({InputEvent::key_event(Key::Escape, true, {})});
  axf_paint(h);
  ASSERT_FALSE(h.app.grid->popups.open.has_value());
  EXPECT_TRUE(axf_node(build_accessible_frame(accessible_scene_of(h.app)), "C4: blank, active cell")->states.focused);
}

TEST(AccessibilityFrame, APartlyChosenFilterSaysSoOnSelectAll) {
  Harness h;
  axf_run(h, "range.setValues", R"({"range":"A1:A4","values":[["Fruit"],["apple"],["banana"],["cherry"]]})");
  axf_run(h, "data.filter", R"({"range":"A1:A4"})");
  h.frame();
  const grid::GridViewport v = *grid::current_viewport(sheet_view_parts_of(h.app));
  const std::optional<view::RectF> button =
      grid::popups::filter_button_rect(*h.app.engine.active_document()->workbook->active(), v, core::CellRef{0, 0});
  ASSERT_TRUE(button.has_value());
  axf_press(h, {(button->left + button->right) / 2, (button->top + button->bottom) / 2}, PointerButton::Primary);
  ASSERT_TRUE(h.app.grid->popups.open.has_value());
  AccessibleFrame f = build_accessible_frame(accessible_scene_of(h.app));
  const AccessibleNode* all = axf_node(f, "(Select All)");
  ASSERT_NE(all, nullptr);
  EXPECT_EQ(all->role, AccessRole::CheckMenuItem);
  EXPECT_TRUE(all->states.checkable && all->states.checked);
  const AccessibleNode* banana = axf_node(f, "banana");
  ASSERT_NE(banana, nullptr);
  EXPECT_TRUE(banana->states.checked);
  // One value unchosen: the box stands for both.
  axf_press(h, {banana->x + banana->w / 2, banana->y + banana->h / 2}, PointerButton::Primary);
  f = build_accessible_frame(accessible_scene_of(h.app));
  ASSERT_EQ(axf_node(f, "(Select All)"), nullptr);
  const AccessibleNode* partly = axf_node(f, "(Select All), partially selected");
  ASSERT_NE(partly, nullptr);
  EXPECT_FALSE(partly->states.checked);
  EXPECT_FALSE(axf_node(f, "banana")->states.checked);
  EXPECT_TRUE(axf_node(f, "cherry")->states.checked);
  EXPECT_EQ(axf_node(f, "AutoFilter")->role, AccessRole::Menu);
}

TEST(AccessibilityFrame, TheCellMenuIsAMenuOfItsEntries) {
  Harness h;
  h.frame();
  const grid::GridViewport v = *grid::current_viewport(sheet_view_parts_of(h.app));
  const view::RectF b2 = v.cell_rect(1, 1);
  axf_press(h, {(b2.left + b2.right) / 2, (b2.top + b2.bottom) / 2}, PointerButton::Secondary);
  ASSERT_TRUE(h.app.grid->popups.open.has_value());
  const AccessibleFrame f = build_accessible_frame(accessible_scene_of(h.app));
  const AccessibleNode* menu = axf_node(f, "Cell menu");
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu->role, AccessRole::Menu);
  const std::vector<const AccessibleNode*> items = axf_children(f, menu->id);
  const std::vector<grid::popups::MenuEntry> entries = grid::popups::open_popup_entries(popup_scene_of(h.app));
  const std::size_t shown = static_cast<std::size_t>(
      std::count_if(entries.begin(), entries.end(), [](const grid::popups::MenuEntry& e) { return !e.separator(); }));
  EXPECT_EQ(items.size(), shown);
  const AccessibleNode* copy = axf_node(f, "Copy");
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->parent, menu->id);
  EXPECT_EQ(copy->role, AccessRole::MenuItem);
}

// After a fill, its options button is a button that says whether its menu
// is open; the open menu is a menu of the four choices, in the button's
// language, the one the arrows are on focused and the grid's cell not.
TEST(AccessibilityFrame, TheFillsOptionsButtonAndItsMenuAreAButtonAndAMenu) {
  Harness h;
  h.app.ui_state.language = "de";
  axf_run(h, "range.setValues", R"({"range":"A1:A2","values":[[1],[2]]})");
  axf_run(h, "edit.autoFill", R"({"source":"A1:A2","target":"A1:A6"})");
  axf_run(h, "selection.set", R"({"range":"A1:A6"})");
  grid::popups::record_auto_fill(popup_parts_of(h.app), core::RangeRef::make(0, 0, 1, 0),
                                 core::RangeRef::make(0, 0, 5, 0));
  axf_paint(h);
  const grid::GridViewport v = *grid::current_viewport(sheet_view_parts_of(h.app));
  const view::RectF b = *grid::popups::auto_fill_button_rect(v, core::RangeRef::make(0, 0, 5, 0));
  AccessibleFrame f = build_accessible_frame(accessible_scene_of(h.app));
  const std::string name(i18n::translate(i18n::Language::de, "Auto Fill Options"));
  ASSERT_NE(name, "Auto Fill Options");
  const AccessibleNode* button = axf_node(f, name);
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->role, AccessRole::Button);
  EXPECT_FLOAT_EQ(button->x, b.left);
  EXPECT_FLOAT_EQ(button->y, b.top);
  EXPECT_FLOAT_EQ(button->w, b.width());
  EXPECT_TRUE(button->states.expandable);
  EXPECT_FALSE(button->states.expanded);
  EXPECT_TRUE(axf_children(f, "auto-fill-menu").empty());

  axf_press(h, {b.left + 5, b.top + 5}, PointerButton::Primary);
  h.app.control.injected_input.push_back(
      {InputEvent::key_event(Key::ArrowDown, true, {}), InputEvent::key_event(Key::ArrowDown, false, {})});
  h.frame();
  h.app.control.injected_input.push_back(
      {InputEvent::key_event(Key::ArrowDown, true, {}), InputEvent::key_event(Key::ArrowDown, false, {})});
  axf_paint(h);
  f = build_accessible_frame(accessible_scene_of(h.app));
  button = axf_node(f, name);
  ASSERT_NE(button, nullptr);
  EXPECT_TRUE(button->states.expanded);
  const std::vector<const AccessibleNode*> items = axf_children(f, "auto-fill-menu");
  ASSERT_EQ(items.size(), 4u);
  const std::vector<view::RectF> rows = grid::popups::auto_fill_entry_rects(
      grid::popups::auto_fill_menu_rect(b, v.mirror_rect(v.cells_rect), v.right_to_left));
  std::size_t focused = 0;
  for (std::size_t i = 0; i < items.size(); ++i) {
    EXPECT_EQ(items[i]->role, AccessRole::MenuItem);
    EXPECT_EQ(items[i]->name, i18n::translate(i18n::Language::de, grid::popups::auto_fill_choices()[i].label));
    EXPECT_FLOAT_EQ(items[i]->y, rows[i].top);
    focused += items[i]->states.focused;
  }
  EXPECT_TRUE(items[1]->states.focused);  // the arrows went to the second choice
  EXPECT_EQ(focused, 1u);
  for (const AccessibleNode& n : f.nodes) {
    if (n.parent != "auto-fill-menu") {
      EXPECT_FALSE(n.states.focused) << n.id;
    }
  }
}

// The link tip follows the pointer, so before any frame draws it its node
// already stands where it will be drawn: right of and below the pointer on
// either kind of sheet (a right-to-left sheet's pointer is already on the
// screen), never at the cell's mirrored place, and pushed up above the
// pointer near the window's bottom edge.
TEST(AccessibilityFrame, ALinkTipsNodeStandsBesideThePointerOnEitherKindOfSheet) {
  struct Case {
    bool right_to_left;
    const char* cell;
    bool near_bottom;  // the pointer in the cell's lower half, near the window's edge
  };
  for (const Case& k : {Case{false, "C3", false}, Case{true, "J3", false}, Case{true, "J4", true}}) {
    SCOPED_TRACE(std::string(k.right_to_left ? "right to left " : "left to right ") + k.cell);
    Harness h;
    if (k.right_to_left) axf_run(h, "view.rightToLeft", R"({"on":true})");
    axf_run(h, "cell.set", std::string(R"({"cell":")") + k.cell + R"(","input":"go"})");
    axf_run(h, "insert.link", std::string(R"({"cell":")") + k.cell + R"(","target":"#D20"})");
    axf_paint(h);
    const grid::GridViewport v = *grid::current_viewport(sheet_view_parts_of(h.app));
    const core::CellRef cell = *core::CellRef::parse_a1(k.cell);
    const view::RectF screen = v.screen_cell_rect(cell.row, cell.col);
    const view::PointF at{screen.left + 5, screen.top + 4};
    h.app.display.window_size = {v.view_rect.right, k.near_bottom ? at.y + 30 : v.view_rect.bottom};
    h.app.control.injected_input.push_back({InputEvent::moved(at.x, at.y)});
    h.frame();
    ASSERT_EQ(h.app.grid->hovering.cell, cell);
    const AccessibleFrame f = build_accessible_frame(accessible_scene_of(h.app));
    const auto it = std::find_if(f.nodes.begin(), f.nodes.end(),
                                 [&](const AccessibleNode& n) { return n.id == std::string("tip:link:") + k.cell; });
    ASSERT_NE(it, f.nodes.end());
    EXPECT_EQ(it->role, AccessRole::ToolTip);
    EXPECT_NE(it->name.find("#D20:"), std::string::npos) << it->name;
    EXPECT_FLOAT_EQ(it->x, at.x + 14);
    EXPECT_GT(it->w, 100.0f);
    EXPECT_LE(it->w, 240.0f + 12);
    if (k.near_bottom) {
      EXPECT_FLOAT_EQ(it->y + it->h, at.y - 4);  // above the pointer instead
    } else {
      EXPECT_FLOAT_EQ(it->y, at.y + 18);
    }
    // On a mirrored sheet the cell's logical rectangle lies at the other side.
    if (k.right_to_left) {
      const view::RectF logical = v.cell_rect(cell.row, cell.col);
      EXPECT_GT(std::abs(logical.left - screen.left), 200.0f);
      EXPECT_GT(it->x, screen.left);
      EXPECT_LT(it->x, screen.right);
    }
  }
}

TEST(AccessibilityFrame, NoticesAndSheetChangesAreAnnouncedOnce) {
  ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
  ::unsetenv("AT_SPI_BUS_ADDRESS");
  Harness h;
  h.frame();
  publish_accessibility(h.app, 0, 0, true);
  h.app.messages.notice = Notice{"The range has no numbers.", false, std::nullopt, false};
  publish_accessibility(h.app, 0, 0, true);
  publish_accessibility(h.app, 0, 0, true);  // the same notice again: nothing new
  axf_run(h, "home.insertSheet", R"({"name":"Rates"})");
  publish_accessibility(h.app, 0, 0, true);
  announce(accessibility_layer_of(h.app), "Custom");
  const core::json::JsonValue report = accessibility_report(h.app.accessibility.get(), accessible_scene_of(h.app));
  EXPECT_EQ(report.find("bridge")->as_string(), "off");
  std::vector<std::string> said;
  for (const core::json::JsonValue& s : report.find("announcements")->items()) said.push_back(s.as_string());
  EXPECT_EQ(said, (std::vector<std::string>{"The range has no numbers.", "Sheet Rates", "Custom"}));
  // The notice is a node of its own too.
  EXPECT_NE(axf_node(build_accessible_frame(accessible_scene_of(h.app)), "The range has no numbers."), nullptr);
}

// A first frame handed to the accessibility layer in the language, with no
// session bus for a bridge to reach.
void axf_first_frame_in(Harness& h, const char* language) {
  ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
  ::unsetenv("AT_SPI_BUS_ADDRESS");
  h.app.ui_state.language = language;
  h.frame();
  publish_accessibility(h.app, 0, 0, true);
}

// What the layer announced, oldest first.
std::vector<std::string> axf_said(Harness& h) {
  const core::json::JsonValue report = accessibility_report(h.app.accessibility.get(), accessible_scene_of(h.app));
  std::vector<std::string> said;
  for (const core::json::JsonValue& s : report.find("announcements")->items()) said.push_back(s.as_string());
  return said;
}

// The notice bar is read as it is drawn: in the interface language, a job's
// several warnings on its one row, and so announced.
TEST(AccessibilityFrame, TheNoticeIsReadInTheInterfaceLanguage) {
  Harness h;
  axf_first_frame_in(h, "de");
  h.app.messages.notice = Notice{"sheet \"Plan\" has no part; skipped", false, std::nullopt, false};
  publish_accessibility(h.app, 0, 0, true);
  const std::string german = "Blatt „Plan“ hat keinen Teil; übersprungen.";
  EXPECT_NE(axf_node(build_accessible_frame(accessible_scene_of(h.app)), german), nullptr);
  EXPECT_EQ(axf_node(build_accessible_frame(accessible_scene_of(h.app)), h.app.messages.notice->text), nullptr);

  h.app.show_pdf_job_notes(test::object_of(R"({"warnings":["1 page was left out: at most 10000 pages are printed.",)"
                                           R"("no styles part"]})"),
                           false);
  publish_accessibility(h.app, 0, 0, true);
  const std::string job =
      "Das PDF wurde mit 2 Warnungen exportiert: 1 Seite wurde weggelassen: Es werden höchstens 10000 Seiten "
      "gedruckt. Kein Formatvorlagenteil";
  EXPECT_NE(axf_node(build_accessible_frame(accessible_scene_of(h.app)), job), nullptr);
  EXPECT_EQ(axf_said(h), (std::vector<std::string>{german, job}));
}

// The sheet view, its cells and its headers are named in the interface
// language, and named again in another when the language changes.
TEST(AccessibilityFrame, TheSheetViewItsCellsAndHeadersAreNamedInTheInterfaceLanguage) {
  Harness h;
  axf_run(h, "cell.set", R"({"cell":"B2","input":"42"})");
  axf_run(h, "selection.set", R"({"range":"A1:C3","active":"B2"})");
  struct Case {
    const char* language;
    std::string view, active, column, row;
  };
  const Case cases[] = {
      {"ja", "\u30ef\u30fc\u30af\u30b7\u30fc\u30c8 Sheet1\u3001\u30bb\u30eb B2\u3001\u5024 42\u3001\u9078\u629e\u7bc4\u56f2 A1:C3",
       "B2\uff1a42\u3001\u30a2\u30af\u30c6\u30a3\u30d6 \u30bb\u30eb\u3001\u9078\u629e\u7bc4\u56f2 A1:C3", "\u5217 B", "\u884c 2"},
      {"de", "Arbeitsblatt Sheet1, Zelle B2, Wert 42, Auswahl A1:C3", "B2: 42, aktive Zelle, Auswahl A1:C3", "Spalte B",
       "Zeile 2"},
      {"en", "Worksheet Sheet1, cell B2, value 42, selection A1:C3", "B2: 42, active cell, selection A1:C3", "Column B",
       "Row 2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.language);
    h.app.ui_state.language = c.language;
    axf_paint(h);
    const AccessibleFrame f = build_accessible_frame(accessible_scene_of(h.app));
    for (const std::string* name : {&c.view, &c.active, &c.column, &c.row}) {
      EXPECT_NE(axf_node(f, *name), nullptr) << *name;
    }
  }
  // A blank active cell, in German.
  h.app.ui_state.language = "de";
  axf_run(h, "selection.set", R"({"range":"D4"})");
  axf_paint(h);
  const AccessibleFrame f = build_accessible_frame(accessible_scene_of(h.app));
  EXPECT_NE(axf_node(f, "Arbeitsblatt Sheet1, Zelle D4, leer"), nullptr);
  EXPECT_NE(axf_node(f, "D4: leer, aktive Zelle"), nullptr);
}

// A passing notice (a toast) is read as it is drawn, in the interface
// language, once while it shows and again when it is shown anew.
TEST(AccessibilityFrame, AToastIsAnnouncedInTheInterfaceLanguage) {
  Harness h;
  axf_first_frame_in(h, "de");
  h.app.messages.toast = std::make_pair(std::string("Nothing to paste."), 1000.0);
  publish_accessibility(h.app, 0, 0, true);
  publish_accessibility(h.app, 0, 0, true);  // still showing: nothing new
  const std::string german = "Es gibt nichts zum Einf\u00fcgen.";
  EXPECT_NE(axf_node(build_accessible_frame(accessible_scene_of(h.app)), german), nullptr);
  h.app.messages.toast = std::make_pair(std::string("Nothing to paste."), 5000.0);  // pressed again
  publish_accessibility(h.app, 0, 0, true);
  h.app.messages.toast.reset();
  publish_accessibility(h.app, 0, 0, true);
  EXPECT_EQ(axf_node(build_accessible_frame(accessible_scene_of(h.app)), german), nullptr);
  EXPECT_EQ(axf_said(h), (std::vector<std::string>{german, german}));
}

}  // namespace
}  // namespace tabloom::gui
