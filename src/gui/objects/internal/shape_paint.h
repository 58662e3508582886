// Shapes, ink strokes and slicers painted into a screen rectangle through
// the view painter; the slicer's layout and the button under a point.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "view/painter.h"
#include "view/text_measure.h"

namespace tabloom::model {
struct Shape;
struct Slicer;
struct Theme;
struct Workbook;
}  // namespace tabloom::model

namespace tabloom::gui::objects {

// A brush texture's pixels with the record's pixel size.
struct BrushPixels {
  view::ImageView image;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};
// The usable pixels of the workbook's brush texture of that id, or none.
using BrushLookup = std::function<std::optional<BrushPixels>(std::string_view id)>;

// A shape of any kind but a text box (drawn by the window's text-box code);
// `zoom` is points per sheet unit.
void paint_shape(view::Painter& painter, const view::TextMeasure& measure, const model::Shape& shape,
                 const view::RectF& r, float zoom, const model::Theme& theme, const BrushLookup& brushes = {});

// Ink: the stroke's points in its box, at its width, at 45 % strength with
// a highlighter or past 8 points wide; stamped with its brush texture when
// it names one that can be used (what the stamps' limit leaves over painted
// plainly); otherwise coloured along its length with an effect, or each
// segment as wide as its pressure says when every point has one.
void paint_ink(view::Painter& painter, const model::Shape& shape, const view::RectF& r, float zoom,
               const model::Theme& theme, const BrushLookup& brushes = {});

// The colour of an ink effect at t (0..1) along the stroke, between the
// effect's colour stops, opaque.
view::Rgba ink_effect_color(int effect, float t);
// A stroke coloured along its length by an effect: the first 4,096
// segments each in the gradient's colour at its place (as wide as the
// pressure at its end says when every point has one), a galaxy's sparkle
// after every ninth, the rest in the last colour.
void paint_ink_effect_stroke(view::Painter& painter, std::span<const view::PointF> points, int effect, float width,
                             std::span<const std::uint16_t> pressures);

struct SlicerButton {
  std::string item;
  view::RectF rect;
  bool selected = false;
};
struct SlicerLayout {
  view::RectF header;
  view::RectF clear;  // the clear-filter button in the header
  std::vector<SlicerButton> buttons;
};
// The caption row with its clear-filter button, and one button per distinct
// item of the table column, in the slicer's columns; the panel does not
// scroll, so items whose button would start past the box are left out.
SlicerLayout lay_out_slicer(const model::Workbook& workbook, const model::Slicer& slicer, const view::RectF& r, float zoom);
void paint_slicer(view::Painter& painter, const view::TextMeasure& measure, const model::Workbook& workbook,
                  const model::Slicer& slicer, const view::RectF& r, float zoom);
// The button under a point, by its item.
std::optional<std::string> slicer_button_at(const SlicerLayout& layout, view::PointF p);

// Lines of text wrapped to a width in the font.
std::vector<std::string> wrap_lines(const view::TextMeasure& measure, std::string_view text, const view::FontSpec& font,
                                    float width);

}  // namespace tabloom::gui::objects
