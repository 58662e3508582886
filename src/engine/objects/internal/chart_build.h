// Building chart records from a block of cells: the chart-type names of the
// commands, the series layout, the type suggestions, and the property and
// orientation changes of an existing chart.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/addr.h"
#include "core/json.h"
#include "engine/command_error.h"
#include "model/chart.h"

namespace tabloom::model {
struct Sheet;
struct Workbook;
}  // namespace tabloom::model

namespace tabloom::engine {

class Engine;

// A larger block is refused: it bounds the series building and the scans.
inline constexpr std::uint64_t kMaxChartCells = 1'000'000;
inline constexpr char kObjectProtected[] = "The cell or chart you're trying to change is on a protected sheet.";

// The chart kind of a type and subtype name (exact texts); never fails:
// an unknown type is a clustered column, an unknown subtype is ignored.
model::ChartKind parse_chart_kind(std::string_view type, std::string_view subtype);
// The type names parse_chart_kind knows, in the order listings show them;
// with `with_auto`, "auto" too (the commands that pick a recommended type).
std::vector<std::string_view> chart_type_choices(bool with_auto);
// The subtype names: "" (the plain variant) and the variants some types have.
std::vector<std::string_view> chart_subtype_choices();

struct ChartRecommendation {
  std::string type;
  std::string subtype;  // empty: the plain variant
  std::string label;
  core::json::JsonValue to_json() const;
};

// The cells a chart is read from: one block, or several areas read as one
// when they lie side by side over the same rows (months in A, sales in C)
// or one above another over the same columns. `rows` and `cols` are the
// sheet's lines in order; with several areas the series run along the
// areas' common lines, so that every series stays one unbroken range.
struct ChartBlock {
  std::vector<core::RangeRef> areas;
  std::vector<std::uint32_t> rows;
  std::vector<std::uint32_t> cols;
  std::optional<bool> joined_in_rows;  // several areas: series in rows (true) or columns

  static ChartBlock of(const core::RangeRef& block);
  core::RangeRef cover() const;
  // "Sheet1!A1:A4", or each area so written, joined by commas.
  std::string source(std::string_view quoted_sheet) const;
};
// Several areas as one block; refused when they overlap or share neither
// their rows nor their columns.
CommandResult<ChartBlock> join_chart_areas(std::vector<core::RangeRef> areas);

// The block cut back to the sheet's used cells when they reach into it.
core::RangeRef trim_chart_block(const model::Sheet& sheet, core::RangeRef block);
// What a new chart is built from: `range` (its areas joined), else the
// selection (a single cell grows to its current region), trimmed to the
// used cells.
CommandResult<ChartBlock> chart_data_range(const Engine& engine, const core::json::JsonValue& params);
// Series read from the block: header row and category column (text, or
// numbers shown as dates or times) detected, one series per row (`by_rows`)
// or per column, absolute references.
std::vector<model::Series> build_chart_series(const model::Workbook& workbook, const model::Sheet& sheet,
                                              const ChartBlock& block, bool by_rows);
// Scatter kinds: with two or more series and no categories on the first,
// the first series becomes the x values of the others.
void promote_scatter_x_values(model::ChartKind kind, std::vector<model::Series>& series);
// Series run along rows when the block is clearly wider than tall.
inline bool series_in_rows(const core::RangeRef& block) { return block.col_count() > block.row_count() + 1; }
// The same for joined areas: along the lines they have in common.
inline bool series_in_rows(const ChartBlock& block) {
  return block.joined_in_rows.value_or(block.cols.size() > block.rows.size() + 1);
}
// Chart types suited to the block's shape, best first.
CommandResult<std::vector<ChartRecommendation>> chart_recommendations(const Engine& engine,
                                                                      const core::json::JsonValue& params);
// The sheet-qualified block the series references cover, and whether they
// run along rows; none unless all are references to one sheet.
std::optional<std::pair<std::string, bool>> chart_source_from_series(const std::vector<model::Series>& series);
// Legend, gridlines and style every newly made chart of `kind` starts with.
void apply_new_chart_look(model::Chart& chart);

// The complete chart `insert.chart` adds, and the sheet it goes on.
struct NewChart {
  std::uint64_t sheet = 0;
  model::Chart chart;
};
CommandResult<NewChart> build_chart_from_args(const Engine& engine, const core::json::JsonValue& params);

// The chart that `chart` names on the active sheet (the last one without it).
struct ChartTarget {
  std::uint64_t sheet = 0;
  std::size_t position = 0;
};
CommandResult<ChartTarget> resolve_target_chart(const Engine& engine, const core::json::JsonValue& params);

// The property keys of `chart.set`, applied in their fixed order; `at` is
// already resolved. An error leaves the caller to discard the chart.
CommandStatus apply_chart_properties(model::Chart& chart, const core::json::JsonValue& params,
                                     const std::optional<core::CellRef>& at);
// The data table switched by `dataTable` (or by `wanted` when given) and its
// four option keys; messages name `command`.
CommandStatus apply_data_table_options(model::Chart& chart, const core::json::JsonValue& params,
                                       std::optional<bool> wanted, std::string_view command);
// Series rebuilt with the other orientation from the chart's source block.
// False when the chart has no usable source (nothing changed).
CommandResult<bool> switch_chart_rows_columns(const model::Workbook& workbook, std::uint64_t sheet,
                                              model::Chart& chart);

}  // namespace tabloom::engine
