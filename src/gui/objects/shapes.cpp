// Shapes, ink strokes and slicers on the screen.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/unicode.h"
#include "formula/parser.h"
#include "gui/widgets/internal/interface_palette.h"
#include "gui/widgets/internal/fixed_colours.h"
#include "gui/icons/internal/icons.h"
#include "gui/objects/ink_texture.h"
#include "gui/objects/internal/shape_paint.h"
#include "model/display.h"
#include "model/drawing.h"
#include "model/sheet.h"
#include "model/table.h"
#include "model/workbook.h"
#include "view/cell_display.h"
#include "view/decorations.h"

namespace tabloom::gui::objects {

namespace {

// Turns the drawing model's shapes, ink strokes and slicers into calls on a view::Painter.
// paint_shape sends ink to paint_ink and draws the other kinds as outlines or icons, with any text
// laid over them by paint_shape_text. That text can come from a linked cell through
// shape_display_text and is broken by wrap_lines; ShapeTextCache keeps both results between
// paints. For slicers, lay_out_slicer works out the rectangles that paint_slicer draws and
// slicer_button_at tests, so both need the same rectangle and zoom. Colours are resolved against
// the theme at each paint.
std::optional<view::Rgba> resolved(const model::Color& c, const model::Theme& theme) {
  if (auto rgb = c.resolve(theme)) return view::Rgba{rgb->r, rgb->g, rgb->b, 255};
  return std::nullopt;
}

// Zero alpha stands for no fill or no line, and callers then skip the painter call.
bool visible(view::Rgba c) { return c.a != 0; }

// A closed convex outline: its fill, then a stroke around it.
void convex_with_outline(view::Painter& p, std::vector<view::PointF> points, view::Rgba fill, view::Rgba line,
                         float width) {
  if (points.size() < 3) return;
  if (visible(fill)) p.fill_polygon(points, fill);
  if (!visible(line)) return;
  // The fill takes the open list of corners, but a polyline ends at its last point, so the first
  // corner is repeated to close the stroke. The points are a copy, so the caller's list is
  // untouched.
  points.push_back(points.front());
  p.stroke_polyline(points, view::Stroke{width, line}, {});
}

// Starts at the right end and runs clockwise on a screen whose y grows downwards: four steps give
// right, bottom, left, top. The last point is one step short of the first, so a caller that
// strokes the ring has to close it, and needs at least one step to have a first point.
std::vector<view::PointF> ellipse_points(const view::RectF& r, int steps) {
  std::vector<view::PointF> points;
  const float cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
  for (int k = 0; k < steps; ++k) {
    const double a = 2 * std::numbers::pi * k / steps;
    points.push_back({cx + r.width() / 2 * static_cast<float>(std::cos(a)), cy + r.height() / 2 * static_cast<float>(std::sin(a))});
  }
  return points;
}

// Clockwise from the top edge's right end; the radius is held to half the
// shorter side, so that the corners never cross.
std::vector<view::PointF> rounded_points(const view::RectF& r, float radius) {
  // The outer maximum turns a negative radius, or one taken from an inverted rectangle, into zero.
  // Each arc then collapses onto its corner, and the list still holds 28 points.
  radius = std::max(std::min({radius, r.width() / 2, r.height() / 2}), 0.0f);
  std::vector<view::PointF> points;
  // Top right, bottom right, bottom left, top left: the loop's angles assume this order, a quarter
  // turn for each.
  const view::PointF centres[] = {{r.right - radius, r.top + radius},
                                  {r.right - radius, r.bottom - radius},
                                  {r.left + radius, r.bottom - radius},
                                  {r.left + radius, r.top + radius}};
  for (int corner = 0; corner < 4; ++corner) {
    for (int k = 0; k <= 6; ++k) {
      // Corner 0 runs from -90 to 0 degrees, from straight above its centre to straight right of
      // it, and each next corner starts where the last one's angle ended. Seven points make six
      // steps of 15 degrees.
      const double a = std::numbers::pi / 2 * (corner - 1) + std::numbers::pi / 2 * k / 6;
      points.push_back({centres[corner].x + radius * static_cast<float>(std::cos(a)),
                        centres[corner].y + radius * static_cast<float>(std::sin(a))});
    }
  }
  return points;
}

// The icon pictures drawn through the view painter, so that an Icon shape
// lands in the display list, the PDF pages and the test raster alike.
class ShapeIconPainter final : public IconPainter {
 public:
  // Both arguments are kept by reference, so an instance must not outlive the painter or the
  // measure; the callers here make one on the stack for a single icon.
  ShapeIconPainter(view::Painter& p, const view::TextMeasure& measure) : p_(p), measure_(measure) {}
  void polyline(std::span<const IconPoint> points, IconColor colour, float width, bool closed) override {
    std::vector<view::PointF> v = view_points(points);
    if (closed && !v.empty()) v.push_back(v.front());
    p_.stroke_polyline(v, view::Stroke{width, rgba(colour)}, {});
  }
  void convex_fill(std::span<const IconPoint> points, IconColor colour) override {
    p_.fill_polygon(view_points(points), rgba(colour));
  }
  void rect_fill(IconPoint min, IconPoint max, IconColor colour, float rounding) override {
    const view::RectF r{min.x, min.y, max.x, max.y};
    if (rounding <= 0) {
      p_.fill_rect(r, rgba(colour));
    } else {
      p_.fill_polygon(rounded_points(r, rounding), rgba(colour));
    }
  }
  void rect_outline(IconPoint min, IconPoint max, IconColor colour, float rounding, float width) override {
    // Inside the rectangle: the stroke's centre half a width in.
    std::vector<view::PointF> ring = rounded_points(view::RectF{min.x, min.y, max.x, max.y}.shrunk(width / 2), rounding);
    // rounded_points never returns an empty list, so front() is valid even for a rectangle that
    // shrank to nothing.
    ring.push_back(ring.front());
    p_.stroke_polyline(ring, view::Stroke{width, rgba(colour)}, {});
  }
  void circle_fill(IconPoint centre, float radius, IconColor colour) override {
    p_.fill_circle({centre.x, centre.y}, radius, rgba(colour));
  }
  void circle_outline(IconPoint centre, float radius, IconColor colour, float width) override {
    std::vector<view::PointF> ring =
        ellipse_points(view::RectF{centre.x - radius, centre.y - radius, centre.x + radius, centre.y + radius}, 24);
    ring.push_back(ring.front());
    p_.stroke_polyline(ring, view::Stroke{width, rgba(colour)}, {});
  }
  void text(IconPoint centre, std::string_view text, float size, IconColor colour, std::string_view family) override {
    // The typeface is fixed; the family name only chooses bold or italic, and any other name gives
    // the regular face.
    const view::FontSpec font{"Calibri", size, family == "cell-bold", family == "cell-italic"};
    const view::FontMetrics m = measure_.metrics(font);
    view::TextRun run;
    run.text = text;
    run.font = font;
    run.width = measure_.advance(text, font);
    // Puts the middle of the ascent and descent on the centre. With ascent 12, descent 4 and a
    // centre at 50, the baseline is 54 and the text spans 42 to 58.
    run.origin = {centre.x - run.width / 2, centre.y + (m.ascent - m.descent) / 2};
    run.color = rgba(colour);
    p_.draw_text(run);
  }

 private:
  // Icon colours are premultiplied; the painter's are not.
  static view::Rgba rgba(IconColor c) {
    // Without this a fully transparent colour would divide by zero below.
    if (c.a == 0) return fixed_colours::kTransparent;
    auto un = [&](std::uint8_t v) {
      // At alpha 128 a stored 64 becomes 127.5, rounded to 128. The cap at 255 holds a component
      // that is larger than its alpha.
      return static_cast<std::uint8_t>(std::min<long>(std::lround(v * 255.0 / c.a), 255));
    };
    return view::Rgba{un(c.r), un(c.g), un(c.b), c.a};
  }
  static std::vector<view::PointF> view_points(std::span<const IconPoint> points) {
    std::vector<view::PointF> v;
    v.reserve(points.size());
    for (const IconPoint& q : points) v.push_back({q.x, q.y});
    return v;
  }
  view::Painter& p_;
  const view::TextMeasure& measure_;
};

// A cell reference's text as a shape's link holds it: one cell, with no
// sheet or one sheet's name.
const model::Sheet* linked_sheet(const model::Workbook& wb, std::size_t active_sheet, const formula::RefExpr& ref) {
  // A reference without a sheet name is read on the active sheet, so the same link can give
  // different text on another one.
  if (ref.sheet.is_none()) return active_sheet < wb.sheets.size() ? wb.sheets[active_sheet].get() : nullptr;
  // A span of sheets or another workbook gives null, as an unknown name does, and the caller then
  // falls back to the shape's own text.
  if (!ref.sheet.is_single() || ref.sheet.is_external()) return nullptr;
  const std::optional<std::size_t> index = wb.sheet_index_by_name(*ref.sheet.single_name());
  return index && *index < wb.sheets.size() ? wb.sheets[*index].get() : nullptr;
}

constexpr float kTextInset = 4.0f;      // screen points, at every zoom
// Bounds what one shape can cost to place and draw. wrap_lines checks it between paragraphs, so
// the callers cut the list to it again.
constexpr std::size_t kMostTextLines = 2000;

}  // namespace

void paint_picture_placeholder(view::Painter& p, const view::RectF& cell) {
  const view::RectF box = cell.shrunk(2.0f);
  // A cell too small to leave anything inside the margin gets no icon.
  if (box.empty()) return;
  static const view::FixedAdvanceMeasure kNoText;  // the picture icon has no text
  ShapeIconPainter icons(p, kNoText);
  constexpr view::Rgba kGrey = fixed_colours::kPictureIcon;
  paint_icon(icons, IconRect{box.left, box.top, box.width(), box.height()}, Icon::Picture,
             IconColor{kGrey.r, kGrey.g, kGrey.b, kGrey.a});
}

// Returns false and paints nothing for a name that icon_by_name does not know.
bool paint_named_icon(view::Painter& p, const view::TextMeasure& measure, const view::RectF& r, std::string_view name,
                      view::Rgba colour) {
  const std::optional<Icon> icon = icon_by_name(name);
  if (!icon) return false;
  ShapeIconPainter icons(p, measure);
  // At alpha 255 premultiplied and plain components are equal, so the colour needs no conversion.
  // Its own alpha is not carried over.
  paint_icon(icons, IconRect{r.left, r.top, r.width(), r.height()}, *icon, IconColor{colour.r, colour.g, colour.b, 255});
  return true;
}

// A link is followed only when it parses to a single cell on a sheet that can be found; at each
// step that fails the shape's stored text is shown instead. " =B3 " is trimmed, loses its equals
// sign and reads B3, while "=B3+1" parses to something other than a reference and falls back.
std::string shape_display_text(const model::Workbook& wb, std::size_t active_sheet, const model::Shape& shape) {
  if (!shape.text_link) return shape.text;
  std::string_view link = core::trim_white_space(*shape.text_link);
  if (!link.empty() && link.front() == '=') link.remove_prefix(1);
  const formula::ParseResult<formula::Expr> parsed = formula::parse_formula(link);
  if (!parsed.ok()) return shape.text;
  const formula::RefExpr* ref = parsed.value().get_if<formula::RefExpr>();
  // Null both when the formula is not a reference and when the reference is not one cell, so the
  // single check below covers both.
  const formula::RefCoord* cell = ref != nullptr ? std::get_if<formula::RefCoord>(&ref->target) : nullptr;
  if (cell == nullptr) return shape.text;
  const model::Sheet* sheet = linked_sheet(wb, active_sheet, *ref);
  if (sheet == nullptr) return shape.text;
  return model::display_text(wb, *sheet, cell->row, cell->col);
}

ShapeTextStyle shape_text_style(const model::Shape& shape, float zoom, const model::Theme& theme) {
  const model::ShapeFormat& fmt = shape.format;
  const bool text_box = shape.kind == model::ShapeKind::TextBox;
  ShapeTextStyle s;
  // A missing or non-finite size becomes 14. The clamp below comes before the zoom, so it limits
  // the stored size and not the size on screen.
  const float points = fmt.font_size && std::isfinite(*fmt.font_size) ? *fmt.font_size : 14.0f;
  s.font = view::FontSpec{fmt.font.value_or("Calibri"), std::clamp(points, 1.0f, 2000.0f) * zoom, fmt.bold, fmt.italic};
  // Text boxes default to black text at the top left, other shapes to white text in the centre.
  // Each default holds only while the format sets nothing, and a text colour the theme cannot
  // resolve leaves it in place.
  s.color = text_box ? view::kBlack : view::kWhite;
  if (fmt.text_color) {
    if (const std::optional<view::Rgba> c = resolved(*fmt.text_color, theme)) s.color = *c;
  }
  s.align = fmt.align.value_or(text_box ? model::ShapeTextAlign::Left : model::ShapeTextAlign::Center);
  s.anchor = fmt.anchor.value_or(text_box ? model::ShapeTextAnchor::Top : model::ShapeTextAnchor::Middle);
  if (fmt.text_outline) {
    if (const std::optional<view::Rgba> c = resolved(fmt.text_outline->first, theme)) {
      const float w = std::isfinite(fmt.text_outline->second) ? fmt.text_outline->second : 0.0f;
      // Half the stroke's width, since paint_shape_text shifts copies this far to both sides of
      // the text. Three points at zoom 1 give 3 * 96 / 72 * 0.5 = 2; a hairline is raised to 0.5
      // so that it still shows.
      s.outline = ShapeTextOutline{*c, std::clamp(w * 96.0f / 72.0f * zoom * 0.5f, 0.5f, 20.0f)};
    }
  }
  return s;
}

void ShapeTextCache::begin_paint() {
  // Counts paints, not frames. Above 1024 records, those unused for more than 256 paints go: at
  // paint 1000 a record last used at 743 is dropped and one from 744 stays.
  ++paint_;
  // The layer paints once a frame, or once for each page a frame shows.
  if (entries_.size() > 1024) std::erase_if(entries_, [this](const auto& kv) { return kv.second.used + 256 < paint_; });
}

// Creates the record on first use and stamps it, which protects it from the trim in begin_paint.
// display_text and lines share one record for each shape, but each checks its own fields to see
// whether its part is current.
ShapeTextCache::Entry& ShapeTextCache::entry(std::uint32_t shape_id) {
  Entry& e = entries_[shape_id];
  e.used = paint_;
  return e;
}

// The workbook must not be null, as a miss reads through it. The sheet is part of the check
// because a link without a sheet name follows the active one, and has_text tells a record that
// only lines has filled from one holding an empty text.
const std::string& ShapeTextCache::display_text(const std::shared_ptr<const model::Workbook>& workbook,
                                                std::size_t sheet, const model::Shape& shape) {
  Entry& e = entry(shape.id);
  // Any edit makes a new snapshot, so a text kept for this one is current.
  if (!e.has_text || e.sheet != sheet || e.owner.expired() || e.owner.lock() != workbook) {
    e.text = shape_display_text(*workbook, sheet, shape);
    e.owner = workbook;
    e.sheet = sheet;
    e.has_text = true;
    ++texts_read_;
  }
  return e.text;
}

const std::vector<std::string>& ShapeTextCache::lines(std::uint32_t shape_id, std::string_view text,
                                                      const view::FontSpec& font, float width,
                                                      const view::TextMeasure& measure) {
  Entry& e = entry(shape_id);
  // The font's widths as the measure gives them now: new fonts wrap again.
  const float sample = measure.advance("The quick brown fox, 0123456789", font);
  if (e.width != width || e.sample != sample || !(e.font == font) || e.wrapped != text) {
    e.lines = wrap_lines(measure, text, font, width);
    // A single long paragraph can come back with more lines than the limit.
    if (e.lines.size() > kMostTextLines) e.lines.resize(kMostTextLines);
    // Copied, because the caller's view may be gone by the next paint, when the text is compared.
    e.wrapped = std::string(text);
    e.font = font;
    e.width = width;
    e.sample = sample;
    ++wraps_;
  }
  return e.lines;
}

void paint_shape_text(view::Painter& p, const view::TextMeasure& measure, const model::Shape& shape,
                      std::string_view text, const view::RectF& r, float zoom, const model::Theme& theme,
                      ShapeTextCache* texts) {
  if (text.empty()) return;
  const ShapeTextStyle style = shape_text_style(shape, zoom, theme);
  // A box 100 wide wraps at 92. The floor of 1 keeps the width positive in a box narrower than its
  // two insets, where nearly every word then gets a line of its own.
  const float wrap_width = std::max(r.width() - 2 * kTextInset, 1.0f);
  // Declared out here so that the reference taken below stays valid to the end of the function
  // when there is no cache.
  std::vector<std::string> own;
  if (texts == nullptr) {
    own = wrap_lines(measure, text, style.font, wrap_width);
    if (own.size() > kMostTextLines) own.resize(kMostTextLines);
  }
  const std::vector<std::string>& lines =
      texts != nullptr ? texts->lines(shape.id, text, style.font, wrap_width, measure) : own;
  const view::FontMetrics m = measure.metrics(style.font);
  // Some fonts may report no line height; ascent plus descent then keeps the lines from landing on
  // top of each other.
  const float line_h = m.line_height > 0 ? m.line_height : m.ascent + m.descent;
  const float block = static_cast<float>(lines.size()) * line_h;
  // In a box from 0 to 100, three lines of 20 make a block of 60, which starts at 20 when anchored
  // in the middle. A block taller than the box runs past both ends there and is cut by the clip.
  const float top = style.anchor == model::ShapeTextAnchor::Top      ? r.top + kTextInset
                    : style.anchor == model::ShapeTextAnchor::Middle ? (r.top + r.bottom) / 2 - block / 2
                                                                     : r.bottom - kTextInset - block;
  view::ClipScope clip(p, r);
  // Read after the scope is opened, so that the test below goes by the clip now in force.
  const view::RectF shown = p.clip();
  struct Placed {
    std::size_t line;
    view::PointF origin;
    float width;
  };
  // Positions are worked out once and kept, because an outlined text is painted nine times from
  // them.
  std::vector<Placed> placed;
  float baseline = top + m.ascent;
  // The baseline advances in the loop header, so that a skipped line still takes up its height.
  for (std::size_t i = 0; i < lines.size(); ++i, baseline += line_h) {
    // Lines wholly outside the box are not drawn at all.
    if (baseline - m.ascent > shown.bottom || baseline + m.descent < shown.top) continue;
    const float w = measure.advance(lines[i], style.font);
    const float x = style.align == model::ShapeTextAlign::Left     ? r.left + kTextInset
                    : style.align == model::ShapeTextAlign::Center ? (r.left + r.right) / 2 - w / 2
                                                                   : r.right - kTextInset - w;
    placed.push_back(Placed{i, {x, baseline}, w});
  }
  auto paint_at = [&](float ox, float oy, view::Rgba colour) {
    for (const Placed& l : placed) {
      view::TextRun run;
      run.text = lines[l.line];
      run.font = style.font;
      run.origin = {l.origin.x + ox, l.origin.y + oy};
      run.width = l.width;
      run.color = colour;
      p.draw_text(run);
    }
  };
  if (style.outline) {
    // Eight copies shifted by w around the text form the outline. They have to come before the
    // final pass, which covers their middle with the text's own colour.
    const float w = style.outline->width;
    for (const auto& [dx, dy] : {std::pair{-1, -1}, {0, -1}, {1, -1}, {-1, 0}, {1, 0}, {-1, 1}, {0, 1}, {1, 1}})
      paint_at(w * static_cast<float>(dx), w * static_cast<float>(dy), style.outline->color);
  }
  paint_at(0, 0, style.color);
}

// Fills each line with as many words as fit and breaks at newlines. If five characters fit, "ab cd
// efg" gives "ab cd" and "efg". A word wider than the box is not split and stands alone on its
// line. Empty text gives one empty line, and a trailing newline adds an empty last line.
std::vector<std::string> wrap_lines(const view::TextMeasure& measure, std::string_view text, const view::FontSpec& font,
                                    float width) {
  constexpr std::size_t kMaxLines = kMostTextLines;
  std::vector<std::string> lines;
  std::size_t start = 0;
  // The comparison allows start to equal the size, which is how text after a final newline is seen
  // as an empty paragraph.
  while (start <= text.size() && lines.size() < kMaxLines) {
    const std::size_t end = std::min(text.find('\n', start), text.size());
    const std::string_view paragraph = text.substr(start, end - start);
    std::string current;
    std::size_t w0 = 0;
    while (w0 <= paragraph.size()) {
      const std::size_t w1 = std::min(paragraph.find(' ', w0), paragraph.size());
      const std::string_view word = paragraph.substr(w0, w1 - w0);
      // An empty line takes the word without a space before it, so spaces at the start of a line
      // are dropped, while repeated spaces inside one are kept.
      std::string candidate = current.empty() ? std::string(word) : current + " " + std::string(word);
      if (!current.empty() && measure.advance(candidate, font) > width) {
        lines.push_back(std::move(current));
        current = std::string(word);
      } else {
        current = std::move(candidate);
      }
      // Tested before stepping on, because a paragraph's last word has no space after it to skip.
      if (w1 >= paragraph.size()) break;
      w0 = w1 + 1;
    }
    lines.push_back(std::move(current));
    if (end >= text.size()) break;
    start = end + 1;
  }
  return lines;
}

ShapeColours shape_colours(const model::Shape& shape, const model::Theme& theme) {
  ShapeColours c;
  // A fill that does not resolve means no fill, whereas a line that does not resolve gets the
  // standard line colour. Only no_line takes the line away.
  c.fill = resolved(shape.fill, theme).value_or(fixed_colours::kTransparent);
  c.line = shape.format.no_line ? fixed_colours::kTransparent
                                : resolved(shape.line, theme).value_or(fixed_colours::kShapeLine);
  return c;
}

void paint_shape(view::Painter& p, const view::TextMeasure& measure, const model::Shape& shape, const view::RectF& r,
                 float zoom, const model::Theme& theme, const BrushLookup& brushes, std::optional<std::string_view> text,
                 ShapeTextCache* texts) {
  // Handled before the rest because an ink shape's text field holds its points and must not be
  // drawn as a caption.
  if (shape.kind == model::ShapeKind::Ink) {
    paint_ink(p, shape, r, zoom, theme, brushes);
    return;
  }
  const ShapeColours c = shape_colours(shape, theme);
  switch (shape.kind) {
    case model::ShapeKind::Ellipse:
      convex_with_outline(p, ellipse_points(r, 64), c.fill, c.line, 1.0f);
      break;
    case model::ShapeKind::Triangle:
      convex_with_outline(p, {{(r.left + r.right) / 2, r.top}, {r.right, r.bottom}, {r.left, r.bottom}}, c.fill, c.line,
                          1.0f);
      break;
    case model::ShapeKind::RoundedRectangle: {
      const float radius = 10.0f * zoom;
      if (visible(c.fill)) p.fill_polygon(rounded_points(r, radius), c.fill);
      if (visible(c.line)) {
        // Inside the rectangle, as a plain rectangle's outline is.
        std::vector<view::PointF> ring = rounded_points(r.shrunk(0.5f), std::max(radius - 0.5f, 0.0f));
        ring.push_back(ring.front());
        p.stroke_polyline(ring, view::Stroke{1.0f, c.line}, {});
      }
      break;
    }
    case model::ShapeKind::Line:
    case model::ShapeKind::Arrow: {
      // An invisible line leaves out the head as well, but the shape's text is still drawn after
      // the switch.
      if (!visible(c.line)) break;
      const view::PointF from{r.left, r.top}, tip{r.right, r.bottom};
      p.line(from, tip, view::Stroke{2.0f, c.line});
      if (shape.kind == model::ShapeKind::Arrow) {
        // The head is 10 points long and 10 wide at every zoom.
        float dx = tip.x - from.x, dy = tip.y - from.y;
        const float length = std::hypot(dx, dy);
        // With both ends at one point the direction stays zero, so nothing is divided by zero and
        // the head collapses onto the tip.
        if (length > 0) {
          dx /= length;
          dy /= length;
        }
        // The direction turned by a quarter, used to spread the head's base. A line pointing right
        // with its tip at (100, 0) has its other corners at (90, 5) and (90, -5).
        const float nx = -dy, ny = dx;
        const view::PointF head[] = {tip,
                                     {tip.x - 10 * dx + 5 * nx, tip.y - 10 * dy + 5 * ny},
                                     {tip.x - 10 * dx - 5 * nx, tip.y - 10 * dy - 5 * ny}};
        p.fill_polygon(head, c.line);
      }
      break;
    }
    case model::ShapeKind::Icon: {
      // An unknown name paints nothing; a shape without a fill draws its icon in black.
      (void)paint_named_icon(p, measure, r, shape.text, visible(c.fill) ? c.fill : view::kBlack);
      // Returns past the text step, because an icon shape's text field is the icon's name.
      return;
    }
    // Plain rectangles, text boxes and any kind without a case of its own are drawn as a
    // rectangle.
    default:
      if (visible(c.fill)) p.fill_rect(r, c.fill);
      if (visible(c.line)) p.stroke_rect(r, view::Stroke{1.0f, c.line});
      break;
  }
  if (text) paint_shape_text(p, measure, shape, *text, r, zoom, theme, texts);
}

namespace {

// Each ink effect's colours from the start of the stroke to its end: the
// effect's own, in both interfaces, as a pen's colour is.
const std::vector<std::vector<view::Rgba>>& effect_stops() {
  // The row number is the integer value of the effect, so the rows have to keep the order of
  // model::InkEffect. Each row needs at least one colour, since ink_effect_color takes one from
  // its size.
  static const std::vector<std::vector<view::Rgba>> kStops = {
      {{245, 70, 75, 255}, {255, 174, 67, 255}, {245, 224, 79, 255}, {75, 193, 125, 255}, {62, 157, 242, 255}, {168, 104, 230, 255}},  // rainbow
      {{41, 32, 114, 255}, {106, 56, 188, 255}, {207, 86, 194, 255}, {74, 184, 216, 255}, {47, 48, 142, 255}},  // galaxy
      {{105, 20, 26, 255}, {207, 39, 25, 255}, {248, 94, 24, 255}, {255, 196, 67, 255}},                       // lava
      {{17, 54, 117, 255}, {24, 111, 184, 255}, {35, 190, 207, 255}, {133, 235, 228, 255}},                    // ocean
      {{121, 47, 63, 255}, {180, 91, 103, 255}, {235, 164, 143, 255}, {255, 219, 194, 255}},                   // rose gold
      {{112, 70, 9, 255}, {191, 128, 23, 255}, {250, 209, 87, 255}, {255, 239, 167, 255}},                     // gold
      {{80, 93, 111, 255}, {151, 165, 180, 255}, {224, 231, 238, 255}, {130, 146, 163, 255}},                  // silver
      {{91, 49, 23, 255}, {149, 83, 37, 255}, {204, 132, 64, 255}, {235, 190, 116, 255}},                      // bronze
  };
  return kStops;
}

// Up to this many segments have a colour worked out for each; the rest of a longer stroke shares
// one.
constexpr std::size_t kMaxColouredSegments = 4096;
constexpr float kThinnestInk = 0.1f;

// A segment's width under the pressure at its end point.
float pressed_width(float width, std::uint16_t pressure) {
  // No pressure leaves a quarter of the width and 32767 gives all of it: a width of 4 at 16384
  // becomes about 2.5.
  return std::max(width * (0.25f + 0.75f * static_cast<float>(pressure) / 32767.0f), kThinnestInk);
}

}  // namespace

// Blends between the two stops around t, spaced evenly. Effect 0 has six stops, so t = 0.5 lands
// at 2.5, halfway between (245, 224, 79) and (75, 193, 125), and gives (160, 209, 102). An effect
// out of range takes the nearest row, and a t that is not finite counts as 0.
view::Rgba ink_effect_color(int effect, float t) {
  const std::vector<std::vector<view::Rgba>>& all = effect_stops();
  const std::vector<view::Rgba>& stops = all[static_cast<std::size_t>(std::clamp(effect, 0, static_cast<int>(all.size()) - 1))];
  t = std::isfinite(t) ? std::clamp(t, 0.0f, 1.0f) : 0.0f;
  const float x = t * static_cast<float>(stops.size() - 1);
  const std::size_t i0 = std::min(static_cast<std::size_t>(std::floor(x)), stops.size() - 1);
  // At t = 1 both indices are the last stop, so the blend does not read past the row.
  const std::size_t i1 = std::min(i0 + 1, stops.size() - 1);
  const float f = x - static_cast<float>(i0);
  auto mix = [&](std::uint8_t a, std::uint8_t b) {
    return static_cast<std::uint8_t>(std::clamp(std::lround(a + (static_cast<float>(b) - a) * f), 0L, 255L));
  };
  return view::Rgba{mix(stops[i0].r, stops[i1].r), mix(stops[i0].g, stops[i1].g), mix(stops[i0].b, stops[i1].b), 255};
}

void paint_ink_effect_stroke(view::Painter& p, std::span<const view::PointF> points, int effect, float width,
                             std::span<const std::uint16_t> pressures) {
  if (points.size() < 2) return;
  const std::size_t n = points.size() - 1;
  // Pressures count only when there is one for each point; with any other number the stroke keeps
  // an even width.
  const bool pressed = pressures.size() == points.size();
  const bool galaxy = effect == static_cast<int>(model::InkEffect::Galaxy);
  const std::size_t coloured = std::min(n, kMaxColouredSegments);
  for (std::size_t i = 0; i < coloured; ++i) {
    // Dividing by n - 1 gives the last segment t = 1: five points make four segments at 0, 1/3,
    // 2/3 and 1. The maximum avoids a division by zero for a single segment.
    const view::Rgba c = ink_effect_color(effect, static_cast<float>(i) / static_cast<float>(std::max<std::size_t>(n - 1, 1)));
    const float w = pressed ? pressed_width(width, pressures[i + 1]) : std::max(width, kThinnestInk);
    p.line(points[i], points[i + 1], view::Stroke{w, c});
    // A galaxy stroke sparkles every ninth segment.
    if (galaxy && i % 9 == 0)
      p.fill_circle(points[i + 1], std::clamp(width * 0.22f, 0.8f, 2.2f), fixed_colours::kGalaxySparkle);
  }
  // Past the coloured segments the stroke goes on in its last colour.
  const view::Stroke rest{std::max(width, kThinnestInk), ink_effect_color(effect, 1.0f)};
  for (std::size_t i = coloured; i < n; ++i) p.line(points[i], points[i + 1], rest);
}

void paint_ink(view::Painter& p, const model::Shape& shape, const view::RectF& r, float zoom, const model::Theme& theme,
               const BrushLookup& brushes) {
  const std::optional<std::vector<model::InkPoint>> points = model::parse_ink_points(shape.text);
  // Text that does not parse, or fewer than two points, leaves nothing to join, so nothing is
  // painted.
  if (!points || points->size() < 2) return;
  const model::InkStyle style = shape.ink.value_or(model::InkStyle{});
  view::Rgba colour = shape.format.no_line ? fixed_colours::kTransparent
                                           : resolved(shape.line, theme).value_or(fixed_colours::kShapeLine);
  const float width = static_cast<float>(style.stroke_width_px()) * zoom;
  // A highlighter, and any stroke this wide, lets the cells show through at
  // 45 % strength; its colour stays (colours here are not premultiplied).
  if (style.tool == model::InkTool::Highlighter || width > 8.0f)
    colour.a = static_cast<std::uint8_t>(std::lround(colour.a * 0.45));
  std::vector<view::PointF> line;
  line.reserve(points->size());
  // Points are stored relative to the shape's top left corner at zoom 1.
  for (const model::InkPoint& pt : *points)
    line.push_back({r.left + static_cast<float>(pt.x) * zoom, r.top + static_cast<float>(pt.y) * zoom});
  // Texture comes first, then effect, then pressure, then a plain line. A brush that cannot be
  // found does not end the drawing; the stroke falls through to the next style that applies.
  if (style.texture && brushes) {
    if (const std::optional<BrushPixels> brush = brushes(*style.texture)) {
      const std::optional<StampStop> stop =
          stamp_textured_stroke(p, line, brush->image, style.scale, brush->width, brush->height, width, colour);
      if (stop) {
        // A stroke past the stamps' limit goes on plainly from where they stopped.
        const view::Stroke plain{std::max(width, kThinnestInk), colour};
        // The stamps may end in the middle of a segment, so the plain line starts at that exact
        // point, runs to the next stored point and follows the rest from there.
        p.line(stop->at, line[stop->next], plain);
        for (std::size_t i = stop->next; i + 1 < line.size(); ++i) p.line(line[i], line[i + 1], plain);
      }
      return;
    }
  }
  if (style.effect) {
    paint_ink_effect_stroke(p, line, static_cast<int>(*style.effect), width, style.pressure);
    return;
  }
  if (style.pressure.size() == line.size()) {
    // Drawn piece by piece because a polyline has a single width; each piece takes the pressure at
    // its far end.
    for (std::size_t i = 0; i + 1 < line.size(); ++i)
      p.line(line[i], line[i + 1], view::Stroke{pressed_width(width, style.pressure[i + 1]), colour});
    return;
  }
  p.stroke_polyline(line, view::Stroke{width, colour}, {});
}

namespace {

// Sheets are searched in workbook order and the first table of that name wins. The sheet is
// written to the second result only when a table is found, and both pointers belong to the
// workbook.
const model::Table* slicer_table(const model::Workbook& wb, const model::Slicer& s, const model::Sheet** on) {
  for (const auto& sheet : wb.sheets) {
    for (const model::Table& t : sheet->tables) {
      if (t.name == s.table) {
        *on = sheet.get();
        return &t;
      }
    }
  }
  return nullptr;
}

// Collects the distinct texts of the slicer's column in the order they first appear. They are
// compared as displayed, so 1.001 and 1.002 under the format 0.00 make one item. A missing table,
// column or data range gives an empty list.
std::vector<std::string> slicer_item_texts(const model::Workbook& wb, const model::Slicer& s) {
  std::vector<std::string> items;
  const model::Sheet* sheet = nullptr;
  const model::Table* table = slicer_table(wb, s, &sheet);
  if (table == nullptr) return items;
  std::optional<std::size_t> column;
  for (std::size_t i = 0; i < table->columns.size(); ++i) {
    if (core::equals_ascii_ci(table->columns[i].name, s.column)) column = i;
  }
  const std::optional<core::RangeRef> data = table->data_range();
  if (!column || !data) return items;
  // The position within the table is turned into a sheet column: the third column of a table whose
  // data starts at column 3 is column 5.
  const std::uint32_t col = data->start.col + static_cast<std::uint32_t>(*column);
  // The end row is inclusive, so at most 10,000 rows are read. Together with the limit of 1000
  // items this bounds the work, as the items are gathered anew for each layout.
  const std::uint32_t last = std::min(data->end.row, data->start.row + 9'999);
  for (std::uint32_t row = data->start.row; row <= last && items.size() < 1000; ++row) {
    const core::Value v = sheet->value_at(row, col);
    if (v.is_empty()) continue;
    const std::string code(wb.styles.get(sheet->style_at(row, col)).num_fmt.code());
    std::string text = view::cell_display_text(v, code, nullptr, view::DisplayOptions{}, 1e6f, 7.0f).text;
    if (text.empty() || std::find(items.begin(), items.end(), text) != items.end()) continue;
    items.push_back(std::move(text));
  }
  return items;
}

}  // namespace

SlicerLayout lay_out_slicer(const model::Workbook& wb, const model::Slicer& s, const view::RectF& r, float zoom) {
  const float z = zoom;
  SlicerLayout out;
  out.header = view::RectF{r.left, r.top, r.right, r.top + 26 * z};
  out.clear = view::RectF{r.right - 22 * z, r.top + 5 * z, r.right - 6 * z, r.top + 21 * z};
  // At least one column, since the count is used below both as a divisor and for the remainder.
  const std::uint32_t columns = std::max<std::uint32_t>(s.button_columns(), 1);
  const float gap = 3 * z;
  // The margins and the gaps between columns come off before the width is shared out: a panel 212
  // wide with two columns at zoom 1 leaves 200, less a gap of 3, so each button is 98.5 wide. The
  // floors keep a very narrow panel from giving negative widths.
  const float bw = std::max((std::max(r.width() - 12 * z, 1.0f) - gap * static_cast<float>(columns - 1)) /
                                static_cast<float>(columns),
                            1.0f);
  const float bh = 22 * z;
  const std::vector<std::string> items = slicer_item_texts(wb, s);
  for (std::size_t i = 0; i < items.size(); ++i) {
    // Items fill row by row: with three columns, item 5 goes in column 2 of row 1, both counted
    // from 0.
    const float x = r.left + 6 * z + static_cast<float>(i % columns) * (bw + gap);
    const float y = out.header.bottom + 6 * z + static_cast<float>(i / columns) * (bh + gap);
    // The panel does not scroll: a button whose corner falls outside it is left out.
    if (x > r.right || y > r.bottom) break;
    // No selection list means no filter, so every button shows as chosen. A list that is present
    // but empty leaves them all unchosen.
    bool selected = true;
    if (s.selected) {
      selected = std::any_of(s.selected->begin(), s.selected->end(),
                             [&](const std::string& x) { return core::equals_ascii_ci(x, items[i]); });
    }
    out.buttons.push_back(SlicerButton{items[i], view::RectF{x, y, x + bw, y + bh}, selected});
  }
  return out;
}

SlicerPalette slicer_palette(const Palette& pal) {
  // A slicer is chrome standing on the sheet: the panel's ground and its
  // lines, a green header with its caption, the chosen items in the accent.
  return SlicerPalette{view_colour(pal.chrome_bg),     view_colour(pal.separator), view_colour(pal.accent_soft),
                       view_colour(pal.accent_strong), view_colour(pal.accent),    view_colour(pal.input_bg),
                       view_colour(pal.text_secondary), view_colour(pal.hover)};
}

void paint_slicer(view::Painter& p, const view::TextMeasure& measure, const model::Workbook& wb, const model::Slicer& s,
                  const view::RectF& r, float zoom, const Palette& palette) {
  const float z = zoom;
  const SlicerLayout layout = lay_out_slicer(wb, s, r, zoom);
  const SlicerPalette c = slicer_palette(palette);
  const float corner = 4 * z;
  // Painted in layers from the back: the shadow, shifted down by 1.5 at every zoom, then the body,
  // its outline and the header over them.
  view::fill_rounded_rect(p, view::RectF{r.left, r.top + 1.5f, r.right, r.bottom + 1.5f}, corner,
                          fixed_colours::kObjectShadow);
  view::fill_rounded_rect(p, r, corner, c.body);
  view::stroke_rounded_rect(p, r, corner, view::Stroke{1.0f, c.outline});
  // Only the header's top corners are round: its bottom strip is filled square.
  view::fill_rounded_rect(p, layout.header, corner, c.header);
  // At zoom 1 this covers the lowest 4 units of the 26-unit header. The maximum keeps the strip
  // from starting above the header.
  p.fill_rect(view::RectF{layout.header.left, std::max(layout.header.bottom - corner, layout.header.top),
                          layout.header.right, layout.header.bottom},
              c.header);
  const view::FontSpec caption{"ui-bold", 12.5f * z, true, false};
  const view::FontSpec item_font{"ui", 12.0f * z, false, false};
  const view::FontMetrics cm = measure.metrics(caption);
  view::TextRun run;
  // A slicer without a caption shows its column's name.
  run.text = s.caption.empty() ? s.column : s.caption;
  run.font = caption;
  run.width = measure.advance(run.text, caption);
  run.origin = {r.left + 8 * z, (layout.header.top + layout.header.bottom + cm.ascent - cm.descent) / 2};
  run.color = c.caption;
  {
    // A long caption stops short of the clear-filter button.
    view::ClipScope clip(p, view::RectF{r.left, r.top, layout.clear.left - 2 * z, layout.header.bottom});
    // The clip ends with this block, so that it does not cut off the filter icon drawn next.
    p.draw_text(run);
  }
  // The interface's filter icon, in the chosen items' colour while the slicer filters.
  (void)paint_named_icon(p, measure, layout.clear, "filter", s.selected ? c.selected_fill : c.unselected_text);
  const view::FontMetrics im = measure.metrics(item_font);
  for (const SlicerButton& b : layout.buttons) {
    // A button may start inside the panel and reach past its edge, so it is cut to the part
    // inside. The scope closes with each pass, so one button's clip does not limit the next.
    view::ClipScope inside(p, b.rect.intersect(r));
    view::fill_rounded_rect(p, b.rect, 3 * z, b.selected ? c.selected_fill : c.unselected_fill);
    view::TextRun t;
    t.text = b.item;
    t.font = item_font;
    t.width = measure.advance(b.item, item_font);
    t.origin = {b.rect.left + 6 * z, (b.rect.top + b.rect.bottom + im.ascent - im.descent) / 2};
    t.color = b.selected ? c.selected_text : c.unselected_text;
    p.draw_text(t);
  }
}

// Gives the item under the point, or nothing in the header, the margins and the gaps. Edges count
// as inside, and if two buttons both contain the point the earlier one wins.
std::optional<std::string> slicer_button_at(const SlicerLayout& layout, view::PointF p) {
  for (const SlicerButton& b : layout.buttons) {
    if (p.x >= b.rect.left && p.x <= b.rect.right && p.y >= b.rect.top && p.y <= b.rect.bottom) return b.item;
  }
  return std::nullopt;
}

}  // namespace tabloom::gui::objects
