// Table operations: data, header and filter ranges, column lookup, SUBTOTAL
// codes and the totals-row formula.
#include "model/table.h"

#include "core/unicode.h"
#include "formula/ast.h"
#include "formula/printer.h"

namespace tabloom::model {

namespace {

// The table's range with its corners in order, whatever a caller stored.
core::RangeRef ordered(const core::RangeRef& r) {
  return core::RangeRef::make(r.start.row, r.start.col, r.end.row, r.end.col);
}

}  // namespace

// Codes above 100 make SUBTOTAL leave out manually hidden rows. CountNums is 102, which counts
// numbers, and Count is 103, which counts cells that are not empty.
std::optional<std::uint32_t> subtotal_code(TotalsFn fn) {
  switch (fn) {
    case TotalsFn::Average:
      return 101;
    case TotalsFn::CountNums:
      return 102;
    case TotalsFn::Count:
      return 103;
    case TotalsFn::Max:
      return 104;
    case TotalsFn::Min:
      return 105;
    case TotalsFn::StdDev:
      return 107;
    case TotalsFn::Sum:
      return 109;
    case TotalsFn::Var:
      return 110;
    case TotalsFn::None:
    case TotalsFn::Custom:
      break;
  }
  return std::nullopt;
}

// Rows 4 to 9 with a header and a totals row give 5 to 8. A header alone on row 4 gives first 5
// and last 4, so there is no range.
std::optional<core::RangeRef> Table::data_range() const {
  const core::RangeRef r = ordered(range);
  // 64-bit so that a header row on the last row cannot wrap.
  const std::uint64_t first = std::uint64_t{r.start.row} + (header_row ? 1 : 0);
  // Taking the totals row off row 0 would wrap the unsigned value, so this case leaves early.
  if (totals_row && r.end.row == 0) return std::nullopt;
  const std::uint64_t last = std::uint64_t{r.end.row} - (totals_row ? 1 : 0);
  if (last < first) return std::nullopt;
  return core::RangeRef::make(static_cast<std::uint32_t>(first), r.start.col,
                              static_cast<std::uint32_t>(last), r.end.col);
}

std::optional<core::RangeRef> Table::header_range() const {
  if (!header_row) return std::nullopt;
  const core::RangeRef r = ordered(range);
  return core::RangeRef::make(r.start.row, r.start.col, r.start.row, r.end.col);
}

std::optional<core::RangeRef> Table::filter_range() const {
  if (!header_row) return std::nullopt;
  const core::RangeRef r = ordered(range);
  if (totals_row && r.end.row == 0) return std::nullopt;
  const std::uint32_t last = r.end.row - (totals_row ? 1u : 0u);
  // With a totals row and a one-row range, last falls above the header.
  if (last < r.start.row) return std::nullopt;
  // Here the header is directly above the totals row. Without a totals row, a header on its own
  // still gives a one-row range, unlike data_range().
  if (totals_row && last == r.start.row) return std::nullopt;
  return core::RangeRef::make(r.start.row, r.start.col, last, r.end.col);
}

std::optional<std::size_t> Table::column_index(std::string_view column_name) const {
  // Scans from the left, so the leftmost of several matching names is returned.
  for (std::size_t i = 0; i < columns.size(); ++i)
    if (core::equals_ascii_ci(columns[i].name, column_name)) return i;
  return std::nullopt;
}

std::optional<std::string> Table::totals_formula(std::size_t column) const {
  if (column >= columns.size()) return std::nullopt;
  std::optional<std::uint32_t> code = subtotal_code(columns[column].totals);
  // None and Custom end here; a Custom column keeps its own formula text in totals_label.
  if (!code) return std::nullopt;
  formula::StructuredRef ref;
  // The reference names the table and one column, so the formula carries no cell addresses.
  ref.table = name;
  ref.first_column = columns[column].name;
  return "=SUBTOTAL(" + std::to_string(*code) + "," + formula::print_structured_ref(ref, false) + ")";
}

}  // namespace tabloom::model
