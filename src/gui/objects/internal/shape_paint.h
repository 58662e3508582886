// Shapes, ink strokes and slicers painted into a screen rectangle through
// the view painter; the slicer's layout and the button under a point.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "model/drawing.h"
#include "view/painter.h"
#include "view/text_measure.h"

namespace tabloom::model {
struct Slicer;
struct Theme;
struct Workbook;
}  // namespace tabloom::model

namespace tabloom::gui {
struct Palette;
}

namespace tabloom::gui::objects {

// A brush texture's pixels with the record's pixel size.
struct BrushPixels {
  view::ImageView image;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};
// The usable pixels of the workbook's brush texture of that id, or none.
using BrushLookup = std::function<std::optional<BrushPixels>(std::string_view id)>;

// The colours a shape is drawn in: its fill (transparent when it has none)
// and its line (transparent with no line; grey 96 when it names none).
struct ShapeColours {
  view::Rgba fill;
  view::Rgba line;
};
ShapeColours shape_colours(const model::Shape& shape, const model::Theme& theme);

// A shape of any kind in its screen rectangle: the outline of its kind
// (strokes 1 point, lines 2, in screen points at every zoom; rounded corners
// 10 × zoom; an arrow's head 10 points long and wide), an icon by its name,
// ink; then `text` inside it when given (none while its editor shows it).
// `zoom` is points per sheet unit.
class ShapeTextCache;
void paint_shape(view::Painter& painter, const view::TextMeasure& measure, const model::Shape& shape,
                 const view::RectF& r, float zoom, const model::Theme& theme, const BrushLookup& brushes = {},
                 std::optional<std::string_view> text = std::nullopt, ShapeTextCache* texts = nullptr);

// Shapes' texts as the layer draws them, kept between frames: the shown
// text (a linked cell read once per workbook snapshot) and its lines,
// wrapped once per text, font, width and the font's measure, so a frame in
// which nothing changed reads and wraps nothing. Entries of shapes not
// painted lately go once many are held.
class ShapeTextCache {
 public:
  // Starts a paint of the layer.
  void begin_paint();
  const std::string& display_text(const std::shared_ptr<const model::Workbook>& workbook, std::size_t sheet,
                                  const model::Shape& shape);
  const std::vector<std::string>& lines(std::uint32_t shape_id, std::string_view text, const view::FontSpec& font,
                                        float width, const view::TextMeasure& measure);
  std::uint64_t texts_read() const { return texts_read_; }
  std::uint64_t wraps() const { return wraps_; }

 private:
  struct Entry {
    std::weak_ptr<const model::Workbook> owner;
    std::size_t sheet = 0;
    std::string text;
    bool has_text = false;
    std::string wrapped;  // the text `lines` were made of, with what they were made for
    view::FontSpec font;
    float width = -1;
    float sample = -1;
    std::vector<std::string> lines;
    std::uint64_t used = 0;
  };
  Entry& entry(std::uint32_t shape_id);

  std::unordered_map<std::uint32_t, Entry> entries_;
  std::uint64_t paint_ = 0;
  std::uint64_t texts_read_ = 0;
  std::uint64_t wraps_ = 0;
};

// An in-cell picture that cannot be shown: the picture icon in grey, 2
// points inside the cell.
void paint_picture_placeholder(view::Painter& painter, const view::RectF& cell);
// The icon of the interface's icon list named `name` painted into a
// rectangle in one colour (an Icon shape, a slicer's clear-filter button);
// false, and nothing painted, for a name the list does not hold.
bool paint_named_icon(view::Painter& painter, const view::TextMeasure& measure, const view::RectF& r,
                      std::string_view name, view::Rgba colour);

// The text a shape shows: the display text of the one cell its link names
// ("=Sheet2!B4" or "B4", the active sheet when no sheet is named), or its
// own text when it has no link or the link is not one cell of a sheet there.
std::string shape_display_text(const model::Workbook& workbook, std::size_t active_sheet, const model::Shape& shape);

struct ShapeTextOutline {
  view::Rgba color;
  float width = 0.5f;  // the offset of each of the eight copies
};
// How a shape's text is written: its size in points (14 unless set, held to
// 1..2000) times the zoom; black, left and top in a text box, white and
// centred elsewhere, unless the format says otherwise.
struct ShapeTextStyle {
  view::FontSpec font;
  view::Rgba color;
  model::ShapeTextAlign align = model::ShapeTextAlign::Center;
  model::ShapeTextAnchor anchor = model::ShapeTextAnchor::Middle;
  std::optional<ShapeTextOutline> outline;
};
ShapeTextStyle shape_text_style(const model::Shape& shape, float zoom, const model::Theme& theme);
// The text wrapped at the box's width less 8 points, 4 points in from the
// edges it is aligned to, clipped to the box; an outline is the text drawn
// eight times around its place in the outline colour, under it.
void paint_shape_text(view::Painter& painter, const view::TextMeasure& measure, const model::Shape& shape,
                      std::string_view text, const view::RectF& r, float zoom, const model::Theme& theme,
                      ShapeTextCache* texts = nullptr);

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

// A slicer's colours: the interface palette's roles.
struct SlicerPalette {
  view::Rgba body, outline, header, caption;
  view::Rgba selected_fill;  // and the clear-filter button while the slicer filters
  view::Rgba selected_text;  // white in the light interface, dark on the dark one's light green
  view::Rgba unselected_text;  // and the clear-filter button otherwise
  view::Rgba unselected_fill;
};
SlicerPalette slicer_palette(const Palette& palette);

// The panel with rounded corners over a soft shadow, its header, caption,
// clear-filter button and item buttons, in the palette's colours.
void paint_slicer(view::Painter& painter, const view::TextMeasure& measure, const model::Workbook& workbook,
                  const model::Slicer& slicer, const view::RectF& r, float zoom, const Palette& palette);
// The button under a point, by its item.
std::optional<std::string> slicer_button_at(const SlicerLayout& layout, view::PointF p);

// Lines of text wrapped to a width in the font.
std::vector<std::string> wrap_lines(const view::TextMeasure& measure, std::string_view text, const view::FontSpec& font,
                                    float width);

}  // namespace tabloom::gui::objects
