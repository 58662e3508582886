// The plain-text clipboard flavour of a range.
#include "engine/selection_text.h"

#include <algorithm>
#include <limits>
#include <string_view>

#include "model/display.h"
#include "model/sheet.h"
#include "model/workbook.h"

namespace tabloom::engine {

namespace {

CommandError too_big() {
  return CommandError::failed(
      "The selection is too big to copy: its text is over the 256 MiB limit. Select fewer cells.");
}

std::uint64_t sat_add(std::uint64_t a, std::uint64_t b) {
  return a > std::numeric_limits<std::uint64_t>::max() - b ? std::numeric_limits<std::uint64_t>::max()
                                                           : a + b;
}

// A text with a TAB or a line break must be quoted to stay one field; so
// must a text that starts with a double quote, which a reader could
// otherwise take for the opening of a quoted field reaching into the next
// cells ("a and b" copied side by side, or one quote above another).
bool needs_quotes(std::string_view text) {
  return text.find_first_of("\t\n\r") != std::string_view::npos || text.starts_with('"');
}

// The text of one position; a position without value or formula is empty
// whatever its format (an Empty value always displays as nothing).
std::string cell_text(const model::Workbook& workbook, const model::Sheet& sheet, std::uint32_t row,
                      std::uint32_t col) {
  if (sheet.value_ref(row, col) == nullptr) return {};
  return display_text_with_formulas(workbook, sheet, row, col);
}

}  // namespace

void append_clipboard_field(std::string& out, std::string_view text) {
  if (!needs_quotes(text)) {
    out.append(text);
    return;
  }
  out.push_back('"');
  for (char c : text) {
    if (c == '"') out.push_back('"');
    out.push_back(c);
  }
  out.push_back('"');
}

CommandResult<std::string> selection_to_text(const model::Workbook& workbook, std::uint64_t sheet_index,
                                             const core::RangeRef& range) {
  const model::Sheet* sheet = workbook.sheet(sheet_index);
  if (sheet == nullptr) return std::string();
  const std::uint64_t columns = range.col_count();
  std::uint64_t visible_rows = 0;
  for (std::uint32_t row = range.start.row;; ++row) {
    if (!sheet->row_hidden(row)) ++visible_rows;
    if (row == range.end.row) break;
  }
  // Both factors are below 2^21, so the product cannot overflow.
  if (visible_rows * columns > kMaxCopyTextBytes) return too_big();

  std::string out;
  for (std::uint32_t row = range.start.row;; ++row) {
    if (!sheet->row_hidden(row)) {
      for (std::uint32_t col = range.start.col;; ++col) {
        const bool first = col == range.start.col;
        const std::string text = cell_text(workbook, *sheet, row, col);
        std::uint64_t extra = 0;
        if (needs_quotes(text))
          extra = 2 + static_cast<std::uint64_t>(std::count(text.begin(), text.end(), '"'));
        std::uint64_t reach = sat_add(out.size(), first ? 0 : 1);
        reach = sat_add(reach, text.size());
        reach = sat_add(reach, extra);
        reach = sat_add(reach, 1);
        if (reach > kMaxCopyTextBytes) return too_big();
        if (!first) out.push_back('\t');
        append_clipboard_field(out, text);
        if (col == range.end.col) break;
      }
      out.push_back('\n');
    }
    if (row == range.end.row) break;
  }
  return out;
}

}  // namespace tabloom::engine
