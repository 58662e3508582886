// Writing one sheet as delimited text.
#include "io/csv/internal/csv_write.h"

#include <cmath>

#include "core/general_number.h"
#include "core/unicode.h"
#include "model/display.h"
#include "model/sheet.h"
#include "model/workbook.h"

namespace tabloom::io {

namespace {

constexpr std::size_t kMiB = 1'048'576;

bool needs_quotes(std::string_view text, char delimiter) {
  for (char c : text) {
    if (c == delimiter || c == '"' || c == '\n' || c == '\r') return true;
  }
  return false;
}

void append_field(std::string& out, std::string_view text, char delimiter) {
  if (!needs_quotes(text, delimiter)) {
    out += text;
    return;
  }
  out += '"';
  for (char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
}

}  // namespace

std::string csv_cell_text(const model::Workbook& workbook, const model::Sheet& sheet, std::uint32_t row,
                          std::uint32_t col) {
  const core::Value* value = sheet.value_ref(row, col);
  if (value != nullptr && value->is_number() && std::isfinite(value->number_value()) &&
      core::equals_ascii_ci(workbook.styles.get(sheet.style_at(row, col)).num_fmt.code(), "General")) {
    // A CSV reader must not take 1E+20 for text, so no exponent.
    return core::shortest_plain_decimal(value->number_value());
  }
  return model::display_text(workbook, sheet, row, col);
}

core::Result<std::string> write_delimited_text(const model::Workbook& workbook, std::uint64_t sheet_index,
                                               std::uint8_t delimiter_byte, std::size_t limit) {
  if (sheet_index >= workbook.sheet_count()) return std::string();
  const model::Sheet& sheet = *workbook.sheet(sheet_index);
  const std::optional<core::RangeRef> used = sheet.used_range();
  if (!used) return std::string();
  const char delimiter = delimiter_byte == 0 ? ',' : static_cast<char>(delimiter_byte);
  const std::uint64_t rows = std::uint64_t{used->end.row} - used->start.row + 1;
  const std::uint64_t cols = std::uint64_t{used->end.col} - used->start.col + 1;
  // The least the text can be: the delimiters and line ends alone.
  const std::uint64_t least = rows * ((cols - 1) + 2);
  if (least > limit) {
    return core::make_error("the CSV would be at least " + std::to_string(least / kMiB) + " MiB (" +
                            std::to_string(rows) + " rows by " + std::to_string(cols) + " columns), over the limit of " +
                            std::to_string(limit / kMiB) + " MiB; export a smaller range");
  }
  std::string out;
  out.reserve(static_cast<std::size_t>(least));
  for (std::uint32_t row = used->start.row; row <= used->end.row; ++row) {
    for (std::uint32_t col = used->start.col; col <= used->end.col; ++col) {
      if (col != used->start.col) out += delimiter;
      if (sheet.value_ref(row, col) == nullptr) continue;
      append_field(out, csv_cell_text(workbook, sheet, row, col), delimiter);
    }
    out += "\r\n";
    if (out.size() > limit) {
      return core::make_error("the CSV would be more than " + std::to_string(limit / kMiB) + " MiB (stopped at row " +
                              std::to_string(row + 1) + "), over the limit of " + std::to_string(limit / kMiB) +
                              " MiB; export a smaller range");
    }
  }
  return out;
}

}  // namespace tabloom::io
