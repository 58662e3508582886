// Every registered dialog's fields (text boxes, drag boxes, combo boxes and
// sliders), and those of each of Format Cells' tabs with a gradient fill
// and of the Macros dialog's step editor, are as many points wide at 200 %
// interface size as at 100 %: they grow with their text rather than keep a
// width in pixels.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "../app_harness.h"
#include "core/json.h"
#include "engine/engine.h"
#include "engine/executor.h"
#include "gui/dialogs/format_cells/internal/state.h"
#include "gui/dialogs/host/internal/drawn_controls.h"
#include "gui/shell/internal/toolkit_input.h"
#include "gui/shell/internal/window.h"
#include "gui/views/internal/dialog_state.h"
#include "gui/views/internal/view_registry.h"
#include "model/fill.h"

namespace tabloom::gui {
namespace {

using core::json::JsonValue;
using test::Harness;

// A dialog as the sweep shows it: its kind, and what is set in it before it
// is drawn (a tab, a value that shows more fields).
struct Shown {
  std::string dialog;
  std::string what;  // for the failure's trace
  std::function<void(DialogState&)> set = [](DialogState&) {};
};

// The fields `shown` draws at `percent`, in drawing order, over a workbook
// with a short column for its lists; none when the dialog does not open
// from the ribbon's parameters.
std::vector<DialogControl> fields_at(const Shown& shown, std::uint16_t percent) {
  Harness h;
  h.app.fonts.ready = true;
  h.app.display.window_size = {1440, 2400};
  h.app.ui_state.interface_scale = percent;
  const JsonValue column = core::json::parse(R"({"range":"A1:A3","values":[["b"],["a"],["b"]]})").value();
  EXPECT_TRUE(engine::execute(h.app.engine, "range.setValues", column).ok());
  h.app.run_command(shown.dialog, JsonValue::object());
  if (!h.app.dialog) return {};
  shown.set(*h.app.dialog);
  HeadlessToolkit toolkit(1440, 2400, false);
  // The first frame lays the window out; the next draw it in place.
  for (int f = 0; f < 3; ++f) toolkit.frame({}, [&h] { draw_frame(h.app); });
  using K = DialogControl::Kind;
  std::vector<DialogControl> out;
  for (const DialogControl& c : last_dialog_controls()) {
    if (c.kind == K::TextField || c.kind == K::DragBox || c.kind == K::ComboBox || c.kind == K::Slider)
      out.push_back(c);
  }
  return out;
}

TEST(DialogFieldWidths, EveryFieldIsAsManyPointsWideAt200PercentAsAt100) {
  // Each dialog as it opens; Format Cells on each of its other tabs, its
  // Fill tab with a gradient; Sort without its range's headers; the Macros
  // dialog's step editor on a cell step and on a range step given as
  // offsets.
  std::vector<Shown> shown;
  for (const ViewRow& row : view_registry()) {
    if (row.kind == ViewKind::Dialog) shown.push_back({std::string(row.id), ""});
  }
  for (const char* tab : {"Alignment", "Font", "Border", "Fill", "Protection"}) {
    shown.push_back({"formatCells", tab, [tab = std::string(tab)](DialogState& d) {
                       d.tab = tab;
                       if (FormatCellsDialog* fc = format_cells_of(d); fc != nullptr && tab == "Fill")
                         fc->style.fill.gradient = model::LinearGradient::default_gradient();
                     }});
  }
  // Sort over a range it cannot read takes a level's column as letters.
  shown.push_back({"sort", "no headers", [](DialogState& d) {
                     ASSERT_TRUE(set_dialog_value(d, "range", JsonValue("not a range")).ok());
                   }});
  for (const int step : {0, 1}) {
    shown.push_back({"macros", "step " + std::to_string(step), [step](DialogState& d) {
                       const std::string steps =
                           R"([{"command":"cell.set","params":{"cell":"B2","input":"1"}},)"
                           R"({"command":"home.bold","params":{"range":{"$range":{"start":{"rowOffset":0,)"
                           R"("columnOffset":0},"end":{"rowOffset":2,"columnOffset":1}}},"on":true}}])";
                       ASSERT_TRUE(set_dialog_value(d, "scriptEditor", JsonValue(steps)).ok());
                       ASSERT_TRUE(set_dialog_value(d, "scriptSelectedStep", JsonValue(step)).ok());
                     }});
  }
  std::size_t compared = 0, stop_sliders = 0, offset_boxes = 0;
  for (const Shown& s : shown) {
    SCOPED_TRACE(s.dialog + " " + s.what);
    const std::vector<DialogControl> at_100 = fields_at(s, 100), at_200 = fields_at(s, 200);
    ASSERT_EQ(at_100.size(), at_200.size()) << "the dialog draws other fields at 200 %";
    for (std::size_t i = 0; i < at_100.size(); ++i) {
      const float points = at_200[i].width / 2;
      // A field as wide as the window's body is short of it by the window's
      // padding, which stays in pixels: a few points in a few hundred.
      EXPECT_NEAR(points, at_100[i].width, std::max(1.0f, 0.03f * at_100[i].width))
          << "\u201c" << at_100[i].caption << "\u201d is " << at_100[i].width << " points wide at 100 % and "
          << points << " at 200 %";
      ++compared;
      stop_sliders += at_100[i].kind == DialogControl::Kind::Slider && at_100[i].caption == "Position";
      offset_boxes += at_100[i].kind == DialogControl::Kind::DragBox && s.dialog == "macros";
    }
  }
  // The sweep reached the dialogs' fields, not only dialogs without any:
  // the sliders of the gradient's two stops and a range step's four offset
  // boxes among them.
  EXPECT_GT(compared, 100u);
  EXPECT_EQ(stop_sliders, 2u);
  EXPECT_EQ(offset_boxes, 4u);
}

}  // namespace
}  // namespace tabloom::gui
