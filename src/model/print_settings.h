// The page setup of a worksheet (PrintSettings) with its orientation, page
// order and header/footer sets: which header or footer applies to a page,
// the printing order of pages, and the JSON forms.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/addr.h"
#include "core/result.h"

namespace tabloom::core::json {
class Writer;
class Source;
class JsonValue;
}  // namespace tabloom::core::json

namespace tabloom::model {

enum class Orientation : std::uint8_t { Portrait = 0, Landscape = 1 };

// "Portrait" or "Landscape".
std::string_view as_str(Orientation orientation);

enum class PageOrder : std::uint8_t { DownThenOver = 0, OverThenDown = 1 };

// "downThenOver" or "overThenDown".
std::string_view as_str(PageOrder order);
// Exactly one of the two texts, same letter case.
std::optional<PageOrder> parse_page_order(std::string_view text);
// Zero-based printing position of the page in row band `row` and column band
// `col` of a printout `rows` pages tall and `cols` wide: row + col * rows
// (down then over) or col + row * cols (over then down), saturating at the
// largest 64-bit value, which the caller takes as an overflow.
std::uint64_t page_index(PageOrder order, std::uint64_t row, std::uint64_t col, std::uint64_t rows,
                         std::uint64_t cols);

// Which header/footer set applies to a page. Default is for every page (or
// the odd ones when even pages differ).
enum class HeaderFooterPage : std::uint8_t { Default = 0, Even = 1, First = 2 };

// "odd" and "all" give Default, "even" Even, "first" First; other texts
// (other letter cases included) nothing.
std::optional<HeaderFooterPage> parse_header_footer_page(std::string_view text);

// Margins in inches: left, right, top, bottom, header, footer.
using PageMargins = std::array<float, 6>;
inline constexpr PageMargins kDefaultMargins = {0.7f, 0.7f, 0.75f, 0.75f, 0.3f, 0.3f};

struct PrintSettings {
  Orientation orientation = Orientation::Portrait;
  std::string paper = "Letter";
  PageMargins margins = kDefaultMargins;
  std::optional<core::RangeRef> print_area;
  std::optional<std::pair<std::uint32_t, std::uint32_t>> title_rows;  // first and last, inclusive
  std::optional<std::pair<std::uint32_t, std::uint32_t>> title_cols;
  std::uint16_t scale = 100;                                      // percent
  std::optional<std::pair<std::uint16_t, std::uint16_t>> fit_to;  // pages across, pages down
  std::optional<std::uint32_t> first_page_number;
  bool use_first_page_number = false;
  bool gridlines = false;
  bool headings = false;
  bool center_h = false;
  bool center_v = false;
  std::string header;
  std::string footer;
  std::vector<std::uint32_t> row_breaks;  // rows that begin a new page
  std::vector<std::uint32_t> col_breaks;  // columns that begin a new page
  bool different_first = false;
  bool different_odd_even = false;
  std::string first_header;
  std::string first_footer;
  std::string even_header;
  std::string even_footer;
  bool hf_scale_with_doc = true;
  bool hf_align_with_margins = true;
  PageOrder page_order = PageOrder::DownThenOver;

  bool operator==(const PrintSettings&) const = default;

  // True when any of the six header and footer texts is not empty.
  bool has_header_footer() const;
  // The set for a page given its 1-based number: First for the first page
  // when the first page differs, else Even for an even number when even
  // pages differ, else Default.
  HeaderFooterPage page_kind(bool is_first_page, std::uint64_t page_number) const;
  const std::string& header_footer_text(HeaderFooterPage page, bool footer) const;
  std::string& header_footer_text_mut(HeaderFooterPage page, bool footer);

  // All 27 keys. A margin that is not a number is written as its default
  // and an infinite one as the largest float of its sign, so that the file
  // reads again.
  void write_json(core::json::Writer& w) const;
  static core::Result<PrintSettings> read_json(core::json::Source& src);
  // The in-memory form of command results (keys in ascending byte order).
  core::json::JsonValue to_json_value() const;
};

}  // namespace tabloom::model
