// A command fixture that paints the sheet view as the window does, into a
// recording, measuring text by fixed advances.
#pragma once

#include <optional>
#include <vector>

#include "command_fixture.h"
#include "gui/state/internal/desktop_theme.h"
#include "gui/grid/internal/sheet_view.h"
#include "view/recording_painter.h"
#include "view/text_measure.h"

namespace tabloom::gui::test {

class PaintedViewFixture : public CommandFixture {
 protected:
  // One frame: the sheet view brought up to date and painted; what was
  // painted, its viewport kept in `last`.
  std::vector<view::PaintedShape> paint() {
    h.frame();
    last = grid::update_sheet_view(h.app, h.now);
    EXPECT_TRUE(last.has_value());
    view::RecordingPainter recorder;
    if (last) grid::paint_sheet_view(h.app, recorder, measure, *last, grid::SheetPaintOptions{effective_dark(h.app)});
    return recorder.shapes;
  }

  view::FixedAdvanceMeasure measure;
  std::optional<grid::GridViewport> last;
};

}  // namespace tabloom::gui::test
