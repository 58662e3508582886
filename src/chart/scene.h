// The chart scene: a flat, ordered list of drawing primitives in points that
// every painter draws with its own text metrics; the builder the renderers
// write into, text measurement and fitting, chart fonts, label numbers, the
// shared data-label helpers and the pass that makes a scene safe to paint.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/date_system.h"
#include "model/chart.h"
#include "numfmt/number_format.h"

namespace tabloom::chart {

struct Point {
  float x = 0.0f;
  float y = 0.0f;
  bool operator==(const Point&) const = default;
};

// Straight (not premultiplied) opacity; 255 is opaque.
struct Rgba {
  std::uint8_t r = 0;
  std::uint8_t g = 0;
  std::uint8_t b = 0;
  std::uint8_t a = 255;
  static constexpr Rgba hex(std::uint32_t rgb) {
    return Rgba{static_cast<std::uint8_t>(rgb >> 16), static_cast<std::uint8_t>(rgb >> 8),
                static_cast<std::uint8_t>(rgb), 255};
  }
  bool operator==(const Rgba&) const = default;
};

struct Stroke {
  Rgba color;
  float width = 1.0f;
  bool dashed = false;
  bool operator==(const Stroke&) const = default;
};

enum class HAlign : std::uint8_t { Left, Center, Right };
enum class VAlign : std::uint8_t { Top, Middle, Bottom };

// The six primitives. Angles are radians clockwise from 12 o'clock; y grows downwards.
struct Rect {
  std::optional<Stroke> stroke;
  float x = 0, y = 0, w = 0, h = 0;
  float radius = 0;
  std::optional<Rgba> fill;
  bool operator==(const Rect&) const = default;
};
struct Polyline {
  std::vector<Point> points;
  Rgba color;
  float width = 1;
  bool dashed = false;
  bool operator==(const Polyline&) const = default;
};
struct Polygon {
  std::vector<Point> points;
  std::optional<Stroke> stroke;
  Rgba fill;
  bool operator==(const Polygon&) const = default;
};
struct Wedge {
  std::optional<Stroke> stroke;
  float cx = 0, cy = 0, outer = 0, inner = 0, start = 0, end = 0;
  Rgba fill;
  bool operator==(const Wedge&) const = default;
};
struct Circle {
  std::optional<Stroke> stroke;
  float cx = 0, cy = 0, radius = 0;
  std::optional<Rgba> fill;
  bool operator==(const Circle&) const = default;
};
// A positive rotation turns clockwise about the anchor; -pi/2 reads upwards.
struct Text {
  std::string text;
  float x = 0, y = 0, size = 9;
  Rgba color;
  float rotation = 0;
  bool bold = false;
  bool italic = false;
  HAlign halign = HAlign::Left;
  VAlign valign = VAlign::Top;
  bool operator==(const Text&) const = default;
};

using ChartPrim = std::variant<Rect, Polyline, Polygon, Wedge, Circle, Text>;
// Later primitives paint over earlier ones. The scene carries no size.
using ChartScene = std::vector<ChartPrim>;

// A scene's text sizes are typographic points while its lengths are sheet
// units, 96 to the inch: a text of size s is drawn 4/3 × s units tall, so a
// 9-point label stands as tall as 9-point cell text.
inline constexpr float kSheetUnitsPerPoint = 96.0f / 72.0f;

// The caller's text metrics: the width of one line of text of `size`
// points in the regular or bold face, in sheet units at the scale the size
// was given at (the measure adds the 4/3 from points to units).
// Implementations must not keep the text.

class TextMeasure {
 public:
  virtual ~TextMeasure() = default;
  virtual float measure(std::string_view text, float size, bool bold) const = 0;
};

struct ChartFont {
  float size = 9;
  bool bold = false;
  bool italic = false;
  bool caps = false;
};

struct PlotRect {
  float x = 0, y = 0, w = 0, h = 0;
  float right() const { return x + w; }
  float bottom() const { return y + h; }
  float centre_x() const { return x + w / 2; }
  float centre_y() const { return y + h / 2; }
  // Width and height finite and above 4.
  bool drawable() const;
};

// A compiled format for chart labels, with the workbook's date system.
struct LabelFormat {
  numfmt::NumberFormat format;
  bool general = true;
  core::DateSystem date_system = core::DateSystem::D1900;
};

struct SceneBuilder {
  ChartScene prims;
  const TextMeasure& measure;
  model::ChartTextStyles text;

  SceneBuilder(const TextMeasure& m, model::ChartTextStyles styles) : measure(m), text(std::move(styles)) {}

  void push_rect(float x, float y, float w, float h, Rgba fill, std::optional<Stroke> stroke);
  void push_polyline(std::vector<Point> points, Rgba colour, float width);
  void push_hline(float x1, float x2, float y, Rgba colour, float width);
  void push_vline(float x, float y1, float y2, Rgba colour, float width);
  void push_styled_text(float x, float y, std::string_view text, const ChartFont& font, Rgba colour, HAlign h,
                        VAlign v, float rotation);
  void push_text(float x, float y, std::string_view text, const ChartFont& font, Rgba colour, HAlign h, VAlign v);
  void push_plain_text(float x, float y, std::string_view text, float size, Rgba colour, HAlign h, VAlign v);

  // Non-finite or negative measurements count as 0.
  float measure_text(std::string_view text, float size, bool bold) const;
  float text_width(std::string_view text, const ChartFont& font) const;
  std::string fit_text(std::string_view text, const ChartFont& font, float max_width) const;
  std::string fit_plain_text(std::string_view text, float size, float max_width) const;
  // The text, or its longest prefix of at most 399 characters followed by
  // "…" that fits, or an empty text.
  std::string truncate_to_width(std::string_view text, float size, bool bold, float max_width) const;
};

inline constexpr Rgba kLabelColour = Rgba::hex(0x595959);
inline constexpr Rgba kGridColour = Rgba::hex(0xD9D9D9);
inline constexpr Rgba kZeroLineColour = Rgba::hex(0xBFBFBF);
inline constexpr Rgba kWhite = Rgba::hex(0xFFFFFF);

ChartFont resolve_font(const model::ChartTextStyle& style, float default_size, float cap);
ChartFont data_label_font(const SceneBuilder& b, float plot_height);
std::string apply_caps(std::string_view text, const ChartFont& font);

LabelFormat label_format(std::string_view code, core::DateSystem ds = core::DateSystem::D1900);
std::string format_label_number(const LabelFormat& format, double x, std::optional<double> step = std::nullopt);
std::string general_label_text(double x, std::optional<double> step = std::nullopt);

bool labels_shown(const model::Chart& chart, const model::Series& series);
bool labels_shown(const model::Chart& chart, const std::optional<model::SeriesLabels>& labels);
std::optional<std::string> data_label_text(const model::SeriesLabels& labels, std::string_view series_name,
                                           std::string_view category_name, std::optional<double> value,
                                           const LabelFormat& format);
void place_data_label(SceneBuilder& b, const model::SeriesLabels& labels, float x, float y, std::string_view text,
                      const ChartFont& font, Rgba colour);
float label_rotation(float degrees);
Rgba contrast_text_colour(Rgba fill);

// Drops unusable primitives and clamps the rest into [0, W] x [0, H].
ChartScene finalize_scene(ChartScene prims, float width, float height);
std::optional<ChartPrim> sanitize_prim(ChartPrim prim, float width, float height);

}  // namespace tabloom::chart
