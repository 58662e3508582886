// Ink strokes for the painting tests: a stroke shape made from its points
// as the workbook writes them, and the segments painting it drew.
#pragma once

#include <string>
#include <vector>

#include "gui/objects/internal/shape_paint.h"
#include "model/drawing.h"
#include "model/workbook.h"
#include "view/recording_painter.h"

namespace tabloom::gui::test {

// An Ink shape through `points` ("x,y;x,y;…" in sheet units) in `colour`.
inline model::Shape ink_stroke(std::string points, model::Color colour, model::InkStyle style = {}) {
  model::Shape ink;
  ink.kind = model::ShapeKind::Ink;
  ink.text = std::move(points);
  ink.line = colour;
  ink.ink = std::move(style);
  return ink;
}

// The stroke painted into a recording, and the segments it drew (copies).
struct PaintedInk {
  view::RecordingPainter recording;
  std::vector<view::PaintedShape> lines;
};
inline PaintedInk paint_ink_stroke(const model::Shape& ink, const view::RectF& box, float zoom,
                                   const objects::BrushLookup& brushes = {}) {
  PaintedInk out;
  objects::paint_ink(out.recording, ink, box, zoom, model::Theme::default_theme(), brushes);
  for (const view::PaintedShape& s : out.recording.shapes)
    if (s.kind == view::PaintedShape::Kind::Line) out.lines.push_back(s);
  return out;
}

}  // namespace tabloom::gui::test
