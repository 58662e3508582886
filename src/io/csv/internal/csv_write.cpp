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

// The General test of the last style met: a sheet's cells mostly share a
// handful of styles, and comparing the code text for each cell costs more
// than the number it decides about.
class GeneralStyleMemo {
 public:
  explicit GeneralStyleMemo(const model::Workbook& workbook) : workbook_(workbook) {}

  bool is_general(model::StyleId style) {
    if (!known_ || style != style_) {
      style_ = style;
      general_ = core::equals_ascii_ci(workbook_.styles.get(style).num_fmt.code(), "General");
      known_ = true;
    }
    return general_;
  }

 private:
  const model::Workbook& workbook_;
  model::StyleId style_ = 0;
  bool general_ = false;
  bool known_ = false;
};

// Appends the text of a cell whose value and style in force are known.
void append_cell_text(std::string& out, const model::Workbook& workbook, GeneralStyleMemo& memo,
                      const core::Value& value, model::StyleId style) {
  if (value.is_number() && std::isfinite(value.number_value()) && memo.is_general(style)) {
    // A CSV reader must not take 1E+20 for text, so no exponent.
    core::append_shortest_plain_decimal(out, value.number_value());
    return;
  }
  out += model::format_cell_value(workbook, value, workbook.styles.get(style).num_fmt.code());
}

void append_field_of_cell(std::string& out, std::string& scratch, const model::Workbook& workbook,
                          GeneralStyleMemo& memo, const core::Value& value, model::StyleId style, char delimiter) {
  scratch.clear();
  append_cell_text(scratch, workbook, memo, value, style);
  append_field(out, scratch, delimiter);
}

}  // namespace

std::string csv_cell_text(const model::Workbook& workbook, const model::Sheet& sheet, std::uint32_t row,
                          std::uint32_t col) {
  const core::Value* value = sheet.value_ref(row, col);
  if (value == nullptr) return model::display_text(workbook, sheet, row, col);
  GeneralStyleMemo memo(workbook);
  std::string out;
  append_cell_text(out, workbook, memo, *value, sheet.style_at(row, col));
  return out;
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
  std::string scratch;
  GeneralStyleMemo memo(workbook);
  // The stored cells and the spilled values are walked in row order side by
  // side, one step per cell, instead of a lookup per position of the range.
  model::CellCursor stored = sheet.cells.iter_range(*used).cursor();
  auto spilled = sheet.spill_values.lower_bound(used->start);
  const auto spilled_end = sheet.spill_values.end();
  const std::uint32_t first_col = used->start.col;
  const std::uint32_t last_col = used->end.col;
  for (std::uint32_t row = used->start.row; row <= used->end.row; ++row) {
    std::uint32_t at_col = first_col;  // the column of the last field begun
    const auto put_field = [&](std::uint32_t col, const core::Value& value, model::StyleId style) {
      out.append(col - at_col, delimiter);
      at_col = col;
      append_field_of_cell(out, scratch, workbook, memo, value, style, delimiter);
    };
    for (;;) {
      while (spilled != spilled_end && spilled->first.row == row &&
             (spilled->first.col < first_col || spilled->first.col > last_col))
        ++spilled;
      const bool has_stored = !stored.done() && stored.pos().row == row;
      const bool has_spilled = spilled != spilled_end && spilled->first.row == row;
      if (!has_stored && !has_spilled) break;
      const std::uint32_t stored_col = has_stored ? stored.pos().col : core::kMaxCols;
      const std::uint32_t spilled_col = has_spilled ? spilled->first.col : core::kMaxCols;
      if (stored_col <= spilled_col) {
        const model::CellView cell = stored.cell();
        // A stored cell that holds only a style shows the value spilled there.
        if (cell.is_filled())
          put_field(stored_col, cell.value(), cell.style());
        else if (spilled_col == stored_col)
          put_field(stored_col, spilled->second, cell.style());
        if (spilled_col == stored_col) ++spilled;
        stored.next();
      } else {
        put_field(spilled_col, spilled->second, sheet.style_at(row, spilled_col));
        ++spilled;
      }
    }
    // Spilled values of rows before this one (outside the range) are passed.
    while (spilled != spilled_end && spilled->first.row <= row) ++spilled;
    out.append(last_col - at_col, delimiter);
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
