// Fuzz target: the plain-text clipboard flavour. Outside text of any bytes
// reads without loss of field bytes; text without double quotes reads as the
// plain split at LF and TAB with CR dropped; a small text passes the size
// check with the same grid. And the program's own copy of a range reads back
// as exactly the texts that were copied.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/selection_text.h"
#include "fuzz_check.h"
#include "fuzz_grid.h"
#include "fuzz_util.h"
#include "io/tsv/clipboard_text.h"

namespace tabloom::fuzz {
namespace {

using io::TextGrid;

// The reading of quote-free text: CR dropped, lines at LF (a final LF ends
// the last line), fields at TAB.
TextGrid split_plain_grid(std::string_view text) {
  std::string s;
  for (char c : text) {
    if (c != '\r') s.push_back(c);
  }
  TextGrid grid;
  if (s.empty()) return grid;
  if (s.back() == '\n') s.pop_back();
  for (std::string_view line : split_parts(s, '\n', SIZE_MAX)) {
    grid.emplace_back();
    for (std::string_view field : split_parts(line, '\t', SIZE_MAX)) grid.back().emplace_back(field);
  }
  return grid;
}

void check_outside_text(std::string_view text) {
  const TextGrid grid = io::parse_clipboard_text(text);
  std::size_t bytes = 0;
  for (const auto& row : grid) {
    FUZZ_CHECK(!row.empty(), "an empty row from " << quote_bytes(text));
    for (const std::string& field : row) bytes += field.size();
  }
  FUZZ_CHECK(bytes <= text.size(), "fields hold more bytes than the text " << quote_bytes(text));
  if (text.find('"') == std::string_view::npos) {
    FUZZ_CHECK(grid == split_plain_grid(text), "quote-free text read otherwise than split: " << quote_bytes(text));
  }
  const core::Result<TextGrid> checked = io::check_external_text(text);
  FUZZ_CHECK(checked.ok(), "a small text refused: " << quote_bytes(text) << ": " << checked.error());
  FUZZ_CHECK(checked.value() == grid, "the size check reads another grid from " << quote_bytes(text));
}

void check_own_text_copy(std::string_view input) {
  const TextRows rows = cut_grid(input);
  const model::Workbook wb = grid_workbook(rows);
  const engine::CommandResult<std::string> copied = engine::selection_to_text(wb, 0, grid_range(rows));
  FUZZ_CHECK(copied.ok(), "a small copy failed: " << copied.error().text());
  const TextGrid back = io::parse_clipboard_text(copied.value());
  const std::size_t width = grid_width(rows);
  FUZZ_CHECK(back.size() == rows.size(), quote_bytes(input)
                                             << " copied as " << quote_bytes(copied.value()) << " reads as "
                                             << back.size() << " rows, not " << rows.size());
  for (std::size_t r = 0; r < rows.size(); ++r) {
    FUZZ_CHECK(back[r].size() == width, quote_bytes(input)
                                            << " copied as " << quote_bytes(copied.value()) << ": row " << r
                                            << " reads " << back[r].size() << " fields, not " << width);
    for (std::size_t c = 0; c < width; ++c) {
      FUZZ_CHECK(back[r][c] == grid_text(rows, r, c),
                 "cell (" << r << "," << c << ") " << quote_bytes(grid_text(rows, r, c)) << " copied as "
                          << quote_bytes(copied.value()) << " reads back as " << quote_bytes(back[r][c]));
    }
  }
}

}  // namespace
}  // namespace tabloom::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tabloom;
  const std::string_view text = fuzz::as_text(data, size);
  fuzz::check_outside_text(text);
  if (fuzz::valid_utf8(text)) fuzz::check_own_text_copy(text);  // cells hold UTF-8
  return 0;
}
