// Pieces shared by the HTML forms of a sheet (the page export and the
// clipboard table): the size-limited output text, escaping, the text
// direction of cells and sheets, and a cell's inline CSS.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tabloom::model {
struct Workbook;
struct Sheet;
}  // namespace tabloom::model

namespace tabloom::io {

// Output text with a byte limit: a write appends its whole piece, or
// nothing and fails when the text would pass the limit (reaching it exactly
// is allowed).
class HtmlWriter {
 public:
  explicit HtmlWriter(std::size_t limit) : limit_(limit) {}

  [[nodiscard]] bool write(std::string_view piece);
  [[nodiscard]] bool write(std::uint64_t number);

  const std::string& text() const { return text_; }
  std::string take() { return std::move(text_); }
  std::size_t limit() const { return limit_; }

 private:
  std::string text_;
  std::size_t limit_;
};

enum class HtmlTextDirection : std::uint8_t { Default, Auto, Ltr };

// U+0590-U+08FF, U+FB1D-U+FDFF and U+FE70-U+FEFF.
bool is_rtl_char(char32_t cp);
// A number: Ltr on a right-to-left sheet, else Default. Anything else: Auto
// on a right-to-left sheet or when the text holds a right-to-left
// character, else Default.
HtmlTextDirection html_cell_direction(const model::Sheet& sheet, std::uint32_t row, std::uint32_t col,
                                      std::string_view text);
// "", " dir=\"auto\"" or " dir=\"ltr\"".
std::string_view html_dir_attribute(HtmlTextDirection direction);
// " dir=\"rtl\"" for a right-to-left sheet, else "".
std::string_view html_sheet_dir_attribute(const model::Sheet& sheet);

// "&" "<" ">" and the double quote as entities; apostrophes stay.
std::string html_escape(std::string_view text);
// A cell text with the same escapes, each LF, CR or CR LF written as
// `line_break`.
void append_html_cell_text(std::string& out, std::string_view text, std::string_view line_break);
// The page export's cell text (breaks keep their place in the cell).
[[nodiscard]] bool write_html_cell_text(HtmlWriter& writer, std::string_view text);

// The CSS declarations of a cell, each ending in ";": bold, italic, font
// colour, fill colour (any pattern but none), then the text alignment
// (explicit left/center/right, else numbers right - left on a right-to-left
// sheet - and other values left unless their direction is Auto).
std::string write_html_cell_style(const model::Workbook& workbook, const model::Sheet& sheet,
                                  std::uint32_t row, std::uint32_t col, HtmlTextDirection direction);

}  // namespace tabloom::io
