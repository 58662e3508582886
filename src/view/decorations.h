// Cell decorations over the painter: border lines in every border style of
// the model, the hatches of patterned fills, and a style's colours and
// gradient resolved against the workbook theme.
#pragma once

#include <vector>

#include "model/border.h"
#include "model/color.h"
#include "model/fill.h"
#include "view/painter.h"

namespace tabloom::model {
struct Theme;
}

namespace tabloom::view {

// One border segment a→b in the style. Widths and dash lengths are screen
// points and do not follow the zoom: thin, dashed, dotted, hair and the thin
// dash-dots 1; medium, the medium dashes and slanted dash-dot 2; thick and
// double 3. Dashed styles draw 4-point dashes with 2-point gaps (the dash-dot
// styles as plain dashes), dotted and hair draw dots every 2 points, double
// two 1-point lines 3 points apart. None draws nothing. A point is
// `pixels_per_point` pixels (the interface size, for the pictures of a line
// drawn beside the interface's text); on the sheet it is one pixel.
void paint_border_line(Painter& painter, PointF a, PointF b, model::BorderStyle style, Rgba color,
                       float pixels_per_point = 1);

// The eight-by-eight hatch of a fill pattern; Solid sets every bit, None none.
FillPattern pattern_bits(model::PatternType pattern);

// A colour resolved against the theme, opaque; `fallback` when automatic.
Rgba resolve_color_or(const model::Color& color, const model::Theme& theme, Rgba fallback);

// The stops of a stored gradient with their colours resolved (automatic:
// white for the first, the previous stop's colour for the others).
std::vector<GradientStopColor> gradient_stops(const model::LinearGradient& gradient, const model::Theme& theme);

// Fills the rectangle with a stored gradient: linear ones as parallel bands
// at the gradient's angle, path ones as concentric rectangles towards the
// fill-to rectangle (the last stop at the edge).
void paint_gradient_fill(Painter& painter, const RectF& rect, const model::LinearGradient& gradient,
                         const model::Theme& theme);

}  // namespace tabloom::view
