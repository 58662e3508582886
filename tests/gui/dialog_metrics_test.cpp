// The dialogs' widget metrics: every button, field and check box a dialog
// draws is at least 26 points tall (list rows and tab selectors keep the
// text's height).
#include <gtest/gtest.h>

#include <algorithm>

#include "app_harness.h"
#include "gui/dialogs/host/internal/drawn_controls.h"
#include "gui/shell/internal/dialog_host.h"
#include "gui/shell/internal/toolkit_input.h"

namespace tabloom::gui {
namespace {

TEST(DialogMetrics, EveryPressableControlIsAtLeastTwentySixPointsTall) {
  for (const char* kind : {"goTo", "zoom", "columnWidth", "defineName", "removeDuplicates"}) {
    SCOPED_TRACE(kind);
    Harness h;
    h.app.window_size = {1280, 900};
    h.app.run_command(kind, core::json::JsonValue::object());
    ASSERT_TRUE(h.app.dialog.has_value());
    HeadlessToolkit toolkit(1280, 900, false);
    // The first frame lays the window out; the second draws it in place.
    for (int f = 0; f < 3; ++f) toolkit.frame({}, [&h] { draw_dialog(h.app); });
    const std::vector<DialogControl>& controls = last_dialog_controls();
    ASSERT_FALSE(controls.empty());
    for (const DialogControl& c : controls) EXPECT_GE(c.height, 26.0f - 0.01f) << c.caption;
  }
}

}  // namespace
}  // namespace tabloom::gui
