// The reference helpers of chart resolution: union splitting, reference
// parsing and truncation, and evaluation of series texts under the chart's
// cell budget.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/addr.h"
#include "core/value.h"

namespace tabloom::model {
struct Workbook;
}  // namespace tabloom::model

namespace tabloom::chart::detail {

struct ChartRef {
  std::size_t sheet = 0;
  core::RangeRef range;
};

struct CellPos {
  std::size_t sheet = 0;
  core::CellRef cell;
};

struct CellValue {
  core::Value value;
  std::optional<CellPos> pos;
};

// Reads series texts of one chart on one sheet; carries the chart's budget of
// cells that formulas may reach.
class RefReader {
 public:
  RefReader(const model::Workbook& workbook, std::size_t sheet, std::uint64_t formula_cells)
      : wb_(workbook), sheet_(sheet), cells_left_(formula_cells) {}

  std::optional<ChartRef> parse_chart_reference(std::string_view text) const;
  std::optional<std::string> truncate_reference(std::string_view text, std::size_t cap) const;
  std::vector<core::Value> evaluate_reference_values(std::string_view text, std::size_t cap, int depth = 0);
  std::vector<CellValue> resolve_cells(std::string_view text, std::size_t cap, bool show_hidden, int depth = 0);

  const model::Workbook& workbook() const { return wb_; }
  std::size_t sheet() const { return sheet_; }
  std::uint64_t formula_cells_left() const { return cells_left_; }

 private:
  // One evaluation, refused with an error value when the formula reaches
  // outside the workbook or more cells than the budget allows.
  core::Value evaluate_guarded(std::string_view text);

  const model::Workbook& wb_;
  std::size_t sheet_;
  std::uint64_t cells_left_;
};

// The parts of "(a,b,...)" at nesting depth 0, quotes respected; empty when
// the text is no union of at least two parts.
std::vector<std::string_view> split_reference_union(std::string_view text);
std::string_view trim_text(std::string_view text);

}  // namespace tabloom::chart::detail
