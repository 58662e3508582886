// The PDF writer: drawing operations into content streams and the file's
// objects, cross-reference table and trailer.
#include "pdf/document.h"
#include "pdf/internal/append.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "core/unicode.h"
#include "pdf/internal/embedded_fonts.h"

namespace tabloom::pdf {
namespace {

using internal::append_uint;

// Magnitude limit applied in append_pdf_number. It also keeps the cast to long long in range and
// the fixed-notation text well inside the 32-byte buffer.
constexpr float kMaxNumber = 10'000'000.0f;

// The finite test comes first because std::clamp gives no usable bound for NaN.
float clamp_dimension(float v, float fallback) {
  if (!std::isfinite(v)) return fallback;
  return std::clamp(v, 3.0f, 14400.0f);
}

// Zero is a legal PDF line width, meaning the thinnest line the device can draw, so an unusable
// width still leaves a visible stroke.
float sane_width(float w) { return std::isfinite(w) && w > 0 ? w : 0.0f; }

bool finite(float a) { return std::isfinite(a); }

// Peels off one argument per step and ends at the single-float overload, which therefore has to be
// declared first.
template <typename... T>
bool finite(float a, T... rest) {
  return std::isfinite(a) && finite(rest...);
}

// Appends numbers separated by single spaces.
void append_numbers(std::string& out, std::initializer_list<float> values) {
  bool first = true;
  for (float v : values) {
    if (!first) out += ' ';
    first = false;
    append_pdf_number(out, v);
  }
}

// Emits one open subpath: "m" for the first point, "l" for the others. Each operator carries a
// trailing space, so callers can append "S" or "h" directly. Subtracting from page_height turns
// top-down y into PDF's bottom-up y: on a 792-point page, y = 100 becomes 692.
void append_path(std::string& out, std::span<const PdfPoint> points, float page_height) {
  for (std::size_t i = 0; i < points.size(); ++i) {
    append_numbers(out, {points[i].x, page_height - points[i].y});
    out += i == 0 ? " m " : " l ";
  }
}

bool points_finite(std::span<const PdfPoint> points) {
  return std::all_of(points.begin(), points.end(), [](const PdfPoint& p) { return finite(p.x, p.y); });
}

// Both false would give " S", so callers must make sure that at least one is set; polygon and
// circle return early otherwise.
const char* paint_operator(bool fill, bool stroke) {
  if (!fill) return " S";
  return stroke ? " B" : " f";
}

// Characters 0x80..0x9F of WinAnsi, by code point.
constexpr std::pair<char32_t, unsigned char> kWinAnsiHigh[] = {
    {0x20AC, 0x80}, {0x201A, 0x82}, {0x0192, 0x83}, {0x201E, 0x84}, {0x2026, 0x85}, {0x2020, 0x86},
    {0x2021, 0x87}, {0x02C6, 0x88}, {0x2030, 0x89}, {0x0160, 0x8A}, {0x2039, 0x8B}, {0x0152, 0x8C},
    {0x017D, 0x8E}, {0x2018, 0x91}, {0x2019, 0x92}, {0x201C, 0x93}, {0x201D, 0x94}, {0x2022, 0x95},
    {0x2013, 0x96}, {0x2014, 0x97}, {0x02DC, 0x98}, {0x2122, 0x99}, {0x0161, 0x9A}, {0x203A, 0x9B},
    {0x0153, 0x9C}, {0x017E, 0x9E}, {0x0178, 0x9F},
};

// The WinAnsi byte, or 0 when the encoding has none.
unsigned char win_ansi_byte(char32_t cp) {
  // In these two ranges the WinAnsi byte equals the code point. The lowest byte returned is 0x20,
  // which leaves 0 free to mean "no such character".
  if ((cp >= 0x20 && cp <= 0x7E) || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<unsigned char>(cp);
  if (cp == '\t') return ' ';
  for (const auto& [code, byte] : kWinAnsiHigh) {
    if (code == cp) return byte;
  }
  return 0;
}

// Parentheses and backslash would otherwise end or alter the literal. Other bytes outside
// printable ASCII become exactly three octal digits, so a digit that follows is not read as part
// of the escape: 0xE9 is written as \351.
void append_literal_byte(std::string& out, unsigned char b) {
  if (b == '(' || b == ')' || b == '\\') {
    out += '\\';
    out += static_cast<char>(b);
  } else if (b < 0x20 || b > 0x7E) {
    out += '\\';
    out += static_cast<char>('0' + (b >> 6));
    out += static_cast<char>('0' + ((b >> 3) & 7));
    out += static_cast<char>('0' + (b & 7));
  } else {
    out += static_cast<char>(b);
  }
}

// Appends the literal string and returns how many characters printed as "?".
std::size_t append_literal(std::string& out, std::string_view utf8) {
  std::size_t replaced = 0;
  out += '(';
  // There is no increment here: decode_utf8 moves pos past each character it reads.
  for (std::size_t pos = 0; pos < utf8.size();) {
    const unsigned char b = win_ansi_byte(core::decode_utf8(utf8, pos));
    if (b == 0) ++replaced;
    append_literal_byte(out, b == 0 ? '?' : b);
  }
  out += ')';
  return replaced;
}

// Writes the low 16 bits as four digits, highest first; higher bits are masked away, so callers
// split larger code points beforehand.
void append_hex4(std::string& out, unsigned v) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  for (int shift = 12; shift >= 0; shift -= 4) out += kHex[(v >> shift) & 0xF];
}

}  // namespace

void append_pdf_number(std::string& out, float value) {
  float v = std::isfinite(value) ? std::clamp(value, -kMaxNumber, kMaxNumber) : 0.0f;
  // Rounding comes before the integer test, so a value such as -0.0004 takes the integer branch
  // and prints "0", not "-0.000".
  const float r = std::round(v * 1000.0f) / 1000.0f;
  char buf[32];
  if (r == std::trunc(r)) {
    auto res = std::to_chars(buf, buf + sizeof buf, static_cast<long long>(r));
    out.append(buf, res.ptr);
    return;
  }
  // Fixed notation is required because PDF numbers have no exponent form. 12.5 is first written as
  // "12.500", then the loop below strips the trailing zeros to leave "12.5".
  auto res = std::to_chars(buf, buf + sizeof buf, static_cast<double>(r), std::chars_format::fixed, 3);
  char* end = res.ptr;
  while (end > buf && end[-1] == '0') --end;
  if (end > buf && end[-1] == '.') --end;
  out.append(buf, end);
}

std::string pdf_number(float value) {
  std::string out;
  append_pdf_number(out, value);
  return out;
}

std::string pdf_color(PdfColor color, bool stroke) {
  std::string out;
  // PDF colour components run from 0 to 1, so 255 becomes 1 and 128 becomes 0.502.
  append_numbers(out, {color.r / 255.0f, color.g / 255.0f, color.b / 255.0f});
  out += stroke ? " RG" : " rg";
  return out;
}

std::string dash_array(std::span<const float> dashes) {
  // Only these first eight values are examined, so a non-finite ninth value has no effect.
  const std::span<const float> used = dashes.first(std::min<std::size_t>(dashes.size(), 8));
  bool visible = false;
  for (float d : used) {
    if (!std::isfinite(d)) return {};
    // Visibility is judged after the same rounding to thousandths that the output gets. {0.0004,
    // 0} would print as "0 0", and PDF does not allow a dash array made up of zeros, so it counts
    // as solid.
    if (std::round(std::min(std::max(d, 0.0f), kMaxNumber) * 1000.0f) > 0) visible = true;
  }
  if (!visible) return {};
  std::string out;
  for (std::size_t i = 0; i < used.size(); ++i) {
    if (i > 0) out += ' ';
    append_pdf_number(out, std::max(used[i], 0.0f));
  }
  return out;
}

unsigned char to_win_ansi(char32_t cp) {
  const unsigned char b = win_ansi_byte(cp);
  return b == 0 ? '?' : b;
}

bool win_ansi_shows(char32_t cp) { return win_ansi_byte(cp) != 0; }

namespace {

// The text as a hexadecimal UTF-16BE string with its byte order mark.
void append_utf16_string(std::string& out, std::string_view utf8) {
  out += "<FEFF";
  for (std::size_t pos = 0; pos < utf8.size();) {
    const char32_t cp = core::decode_utf8(utf8, pos);
    // Code points past the 16-bit range need a surrogate pair. For U+1F600, v is 0xF600, which
    // gives D83D and then DE00.
    if (cp >= 0x10000) {
      const char32_t v = cp - 0x10000;
      append_hex4(out, 0xD800 + (v >> 10));
      append_hex4(out, 0xDC00 + (v & 0x3FF));
    } else {
      append_hex4(out, cp);
    }
  }
  out += '>';
}

}  // namespace

std::string pdf_literal_string(std::string_view utf8) {
  std::string out;
  append_literal(out, utf8);
  return out;
}

std::string pdf_text_string(std::string_view utf8) {
  // The cut is made before the ASCII test, so a character beyond the limit cannot force the longer
  // hexadecimal form.
  const std::string_view cut = core::utf8_prefix(utf8, 1024);
  const bool printable = std::all_of(cut.begin(), cut.end(), [](char c) { return c >= 0x20 && c <= 0x7E; });
  if (printable) return pdf_literal_string(cut);
  std::string out;
  append_utf16_string(out, cut);
  return out;
}

// Alternates between repeated runs and literal stretches, each at most 128 bytes long. A run is
// stored as 257 - c and the byte, a literal as its length minus one and the bytes. A A A B becomes
// 254 A, 0 B, 128.
std::vector<std::uint8_t> run_length_encode(std::span<const std::uint8_t> data) {
  std::vector<std::uint8_t> out;
  out.reserve(data.size() / 2 + 16);
  const std::size_t n = data.size();
  auto run_at = [&](std::size_t i) {
    std::size_t c = 1;
    while (i + c < n && c < 128 && data[i + c] == data[i]) ++c;
    return c;
  };
  std::size_t i = 0;
  while (i < n) {
    const std::size_t c = run_at(i);
    if (c >= 2) {
      out.push_back(static_cast<std::uint8_t>(257 - c));
      out.push_back(data[i]);
      i += c;
      continue;
    }
    const std::size_t start = i;
    while (i < n && i - start < 128) {
      // Only three equal bytes end a literal; a pair stays inside, since splitting there would
      // save nothing. A B B C is therefore one literal: 3 A B B C. The first byte needs no test
      // because run_at has just found no repeat at it.
      if (i > start && i + 2 < n && data[i] == data[i + 1] && data[i] == data[i + 2]) break;
      ++i;
    }
    out.push_back(static_cast<std::uint8_t>(i - start - 1));
    out.insert(out.end(), data.begin() + static_cast<std::ptrdiff_t>(start), data.begin() + static_cast<std::ptrdiff_t>(i));
  }
  out.push_back(128);
  return out;
}

std::shared_ptr<const PdfImage> make_pdf_image(std::span<const std::uint8_t> rgba, std::uint32_t width,
                                               std::uint32_t height) {
  // Widened to 64 bits before multiplying, so large dimensions cannot wrap around and slip past
  // the limit below. That limit in turn bounds 4 * pixels.
  const std::uint64_t pixels = std::uint64_t{width} * height;
  if (pixels == 0 || pixels > kMaxImagePixels || rgba.size() < 4 * pixels) return nullptr;
  auto image = std::make_shared<PdfImage>();
  image->width = width;
  image->height = height;
  image->rgb.reserve(3 * pixels);
  image->alpha.reserve(pixels);
  bool opaque = true;
  for (std::uint64_t p = 0; p < pixels; ++p) {
    const std::uint8_t* px = rgba.data() + 4 * p;
    image->rgb.insert(image->rgb.end(), px, px + 3);
    image->alpha.push_back(px[3]);
    opaque = opaque && px[3] == 255;
  }
  // An empty alpha vector is how a fully opaque picture is marked, so no mask has to be stored for
  // it.
  if (opaque) image->alpha = {};
  return image;
}

PdfPage::PdfPage(float width, float height) : width_(width), height_(height) {}

bool PdfPage::push_op(std::string_view op) {
  // The size is tested before appending, so an operation goes in whole or not at all, and the
  // stream may pass the limit by the last one accepted. Callers use the result to avoid recording
  // resources for refused text.
  if (content_.size() > kMaxContentBytes) {
    ++dropped_operations_;
    return false;
  }
  content_ += op;
  content_ += '\n';
  return true;
}

void PdfPage::save_state() {
  // Written directly rather than through push_op: a full stream must still take "q" and "Q", or
  // saves and restores would stop matching.
  content_ += "q\n";
  if (depth_ < std::numeric_limits<std::uint32_t>::max()) ++depth_;
}

void PdfPage::restore_state() {
  // A "Q" without a matching "q" is invalid in a content stream, so surplus calls do nothing.
  if (depth_ == 0) return;
  content_ += "Q\n";
  --depth_;
}

void PdfPage::clip_rect(float x, float y, float w, float h) {
  // An unusable size becomes an empty clip instead of skipping the operation, so later drawing is
  // hidden rather than left unclipped.
  w = std::isfinite(w) ? std::max(w, 0.0f) : 0.0f;
  h = std::isfinite(h) ? std::max(h, 0.0f) : 0.0f;
  std::string op;
  append_numbers(op, {x, height_ - (y + h), w, h});
  // "W" intersects the clip with this path and "n" ends the path without painting. The clip lasts
  // until the enclosing state is restored, so bracket this call with save_state and restore_state.
  op += " re W n";
  push_op(op);
}

void PdfPage::fill_rect(float x, float y, float w, float h, PdfColor color) {
  if (!finite(x, y, w, h) || !(w > 0) || !(h > 0)) return;
  std::string op = pdf_color(color, false);
  op += '\n';
  // PDF places a rectangle by its lower-left corner, hence y + h: on a 792-point page, y = 100 and
  // h = 20 give 672.
  append_numbers(op, {x, height_ - (y + h), w, h});
  op += " re f";
  push_op(op);
}

void PdfPage::stroke_rect(float x, float y, float w, float h, PdfColor color, float line_width) {
  if (!finite(x, y, w, h)) return;
  std::string op = pdf_color(color, true);
  op += '\n';
  append_pdf_number(op, sane_width(line_width));
  // The dash pattern is reset explicitly because one set by an earlier dashed line stays in the
  // graphics state.
  op += " w [] 0 d\n";
  append_numbers(op, {x, height_ - (y + h), w, h});
  op += " re S";
  push_op(op);
}

void PdfPage::line(float x1, float y1, float x2, float y2, PdfColor color, float line_width) {
  dashed_line(x1, y1, x2, y2, color, line_width, {});
}

void PdfPage::dashed_line(float x1, float y1, float x2, float y2, PdfColor color, float line_width,
                          std::span<const float> dashes) {
  if (!finite(x1, y1, x2, y2)) return;
  std::string op = pdf_color(color, true);
  op += '\n';
  append_pdf_number(op, sane_width(line_width));
  op += " w [";
  op += dash_array(dashes);
  op += "] 0 d\n";
  append_numbers(op, {x1, height_ - y1});
  op += " m ";
  append_numbers(op, {x2, height_ - y2});
  op += " l S";
  push_op(op);
}

void PdfPage::polyline(std::span<const PdfPoint> points, float line_width, PdfColor color,
                       std::span<const float> dashes) {
  if (points.size() < 2 || !points_finite(points)) return;
  std::string op = pdf_color(color, true);
  op += '\n';
  append_pdf_number(op, sane_width(line_width));
  op += " w [";
  op += dash_array(dashes);
  op += "] 0 d 1 j\n";
  append_path(op, points, height_);
  op += 'S';
  push_op(op);
}

void PdfPage::polygon(std::span<const PdfPoint> points, std::optional<PdfColor> fill,
                      std::optional<PdfStroke> stroke) {
  if (points.size() < 2 || (!fill && !stroke) || !points_finite(points)) return;
  std::string op;
  // Fill and stroke colours are separate state in PDF, so both can be set ahead of the one path
  // that is painted once.
  if (fill) op += pdf_color(*fill, false) + '\n';
  if (stroke) {
    op += pdf_color(stroke->color, true);
    op += '\n';
    append_pdf_number(op, sane_width(stroke->width));
    op += " w [] 0 d 1 j\n";
  }
  append_path(op, points, height_);
  op += 'h';
  op += paint_operator(fill.has_value(), stroke.has_value());
  push_op(op);
}

void PdfPage::circle(float cx, float cy, float radius, std::optional<PdfColor> fill,
                     std::optional<PdfStroke> stroke) {
  if (!finite(cx, cy, radius) || !(radius > 0) || (!fill && !stroke)) return;
  std::string op;
  if (fill) op += pdf_color(*fill, false) + '\n';
  if (stroke) {
    op += pdf_color(stroke->color, true);
    op += '\n';
    append_pdf_number(op, sane_width(stroke->width));
    op += " w [] 0 d\n";
  }
  const float r = radius;
  // The usual factor for approximating a quarter circle with a cubic Bézier curve: with radius 100
  // the control points lie about 55.23 from the axis points. Four such curves follow, starting and
  // ending at the rightmost point.
  const float k = r * 0.5522848f;
  const float y = height_ - cy;
  append_numbers(op, {cx + r, y});
  op += " m ";
  append_numbers(op, {cx + r, y + k, cx + k, y + r, cx, y + r});
  op += " c ";
  append_numbers(op, {cx - k, y + r, cx - r, y + k, cx - r, y});
  op += " c ";
  append_numbers(op, {cx - r, y - k, cx - k, y - r, cx, y - r});
  op += " c ";
  append_numbers(op, {cx + k, y - r, cx + r, y - k, cx + r, y});
  op += " c h";
  op += paint_operator(fill.has_value(), stroke.has_value());
  push_op(op);
}

void PdfPage::text(float x, float y, float size, StandardFont font, PdfColor color, std::string_view utf8) {
  rotated_text(x, y, size, font, color, utf8, 0.0f);
}

void PdfPage::rotated_text(float x, float y, float size, StandardFont font, PdfColor color, std::string_view utf8,
                           float angle) {
  if (utf8.empty() || !finite(size, x, y) || !(size > 0)) return;
  const std::size_t index = static_cast<std::size_t>(font);
  // Guards the fonts_used_ index below against an enum value outside the standard fonts.
  if (index >= kStandardFontCount) return;
  if (!std::isfinite(angle)) angle = 0;
  const float c = angle == 0 ? 1.0f : std::cos(angle);
  const float s = angle == 0 ? 0.0f : std::sin(angle);
  std::string op = "BT\n";
  op += pdf_color(color, false);
  op += "\n/F";
  append_uint(op, index + 1);
  op += ' ';
  append_pdf_number(op, std::min(size, 10000.0f));
  op += " Tf\n";
  // The sign of s follows from the flipped y axis. At a quarter turn c is 0 and s is 1, so the
  // baseline direction is (0, -1) in PDF space: down the page, which is clockwise.
  append_numbers(op, {c, -s, s, c, x, height_ - y});
  op += " Tm\n";
  const std::size_t replaced = append_literal(op, utf8);
  op += " Tj\nET";
  // Font use and replacement counts are recorded only once the text is in the stream, so refused
  // text affects neither.
  if (push_op(op)) {
    fonts_used_[index] = true;
    replaced_characters_ += replaced;
  }
}

void PdfPage::draw_image(float x, float y, float w, float h, std::span<const std::uint8_t> rgba,
                         std::uint32_t pixel_width, std::uint32_t pixel_height) {
  if (!finite(x, y, w, h) || !(w > 0) || !(h > 0)) return;
  draw_shared_image(x, y, w, h, make_pdf_image(rgba, pixel_width, pixel_height));
}

void PdfPage::draw_shared_image(float x, float y, float w, float h, std::shared_ptr<const PdfImage> image) {
  if (!image || !finite(x, y, w, h) || !(w > 0) || !(h > 0)) return;
  // Checked ahead of push_op so that a refused drawing does not leave an unused picture in
  // images_.
  if (content_.size() > kMaxContentBytes) {
    ++dropped_operations_;
    return;
  }
  std::size_t position = 0;
  while (position < images_.size() && images_[position] != image) ++position;
  if (position == images_.size()) images_.push_back(std::move(image));
  std::string op = "q ";
  // An image fills the unit square, so this matrix scales it to w × h and moves it to its
  // lower-left corner. The surrounding q and Q keep the matrix from affecting later operations.
  append_numbers(op, {w, 0, 0, h, x, height_ - (y + h)});
  op += " cm /Im";
  append_uint(op, position + 1);
  op += " Do Q";
  push_op(op);
}

PdfPage& PdfDocument::add_page(float width, float height) {
  // One font collection is shared by all pages of the document, so a font index or glyph code
  // means the same on each. A page constructed on its own has none, and glyph_text then returns
  // false.
  if (!embedded_) embedded_ = std::make_shared<internal::EmbeddedFonts>();
  PdfPage& page = pages_.emplace_back(clamp_dimension(width, 612.0f), clamp_dimension(height, 792.0f));
  page.embedded_ = embedded_;
  return page;
}

bool PdfPage::glyph_text(float x, float y, float size, PdfColor color, float angle, std::span<const PdfGlyphRun> runs) {
  if (!embedded_ || !finite(size, x, y) || !(size > 0)) return false;
  if (!std::isfinite(angle)) angle = 0;
  size = std::min(size, 10000.0f);
  const float c = angle == 0 ? 1.0f : std::cos(angle);
  const float s = angle == 0 ? 0.0f : std::sin(angle);
  std::string op = "BT\n";
  op += pdf_color(color, false);
  op += '\n';
  // Held back until the first usable font and written once. Repeating it for a later run would
  // send the text position back to the start, while `at` carries on across runs.
  std::string matrix;
  append_numbers(matrix, {c, -s, s, c, x, height_ - y});
  matrix += " Tm\n";
  bool whole = true;
  bool any = false;
  float at = 0;    // where the text position is, in points along the baseline
  float rise = 0;  // the rise last set
  for (const PdfGlyphRun& run : runs) {
    const std::optional<std::uint32_t> font = embedded_->font_index(run.font);
    if (!font) {
      whole = false;
      continue;
    }
    op += "/E";
    append_uint(op, *font + 1);
    op += ' ';
    append_pdf_number(op, size);
    op += " Tf\n";
    if (!matrix.empty()) op += matrix;  // after the first font, as standard-font text has it
    matrix.clear();
    bool open = false;
    std::uint32_t marked = 0;  // glyphs left in the open marked span
    float span_end = 0;
    // One glyph of the open span done; the span closed after its last, the
    // text position moved to the span's end first (past marks drawn back
    // over their letter), so the span covers what it stands for.
    const auto count_marked = [&] {
      // Skipped glyphs are counted too, so the marked span closes at its intended glyph even when
      // some could not be shown.
      if (marked == 0 || --marked > 0) return;
      if (open && span_end - at > 0.001f) {
        op += ' ';
        append_pdf_number(op, (at - span_end) * 1000.0f / size);
        at = span_end;
      }
      if (open) op += "] TJ\n";
      open = false;
      op += "EMC\n";
    };
    for (const PdfGlyph& g : run.glyphs) {
      // ActualText gives the characters that the next span_glyphs glyphs stand for, which readers
      // use for copying and searching. An open TJ array is closed first because operators cannot
      // appear inside it.
      if (g.span_glyphs > 0 && marked == 0) {
        if (open) op += "] TJ\n";
        open = false;
        op += "/Span<</ActualText";
        append_utf16_string(op, g.span_text);
        op += ">>BDC\n";
        marked = g.span_glyphs;
        span_end = g.span_end;
      }
      float advance = 0;
      const std::optional<std::uint16_t> code = embedded_->code(*font, g.id, g.text, advance);
      if (!code || !finite(g.x, g.y)) {
        whole = false;
        count_marked();
        continue;
      }
      if (std::abs(g.y - rise) > 0.001f) {
        if (open) op += "] TJ\n";
        open = false;
        rise = g.y;
        append_pdf_number(op, rise);
        op += " Ts\n";
      }
      if (!open) op += '[';
      open = true;
      // A positive number moves the next glyph left, in 1/1000 of the size.
      const float shift = (at - g.x) * 1000.0f / size;
      if (std::abs(shift) >= 0.05f) {
        append_pdf_number(op, shift);
        op += ' ';
      }
      op += '<';
      append_hex4(op, *code);
      op += "> ";
      // The viewer advances by the glyph's own width, in thousandths of the size, so `at` follows
      // that rather than the shaped advance; the next shift makes up the difference.
      at = g.x + advance * size / 1000.0f;
      any = true;
      count_marked();
    }
    if (open) op += "] TJ\n";
    // Closes a span that claims more glyphs than its run holds, so marked content does not reach
    // into the next run.
    if (marked > 0) op += "EMC\n";
  }
  // With no glyph shown, the text built so far is discarded and the page stays unchanged. An empty
  // list of runs therefore returns true.
  if (!any) return whole;
  op += "ET";
  // push_op is evaluated first, so the usable glyphs are drawn even when others were left out. A
  // full content stream also yields false.
  return push_op(op) && whole;
}

}  // namespace tabloom::pdf
