// Fuzz target: the HTML clipboard flavour. Any HTML reads (no recursion, no
// failure) into cells that keep the reader's promises: finite numbers,
// number formats of 1 to 255 bytes, formulas starting "=" within 8,192
// bytes, spans within limits, texts with white space collapsed and, from
// UTF-8 input, UTF-8; styles only valid ones. And the program's own copy of
// a range reads back as cells that agree with the copied texts.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/clipboard/clipboard_apply.h"
#include "engine/selection_text.h"
#include "fuzz_check.h"
#include "fuzz_grid.h"
#include "fuzz_util.h"
#include "io/html/clipboard_html.h"
#include "io/html/html_clipboard_table.h"
#include "model/style.h"

namespace tabloom::fuzz {
namespace {

bool is_ascii_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

void check_cell(const io::ClipCell& cell, std::string_view html, bool utf8_input) {
  const std::string where = "from " + quote_bytes(html) + " cell text " + quote_bytes(cell.text);
  if (cell.number) FUZZ_CHECK(std::isfinite(*cell.number), where);
  if (cell.number_format) {
    FUZZ_CHECK(
        !cell.number_format->empty() && cell.number_format->size() <= io::kMaxClipNumberFormatBytes,
        where << " format " << quote_bytes(*cell.number_format));
  }
  if (cell.formula) {
    FUZZ_CHECK(cell.formula->starts_with('=') && cell.formula->size() <= io::kMaxClipFormulaBytes,
               where << " formula " << quote_bytes(*cell.formula));
  }
  FUZZ_CHECK(cell.colspan >= 1 && cell.colspan <= io::kMaxClipColspan,
             where << " colspan " << cell.colspan);
  if (!cell.text.empty()) {
    FUZZ_CHECK(!is_ascii_space(cell.text.front()) && !is_ascii_space(cell.text.back()), where);
  }
  FUZZ_CHECK(cell.text.find("  ") == std::string::npos, where);
  if (utf8_input) {
    FUZZ_CHECK(valid_utf8(cell.text), where);
    if (cell.formula) FUZZ_CHECK(valid_utf8(*cell.formula), where);
    if (cell.number_format) FUZZ_CHECK(valid_utf8(*cell.number_format), where);
  }
  if (cell.style) FUZZ_CHECK(io::clipboard_style_valid(*cell.style), where);
}

void check_outside_html(std::string_view html) {
  const io::ClipRows rows = io::parse_clipboard_html(html);
  const bool utf8_input = valid_utf8(html);
  std::uint64_t cells = 0;
  for (const auto& row : rows) {
    FUZZ_CHECK(row.size() <= io::kMaxClipRowCells,
               "a row of " << row.size() << " cells from " << quote_bytes(html));
    cells += row.size();
    for (const io::ClipCell& cell : row) check_cell(cell, html, utf8_input);
  }
  FUZZ_CHECK(cells <= io::kMaxClipReadCells, cells << " cells from " << quote_bytes(html));
}

void check_own_html_copy(std::string_view input) {
  const fuzz::TextRows grid = cut_grid(input);
  const model::Workbook wb = grid_workbook(grid);
  const core::RangeRef range = grid_range(grid);
  const engine::CommandResult<std::string> plain = engine::selection_to_text(wb, 0, range);
  FUZZ_CHECK(plain.ok(), "a small copy failed");
  const std::optional<std::string> html = io::clipboard_html_for_copy(wb, 0, range, plain.value());
  if (!html) return;  // over the copy's limits: the flavour is left out
  const io::ClipRows rows = io::parse_clipboard_html(*html);
  FUZZ_CHECK(rows.size() == grid.size(), quote_bytes(input) << " copied as " << quote_bytes(*html, 3000)
                                                            << " reads as " << rows.size() << " rows");
  for (std::size_t r = 0; r < grid.size(); ++r) {
    for (std::size_t c = 0; c < grid_width(grid); ++c) {
      const std::string_view text = grid_text(grid, r, c);
      FUZZ_CHECK(engine::agreeing_clip_cell(rows, r, c, text) != nullptr,
                 "cell (" << r << "," << c << ") " << quote_bytes(text) << " copied as "
                          << quote_bytes(*html, 3000) << " reads back as "
                          << (c < rows[r].size() ? quote_bytes(rows[r][c].text) : std::string("nothing")));
    }
  }
}

}  // namespace
}  // namespace tabloom::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tabloom;
  const std::string_view html = fuzz::as_text(data, size);
  fuzz::check_outside_html(html);
  if (fuzz::valid_utf8(html)) fuzz::check_own_html_copy(html);  // cells hold UTF-8
  return 0;
}
