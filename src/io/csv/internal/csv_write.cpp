// Writing one sheet as delimited text.
#include "io/csv/internal/csv_write.h"

#include <charconv>
#include <cmath>
#include <iterator>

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

// Appends the text of a cell whose value and style in force are known. True
// when the text is a plain decimal: digits, at most one "-" and one ".".
bool append_cell_text(std::string& out, const model::Workbook& workbook, GeneralStyleMemo& memo,
                      const core::Value& value, model::StyleId style) {
  if (value.is_number() && std::isfinite(value.number_value()) && memo.is_general(style)) {
    // A CSV reader must not take 1E+20 for text, so no exponent.
    char text[core::kShortPlainDecimalMax];
    if (const char* end = core::write_short_plain_decimal(text, value.number_value())) {
      out.append(text, static_cast<std::size_t>(end - text));
    } else {
      core::append_shortest_plain_decimal(out, value.number_value());
    }
    return true;
  }
  out += model::format_cell_value(workbook, value, workbook.styles.get(style).num_fmt.code());
  return false;
}

// Whether a plain decimal may hold the delimiter.
bool decimal_may_hold(char delimiter) {
  return (delimiter >= '0' && delimiter <= '9') || delimiter == '-' || delimiter == '.';
}

// The text goes straight to its place; the rare field that needs quotes is
// taken back and written again quoted.
void append_field_of_cell(std::string& out, std::string& scratch, const model::Workbook& workbook,
                          GeneralStyleMemo& memo, const core::Value& value, model::StyleId style, char delimiter) {
  const std::size_t start = out.size();
  const bool decimal = append_cell_text(out, workbook, memo, value, style);
  if (decimal && !decimal_may_hold(delimiter)) return;
  if (!needs_quotes(std::string_view(out).substr(start), delimiter)) return;
  scratch.assign(out, start);
  out.resize(start);
  append_field(out, scratch, delimiter);
}

}  // namespace

std::string csv_cell_text(const model::Workbook& workbook, const model::Sheet& sheet, std::uint32_t row,
                          std::uint32_t col) {
  const core::Value* value = sheet.value_ref(row, col);
  if (value == nullptr) return model::display_text(workbook, sheet, row, col);
  GeneralStyleMemo memo(workbook);
  std::string out;
  (void)append_cell_text(out, workbook, memo, *value, sheet.style_at(row, col));
  return out;
}

namespace {

// The text in memory (no sink), or handed to `sink` a chunk at a time (the
// result then holds what was not yet handed over: nothing).
core::Result<std::string> write_delimited(const model::Workbook& workbook, std::uint64_t sheet_index,
                                          std::uint8_t delimiter_byte, std::size_t limit, core::json::Sink* sink) {
  constexpr std::size_t kChunk = 256 * 1024;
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
  out.reserve(sink != nullptr ? kChunk + kChunk / 4 : static_cast<std::size_t>(least));
  std::size_t handed = 0;  // bytes given to the sink so far
  bool sink_failed = false;
  std::string scratch;
  GeneralStyleMemo memo(workbook);
  const std::uint32_t first_col = used->start.col;
  const std::uint32_t last_col = used->end.col;
  std::uint32_t row = used->start.row;  // the row being written
  std::uint32_t at_col = first_col;     // the column of its last field begun
  bool too_long = false;
  // Ends the rows before `next_row`; false once the text has passed the limit.
  // After the first rows, room for all of them at the length those had
  // (a quarter more): the text is not copied again as it grows.
  constexpr std::uint32_t kSampleRows = 64;
  const auto reserve_from_sample = [&] {
    if (rows <= kSampleRows || sink != nullptr) return;
    const double per_row = static_cast<double>(out.size()) / kSampleRows;
    const double wanted = per_row * static_cast<double>(rows) * 1.25;
    const double most = static_cast<double>(limit) + 1;
    out.reserve(static_cast<std::size_t>(wanted < most ? wanted : most));
  };
  const auto end_rows_before = [&](std::uint32_t next_row) {
    while (row < next_row && row <= used->end.row) {
      out.append(last_col - at_col, delimiter);
      out += "\r\n";
      if (handed + out.size() > limit) {
        too_long = true;
        return false;
      }
      ++row;
      at_col = first_col;
      if (row - used->start.row == kSampleRows) reserve_from_sample();
      if (sink != nullptr && out.size() >= kChunk) {
        handed += out.size();
        if (!sink->write(out)) {
          sink_failed = true;
          return false;
        }
        out.clear();
      }
    }
    return true;
  };
  const auto put_field = [&](core::CellRef at, const core::Value& value, model::StyleId style) {
    if (!end_rows_before(at.row)) return false;
    out.append(at.col - at_col, delimiter);
    at_col = at.col;
    append_field_of_cell(out, scratch, workbook, memo, value, style, delimiter);
    return true;
  };
  // The stored cells in row order (each inside the used range), with the
  // spilled values merged in: one step per cell, no lookup per position.
  auto spilled = sheet.spill_values.lower_bound(used->start);
  const auto spilled_end = sheet.spill_values.end();
  const auto put_spills_before = [&](core::CellRef at) {
    const model::CellOrder before;
    for (; spilled != spilled_end && before(spilled->first, at); ++spilled) {
      const core::CellRef p = spilled->first;
      if (p.row > used->end.row) break;
      if (p.col < first_col || p.col > last_col) continue;
      // No stored cell stands there: the row's or the column's style decides.
      if (!put_field(p, spilled->second, sheet.style_at(p.row, p.col))) return false;
    }
    return true;
  };
  sheet.cells.for_each_cell_while([&](const model::CellEntry& entry) {
    if (!put_spills_before(entry.pos)) return false;
    const bool spill_here = spilled != spilled_end && spilled->first == entry.pos;
    const core::Value* value = nullptr;
    // A stored cell that holds only a style shows the value spilled there.
    if (entry.cell.is_filled())
      value = &entry.cell.value();
    else if (spill_here)
      value = &spilled->second;
    if (spill_here) ++spilled;
    return value == nullptr || put_field(entry.pos, *value, entry.cell.style());
  });
  if (!too_long && !sink_failed && put_spills_before(core::CellRef{core::kLastRow, core::kLastCol})) {
    if (spilled != spilled_end && spilled->first.row <= used->end.row &&
        spilled->first.col >= first_col && spilled->first.col <= last_col)
      put_field(spilled->first, spilled->second, sheet.style_at(spilled->first.row, spilled->first.col));
    end_rows_before(used->end.row + 1);
  }
  if (too_long) {
    return core::make_error("the CSV would be more than " + std::to_string(limit / kMiB) + " MiB (stopped at row " +
                            std::to_string(row + 1) + "), over the limit of " + std::to_string(limit / kMiB) +
                            " MiB; export a smaller range");
  }
  if (sink != nullptr) {
    if (sink_failed || (!out.empty() && !sink->write(out))) return core::make_error("the text could not be written");
    out.clear();
  }
  return out;
}

}  // namespace

core::Result<std::string> write_delimited_text(const model::Workbook& workbook, std::uint64_t sheet_index,
                                               std::uint8_t delimiter_byte, std::size_t limit) {
  return write_delimited(workbook, sheet_index, delimiter_byte, limit, nullptr);
}

core::Status write_delimited_text_to(const model::Workbook& workbook, std::uint64_t sheet_index,
                                     std::uint8_t delimiter_byte, std::size_t limit, core::json::Sink& sink) {
  auto written = write_delimited(workbook, sheet_index, delimiter_byte, limit, &sink);
  if (!written.ok()) return core::make_error(written.error());
  return core::ok_status();
}

}  // namespace tabloom::io
