// Printing a range of cells as an aligned table or as CSV: read from the
// workbook cell by cell as the CSV writer reads it (the stored cells and
// the spilled values, never every position), within the size bound of the
// largest CSV file.
#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cli_engine.h"
#include "cli_output.h"
#include "cli_text.h"
#include "core/addr.h"
#include "engine/document.h"
#include "io/csv/csv_import.h"
#include "model/display.h"
#include "numfmt/format_cache.h"
#include "numfmt/number_format.h"
#include "model/sheet.h"
#include "model/workbook.h"

namespace tabloom::cli {

using core::json::JsonValue;
using engine::Engine;

namespace {

// Widest column of a printed table, in characters.
constexpr std::size_t kMaxColumnWidth = 60;
// The most cells a range printed may cover, and the most characters a
// table printed may take: the size of the largest CSV file the program
// writes, whose bound convert applies.
constexpr std::uint64_t kMaxPrintedCells = io::kMaxCsvImportBytes;
constexpr std::uint64_t kMaxTableChars = io::kMaxCsvImportBytes;
constexpr std::uint64_t kMiB = 1'048'576;

// The sheet and the range a read of `range` (none: the used range) covers,
// as sheet.read resolves them; none when the command line cannot tell (a
// defined name, an unknown sheet, a sheet without cells): the engine then
// reads it.
struct Extent {
  const model::Sheet* sheet = nullptr;
  core::RangeRef range;
};

std::optional<Extent> read_extent(const Engine& engine, const std::optional<std::string>& range,
                                  const std::optional<std::string>& sheet) {
  const engine::Document* doc = engine.active_document();
  if (doc == nullptr) return std::nullopt;
  const model::Workbook& wb = *doc->workbook;
  std::optional<std::size_t> index = wb.active_sheet;
  std::string_view body = range ? std::string_view(*range) : std::string_view();
  if (const std::size_t bang = body.rfind('!'); bang != std::string_view::npos) {
    std::string name(body.substr(0, bang));
    if (name.size() >= 2 && name.front() == '\'' && name.back() == '\'') name = name.substr(1, name.size() - 2);
    index = wb.sheet_index_by_name(name);
    body.remove_prefix(bang + 1);
  } else if (sheet) {
    index = wb.sheet_index_by_name(*sheet);
  }
  if (!index || wb.sheet(*index) == nullptr) return std::nullopt;
  const model::Sheet* target = wb.sheet(*index);
  const std::optional<core::RangeRef> used = target->used_range();
  if (!used) return std::nullopt;
  if (!range) return Extent{target, *used};
  std::optional<core::RangeRef> given = core::RangeRef::parse_a1(body);
  if (!given) return std::nullopt;
  if (given->is_whole_columns() || given->is_whole_rows()) {
    core::RangeRef bound = core::RangeRef::make(0, 0, used->end.row, used->end.col);
    if (given->is_whole_columns()) bound.start.row = used->start.row;
    if (given->is_whole_rows()) bound.start.col = used->start.col;
    given = given->intersection(bound).value_or(core::RangeRef::from_cell(given->start));
  }
  return Extent{target, *given};
}

// One position of the range that shows something, in row order; its text
// lasts until the next position is visited.
struct ShownCell {
  core::CellRef pos;
  std::string_view text;
  bool number = false;  // the value is a number (a table aligns it right)
};

// The text of values through the number formats of their styles, as the
// grid shows them without a column width: the compiled format of the last
// style met is kept, as a sheet's cells mostly share a few styles.
class ValueTexts {
 public:
  explicit ValueTexts(const model::Workbook& workbook) : workbook_(workbook) {}

  std::string_view text(const core::Value& value, model::StyleId style) {
    if (!known_ || style != style_) {
      format_ = numfmt::cached_number_format(workbook_.styles.get(style).num_fmt.code());
      style_ = style;
      known_ = true;
    }
    numfmt::format_value_into(value, format_, workbook_.date_system, core::Region::EnUS, shown_);
    // A repeat fill shows as one space where it stands.
    const std::string& text = shown_.text;
    if (shown_.fill && shown_.fill_position <= text.size() &&
        (shown_.fill_position == text.size() || (static_cast<unsigned char>(text[shown_.fill_position]) & 0xC0) != 0x80))
      shown_.text.insert(shown_.fill_position, 1, ' ');
    return shown_.text;
  }

 private:
  const model::Workbook& workbook_;
  numfmt::NumberFormat format_;
  numfmt::FormattedText shown_;
  model::StyleId style_ = 0;
  bool known_ = false;
};

// Calls visit(const ShownCell&) for every position of the range that holds
// a stored cell or a spilled value, row by row, each with the text
// sheet.read gives it (with `formulas`, a formula's text); positions
// without either show nothing and are not visited. Stops when visit
// returns false.
template <class Visit>
void for_each_shown_cell(const model::Workbook& wb, const model::Sheet& sheet, const core::RangeRef& range,
                         bool formulas, Visit&& visit) {
  const model::CellOrder before;
  auto spilled = sheet.spill_values.lower_bound(range.start);
  const auto spilled_end = sheet.spill_values.end();
  ValueTexts values(wb);
  std::string scratch;
  const auto shown = [&](core::CellRef pos, const core::Value& value, model::StyleId style,
                         const model::FormulaRef* formula) {
    ShownCell cell{pos, {}, value.is_number() && !formulas};
    if (formulas && formula != nullptr && *formula != nullptr) {
      scratch = "=" + (*formula)->text();
      cell.text = scratch;
    } else if (sheet.show_formulas) {
      scratch = model::display_text_with_formulas(wb, sheet, pos.row, pos.col);
      cell.text = scratch;
    } else {
      cell.text = values.text(value, style);
    }
    return visit(static_cast<const ShownCell&>(cell));
  };
  // The spilled values before `at` (none: all that are left) that lie
  // inside the range.
  const auto spills_before = [&](std::optional<core::CellRef> at) {
    for (; spilled != spilled_end && (!at || before(spilled->first, *at)); ++spilled) {
      const core::CellRef p = spilled->first;
      if (p.row > range.end.row) return true;
      if (p.col < range.start.col || p.col > range.end.col) continue;
      if (!shown(p, spilled->second, sheet.style_at(p.row, p.col), nullptr)) return false;
    }
    return true;
  };
  static const core::Value kEmpty;
  const auto stored = [&](const model::CellEntry& entry) {
    if (!spills_before(entry.pos)) return false;
    const bool spill_here = spilled != spilled_end && spilled->first == entry.pos;
    const core::Value& value =
        entry.cell.is_filled() ? entry.cell.value() : spill_here ? spilled->second : kEmpty;
    if (spill_here) ++spilled;
    return shown(entry.pos, value, entry.cell.style(), &entry.cell.formula());
  };
  // A range that holds every stored cell (the used range) is read in the
  // store's own order, without a cursor's range checks.
  const std::optional<core::RangeRef> bounds = sheet.cells.bounds();
  bool going = true;
  if (bounds && range.contains_range(*bounds)) {
    sheet.cells.for_each_cell_while([&](const model::CellEntry& entry) { return going = stored(entry); });
  } else {
    for (const model::CellEntry entry : sheet.cells.iter_range(range)) {
      if (!(going = stored(entry))) break;
    }
  }
  if (going) spills_before(std::nullopt);
}

core::Status check_cell_count(const core::RangeRef& range) {
  if (range.cell_count() <= kMaxPrintedCells) return core::ok_status();
  return core::make_error("the range " + range.to_a1() + " is " + std::to_string(range.row_count()) + " rows by " +
                          std::to_string(range.col_count()) + " columns, more than the " +
                          std::to_string(kMaxPrintedCells) +
                          " cells of the largest CSV file; print a smaller range with --range");
}

// Bytes a printed cell that is not text may take at most in the common
// formats: a number, date, boolean or error through its number format.
constexpr std::uint64_t kShownValueBytes = 40;

// Refuses, before a first line is printed, a range whose cells would print
// more than the largest CSV file: the stored texts are summed as they are
// (other values at their usual width), and only a range over the bound by
// that reckoning has its texts formatted, up to the bound, to be sure.
core::Status check_output_bytes(const model::Workbook& wb, const Extent& extent, bool formulas) {
  const core::RangeRef& range = extent.range;
  std::uint64_t estimate = 0;
  for (const model::CellEntry entry : extent.sheet->cells.iter_range(range)) {
    const model::FormulaRef& formula = entry.cell.formula();
    if (formulas && formula != nullptr) {
      estimate += formula->text().size() + 2;
    } else if (const std::optional<std::string_view> text = entry.cell.value().as_text()) {
      estimate += text->size() + 1;
    } else {
      estimate += kShownValueBytes;
    }
    if (estimate > kMaxTableChars) break;
  }
  if (estimate <= kMaxTableChars) return core::ok_status();
  std::uint64_t bytes = 0;
  std::uint32_t stopped_at = range.start.row;
  for_each_shown_cell(wb, *extent.sheet, range, formulas, [&](const ShownCell& cell) {
    bytes += cell.text.size() + 1;
    stopped_at = cell.pos.row;
    return bytes <= kMaxTableChars;
  });
  if (bytes <= kMaxTableChars) return core::ok_status();
  return core::make_error("the range " + range.to_a1() + " would print more than " +
                          std::to_string(kMaxTableChars / kMiB) + " MiB (its cells up to row " +
                          std::to_string(stopped_at + 1) + " already take " + std::to_string(bytes / kMiB) +
                          " MiB), more than the largest CSV file; print a smaller range with --range");
}

void print_csv(const model::Workbook& wb, const Extent& extent, bool formulas) {
  const core::RangeRef& range = extent.range;
  OutputLines out;
  std::string line;
  std::uint32_t row = range.start.row;  // the row being built
  std::uint32_t col = range.start.col;  // the column of its next field
  const auto end_rows_before = [&](std::uint64_t next_row) {
    while (row < next_row && row <= range.end.row) {
      line.append(range.end.col - col, ',');
      out.add(line);
      line.clear();
      ++row;
      col = range.start.col;
    }
  };
  for_each_shown_cell(wb, *extent.sheet, range, formulas, [&](const ShownCell& cell) {
    end_rows_before(cell.pos.row);
    line.append(cell.pos.col - col, ',');
    col = cell.pos.col;
    if (cell.text.find_first_of(",\"\r\n") == std::string_view::npos) {
      line += cell.text;
    } else {
      line += cli_csv_field(cell.text, ',');
    }
    return !stdout_closed;
  });
  end_rows_before(std::uint64_t{range.end.row} + 1);
}

// The shown cells of a range kept in the order they were visited, so that a
// table formats each value once: per cell its row (as a step from the
// last), its column within the range, whether it is a number and its
// text's length, each as a variable-length number, then the text.
class ShownRecord {
 public:
  void add(const ShownCell& cell, const core::RangeRef& range) {
    const std::uint32_t row = cell.pos.row - range.start.row;
    put(row - last_row_);
    last_row_ = row;
    put(cell.pos.col - range.start.col);
    put((std::uint64_t{cell.text.size()} << 1) | (cell.number ? 1 : 0));
    bytes_ += cell.text;
  }

  // Calls visit(const ShownCell&) for every cell added, in order, until it
  // returns false.
  template <class Visit>
  void for_each(const core::RangeRef& range, Visit&& visit) const {
    std::size_t at = 0;
    std::uint32_t row = range.start.row;
    while (at < bytes_.size()) {
      row += static_cast<std::uint32_t>(take(at));
      const auto col = static_cast<std::uint32_t>(take(at));
      const std::uint64_t size_and_kind = take(at);
      const std::size_t size = size_and_kind >> 1;
      const ShownCell cell{core::CellRef{row, range.start.col + col}, std::string_view(bytes_).substr(at, size),
                           (size_and_kind & 1) != 0};
      at += size;
      if (!visit(cell)) return;
    }
  }

 private:
  void put(std::uint64_t v) {
    while (v >= 0x80) {
      bytes_.push_back(static_cast<char>((v & 0x7F) | 0x80));
      v >>= 7;
    }
    bytes_.push_back(static_cast<char>(v));
  }

  std::uint64_t take(std::size_t& at) const {
    std::uint64_t v = 0;
    for (int shift = 0;; shift += 7) {
      const auto b = static_cast<unsigned char>(bytes_[at++]);
      v |= std::uint64_t{b & 0x7Fu} << shift;
      if (b < 0x80) return v;
    }
  }

  std::string bytes_;
  std::uint32_t last_row_ = 0;  // of the last cell added, from the range's first
};

// A table: the column widths and the length of every line first, so that a
// table too large to print is refused before its first line. The texts of
// that first reading are kept for the printing.
core::Status print_table(const model::Workbook& wb, const Extent& extent, bool formulas) {
  const core::RangeRef& range = extent.range;
  std::vector<std::uint32_t> widths(range.col_count(), 0);
  // Per row, one past the last column (from the range's first) showing text.
  std::vector<std::uint32_t> row_ends(range.row_count(), 0);
  ShownRecord record;
  std::uint64_t kept = 0;
  bool too_large = false;
  for_each_shown_cell(wb, *extent.sheet, range, formulas, [&](const ShownCell& cell) {
    if (cell.text.empty()) return true;
    const std::uint32_t c = cell.pos.col - range.start.col;
    widths[c] = std::max<std::uint32_t>(widths[c],
                                        static_cast<std::uint32_t>(std::min(char_count(cell.text), kMaxColumnWidth)));
    row_ends[cell.pos.row - range.start.row] = c + 1;
    // Texts beyond the size of the largest table are not kept: a table
    // with such long texts formats them again as it prints.
    kept += cell.text.size();
    if (kept > kMaxTableChars) too_large = true;
    if (!too_large) record.add(cell, range);
    return true;
  });
  // Every line at its longest: each cell at least as wide as its column,
  // two spaces between cells.
  std::vector<std::uint64_t> through(widths.size() + 1, 0);
  for (std::size_t c = 0; c < widths.size(); ++c) through[c + 1] = through[c] + widths[c] + 2;
  std::uint64_t chars = 0;
  for (const std::uint32_t end : row_ends) chars += through[end] + 1;
  if (chars > kMaxTableChars) {
    return core::make_error("the range " + range.to_a1() + " would print as a table of more than " +
                            std::to_string(chars / kMiB) + " MiB, more than the " +
                            std::to_string(kMaxTableChars / kMiB) +
                            " MiB of the largest CSV file; print a smaller range with --range, or use --csv");
  }
  OutputLines out;
  std::string line;
  std::uint32_t row = range.start.row;
  std::uint32_t col = range.start.col;
  const auto end_rows_before = [&](std::uint64_t next_row) {
    while (row < next_row && row <= range.end.row) {
      out.add(trim_end_white_space(line));
      line.clear();
      ++row;
      col = range.start.col;
    }
  };
  std::string flat;
  const auto print_cell = [&](const ShownCell& cell) {
    end_rows_before(cell.pos.row);
    // The empty cells before this one, each padded to its column.
    for (; col < cell.pos.col; ++col) {
      if (col > range.start.col) line += "  ";
      line.append(widths[col - range.start.col], ' ');
    }
    if (col > range.start.col) line += "  ";
    std::string_view text = cell.text;
    if (text.find_first_of("\n\t") != std::string_view::npos) {
      flat.assign(text);
      std::replace(flat.begin(), flat.end(), '\n', ' ');
      std::replace(flat.begin(), flat.end(), '\t', ' ');
      text = flat;
    }
    const std::size_t width = widths[col - range.start.col];
    const std::size_t count = char_count(text);
    const std::size_t pad = width > count ? width - count : 0;
    if (cell.number) line.append(pad, ' ');
    line += text;
    if (!cell.number) line.append(pad, ' ');
    ++col;
    return !stdout_closed;
  };
  if (too_large) {
    for_each_shown_cell(wb, *extent.sheet, range, formulas, print_cell);
  } else {
    record.for_each(range, print_cell);
  }
  end_rows_before(std::uint64_t{range.end.row} + 1);
  return core::ok_status();
}

// The range as the engine reads it, for a range the command line cannot
// resolve itself (a defined name): one sheet.read of the shown texts, and
// one of the values for the table's alignment, within the engine's read
// limit.
core::Status print_by_engine(Engine& engine, const std::optional<std::string>& range,
                             const std::optional<std::string>& sheet, bool formulas, bool csv) {
  JsonValue params = JsonValue::object();
  if (range) params.set_ordered("range", *range);
  if (sheet && !(range && range->find('!') != std::string::npos)) params.set_ordered("sheet", *sheet);
  std::vector<std::vector<bool>> numbers;
  if (!csv && !formulas) {
    YXO_ASSIGN_OR_RETURN(const JsonValue values, print_cli_warnings(engine, "sheet.read", params));
    if (const JsonValue* rows = values.is_object() ? values.find("values") : nullptr; rows && rows->is_array()) {
      for (const JsonValue& row : rows->items()) {
        std::vector<bool>& kinds = numbers.emplace_back();
        if (!row.is_array()) continue;
        for (const JsonValue& cell : row.items()) kinds.push_back(cell.is_number());
      }
    }
  }
  params.set_ordered("formatted", true);
  params.set_ordered("formulas", formulas);
  YXO_ASSIGN_OR_RETURN(const JsonValue shown, print_cli_warnings(engine, "sheet.read", params));
  std::vector<std::vector<std::string>> rows;
  if (const JsonValue* values = shown.is_object() ? shown.find("values") : nullptr; values && values->is_array()) {
    for (const JsonValue& row : values->items()) {
      std::vector<std::string>& texts = rows.emplace_back();
      if (!row.is_array()) continue;
      for (const JsonValue& cell : row.items()) texts.push_back(cell.is_string() ? cell.as_string() : format_cli_value(cell));
    }
  }
  OutputLines out;
  if (csv) {
    for (const std::vector<std::string>& row : rows) {
      std::string line;
      for (std::size_t c = 0; c < row.size(); ++c) {
        if (c > 0) line += ',';
        line += cli_csv_field(row[c], ',');
      }
      out.add(line);
    }
    return core::ok_status();
  }
  std::vector<std::size_t> widths;
  for (const std::vector<std::string>& row : rows) {
    if (row.size() > widths.size()) widths.resize(row.size(), 0);
    for (std::size_t c = 0; c < row.size(); ++c)
      widths[c] = std::max(widths[c], std::min(char_count(row[c]), kMaxColumnWidth));
  }
  for (std::size_t r = 0; r < rows.size(); ++r) {
    std::string line;
    for (std::size_t c = 0; c < rows[r].size(); ++c) {
      if (c > 0) line += "  ";
      std::string text = rows[r][c];
      std::replace(text.begin(), text.end(), '\n', ' ');
      std::replace(text.begin(), text.end(), '\t', ' ');
      const std::size_t chars = char_count(text);
      const std::string pad(widths[c] > chars ? widths[c] - chars : 0, ' ');
      const bool right = r < numbers.size() && c < numbers[r].size() && numbers[r][c];
      line += right ? pad + text : text + pad;
    }
    out.add(trim_end_white_space(line));
  }
  return core::ok_status();
}

}  // namespace

core::Status read_cli_range(Engine& engine, const std::optional<std::string>& range,
                            const std::optional<std::string>& sheet, bool formulas, bool csv) {
  const std::optional<Extent> extent = read_extent(engine, range, sheet);
  if (!extent) return print_by_engine(engine, range, sheet, formulas, csv);
  YXO_TRY(check_cell_count(extent->range));
  const model::Workbook& wb = *engine.active_document()->workbook;
  YXO_TRY(check_output_bytes(wb, *extent, formulas));
  if (csv) {
    print_csv(wb, *extent, formulas);
    return core::ok_status();
  }
  return print_table(wb, *extent, formulas);
}

}  // namespace tabloom::cli
