// The view module's painter over the toolkit's draw lists, and a text
// measure over the toolkit's fonts, so that the grid measures text with the
// glyphs it draws. The toolkit's header stays in the shell's sources: fonts
// and textures are passed as opaque pointers.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "view/painter.h"
#include "view/text_measure.h"

struct ImDrawList;
struct ImFont;

namespace tabloom::gui {

// A colour packed as the toolkit's draw lists take it.
std::uint32_t packed_colour(view::Rgba c);

// The toolkit font that draws a view font (family, bold, italic); the size is
// applied when drawing. None gives the toolkit's current font.
// The font for a text in a cell font: the text is given so that a family
// lacking some of its characters can hand it to a font that has them.
using ImFontResolver = std::function<ImFont*(const view::FontSpec&, std::string_view text)>;
// The toolkit texture of a picture, or null when it has none (the picture is
// then drawn as a light grey box).
using ImTextureResolver = std::function<void*(const view::ImageView&)>;

class ImGuiPainter final : public view::Painter {
 public:
  // Paints into `list`; its clip stack starts at the list's current clip.
  explicit ImGuiPainter(ImDrawList* list, ImFontResolver fonts = {}, ImTextureResolver textures = {});
  ~ImGuiPainter() override;
  ImGuiPainter(const ImGuiPainter&) = delete;
  ImGuiPainter& operator=(const ImGuiPainter&) = delete;

  void fill_rect(const view::RectF& rect, view::Rgba color) override;
  void fill_polygon(std::span<const view::PointF> points, view::Rgba color) override;
  void line(view::PointF a, view::PointF b, const view::Stroke& stroke) override;
  void draw_text(const view::TextRun& run) override;
  // The glyphs are cut at the box on the CPU, under the clip as it is.
  void draw_text_in(const view::TextRun& run, const view::RectF& box) override;
  void draw_image(const view::RectF& dest, const view::ImageView& image) override;
  void push_clip(const view::RectF& rect) override;
  void pop_clip() override;
  view::RectF clip() const override;
  void fill_circle(view::PointF centre, float radius, view::Rgba color) override;
  void draw_textured_triangles(const view::ImageView& image, std::span<const view::TexturedVertex> vertices) override;
  void draw_image_part(const view::RectF& dest, const view::ImageView& image, const view::RectF& source) override;

  struct CutBuffers;

 private:
  ImFont* font_for(const view::FontSpec& font, std::string_view text) const;
  void draw_run(const view::TextRun& run, const view::RectF* cut);

  ImDrawList* list_;
  ImFontResolver fonts_;
  ImTextureResolver textures_;
  int pushed_ = 0;
  std::unique_ptr<CutBuffers> cut_;
};

// Text as the shaper places it in a toolkit font at `size` pixels (the
// logical text: each line is put in visual order, Hebrew, Arabic and Thai
// runs shaped over their scripts' fonts, marks and kerned pairs where the
// shaper puts them): drawn with its first line's top-left corner at (x, y)
// and the lines a font size apart; and the widest line's advance.
void draw_shaped_text(ImDrawList* list, ImFont* font, float size, float x, float y, std::uint32_t colour,
                      std::string_view text);
float shaped_text_width(ImFont* font, float size, std::string_view text);
// Where the shaper places the pen before each character of a line (no
// line feed) drawn so from x = 0, then after its last: the glyphs' own
// places where each character has one glyph in the text's order, else the
// advance of the text before each character.
std::vector<float> shaped_pen_places(ImFont* font, float size, std::string_view line);

// Widths and metrics of the toolkit's fonts (no shaping: the toolkit draws
// code point by code point).
class ImGuiTextMeasure final : public view::TextMeasure {
 public:
  explicit ImGuiTextMeasure(ImFontResolver fonts = {}) : fonts_(std::move(fonts)) {}
  float advance(std::string_view text, const view::FontSpec& font) const override;
  view::FontMetrics metrics(const view::FontSpec& font) const override;

 private:
  ImFontResolver fonts_;
};

// A plain copy of what a painter put into a draw list, for tests: each
// command's clip rectangle and element count, and the vertices.
struct DrawListCopy {
  struct Vertex {
    float x;
    float y;
    view::Rgba color;
  };
  struct Command {
    view::RectF clip;
    unsigned elements;
  };
  std::vector<Vertex> vertices;
  std::vector<Command> commands;
};

// Runs one headless toolkit frame of the given size, paints through an
// ImGuiPainter over the frame's window draw list, and copies the list.
DrawListCopy paint_into_headless_draw_list(float width, float height,
                                           const std::function<void(view::Painter&, const view::TextMeasure&)>& paint);

}  // namespace tabloom::gui
