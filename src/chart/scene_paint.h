// A chart scene drawn through the view module's painter, so that the
// screen and printed pages show a chart with the same geometry: scene units
// are mapped by an origin and a factor, strokes keep a visible width, and
// text is anchored with the caller's text measure.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "chart/scene.h"
#include "view/painter.h"

namespace tabloom::model {
struct Chart;
struct Workbook;
}  // namespace tabloom::model

namespace tabloom::chart {

// Where a scene lands: scene point (px, py) is painted at
// (x + px × factor, y + py × factor).
struct ScenePlacement {
  float x = 0;
  float y = 0;
  float factor = 1;
};

// The families a scene's texts are drawn in: italic texts in the cell
// family (bold when the text is), bold ones in the bold interface family,
// the others in the interface family. A printed page names one standard
// family for all three.
struct SceneFonts {
  std::string regular = "ui";
  std::string bold = "ui-bold";
  std::string italic = "Calibri";
  static SceneFonts single(std::string_view family);
};

// The family and style flags a text is drawn with.
view::FontSpec scene_text_font(const Text& text, const SceneFonts& fonts, float size);

// The width of a stroke of `width` scene units at `factor`: it thins out
// with the factor down to half its width and no further, and never below a
// hairline of 0.1.
float scene_stroke_width(float width, float factor);

// The segments of a wedge: one per 0.05 radians of sweep, 2 to 400.
int wedge_segments(const Wedge& wedge);

// The outline of a wedge in scene units: `wedge_segments` + 1 points along
// the outer arc, then the inner arc backwards or the centre.
std::vector<Point> wedge_outline(const Wedge& wedge);

// Paints the primitives in order (later ones cover earlier ones): rectangles
// filled and stroked with their corner radius, the stroke inside; dashes
// 4 long with gaps of 3, both scaled. `measure` gives the widths of texts
// at their painted size. True when the scene held a primitive.
bool paint_chart_scene(view::Painter& painter, const ChartScene& scene, const ScenePlacement& at,
                       const TextMeasure& measure, const SceneFonts& fonts = {});

// A chart fitted into a box with its shape kept: laid out at its anchor's
// size (a side under one point counts as one) and painted at `at`, centred.
struct PreviewFit {
  float width = 1;  // the size the chart is laid out at, in points
  float height = 1;
  ScenePlacement at;
};
// None when the box has no width or height, or a side of it or of the
// anchor is not a finite number, so nothing is drawn and nothing divides by zero.
std::optional<PreviewFit> fit_chart_preview(const view::RectF& box, float anchor_width, float anchor_height);

// A chart of a sheet resolved, laid out afresh (nothing is cached) and
// painted fitted and centred in `box`, cut at it; false when nothing could
// be drawn (no room, or a scene with nothing in it).
bool paint_chart_preview(view::Painter& painter, const view::RectF& box, const model::Workbook& workbook,
                         std::size_t sheet, const model::Chart& chart, const TextMeasure& measure,
                         const SceneFonts& fonts = {});

}  // namespace tabloom::chart
