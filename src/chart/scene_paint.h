// A chart scene drawn through the view module's painter, so that the
// screen and printed pages show a chart with the same geometry: scene units
// are mapped by an origin and a factor, strokes keep a visible width, and
// text is anchored with the caller's text measure.
#pragma once

#include <string_view>

#include "chart/scene.h"
#include "view/painter.h"

namespace tabloom::chart {

// Where a scene lands: scene point (px, py) is painted at
// (x + px × factor, y + py × factor).
struct ScenePlacement {
  float x = 0;
  float y = 0;
  float factor = 1;
};

// The outline of a wedge in scene units: one point per 5 degrees of sweep
// (2 to 400 segments) along the outer arc, then the inner arc backwards or
// the centre.
std::vector<Point> wedge_outline(const Wedge& wedge);

// Paints the primitives in order (later ones cover earlier ones); strokes
// are at least 0.1 wide. `measure` gives the widths of texts at their
// painted size, `font_family` the family texts are drawn in. True when the
// scene held a primitive.
bool paint_chart_scene(view::Painter& painter, const ChartScene& scene, const ScenePlacement& at,
                       const TextMeasure& measure, std::string_view font_family = "Calibri");

}  // namespace tabloom::chart
