// Reading the HTML flavour of an outside clipboard into clipboard cells: a
// forgiving single-pass tag scanner (no recursion, no fetching) for the
// program's own table, an outside web spreadsheet service's table and
// office-suite tables, with the attribute, entity, CSS and style-list
// readers it uses.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/alignment.h"

namespace tabloom::model {
struct Style;
}  // namespace tabloom::model

namespace tabloom::io {

// Limits of the reader.
inline constexpr std::size_t kMaxClipboardHtmlBytes = 16'777'216;
inline constexpr std::uint32_t kMaxClipColspan = 16'384;
inline constexpr std::size_t kMaxClipRowCells = 16'384;
// The cells a table may cover: each cell counts its width (with the empty
// cells its colspan adds) times its rowspan, although rowspan adds no cells.
// An HTML text that covers more is refused whole, before the cells are built.
inline constexpr std::uint64_t kMaxClipReadCells = 1'000'000;
inline constexpr std::uint64_t kMaxClipRowspan = 1'048'576;
inline constexpr std::size_t kMaxClipFormulaBytes = 8'192;
inline constexpr std::size_t kMaxClipNumberFormatBytes = 255;
inline constexpr std::size_t kMaxClipStylesAttributeChars = 3'145'728;
inline constexpr std::size_t kMaxClipStylesJsonBytes = 2'097'152;
inline constexpr std::size_t kMaxClipStyles = 10'000;

// What a cell's inline CSS says. Colours are 0xRRGGBB.
struct ClipCss {
  std::optional<std::uint32_t> fill;
  std::optional<std::uint32_t> font_color;
  bool bold = false;
  bool italic = false;
  bool underline = false;
  bool strike = false;
  std::optional<model::HAlign> align;  // Left, Center, Right or Justify

  bool empty() const { return !fill && !font_color && !bold && !italic && !underline && !strike && !align; }
  bool operator==(const ClipCss&) const = default;
};

// One cell read from the HTML flavour.
struct ClipCell {
  std::optional<double> number;               // always finite
  std::string text;                           // decoded, white space collapsed
  std::optional<std::string> number_format;   // 1 to 255 bytes
  std::optional<std::string> formula;         // "=" ..., R1C1 notation, at most 8,192 bytes
  std::shared_ptr<const model::Style> style;  // null: none
  ClipCss css;
  bool number_from_sheets_value = false;
  std::uint32_t colspan = 1;  // 1 to 16,384
};

using ClipRows = std::vector<std::vector<ClipCell>>;

// The rows of the first table with cells. Never fails: input over 16 MiB or
// over the cell budget gives no rows, unusable input fewer or none. A
// colspan adds empty cells in its own row; a rowspan adds none. A row keeps
// at most kMaxClipRowCells cells: the rest of it is dropped.
ClipRows parse_clipboard_html(std::string_view html);

// The raw (undecoded) value of the first attribute of that name (ASCII case
// ignored); none when absent or written without "=".
std::optional<std::string_view> html_attribute(std::string_view attributes, std::string_view name);
// The few entities attribute values of the outside service use.
std::string decode_html_entities(std::string_view text);
// Cell content: entities decoded, runs of white space (other than U+00A0)
// made one space, leading and trailing white space dropped.
std::string decode_html_text(std::string_view raw);
ClipCss parse_inline_css(std::string_view css);
// "#rgb", "#rrggbb", "rgb(r, g, b)" or "rgba(r, g, b, a)" with a > 0.
std::optional<std::uint32_t> parse_css_color(std::string_view text);
// The program's own style list from its table attribute; none when refused.
std::optional<std::vector<model::Style>> parse_clipboard_styles(std::string_view value);
bool clipboard_style_valid(const model::Style& style);
// Applies the outside service's value, number format, formula and style
// attributes of a cell's start tag.
void clipboard_cell_attributes(ClipCell& cell, std::string_view attributes);

}  // namespace tabloom::io
