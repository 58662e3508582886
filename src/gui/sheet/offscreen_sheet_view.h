// The desktop program's sheet view without a window, for benchmarks and
// tools: a workbook shown in a rectangle and painted through any painter
// exactly as the window paints it (scroll step, cell panes, headers,
// selection, scrollbars), with the grid's caches kept between frames.
#pragma once

#include <cstdint>
#include <memory>

#include "model/workbook.h"
#include "view/painter.h"
#include "view/sheet_paint.h"
#include "view/text_measure.h"

namespace tabloom::gui::grid {

class OffscreenSheetView {
 public:
  OffscreenSheetView(model::Workbook workbook, const view::RectF& area);
  ~OffscreenSheetView();
  OffscreenSheetView(const OffscreenSheetView&) = delete;
  OffscreenSheetView& operator=(const OffscreenSheetView&) = delete;

  // One frame at a scroll (sheet units from the first unfrozen row and column).
  void paint(view::Painter& painter, const view::TextMeasure& measure, double scroll_x, double scroll_y);
  // Forgets the line tables, layouts and conditional results: the next frame is cold.
  void drop_caches();
  // Whether frames build the accessibility nodes, as the window does while
  // a control channel or a desktop reader reads them (not by default).
  void set_accessibility(bool on) { accessibility_ = on; }
  // Whether frames record their display list, as the window does while it
  // has a control channel (not by default).
  void set_recording(bool on) { recording_ = on; }
  const view::PaintStats& last_stats() const;
  std::uint64_t line_table_builds() const;

  // What the objects layer did so far: charts resolved and rendered by the
  // chart cache (misses), pictures decoded, and what the last frame painted.
  struct ObjectStats {
    std::uint64_t chart_resolves = 0;
    std::uint64_t chart_renders = 0;
    std::uint64_t picture_decodes = 0;
    std::uint64_t charts_painted = 0;
    std::uint64_t pictures_painted = 0;
    std::uint64_t shape_texts_read = 0;     // shown texts worked out (links read)
    std::uint64_t shape_texts_wrapped = 0;  // texts wrapped into lines
  };
  ObjectStats object_stats() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
  bool accessibility_ = false;
  bool recording_ = false;
};

}  // namespace tabloom::gui::grid
