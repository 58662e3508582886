// The PDF 1.7 writer behind export and printing: pages of drawing operations
// in points (origin top left, y down), the twelve standard fonts, device RGB
// colour, RGB pictures with an optional alpha mask, serialised into one buffer.
// It knows nothing of spreadsheets, and no drawing operation fails: unusable
// input skips the single operation.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "pdf/font_program.h"
#include "pdf/fonts.h"

namespace tabloom::pdf {

namespace internal {
class EmbeddedFonts;
}

struct PdfColor {
  std::uint8_t r = 0;
  std::uint8_t g = 0;
  std::uint8_t b = 0;
  bool operator==(const PdfColor&) const = default;
};

struct PdfPoint {
  float x = 0;
  float y = 0;
};

struct PdfStroke {
  PdfColor color;
  float width = 1;
};

// A picture ready for the file: RGB rows top to bottom, alpha only when some
// pixel is not opaque. Shared between the pages that show it, written once.
struct PdfImage {
  std::vector<std::uint8_t> rgb;
  std::vector<std::uint8_t> alpha;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

// Largest picture accepted, in pixels.
inline constexpr std::uint64_t kMaxImagePixels = 40'000'000;
// Size past which a page's content stream takes no more drawing operations.
inline constexpr std::size_t kMaxContentBytes = 67'108'864;

// Splits RGBA pixels into a picture; null when the size is zero, past
// kMaxImagePixels, or the buffer is shorter than 4 × width × height bytes.
std::shared_ptr<const PdfImage> make_pdf_image(std::span<const std::uint8_t> rgba, std::uint32_t width,
                                               std::uint32_t height);

class PdfPage {
 public:
  PdfPage(float width, float height);

  void save_state();
  void restore_state();
  void clip_rect(float x, float y, float w, float h);
  void fill_rect(float x, float y, float w, float h, PdfColor color);
  void stroke_rect(float x, float y, float w, float h, PdfColor color, float line_width);
  void line(float x1, float y1, float x2, float y2, PdfColor color, float line_width);
  void dashed_line(float x1, float y1, float x2, float y2, PdfColor color, float line_width,
                   std::span<const float> dashes);
  void polyline(std::span<const PdfPoint> points, float line_width, PdfColor color, std::span<const float> dashes);
  void polygon(std::span<const PdfPoint> points, std::optional<PdfColor> fill, std::optional<PdfStroke> stroke);
  void circle(float cx, float cy, float radius, std::optional<PdfColor> fill, std::optional<PdfStroke> stroke);
  // (x, y) is the start of the baseline. Characters outside WinAnsi print as "?".
  void text(float x, float y, float size, StandardFont font, PdfColor color, std::string_view utf8);
  // A positive angle (radians) turns the baseline clockwise on the page.
  void rotated_text(float x, float y, float size, StandardFont font, PdfColor color, std::string_view utf8,
                    float angle);
  // Shaped glyphs in embedded fonts, (x, y) the start of the baseline, which
  // a positive angle (radians) turns clockwise. A run whose font cannot be
  // embedded is left out; false when any was, or the page is not a
  // document's.
  bool glyph_text(float x, float y, float size, PdfColor color, float angle, std::span<const PdfGlyphRun> runs);
  // (x, y) is the top-left corner of the placed picture, w × h its size in points.
  void draw_image(float x, float y, float w, float h, std::span<const std::uint8_t> rgba, std::uint32_t pixel_width,
                  std::uint32_t pixel_height);
  // Places a picture already made, so that pages showing the same one share it in the file.
  void draw_shared_image(float x, float y, float w, float h, std::shared_ptr<const PdfImage> image);

  float width() const { return width_; }
  float height() const { return height_; }
  std::uint32_t depth() const { return depth_; }
  const std::string& content() const { return content_; }
  const std::vector<std::shared_ptr<const PdfImage>>& images() const { return images_; }
  bool uses_font(StandardFont font) const { return fonts_used_[static_cast<std::size_t>(font)]; }
  // Drawing operations refused because the content stream was full.
  std::size_t dropped_operations() const { return dropped_operations_; }
  // Characters of texts drawn on this page that printed as "?".
  std::size_t replaced_characters() const { return replaced_characters_; }

 private:
  friend class PdfDocument;
  bool push_op(std::string_view op);

  std::string content_;
  std::vector<std::shared_ptr<const PdfImage>> images_;
  std::shared_ptr<internal::EmbeddedFonts> embedded_;
  bool fonts_used_[kStandardFontCount] = {};
  float width_;
  float height_;
  std::uint32_t depth_ = 0;
  std::size_t dropped_operations_ = 0;
  std::size_t replaced_characters_ = 0;
};

class PdfDocument {
 public:
  PdfDocument() = default;

  // Clamped to 3..14400 points; a non-finite width is 612, height 792. The
  // reference is valid until the next page is added.
  PdfPage& add_page(float width, float height);
  std::size_t page_count() const { return pages_.size(); }
  PdfPage& page(std::size_t index) { return pages_[index]; }
  const PdfPage& page(std::size_t index) const { return pages_[index]; }

  std::string title;
  std::string author;
  std::string creator;

  // The whole file; a document without pages gets one empty letter page.
  std::string finish() &&;

 private:
  std::vector<PdfPage> pages_;
  std::shared_ptr<internal::EmbeddedFonts> embedded_;
};

// Text forms of numbers and strings written into the file.
std::string pdf_number(float value);
void append_pdf_number(std::string& out, float value);
// "r g b rg" for a fill colour, "r g b RG" for a stroke colour.
std::string pdf_color(PdfColor color, bool stroke);
// At most eight values, negatives as 0; empty (solid) when any is non-finite or none is visible.
std::string dash_array(std::span<const float> dashes);
// The WinAnsi byte of a character; '?' for what the encoding cannot show.
unsigned char to_win_ansi(char32_t cp);
// True when the character has its own WinAnsi byte (TAB counts: it prints as a space).
bool win_ansi_shows(char32_t cp);
std::string pdf_literal_string(std::string_view utf8);
// Document-information strings: cut to 1,024 characters; printable ASCII as a
// literal string, anything else as UTF-16BE with a byte-order mark in hex.
std::string pdf_text_string(std::string_view utf8);
// The RunLengthDecode form of bytes, ending with the end-of-data byte 128.
std::vector<std::uint8_t> run_length_encode(std::span<const std::uint8_t> data);

}  // namespace tabloom::pdf
