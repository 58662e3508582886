// Sheet objects on printed pages (sparklines, pictures, shapes, charts;
// hidden objects are left off), the job's picture store and the text helpers they share with cells.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "calc/once.h"
#include "chart/render.h"
#include "chart/scene_paint.h"
#include "core/unicode.h"
#include "engine/print/internal/print_job.h"
#include "model/sheet.h"
#include "model/workbook.h"
#include "pdf/fonts.h"
#include "view/decorations.h"
#include "view/text_measure.h"

namespace tabloom::engine::print {

// Draws what floats over or sits inside a block of cells, in one fixed order, under a clip set to
// the block. Positions start in sheet units, are taken relative to the block's top left cell, and
// become page points through the block's factor `f`. The job passed along holds what pages share:
// pictures already decoded, chart scenes and the chart text measure. A picture that cannot be used
// comes back as null and is skipped, while a counter in the store remembers it for the job's
// warnings. Line wrapping takes its width measure as a function, so the same breaking rules serve
// plain PDF fonts and shaped text.
io::PixelDecodeLimits floating_picture_limits() {
  io::PixelDecodeLimits limits;
  limits.max_encoded_bytes = 64u << 20;
  limits.max_width = 65'535;
  limits.max_height = 65'535;
  limits.max_pixels = 60'000'000;
  limits.max_decoder_bytes = 128u << 20;
  return limits;
}

// Pictures inside cells keep the decoder's default limits; only floating ones set their own.
io::PixelDecodeLimits cell_picture_limits() { return io::PixelDecodeLimits{}; }

// Pixels needed to print a length at 150 per inch, rounded up: 72 points give 150, 1 point gives 3
// (2.08 rounded up). The result stays within 1 to 4000, the top being reached at 1920 points.
std::uint32_t print_pixels(float points) {
  const double px = std::ceil(static_cast<double>(points) / 72.0 * 150.0);
  // NaN and infinity must be caught before the cast, which is undefined for NaN. Both ask for one
  // pixel.
  if (!std::isfinite(px)) return 1;
  return static_cast<std::uint32_t>(std::clamp(px, 1.0, 4000.0));
}

// The key is the address and length of the encoded bytes plus the wanted size, not their content,
// so the bytes must stay in place and unchanged while the store is in use. The limits are not in
// the key: callers asking for the same bytes at the same size have to pass the same limits. One
// picture printed at two sizes is decoded twice and takes budget twice.
const io::DecodedPixels* PrintPictures::get(std::span<const std::uint8_t> bytes, const io::PixelDecodeLimits& limits,
                                            std::uint32_t max_w, std::uint32_t max_h) {
  const Key key{bytes.data(), bytes.size(), max_w, max_h};
  if (auto it = decoded_.find(key); it != decoded_.end()) return it->second.get();
  std::unique_ptr<io::DecodedPixels> pixels;
  if (auto decoded = io::decode_image_pixels(bytes, limits, max_w, max_h)) {
    // The size is known only after decoding, so the budget is checked here. A picture that does
    // not fit is dropped without using budget, and a smaller one asked for later can still fit.
    if (used_ + decoded->rgba.size() > budget_) {
      ++over_budget_;
    } else {
      used_ += decoded->rgba.size();
      pixels = std::make_unique<io::DecodedPixels>(std::move(*decoded));
    }
  } else {
    ++unreadable_;
  }
  // Failures are stored as null too, so a bad picture is decoded and counted once per key, however
  // many pages show it. The pixels live behind a unique_ptr, so a returned pointer survives later
  // insertions.
  return decoded_.emplace(key, std::move(pixels)).first->second.get();
}

// The size arrives in points and is scaled to sheet units, so the width comes back in sheet units,
// the space in which chart scenes are laid out. The family must match the one handed to
// `paint_chart_scene`, or text would be measured in one font and drawn in another.
float PdfChartMeasure::measure(std::string_view text, float size, bool bold) const {
  return view::shared_shaping_text().advance(text, view::FontSpec{"Helvetica", size * chart::kSheetUnitsPerPoint, bold, false});
}

// `workbook_ref` has a deleter that does nothing: it lets the chart store take a shared_ptr
// without owning the workbook. The workbook must therefore outlive the job and every copy of that
// pointer.
PrintJob::PrintJob(const model::Workbook& wb)
    : workbook(wb), workbook_ref(&wb, [](const model::Workbook*) {}) {}

namespace {

// False for empty text and for a single character, which is what ends the breaking loop in
// `wrap_text_lines`.
bool utf8_prefix_has_two(std::string_view text) { return core::utf8_prefix(text, 1).size() < text.size(); }

}  // namespace

std::vector<std::string> wrap_text_lines(std::string_view text, pdf::StandardFont font, float size, float max_width) {
  return wrap_text_lines(text, [&](std::string_view s) { return pdf::text_width_points(font, size, s); }, max_width);
}

// Breaks greedily: paragraphs end at '\n', words at single spaces, and a word joins the current
// line while the whole still fits. Empty text gives one empty line, and "a\n" gives two, the
// second empty. Spaces between words are kept, but those at the start of a paragraph vanish,
// because an empty current line is replaced by the next word.
std::vector<std::string> wrap_text_lines(std::string_view text, const std::function<float(std::string_view)>& width,
                                         float max_width) {
  constexpr std::size_t kMaxLines = 2000;
  std::vector<std::string> lines;
  std::size_t start = 0;
  // The loops may run slightly past `kMaxLines` before they notice; the resize at the end trims
  // the surplus.
  while (start <= text.size() && lines.size() <= kMaxLines) {
    const std::size_t end = std::min(text.find('\n', start), text.size());
    const std::string_view paragraph = text.substr(start, end - start);
    std::string current;
    std::size_t w0 = 0;
    // `<=` lets an empty paragraph through once with an empty word, so blank lines are kept.
    while (w0 <= paragraph.size() && lines.size() <= kMaxLines) {
      const std::size_t w1 = std::min(paragraph.find(' ', w0), paragraph.size());
      const std::string_view word = paragraph.substr(w0, w1 - w0);
      std::string candidate = current.empty() ? std::string(word) : current + " " + std::string(word);
      // A word too wide for any line is first set alone on a line, then cut by the loop below.
      if (!current.empty() && width(candidate) > max_width) {
        lines.push_back(std::move(current));
        current = std::string(word);
      } else {
        current = std::move(candidate);
      }
      // An overlong line is broken between characters: the longest prefix that fits, one character at least.
      while (width(current) > max_width && utf8_prefix_has_two(current) && lines.size() <= kMaxLines) {
        // With a limit of 10 and characters 4 wide, "abcde" gives "ab" and "cd", and "e" stays in
        // `current`, where the next word may join it. `cut > 0` guarantees progress: a lone
        // character wider than the limit still gets its line.
        std::size_t pos = 0;
        std::size_t cut = 0;
        while (pos < current.size()) {
          std::size_t next = pos;
          core::decode_utf8(current, next);
          // The whole prefix is measured each time instead of adding up characters, since shaping
          // can make a run's width differ from the sum of its parts.
          if (cut > 0 && width(std::string_view(current).substr(0, next)) > max_width) break;
          cut = next;
          pos = next;
        }
        lines.push_back(current.substr(0, cut));
        current.erase(0, cut);
      }
      if (w1 >= paragraph.size()) break;
      w0 = w1 + 1;
    }
    lines.push_back(std::move(current));
    if (end >= text.size()) break;
    start = end + 1;
  }
  if (lines.size() > kMaxLines) lines.resize(kMaxLines);
  return lines;
}

namespace {

struct SheetBounds {
  double left, top, right, bottom;
};

struct PageRect {
  float x, y, w, h;
};

// Spans include their last row and column, so the far edges are the offsets of the line after it.
SheetBounds block_bounds(const model::Sheet& sheet, const PageBlock& b) {
  return {sheet.col_offset(b.cols.first), sheet.row_offset(b.rows.first), sheet.col_offset(b.cols.second + 1),
          sheet.row_offset(b.rows.second + 1)};
}

// The object's rectangle on the page, none when it misses the block.
std::optional<PageRect> object_rect(const model::Sheet& sheet, const model::Anchor& a, const SheetBounds& sb,
                                    const PageBlock& b) {
  // All of this is in sheet units; only the returned rectangle is in points. With `sb.left` 100,
  // `f` 0.75 and x 140, the object lands 30 points right of `b.x`.
  const double x = sheet.col_offset(a.cell.col) + a.dx;
  const double y = sheet.row_offset(a.cell.row) + a.dy;
  const double w = std::max<double>(a.width, 0);
  const double h = std::max<double>(a.height, 0);
  // The tests are written so that NaN fails them as well. An object that only touches the block's
  // edge counts as missing it. The rectangle is not cut to the block, so an object across two
  // pages keeps its full size on both and the clip shows the right part of each.
  if (!(w > 0) || !(h > 0) || !(x < sb.right && sb.left < x + w && y < sb.bottom && y + h > sb.top)) return std::nullopt;
  return PageRect{b.x + static_cast<float>(x - sb.left) * b.f, b.y + static_cast<float>(y - sb.top) * b.f,
                  static_cast<float>(w) * b.f, static_cast<float>(h) * b.f};
}

chart::Rgba chart_rgba(view::Rgba c) { return chart::Rgba{c.r, c.g, c.b, c.a}; }

// Each sparkline's source is evaluated as a formula at its own cell, giving an array or a single
// value. Anything that is not a number becomes an empty entry, so the later points keep their
// positions.
void paint_sparklines(view::Painter& painter, PrintJob& job, std::size_t sheet_index, const model::Sheet& sheet,
                      const PageBlock& b, const SheetBounds& sb) {
  const core::RangeRef range = core::RangeRef::make(b.rows.first, b.cols.first, b.rows.second, b.cols.second);
  for (const model::Sparkline& s : sheet.sparklines) {
    if (!range.contains(s.cell.row, s.cell.col)) continue;
    const core::Value v = calc::evaluate_formula_text(job.workbook, sheet_index, s.cell.row, s.cell.col, s.source);
    std::vector<std::optional<double>> values;
    auto add = [&](const core::Value& x) {
      values.push_back(x.is_number() ? std::optional<double>(x.number_value()) : std::nullopt);
    };
    if (v.is_array()) {
      const core::Array& a = v.array_value();
      // At most 10,000 points are read, which bounds the work for a source that spans whole
      // columns.
      const std::uint64_t n = std::min<std::uint64_t>(a.cell_count(), 10'000);
      for (std::uint64_t i = 0; i < n; ++i) add(a.at(i));
    } else {
      add(v);
    }
    view::Rgba colour = view::resolve_color_or(s.color, job.workbook.theme, view::Rgba{21, 96, 130, 255});
    colour.a = 255;
    const float x = b.x + static_cast<float>(sheet.col_offset(s.cell.col) - sb.left) * b.f;
    const float y = b.y + static_cast<float>(sheet.row_offset(s.cell.row) - sb.top) * b.f;
    const float w = sheet.col_width(s.cell.col) * b.f;
    const float h = sheet.row_height(s.cell.row) * b.f;
    // A zero row height or column width leaves nothing to draw, and the scene needs a real size.
    if (!(w > 0) || !(h > 0)) continue;
    // Dividing by `b.f` takes the size back to sheet units: a column 64 units wide is 48 points at
    // 0.75 and 64 again here. The scene is laid out unscaled and `b.f` is applied once, when
    // painting.
    const chart::ChartScene scene =
        chart::render_sparkline(s.kind, values, chart_rgba(colour), s.markers, w / b.f, h / b.f);
    chart::paint_chart_scene(painter, scene, {x, y, b.f}, job.chart_measure, chart::SceneFonts::single("Helvetica"));
  }
}

void paint_pictures(view::Painter& painter, PrintJob& job, const model::Sheet& sheet, const PageBlock& b,
                    const SheetBounds& sb) {
  for (const model::Image& image : sheet.images) {
    if (image.hidden) continue;
    const std::optional<PageRect> r = object_rect(sheet, image.anchor, sb, b);
    if (!r) continue;
    // The size asked for is that of the whole picture, not of the part this page shows, so a
    // picture cut by a page break has the same key on both pages and is decoded once.
    const io::DecodedPixels* px =
        job.pictures.get(image.bytes(), floating_picture_limits(), print_pixels(r->w), print_pixels(r->h));
    if (px == nullptr) continue;
    painter.draw_image(view::RectF{r->x, r->y, r->x + r->w, r->y + r->h},
                       view::ImageView{px->rgba.data(), static_cast<int>(px->width), static_cast<int>(px->height)});
  }
}

// Takes the corners without repeating the first; the outline is closed here by appending it. The
// fill goes first so that the outline lies over its edge.
void polygon_with_outline(view::Painter& painter, std::vector<view::PointF> points, std::optional<view::Rgba> fill,
                          std::optional<view::Stroke> stroke) {
  if (fill) painter.fill_simple_polygon(points, *fill);
  if (stroke && points.size() >= 2) {
    points.push_back(points.front());
    painter.stroke_polyline(points, *stroke, {});
  }
}

// Two factors are at work: `scale` turns the font's point size into its printed size (11 points at
// 0.5 print as 5.5), and `f` turns insets in sheet units into points. Text boxes default to top
// left, other shapes to the middle.
void paint_shape_text(view::Painter& painter, const model::Shape& shape, const PageRect& r, float f, float scale,
                      const model::Theme& theme) {
  const model::ShapeFormat& fmt = shape.format;
  const float size = std::clamp(fmt.font_size.value_or(11.0f), 1.0f, 4000.0f) * scale;
  const std::string family = fmt.font.value_or("Calibri");
  const view::FontSpec font{family, size, fmt.bold, fmt.italic};
  const auto width = [&](std::string_view s) { return view::shared_shaping_text().advance(s, font); };
  const view::Rgba colour = fmt.text_color ? view::resolve_color_or(*fmt.text_color, theme, view::kBlack) : view::kBlack;
  const bool box = shape.kind == model::ShapeKind::TextBox;
  const model::ShapeTextAlign align = fmt.align.value_or(box ? model::ShapeTextAlign::Left : model::ShapeTextAlign::Center);
  const model::ShapeTextAnchor anchor =
      fmt.anchor.value_or(box ? model::ShapeTextAnchor::Top : model::ShapeTextAnchor::Middle);
  // The inset is 2 units on each side. The floor of one font size keeps the limit positive in a
  // shape narrower than its insets.
  std::vector<std::string> lines = wrap_text_lines(shape.text, width, std::max(r.w - 4 * f, size));
  if (lines.size() > 500) lines.resize(500);
  // For two lines of size 10 in a shape at y 100 and 60 high, the text is 24 high, starts at 118
  // when centred, and has baselines at 126 and 138. Text taller than the shape runs out of it, as
  // only the block's clip applies.
  const float bh = static_cast<float>(lines.size()) * size * 1.2f;
  const float top = anchor == model::ShapeTextAnchor::Top      ? r.y + 2 * f
                    : anchor == model::ShapeTextAnchor::Middle ? r.y + (r.h - bh) / 2
                                                               : r.y + r.h - 2 * f - bh;
  float baseline = top + size * 0.8f;
  for (const std::string& line : lines) {
    const float lw = width(line);
    const float x = align == model::ShapeTextAlign::Left     ? r.x + 2 * f
                    : align == model::ShapeTextAlign::Center ? r.x + (r.w - lw) / 2
                                                             : r.x + r.w - 2 * f - lw;
    view::TextRun run;
    run.text = line;
    run.font = font;
    run.origin = view::PointF{x, baseline};
    run.width = lw;
    run.color = colour;
    painter.draw_text(run);
    baseline += size * 1.2f;
  }
}

// Shapes are painted in the sheet's order, so later ones cover earlier ones, each with its text
// directly over it. Fill and outline are both optional, and `no_line` wins over a line colour.
void paint_shapes(view::Painter& painter, PrintJob& job, const model::Sheet& sheet, const PageBlock& b,
                  const SheetBounds& sb, float scale) {
  const model::Theme& theme = job.workbook.theme;
  for (const model::Shape& shape : sheet.shapes) {
    if (shape.hidden) continue;
    const std::optional<PageRect> found = object_rect(sheet, shape.anchor, sb, b);
    if (!found) continue;
    const PageRect r = *found;
    std::optional<view::Rgba> fill;
    if (auto c = shape.fill.resolve(theme)) fill = view::Rgba{c->r, c->g, c->b, 255};
    std::optional<view::Stroke> stroke;
    if (auto c = shape.line.resolve(theme); c && !shape.format.no_line)
      stroke = view::Stroke{std::max(0.75f * b.f, 0.25f), view::Rgba{c->r, c->g, c->b, 255}};
    switch (shape.kind) {
      case model::ShapeKind::Ellipse: {
        std::vector<view::PointF> points;
        // A polygon of 72 corners, 5 degrees apart, stands in for the curve.
        for (int k = 0; k < 72; ++k) {
          const double a = 2 * std::numbers::pi * k / 72;
          points.push_back({r.x + r.w / 2 + r.w / 2 * static_cast<float>(std::cos(a)),
                            r.y + r.h / 2 + r.h / 2 * static_cast<float>(std::sin(a))});
        }
        polygon_with_outline(painter, std::move(points), fill, stroke);
        break;
      }
      case model::ShapeKind::Triangle:
        polygon_with_outline(painter, {{r.x + r.w / 2, r.y}, {r.x + r.w, r.y + r.h}, {r.x, r.y + r.h}}, fill, stroke);
        break;
      case model::ShapeKind::Line:
      case model::ShapeKind::Arrow: {
        // A line takes its outline colour, else its fill, else black, and runs from the top left
        // to the bottom right of its rectangle.
        const view::Rgba colour = stroke ? stroke->color : fill.value_or(view::kBlack);
        painter.line({r.x, r.y}, {r.x + r.w, r.y + r.h}, view::Stroke{std::max(b.f, 0.3f), colour});
        if (shape.kind == model::ShapeKind::Arrow) {
          // `a` is the angle of the diagonal. The head's two back corners lie 8 units from the
          // tip, 0.4 radians to either side of the shaft, so it turns with the line.
          const float a = std::atan2(r.h, r.w);
          const float len = 8 * b.f;
          const view::PointF head[] = {{r.x + r.w, r.y + r.h},
                                       {r.x + r.w - len * std::cos(a + 0.4f), r.y + r.h - len * std::sin(a + 0.4f)},
                                       {r.x + r.w - len * std::cos(a - 0.4f), r.y + r.h - len * std::sin(a - 0.4f)}};
          painter.fill_polygon(head, colour);
        }
        break;
      }
      // Text boxes and any kind without its own case are drawn as their rectangle.
      default:
        polygon_with_outline(painter, {{r.x, r.y}, {r.x + r.w, r.y}, {r.x + r.w, r.y + r.h}, {r.x, r.y + r.h}}, fill,
                             stroke);
        break;
    }
    if (!shape.text.empty() && shape.kind != model::ShapeKind::Ink && shape.kind != model::ShapeKind::Icon)
      paint_shape_text(painter, shape, r, b.f, scale, theme);
  }
}

// The scene is built at the anchor's own size in sheet units, so its layout does not depend on the
// print scale, which enters only through `b.f` when it is painted.
void paint_charts(view::Painter& painter, PrintJob& job, std::size_t sheet_index, const model::Sheet& sheet,
                  const PageBlock& b, const SheetBounds& sb) {
  for (const model::Chart& c : sheet.charts) {
    if (c.hidden) continue;
    const std::optional<PageRect> r = object_rect(sheet, c.anchor, sb, b);
    if (!r) continue;
    const std::shared_ptr<const chart::ChartScene> scene = job.charts.scene(
        job.workbook_ref, sheet_index, c, std::max(c.anchor.width, 0.0f), std::max(c.anchor.height, 0.0f), job.chart_measure);
    if (scene) chart::paint_chart_scene(painter, *scene, {r->x, r->y, b.f}, job.chart_measure, chart::SceneFonts::single("Helvetica"));
  }
}

}  // namespace

void paint_sheet_objects(view::Painter& painter, PrintJob& job, std::size_t sheet_index, const model::Sheet& sheet,
                         const PageBlock& block) {
  if (!(block.width > 0) || !(block.height > 0)) return;
  const SheetBounds sb = block_bounds(sheet, block);
  // `f` is 0.75 points per sheet unit at full size, so this recovers the print scale: 0.375 gives
  // 0.5.
  const float scale = block.f / 0.75f;
  // The clip lasts until the function returns and covers all four calls. Their order is the
  // stacking order, with charts on top.
  view::ClipScope clip(painter, view::RectF{block.x, block.y, block.x + block.width, block.y + block.height});
  paint_sparklines(painter, job, sheet_index, sheet, block, sb);
  paint_pictures(painter, job, sheet, block, sb);
  paint_shapes(painter, job, sheet, block, sb, scale);
  paint_charts(painter, job, sheet_index, sheet, block, sb);
}

}  // namespace tabloom::engine::print
