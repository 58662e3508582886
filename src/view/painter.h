// The one painter interface that sheet painting draws through, whatever the
// back-end: the window's draw lists, a PDF page's content stream, or the
// software raster of the tests. Positions are points (the back-end's unit),
// y downwards. Back-ends keep no state between frames except their clip
// stack.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "model/alignment.h"
#include "view/types.h"

namespace tabloom::view {

struct Stroke {
  float width = 1.0f;
  Rgba color = kBlack;
};

// The eight-by-eight hatch of a patterned fill, one bit per pixel, row 0 at
// the top and bit 7 at the left: set bits take the foreground colour.
struct FillPattern {
  std::uint8_t rows[8] = {};
};

// The one flat colour a patterned fill shows where no hatch is drawn (on
// screen, on PDF pages): per channel (foreground + 3 × background) / 4,
// whatever the pattern. Callers pass an automatic foreground as black and
// an automatic background as white.
Rgba flat_pattern_color(Rgba fg, Rgba bg);

struct GradientStopColor {
  float t = 0.0f;  // 0..1 along the gradient
  Rgba color;
};

// A font as the painter's text needs it: a family name as the workbook names
// it, the size in points on the page or screen, and the style flags.
struct FontSpec {
  std::string family = "Calibri";
  float size = 14.6667f;
  bool bold = false;
  bool italic = false;
  bool operator==(const FontSpec&) const = default;
};

// One run of text in one font, already laid out: its pen starts at `origin`
// on the baseline, and the whole run turns by `angle` radians about that
// point (positive turns counter-clockwise on the screen, so text rises).
// `width` is the run's advance as measured when it was laid out; a back-end
// with other font metrics (a PDF page) may scale its own glyphs to it.
struct TextRun {
  std::string_view text;
  FontSpec font;
  PointF origin;
  float angle = 0.0f;
  float width = 0.0f;
  Rgba color = kBlack;
  // A cell's text: how it is aligned in its cell as drawn (General resolved
  // by the value); other texts have none.
  std::optional<model::HAlign> halign;
  std::optional<model::VAlign> valign;
};

// Pixels of a picture, 8-bit RGBA rows without padding, borrowed.
struct ImageView {
  const std::uint8_t* rgba = nullptr;
  int width = 0;
  int height = 0;
};

// A corner of a textured triangle: its place, where it samples the picture
// (0..1 across and down) and the colour the picture's pixels are multiplied by.
struct TexturedVertex {
  PointF at;
  PointF uv;
  Rgba color;
};

class Painter {
 public:
  virtual ~Painter() = default;

  virtual void fill_rect(const RectF& rect, Rgba color) = 0;
  // A convex polygon.
  virtual void fill_polygon(std::span<const PointF> points, Rgba color) = 0;
  // A solid line segment of the stroke's width centred on the segment.
  virtual void line(PointF a, PointF b, const Stroke& stroke) = 0;
  virtual void draw_text(const TextRun& run) = 0;
  // Text cut at `box` as well as at the clip: a cell's text that must stop at
  // its cell's edge. Back-ends that can cut glyphs themselves do so without
  // changing the clip (on screen a clip change per cell would cost a draw
  // call per cell); by default the box is pushed as a clip around the text.
  virtual void draw_text_in(const TextRun& run, const RectF& box);
  virtual void draw_image(const RectF& dest, const ImageView& image) = 0;
  // Clipping: the new clip is the current one intersected with the rectangle.
  virtual void push_clip(const RectF& rect) = 0;
  virtual void pop_clip() = 0;
  virtual RectF clip() const = 0;

  // Shapes with a plain form over the primitives above; back-ends with a
  // native form (a PDF dash array, a shading) override them.

  // A stroke drawn inside the rectangle's edge.
  virtual void stroke_rect(const RectF& rect, const Stroke& stroke);
  // A dash pattern along the segment: on and off lengths in points, taking
  // turns from an "on" (4, 2 is a plain dash; 4, 1.5, 1, 1.5 a dash-dot). A
  // pattern without a positive length draws a solid line.
  virtual void dashed_line(PointF a, PointF b, const Stroke& stroke, std::span<const float> pattern);
  // Round dots of the given radius every `spacing` points along the segment.
  virtual void dotted_line(PointF a, PointF b, float radius, float spacing, Rgba color);
  virtual void fill_circle(PointF centre, float radius, Rgba color);
  // A hatch in pixels of the back-end (one pattern bit per pixel); by
  // default the pattern's flat colour (`flat_pattern_color`).
  virtual void fill_pattern(const RectF& rect, const FillPattern& pattern, Rgba fg, Rgba bg);
  // Parallel bands along the direction of `angle_degrees` (0: left to right,
  // 90: top to bottom), at most 64 of them; stops ascending in t.
  virtual void fill_linear_gradient(const RectF& rect, float angle_degrees, std::span<const GradientStopColor> stops);
  // A simple polygon that need not be convex (an area series, a pie slice
  // past half a turn), filled by the even-odd rule; by default in
  // horizontal strips one point high.
  virtual void fill_simple_polygon(std::span<const PointF> points, Rgba color);
  // Connected segments with the dash pattern of dashed_line (empty: solid);
  // by default one segment at a time.
  virtual void stroke_polyline(std::span<const PointF> points, const Stroke& stroke, std::span<const float> pattern);
  // Triangles, three vertices each, painted with the picture. By default
  // each is filled in its first vertex's colour times the picture's mean
  // colour, for back-ends that cannot sample a picture.
  virtual void draw_textured_triangles(const ImageView& image, std::span<const TexturedVertex> vertices);
  // The part `source` of the picture (0..1 across and down) stretched over
  // `dest`. By default the whole picture drawn larger and clipped to `dest`.
  virtual void draw_image_part(const RectF& dest, const ImageView& image, const RectF& source);
};

// A rectangle with corners rounded to the radius (at most half its shorter
// side), as one convex polygon; a radius of 0 fills the plain rectangle.
void fill_rounded_rect(Painter& painter, const RectF& rect, float radius, Rgba color);
// The edge of that rounded rectangle, the stroke lying inside it; a radius
// of 0 strokes the plain rectangle.
void stroke_rounded_rect(Painter& painter, const RectF& rect, float radius, const Stroke& stroke);

// The colour of a gradient at t (0..1) between its stops; black without stops.
Rgba gradient_color_at(std::span<const GradientStopColor> stops, float t);

// Keeps the part of a closed convex polygon where normal·p ≥ offset
// (keep_greater) or ≤ offset.
std::vector<PointF> clip_polygon_to_half_plane(std::span<const PointF> polygon, PointF normal, float offset,
                                               bool keep_greater);

// Pushes a clip for the life of the object.
class ClipScope {
 public:
  ClipScope(Painter& painter, const RectF& rect) : painter_(painter) { painter_.push_clip(rect); }
  ~ClipScope() { painter_.pop_clip(); }
  ClipScope(const ClipScope&) = delete;
  ClipScope& operator=(const ClipScope&) = delete;

 private:
  Painter& painter_;
};

}  // namespace tabloom::view
