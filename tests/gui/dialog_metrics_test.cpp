// The program's widget metrics: every button, small button, field, check
// box, list row and tab selector a dialog, a task pane or the File view
// draws is at least 26 points tall; a row the caller sizes keeps its size.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>

#include "app_harness.h"
#include "shell_view_parts.h"
#include "gui/chrome/file_view/print/internal/print_page.h"
#include "gui/dialogs/host/internal/drawn_controls.h"
#include "gui/ribbon/internal/ribbon_state.h"
#include "gui/shell/internal/dialog_host.h"
#include "gui/shell/internal/file_view_draw.h"
#include "gui/shell/internal/ribbon_draw.h"
#include "gui/shell/internal/side_panes.h"
#include "gui/shell/internal/toolkit_input.h"
#include "gui/shell/internal/window.h"

namespace tabloom::gui {
namespace {

using test::Harness;

TEST(DialogMetrics, EveryPressableControlIsAtLeastTwentySixPointsTall) {
  // Buttons and fields; list rows (Go To's names, Sort's levels); tab
  // selectors (Format Cells, Find and Replace); small buttons (Sort's Delete).
  for (const char* kind : {"goTo", "zoom", "columnWidth", "defineName", "removeDuplicates", "formatCells", "find",
                           "sort"}) {
    SCOPED_TRACE(kind);
    Harness h;
    h.app.display.window_size = {1280, 900};
    h.app.run_command(kind, core::json::JsonValue::object());
    ASSERT_TRUE(h.app.dialog.has_value());
    HeadlessToolkit toolkit(1280, 900, false);
    // The first frame lays the window out; the second draws it in place.
    for (int f = 0; f < 3; ++f) toolkit.frame({}, [&h] { draw_dialog(h.ctx(), h.app.workers, h.app.display); });
    const std::vector<DialogControl>& controls = last_dialog_controls();
    ASSERT_FALSE(controls.empty());
    for (const DialogControl& c : controls) {
      if (c.kind == DialogControl::Kind::Text) continue;
      EXPECT_GE(c.height, 26.0f - 0.01f) << c.caption;
    }
  }
}

// The kinds of control drawn, to tell that a case drew what it is about.
std::set<DialogControl::Kind> metric_kinds(const std::vector<DialogControl>& controls) {
  std::set<DialogControl::Kind> out;
  for (const DialogControl& c : controls) out.insert(c.kind);
  return out;
}

TEST(DialogMetrics, TabSelectorsAndListRowsAreRowsOfTheSameHeight) {
  Harness h;
  h.app.display.window_size = {1280, 900};
  h.app.run_command("formatCells", core::json::JsonValue::object());
  HeadlessToolkit toolkit(1280, 900, false);
  for (int f = 0; f < 3; ++f) toolkit.frame({}, [&h] { draw_dialog(h.ctx(), h.app.workers, h.app.display); });
  int tabs = 0;
  for (const DialogControl& c : last_dialog_controls()) {
    if (c.kind != DialogControl::Kind::Row) continue;
    ++tabs;
    EXPECT_NEAR(c.height, 26.0f, 0.01f) << c.caption;  // the row and the spacing below it
  }
  EXPECT_GE(tabs, 6);  // Number, Alignment, Font, Border, Fill, Protection
}

// A surface drawn for a few frames of a headless toolkit: every pressable
// control it notes is at least 26 points tall.
struct MetricsCase {
  const char* name;
  std::function<void(Harness&)> open;
  std::function<void(GuiApp&)> draw;
  DialogControl::Kind drawn;  // a kind of control the case draws
};

void expect_widget_metrics(const std::vector<MetricsCase>& cases) {
  for (const MetricsCase& c : cases) {
    SCOPED_TRACE(c.name);
    Harness h;
    h.app.display.window_size = {1280, 900};
    c.open(h);
    HeadlessToolkit toolkit(1280, 900, false);
    for (int f = 0; f < 3; ++f) {
      toolkit.frame({}, [&] {
        begin_dialog_controls();
        c.draw(h.app);
        end_dialog_controls();
      });
      wait_for_print_preview(h.app.file_host.file_view);  // the Print page's list, laid out on a worker
    }
    const std::vector<DialogControl>& controls = last_dialog_controls();
    ASSERT_FALSE(controls.empty());
    EXPECT_TRUE(metric_kinds(controls).contains(c.drawn));
    for (const DialogControl& ctl : controls) {
      if (ctl.kind == DialogControl::Kind::Text) continue;
      EXPECT_GE(ctl.height, 26.0f - 0.01f) << ctl.caption;
    }
  }
}

TEST(DialogMetrics, TaskPanesAndTheFileViewKeepTheMetricsOutsideDialogs) {
  expect_widget_metrics({
      {"the selection pane",
       [](Harness& h) {
         (void)h.app.run_action("insert.shape", core::json::parse(R"({"kind":"rectangle"})").value());
         h.app.panes.open_pane = "selection";
       },
       [](GuiApp& app) {
         (void)test::show_side_panes_of(app, Rect{0, 100, 1280, 700}, false);
       },
       DialogControl::Kind::Row},
      {"the File view's Options page", [](Harness& h) { h.app.open_backstage("options"); },
       [](GuiApp& app) { test::draw_file_view_of(app); }, DialogControl::Kind::CheckBox},
      {"the File view's Print page", [](Harness& h) { h.app.open_backstage("print"); },
       [](GuiApp& app) { test::draw_file_view_of(app); }, DialogControl::Kind::Button},
  });
}

// The ribbon's own panel keeps its tight rows, but its drop-downs and what
// the window draws outside dialogs, panes and the File view (the message
// box) take the same metrics.
TEST(DialogMetrics, RibbonDropDownsAndTheMessageBoxTakeTheMetricsToo) {
  expect_widget_metrics({
      {"a ribbon drop-down",
       [](Harness& h) {
         h.app.fonts.ready = true;
         ASSERT_TRUE(click_ribbon_control(h.app, "picker:home.findSelect").ok());
       },
       [](GuiApp& app) { (void)show_ribbon(app, 38, 1280); }, DialogControl::Kind::Row},
      {"the message box",
       [](Harness& h) {
         h.app.fonts.ready = true;
         h.app.messages.message_box = MessageBox{"YXO Sheets", "The file could not be read.", false};
       },
       [](GuiApp& app) { draw_frame(app); }, DialogControl::Kind::Button},
  });
}

}  // namespace
}  // namespace tabloom::gui
