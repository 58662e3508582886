// OpenDocument tables, rows and cells placed on worksheets: repeat counts,
// spans, covered cells and the import budgets. A blank, unmerged cell is
// never kept, so the repeats that pad tables to the grid's edge cost nothing;
// repeated content is written cell by cell only after the budgets allow it.
#include <algorithm>

#include "core/addr.h"
#include "core/unicode.h"
#include "io/ods/content_reader.h"
#include "io/ods/internal/ods_attributes.h"
#include "io/read_cancel.h"
#include "io/xlsx/workbook_reader.h"
#include "package/xml/reader.h"

namespace tabloom::io::ods {

namespace {

// Turns table elements into worksheet cells in three nested stages: table_ holds the open sheet,
// row_ the open row and cell_ the open cell. A start method checks its place on stack_ and fills
// its stage, commit_ods_cell moves a finished cell into the row, and commit_ods_row writes the row
// onto the sheet as often as it repeats. A cell must therefore be committed before its row. The
// totals of stored cells, merges and text belong to the reader, so they bound the expansion across
// rows and not just within one.
constexpr std::string_view kBudgetError =
    "ODS expands beyond the import limit (1 million cells, 100000 merges or 64 MiB of text)";

std::uint64_t sat_add(std::uint64_t a, std::uint64_t b) { return b > UINT64_MAX - a ? UINT64_MAX : a + b; }
// The zero test comes first because the second one divides by a.
std::uint64_t sat_mul(std::uint64_t a, std::uint64_t b) {
  return a != 0 && b > UINT64_MAX / a ? UINT64_MAX : a * b;
}

// Strips both ends only: ''Q1' gives Q1, while the inner apostrophe of Q1's stays. A name of
// nothing but apostrophes gives an empty string.
std::string trim_apostrophes(std::string_view name) {
  const std::size_t first = name.find_first_not_of('\'');
  if (first == std::string_view::npos) return {};
  return std::string(name.substr(first, name.find_last_not_of('\'') - first + 1));
}

bool is_merged(const PendingCell& cell) { return cell.col_span > 1 || cell.row_span > 1; }

}  // namespace

// A missing attribute means 1. Text that is no plain number is invalid, while 0 or a number above
// max is too large. Refusing 0 lets the later code take repeat - 1 and span - 1 without wrapping.
XlsxResult<std::uint32_t> parse_ods_count(const std::optional<std::string>& text, std::uint32_t max) {
  if (!text) return std::uint32_t{1};
  const std::optional<std::uint32_t> count = parse_plain_u32(*text);
  if (!count) return XlsxError::invalid("invalid ODS repeat or span count");
  if (*count == 0 || *count > max) return XlsxError::too_large("ODS repeat or span exceeds worksheet bounds");
  return *count;
}

XlsxResult<void> OdsReader::start_spreadsheet() {
  if (stack_.size() != 2 || stack_[0] != OdsElement::DocumentContent || stack_[1] != OdsElement::Body)
    return {};
  if (spreadsheet_seen_) return ods_xml_error("multiple spreadsheets in one document");
  spreadsheet_seen_ = true;
  return {};
}

XlsxResult<void> OdsReader::start_table(const package::XmlReader& reader) {
  // stack_ holds the ancestors of the element being started, not the element itself, so only a
  // direct child of the spreadsheet opens a sheet; a table nested deeper is ignored.
  if (stack_.size() != 3 || stack_[0] != OdsElement::DocumentContent || stack_[1] != OdsElement::Body ||
      stack_[2] != OdsElement::Spreadsheet)
    return {};
  if (workbook.sheet_count() >= kMaxSheets) return XlsxError::too_large("ODS contains more than 1024 sheets");
  YXO_XLSX_ASSIGN(const std::optional<std::string> raw_attr, read_ods_attribute(reader, kTableNs, "name"));
  const std::string raw = raw_attr.value_or("");
  std::string name =
      xlsx::unique_sheet_name(sheet_names_, name_counters_, trim_apostrophes(raw), workbook.sheet_count());
  if (!workbook.check_sheet_name(name, std::nullopt).ok()) {
    name = workbook.unused_sheet_name();
    // The replacement name is entered here so that sheet_names_ also holds the name this table
    // really got.
    sheet_names_.insert(core::to_ascii_lower(name));
  }
  if (name != raw)
    warnings.push_str("Some ODS sheet names were shortened or renamed to valid, unique XLSX sheet names.");
  table_ = OdsTable{model::Sheet::new_named(name), stack_.size(), 0};
  return {};
}

XlsxResult<void> OdsReader::start_row(const package::XmlReader& reader) {
  // A read given up on request ends between rows.
  if (read_cancelled()) return XlsxError::invalid(std::string(kReadCancelledMessage));
  if (!table_ || row_) return {};
  // The table itself sits at index depth, so what lies between it and the row starts at depth + 1.
  // With a table at depth 3 and one row group, stack_ has size 5 and index 4 is the one checked.
  for (std::size_t i = table_->depth + 1; i < stack_.size(); ++i) {
    if (stack_[i] != OdsElement::RowGroup) return {};
  }
  YXO_XLSX_ASSIGN(const std::optional<std::string> repeat_attr,
                  read_ods_attribute(reader, kTableNs, "number-rows-repeated"));
  // The repeat may run past the sheet here, since only commit_ods_row knows whether the row is
  // empty padding to cut off or content to refuse.
  YXO_XLSX_ASSIGN(const std::uint32_t repeat, parse_ods_count(repeat_attr, UINT32_MAX));
  row_ = OdsRow{{}, stack_.size(), repeat, 0};
  return {};
}

XlsxResult<void> OdsReader::start_cell(const package::XmlReader& reader, bool covered) {
  if (!row_ || cell_ || stack_.size() != row_->depth + 1) return {};
  OdsCell cell;
  cell.depth = stack_.size();
  cell.covered = covered;
  YXO_XLSX_ASSIGN(const std::optional<std::string> ext_type,
                  read_ods_attribute(reader, kCalcExtNs, "value-type"));
  // An error in the extension attribute wins over the office type, which is then not read; its
  // text comes from string-value below.
  if (ext_type == "error") {
    cell.input.value_type = "error";
  } else {
    YXO_XLSX_ASSIGN(cell.input.value_type, read_ods_attribute(reader, kOfficeNs, "value-type"));
  }
  YXO_XLSX_ASSIGN(const auto repeat, read_ods_attribute(reader, kTableNs, "number-columns-repeated"));
  YXO_XLSX_ASSIGN(cell.repeat, parse_ods_count(repeat, UINT32_MAX));
  YXO_XLSX_ASSIGN(const auto col_span, read_ods_attribute(reader, kTableNs, "number-columns-spanned"));
  YXO_XLSX_ASSIGN(cell.col_span, parse_ods_count(col_span, core::kMaxCols));
  YXO_XLSX_ASSIGN(const auto row_span, read_ods_attribute(reader, kTableNs, "number-rows-spanned"));
  YXO_XLSX_ASSIGN(cell.row_span, parse_ods_count(row_span, core::kMaxRows));
  std::string_view value_name = "value";
  const std::string_view type = cell.input.value_type ? std::string_view(*cell.input.value_type) : "";
  if (type == "boolean")
    value_name = "boolean-value";
  else if (type == "date")
    value_name = "date-value";
  else if (type == "time")
    value_name = "time-value";
  else if (type == "string" || type == "error")
    value_name = "string-value";
  YXO_XLSX_ASSIGN(cell.input.value, read_ods_attribute(reader, kOfficeNs, value_name));
  YXO_XLSX_ASSIGN(const auto formula, read_ods_attribute(reader, kTableNs, "formula"));
  cell.input.has_formula = formula.has_value();
  if (formula) warnings.push_str("ODS formulas were kept as values (their saved results); they will not recalculate.");
  cell_ = std::move(cell);
  return {};
}

XlsxResult<void> OdsReader::commit_ods_cell() {
  OdsCell cell = std::move(*cell_);
  cell_.reset();
  PendingCell pending;
  pending.cell = ods_cell_value(cell.input, workbook.styles, format_styles_, warnings);
  // A covered cell keeps its value but loses its spans, so it starts no merge of its own.
  pending.col_span = cell.covered ? 1 : cell.col_span;
  pending.row_span = cell.covered ? 1 : cell.row_span;
  const bool keep = !pending.cell.is_blank() || is_merged(pending);
  const std::uint64_t start = row_->next_col;
  // Summed in 64 bits because repeat can be as large as UINT32_MAX. Past the right edge, blank
  // unmerged padding is cut at the edge, while a cell worth keeping is an error.
  std::uint64_t end = start + cell.repeat;
  if (end > core::kMaxCols) {
    if (keep) return XlsxError::too_large("ODS row exceeds worksheet width");
    end = core::kMaxCols;
  }
  if (keep) {
    if (const std::optional<std::string_view> text = pending.cell.value.as_text()) {
      // Charges the copies within one row; check_row_budget adds those from row repeats. A 10-byte
      // text repeated 3 times in a row repeated 4 times costs 30 here and 10 * (12 - 3) = 90
      // there, 120 in all.
      text_bytes_ = sat_add(text_bytes_, sat_mul(text->size(), cell.repeat));
      if (text_bytes_ > kMaxTextBytes) return XlsxError::too_large(std::string(kBudgetError));
    }
    pending.first_col = row_->next_col;
    pending.repeat = cell.repeat;
    row_->cells.push_back(std::move(pending));
  }
  row_->next_col = static_cast<std::uint32_t>(end);
  return {};
}

XlsxResult<void> OdsReader::check_row_budget(const OdsRow& row, std::uint64_t end) {
  for (const PendingCell& p : row.cells) {
    const std::uint64_t copies = sat_mul(p.repeat, row.repeat);
    if (!p.cell.is_blank()) {
      stored_cells_ = sat_add(stored_cells_, copies);
      if (const std::optional<std::string_view> text = p.cell.value.as_text())
        text_bytes_ = sat_add(text_bytes_, sat_mul(text->size(), copies - p.repeat));
    }
    // A blank merged cell counts as a merge but not as a stored cell.
    if (is_merged(p)) merged_cells_ = sat_add(merged_cells_, copies);
    if (stored_cells_ > kMaxStoredCells || merged_cells_ > kMaxMergedCells || text_bytes_ > kMaxTextBytes)
      return XlsxError::too_large(std::string(kBudgetError));
    const std::uint64_t last_col = static_cast<std::uint64_t>(p.first_col) + p.repeat - 1;
    // end is one past the last repeated row, so end + row_span - 1 is one past the last row the
    // span reaches and may equal kMaxRows.
    if (last_col + p.col_span - 1 > core::kMaxCols - 1 || end + p.row_span - 1 > core::kMaxRows)
      return XlsxError::too_large("ODS merged cell exceeds worksheet bounds");
    // Copies lie one column or row apart, so wider spans would collide: two copies of a 2-column
    // span from column 4 would cover 4-5 and 5-6.
    if ((p.repeat > 1 && p.col_span > 1) || (row.repeat > 1 && p.row_span > 1))
      return XlsxError::invalid("repeated ODS cells have overlapping merges");
  }
  return {};
}

XlsxResult<void> OdsReader::commit_ods_row() {
  OdsRow row = std::move(*row_);
  row_.reset();
  if (!table_) return {};
  const std::uint64_t start = table_->next_row;
  std::uint64_t end = start + row.repeat;
  if (end > core::kMaxRows) {
    if (!row.cells.empty()) return XlsxError::too_large("ODS exceeds worksheet height");
    end = core::kMaxRows;
  }
  // Runs before the first insert, so a refused row leaves nothing on the sheet and the loops below
  // stay within the budgets.
  YXO_XLSX_TRY(check_row_budget(row, end));
  model::Sheet& sheet = table_->sheet;
  // A row without kept cells leaves the loop at once, however often it repeats, and only moves
  // next_row.
  for (std::uint64_t r = start; r < end && !row.cells.empty(); ++r) {
    for (const PendingCell& p : row.cells) {
      for (std::uint32_t i = 0; i < p.repeat; ++i) {
        const std::uint32_t col = p.first_col + i;
        const auto row32 = static_cast<std::uint32_t>(r);
        if (!p.cell.is_blank()) sheet.cells.insert(row32, col, p.cell);
        if (is_merged(p))
          sheet.merges.push_back(
              core::RangeRef{{row32, col}, {row32 + p.row_span - 1, col + p.col_span - 1}});
      }
    }
  }
  table_->next_row = static_cast<std::uint32_t>(end);
  return {};
}

}  // namespace tabloom::io::ods
