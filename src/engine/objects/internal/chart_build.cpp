// Chart records built from cells, the type suggestions, and the property
// and orientation changes of the chart commands.
#include "engine/objects/internal/chart_build.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "calc/once.h"
#include "engine/document.h"
#include "engine/internal/args.h"
#include "engine/engine.h"
#include "engine/selection.h"
#include "formula/printer.h"
#include "model/workbook.h"
#include "numfmt/format_cache.h"
#include "numfmt/number_format.h"

namespace tabloom::engine {

using core::CellRef;
using core::RangeRef;
using core::json::JsonValue;
using ChartK = model::ChartKind;

std::vector<std::string_view> chart_type_choices(bool with_auto) {
  std::vector<std::string_view> out = {"column",  "bar",       "line",      "pie",     "doughnut", "area",
                                       "scatter", "bubble",    "radar",     "combo",   "histogram", "waterfall",
                                       "funnel",  "treemap",   "sunburst",  "boxWhisker", "stock"};
  // "auto" is not a kind of its own: build_chart_from_args replaces it with the first
  // recommendation. parse_chart_kind does not know it and would return a clustered column.
  if (with_auto) out.push_back("auto");
  return out;
}

std::vector<std::string_view> chart_subtype_choices() { return {"", "clustered", "stacked", "stacked100", "markers", "lines"}; }

// Does not fail: an unknown type becomes a clustered column, and a subtype that the type does not
// have is ignored. So "line" with "markers" gives LineMarkers, "line" with "stacked" gives
// LineStacked, and "pie" with "stacked" gives Pie.
model::ChartKind parse_chart_kind(std::string_view type, std::string_view subtype) {
  auto variant = [&](ChartK plain, ChartK stacked, ChartK stacked100) {
    if (subtype == "stacked") return stacked;
    if (subtype == "stacked100") return stacked100;
    return plain;
  };
  if (type == "column") return variant(ChartK::ColumnClustered, ChartK::ColumnStacked, ChartK::ColumnStacked100);
  if (type == "bar") return variant(ChartK::BarClustered, ChartK::BarStacked, ChartK::BarStacked100);
  if (type == "line") return subtype == "markers" ? ChartK::LineMarkers : variant(ChartK::Line, ChartK::LineStacked, ChartK::LineStacked100);
  if (type == "area") return variant(ChartK::Area, ChartK::AreaStacked, ChartK::AreaStacked100);
  if (type == "scatter") return subtype == "lines" ? ChartK::ScatterLines : ChartK::Scatter;
  static constexpr std::pair<std::string_view, ChartK> kPlain[] = {
      {"pie", ChartK::Pie},           {"doughnut", ChartK::Doughnut},     {"bubble", ChartK::Bubble},   {"radar", ChartK::Radar},
      {"histogram", ChartK::Histogram}, {"waterfall", ChartK::Waterfall}, {"funnel", ChartK::Funnel},   {"treemap", ChartK::Treemap},
      {"sunburst", ChartK::Sunburst}, {"boxWhisker", ChartK::BoxWhisker}, {"stock", ChartK::Stock},     {"combo", ChartK::Combo}};
  for (const auto& entry : kPlain)
    if (type == entry.first) return entry.second;
  return ChartK::ColumnClustered;
}

JsonValue ChartRecommendation::to_json() const {
  JsonValue out = JsonValue::object();
  out.set_ordered("type", type);
  out.set_ordered("subtype", subtype);
  out.set_ordered("label", label);
  return out;
}

// Cuts the block's end back to the used range, so that selecting a whole column does not bring in
// its empty rows. With cells used in A1:C20, A1:A1048576 becomes A1:A20. The start does not move.
RangeRef trim_chart_block(const model::Sheet& sheet, RangeRef block) {
  if (const std::optional<RangeRef> used = sheet.used_range()) {
    // An end is cut only when the used range reaches the block's start. For E5:E9 with A1:C20
    // used, the column end stays at E; cutting it to C would put the end before the start.
    if (used->end.row >= block.start.row) block.end.row = std::min(block.end.row, used->end.row);
    if (used->end.col >= block.start.col) block.end.col = std::min(block.end.col, used->end.col);
  }
  return block;
}

// Lists every row and column index, so the block must be ordered and of limited size. The callers
// here trim it and check it against kMaxChartCells first.
ChartBlock ChartBlock::of(const RangeRef& block) {
  ChartBlock out;
  out.areas = {block};
  for (std::uint32_t r = block.start.row; r <= block.end.row; ++r) out.rows.push_back(r);
  for (std::uint32_t c = block.start.col; c <= block.end.col; ++c) out.cols.push_back(c);
  return out;
}

// The smallest single range around all the areas, gaps included: A1:A5 joined with C1:C5 gives
// A1:C5. It needs at least one row and one column.
RangeRef ChartBlock::cover() const {
  return RangeRef{CellRef{rows.front(), cols.front()}, CellRef{rows.back(), cols.back()}};
}

// Writes each area with its sheet, separated by commas, as in "Sheet1!A1:A5,Sheet1!C1:C5".
// switch_chart_rows_columns looks for the comma to tell a joined source from a single one.
std::string ChartBlock::source(std::string_view quoted_sheet) const {
  std::string out;
  for (const RangeRef& a : areas) {
    if (!out.empty()) out += ",";
    out += std::string(quoted_sheet) + "!" + a.to_a1();
  }
  return out;
}

// Joins areas that lie side by side over the same rows, or one below another over the same
// columns. For A1:A5 and C1:C5 the rows are 0 to 4 and the columns 0 and 2, so the gap in column B
// is left out. A single area skips all the alignment tests.
CommandResult<ChartBlock> join_chart_areas(std::vector<RangeRef> areas) {
  if (areas.size() == 1) return ChartBlock::of(areas.front());
  constexpr char kUnaligned[] =
      "The areas of a chart's data must cover the same rows or the same columns, without overlapping.";
  if (areas.empty()) return CommandError::failed(kUnaligned);
  // Refers to an element of the list, not to a copy, so it must not be read after the sort below
  // has moved the areas.
  const RangeRef& first = areas.front();
  const bool same_rows = std::all_of(areas.begin(), areas.end(), [&](const RangeRef& a) {
    return a.start.row == first.start.row && a.end.row == first.end.row;
  });
  const bool same_cols = std::all_of(areas.begin(), areas.end(), [&](const RangeRef& a) {
    return a.start.col == first.start.col && a.end.col == first.end.col;
  });
  if (same_rows == same_cols) return CommandError::failed(kUnaligned);  // neither, or one area given twice
  // In sheet order, each area past the one before it.
  std::sort(areas.begin(), areas.end(), [&](const RangeRef& a, const RangeRef& b) {
    return same_rows ? a.start.col < b.start.col : a.start.row < b.start.row;
  });
  // After the sort, comparing neighbours is enough to find every overlap. Areas that touch without
  // overlapping, such as A1:A5 and B1:B5, are accepted.
  for (std::size_t i = 1; i < areas.size(); ++i) {
    if (same_rows ? areas[i].start.col <= areas[i - 1].end.col : areas[i].start.row <= areas[i - 1].end.row)
      return CommandError::failed(kUnaligned);
  }
  ChartBlock out = ChartBlock::of(areas.front());
  out.areas = areas;
  for (std::size_t i = 1; i < areas.size(); ++i) {
    const ChartBlock more = ChartBlock::of(areas[i]);
    // Only the direction in which the areas differ grows; the shared rows or columns are already
    // in the first block and would be doubled if they were added again.
    std::vector<std::uint32_t>& lines = same_rows ? out.cols : out.rows;
    const std::vector<std::uint32_t>& added = same_rows ? more.cols : more.rows;
    lines.insert(lines.end(), added.begin(), added.end());
  }
  // True when the areas lie one below another. The rows then have gaps while the columns run on
  // unbroken, so a series must run along a row to stay one plain range.
  out.joined_in_rows = same_cols;
  return out;
}

// The data comes from the first of these that applies: a range or cell in the parameters, a
// selection of several areas, one selected cell grown to the filled region around it, or the
// selected range as it stands. If that leaves no area, A1 is used.
CommandResult<ChartBlock> chart_data_range(const Engine& engine, const JsonValue& params) {
  std::vector<RangeRef> areas;
  if (arg_str(params, "range") || arg_str(params, "cell")) {
    YXO_CMD_ASSIGN_OR_RETURN(areas, resolve_selection(engine, params));
  } else {
    YXO_CMD_ASSIGN_OR_RETURN(const Document* doc, engine.active_document_or_err());
    if (doc->selection.ranges.size() > 1) {
      areas = doc->selection.ranges;
    } else {
      RangeRef block = doc->selection.primary_range();
      if (block.is_single_cell() && doc->workbook->active() != nullptr)
        block = current_region(*doc->workbook->active(), block.start.row, block.start.col);
      areas = {block};
    }
  }
  if (areas.empty()) areas = {RangeRef::from_cell(CellRef{0, 0})};
  YXO_CMD_ASSIGN_OR_RETURN(const std::uint64_t sheet_index, resolve_sheet(engine, params));
  YXO_CMD_ASSIGN_OR_RETURN(const Document* doc, engine.active_document_or_err());
  std::uint64_t cells = 0;
  for (RangeRef& area : areas) {
    // The corners are put in order first, because trimming and counting both compare start with
    // end.
    area = ordered_range(area);
    // Trimmed before counting, so a selection of whole columns is measured by its used rows. The
    // cells of all the areas add up against one limit.
    if (const model::Sheet* sheet = doc->workbook->sheet(sheet_index)) area = trim_chart_block(*sheet, area);
    cells += area.cell_count();
  }
  // Has to come before the join, which lists every row and column of the areas.
  if (cells > kMaxChartCells) return CommandError::invalid_params("insert.chart", "range too large for a chart");
  return join_chart_areas(std::move(areas));
}

namespace {

// A cell that does not exist counts as empty. Any other value, such as a number, makes this false,
// which is how block_layout tells labels from data.
bool chart_text_or_empty(const model::Sheet& sheet, std::uint32_t row, std::uint32_t col) {
  const std::optional<model::CellView> cell = sheet.cell(row, col);
  return !cell || cell->value().is_empty() || cell->value().is_text();
}

bool chart_holds_text(const model::Sheet& sheet, std::uint32_t row, std::uint32_t col) {
  const std::optional<model::CellView> cell = sheet.cell(row, col);
  return cell && cell->value().is_text();
}

bool chart_cell_blank(const model::Sheet& sheet, std::uint32_t row, std::uint32_t col) {
  const std::optional<model::CellView> cell = sheet.cell(row, col);
  return !cell || cell->value().is_empty();
}

// "$B$2" from B2.
std::string absolute_a1(CellRef cell) {
  const std::string plain = cell.to_a1();
  // The letters come before the digits in A1 form, so the first digit separates column from row:
  // "AB12" is split into "AB" and "12" and becomes "$AB$12".
  const std::size_t digits = plain.find_first_of("0123456789");
  return "$" + plain.substr(0, digits) + "$" + plain.substr(digits);
}

std::string cell_reference(const std::string& quoted_sheet, CellRef cell) {
  return quoted_sheet + "!" + absolute_a1(cell);
}

// Always two corners, even for one cell, as the chart part writes them.
std::string range_reference(const std::string& quoted_sheet, CellRef from, CellRef to) {
  return quoted_sheet + "!" + absolute_a1(from) + ":" + absolute_a1(to);
}

// The block's header row, category column and data area (as positions in
// the block's lines, inclusive; empty when first > last).
struct BlockLayout {
  bool header = false;
  bool categories = false;
  // These are positions in ChartBlock's rows and cols, not sheet indices. In a block with columns
  // 0 and 2, position 1 stands for sheet column 2.
  std::size_t row0 = 0, row1 = 0, col0 = 0, col1 = 0;
  bool empty() const { return row0 > row1 || col0 > col1; }
};

// A number shown as a date or a time: a date column is read as the
// chart's categories, not as a series of its own.
bool chart_holds_date(const model::Workbook& workbook, const model::Sheet& sheet, std::uint32_t row,
                      std::uint32_t col) {
  const std::optional<model::CellView> cell = sheet.cell(row, col);
  // Only numbers can be dates here, since the date lies in the cell's number format. A date typed
  // as text counts as text instead.
  if (!cell || !cell->value().is_number()) return false;
  const std::string_view code = workbook.styles.get(cell->style()).num_fmt.code();
  return numfmt::cached_number_format(code).is_date_time();
}

// Guesses the labels from the cell contents. With "Month", "Sales", "Cost" on top and month names
// below "Month", both the header and the categories are found and the data starts at position 1,
// 1. With the numbers 2023 and 2024 on top instead of "Sales" and "Cost", there is no header and
// that row counts as data.
BlockLayout block_layout(const model::Workbook& workbook, const model::Sheet& sheet, const ChartBlock& b) {
  BlockLayout out;
  const std::uint32_t top = b.rows.front(), left = b.cols.front();
  // A block of one row has no header, as no row would be left for the data.
  if (b.rows.size() > 1) {
    bool any_text = false;
    bool rest_text = true;
    for (std::size_t j = 0; j < b.cols.size(); ++j) {
      any_text = any_text || chart_holds_text(sheet, top, b.cols[j]);
      // The corner cell is left out of this test, because it belongs to the category column as
      // much as to the header row; a number there does not prevent a header.
      if (j != 0) rest_text = rest_text && chart_text_or_empty(sheet, top, b.cols[j]);
    }
    out.header = any_text && rest_text;
  }
  // An empty corner under a header marks the first column as categories even when it holds plain
  // numbers. With years below a blank corner and "Sales" beside it, the years become categories
  // instead of a series.
  const bool corner_empty = out.header && chart_cell_blank(sheet, top, left);
  if (b.cols.size() > 1) {
    bool column_text = true;
    bool column_dates = true;
    bool any_date = false;
    // Skips the header cell and stops once the column can be neither text nor dates. Blank cells
    // fit both, so gaps in a label column do no harm.
    for (std::size_t i = out.header ? 1 : 0; i < b.rows.size() && (column_text || column_dates); ++i) {
      column_text = column_text && chart_text_or_empty(sheet, b.rows[i], left);
      const bool date = chart_holds_date(workbook, sheet, b.rows[i], left);
      any_date = any_date || date;
      column_dates = column_dates && (date || chart_cell_blank(sheet, b.rows[i], left));
    }
    out.categories = corner_empty || column_text || (column_dates && any_date);
  }
  out.row0 = out.header ? 1 : 0;
  out.col0 = out.categories ? 1 : 0;
  out.row1 = b.rows.size() - 1;
  out.col1 = b.cols.size() - 1;
  return out;
}

}  // namespace

// Builds references, not values. For A1:C4 of Sheet1 with a header and categories, read by
// columns, there are two series; the first has the name Sheet1!$B$1, categories Sheet1!$A$2:$A$4
// and values Sheet1!$B$2:$B$4. Read by rows, the header row and the category column change roles.
std::vector<model::Series> build_chart_series(const model::Workbook& workbook, const model::Sheet& sheet,
                                              const ChartBlock& block, bool by_rows) {
  const BlockLayout d = block_layout(workbook, sheet, block);
  std::vector<model::Series> out;
  if (d.empty()) return out;
  const std::string quoted = formula::quote_sheet_name(sheet.name);
  const std::vector<std::uint32_t>& rows = block.rows;
  const std::vector<std::uint32_t>& cols = block.cols;
  if (by_rows) {
    for (std::size_t i = d.row0; i <= d.row1; ++i) {
      model::Series s;
      if (d.categories) s.name = cell_reference(quoted, CellRef{rows[i], cols.front()});
      if (d.header)
        s.categories = range_reference(quoted, CellRef{rows.front(), cols[d.col0]}, CellRef{rows.front(), cols[d.col1]});
      // One range from the first to the last listed column. With a gap between the columns it
      // would take in the cells between, so joined areas must be read in the direction where their
      // lines are unbroken.
      s.values = range_reference(quoted, CellRef{rows[i], cols[d.col0]}, CellRef{rows[i], cols[d.col1]});
      out.push_back(std::move(s));
    }
  } else {
    for (std::size_t j = d.col0; j <= d.col1; ++j) {
      model::Series s;
      if (d.header) s.name = cell_reference(quoted, CellRef{rows.front(), cols[j]});
      if (d.categories)
        s.categories = range_reference(quoted, CellRef{rows[d.row0], cols.front()}, CellRef{rows[d.row1], cols.front()});
      s.values = range_reference(quoted, CellRef{rows[d.row0], cols[j]}, CellRef{rows[d.row1], cols[j]});
      out.push_back(std::move(s));
    }
  }
  return out;
}

// A scatter chart needs x values. When the block has no category column, the first series gives
// its values as the x values of all the others and disappears: two plain number columns A and B
// become one series B plotted over A.
void promote_scatter_x_values(model::ChartKind kind, std::vector<model::Series>& series) {
  if (kind != ChartK::Scatter && kind != ChartK::ScatterLines) return;
  // A lone series is kept, since removing it would leave nothing to plot; existing categories
  // already serve as x values.
  if (series.size() < 2 || series.front().categories) return;
  // Copied before the erase, which destroys the series that holds this text.
  const std::string x_values = series.front().values;
  series.erase(series.begin());
  for (model::Series& s : series) s.categories = x_values;
}

namespace {

CommandResult<const model::Sheet*> chart_sheet(const Engine& engine, const JsonValue& params) {
  YXO_CMD_ASSIGN_OR_RETURN(const std::uint64_t index, resolve_sheet(engine, params));
  YXO_CMD_ASSIGN_OR_RETURN(const Document* doc, engine.active_document_or_err());
  const model::Sheet* sheet = doc->workbook->sheet(index);
  if (sheet == nullptr) return CommandError::invalid_params("sheet", "no such sheet");
  return sheet;
}

constexpr char kChartSelectData[] = "Select data for the chart first.";

// The last column (or row, with `rows`) of whatever a chart anchored at
// `at` with this size would cover: a filled cell or another chart; none
// when the place is free.
std::optional<std::uint32_t> chart_place_obstacle(const model::Sheet& sheet, CellRef at, float width, float height,
                                                  bool rows) {
  const double left = sheet.col_offset(at.col), top = sheet.row_offset(at.row);
  // A size that is not finite, or is at most 1, counts as 1, so the area searched is not empty.
  auto extent = [](float v) { return std::isfinite(v) && v > 1.0f ? static_cast<double>(v) : 1.0; };
  const double right = left + extent(width), bottom = top + extent(height);
  // Half a unit inside the edge, so a chart that ends exactly on a border does not claim the next
  // line. With columns 64 wide, a chart from 0 to 128 is looked up at 127.5 and ends in the second
  // column, not the third.
  const std::uint32_t last_col = sheet.col_at_offset(right - 0.5), last_row = sheet.row_at_offset(bottom - 0.5);
  std::optional<std::uint32_t> found;
  auto note = [&](std::uint32_t line) { found = std::max(found.value_or(0), line); };
  // The scan stops at the used range, since no filled cell lies beyond it; a very large chart
  // costs no more than that.
  if (const std::optional<RangeRef> used = sheet.used_range()) {
    for (std::uint32_t r = at.row; r <= std::min(last_row, used->end.row); ++r) {
      for (std::uint32_t c = at.col; c <= std::min(last_col, used->end.col); ++c) {
        if (!chart_cell_blank(sheet, r, c)) note(rows ? r : c);
      }
    }
  }
  for (const model::Chart& other : sheet.charts) {
    const double ol = sheet.col_offset(other.anchor.cell.col) + other.anchor.dx;
    const double ot = sheet.row_offset(other.anchor.cell.row) + other.anchor.dy;
    const double orr = ol + other.anchor.width, ob = ot + other.anchor.height;
    // The comparisons are strict, so charts that merely share an edge do not collide. The inner
    // maximum keeps the looked-up point from falling before the other chart's own start when that
    // chart is less than half a unit in size.
    if (ol < right && orr > left && ot < bottom && ob > top)
      note(rows ? sheet.row_at_offset(std::max(ob - 0.5, ot)) : sheet.col_at_offset(std::max(orr - 0.5, ol)));
  }
  return found;
}

// Where a new chart goes when no `at` is given: on the data's first row,
// one empty column right of the data, moved on right past filled cells and
// other charts it would cover; below the data (one empty row between) when
// the sheet's columns run out first.
CellRef free_chart_place(const model::Sheet& sheet, const RangeRef& data, float width, float height) {
  constexpr int kTries = 200;
  // The first pass moves right along the data's first row, the second moves down below the data.
  for (const bool rows : {false, true}) {
    // Two lines past the data leaves one empty between: data ending in column C (index 2) puts the
    // chart at column E (index 4). The limit keeps the cell on the sheet when the data reaches its
    // edge.
    CellRef at = rows ? CellRef{std::min<std::uint32_t>(data.end.row + 2, core::kLastRow), data.start.col}
                      : CellRef{data.start.row, std::min<std::uint32_t>(data.end.col + 2, core::kLastCol)};
    for (int i = 0; i < kTries; ++i) {
      const std::optional<std::uint32_t> past = chart_place_obstacle(sheet, at, width, height, rows);
      if (!past) return at;
      // Jumps past the farthest obstacle at once instead of trying every line, again leaving one
      // line empty.
      const std::uint32_t next = *past + 2;
      // Running off the sheet ends this direction: after the columns the rows are tried, and after
      // the rows the fallback below applies.
      if (next > (rows ? core::kLastRow : core::kLastCol)) break;
      (rows ? at.row : at.col) = next;
    }
  }
  // Neither direction had room within its tries, so the chart goes beside the data even though it
  // covers something there.
  return CellRef{data.start.row, std::min<std::uint32_t>(data.end.col + 2, core::kLastCol)};
}

}  // namespace

// Puts the best suggestion first, and build_chart_from_args relies on that order for "auto". The
// choice depends on the number of series, the points in each, the signs of the values and whether
// there are categories.
CommandResult<std::vector<ChartRecommendation>> chart_recommendations(const Engine& engine,
                                                                      const JsonValue& params) {
  YXO_CMD_ASSIGN_OR_RETURN(const ChartBlock block, chart_data_range(engine, params));
  YXO_CMD_ASSIGN_OR_RETURN(const model::Sheet* sheet, chart_sheet(engine, params));
  const bool by_rows = series_in_rows(block);
  YXO_CMD_ASSIGN_OR_RETURN(const Document* doc, engine.active_document_or_err());
  const std::vector<model::Series> series = build_chart_series(*doc->workbook, *sheet, block, by_rows);
  if (series.empty()) return CommandError::failed(kChartSelectData);
  const BlockLayout data = block_layout(*doc->workbook, *sheet, block);
  // The number of points in each series, counted across the direction in which the series are
  // read, without the labels.
  const std::uint64_t n = by_rows ? data.col1 - data.col0 + 1 : data.row1 - data.row0 + 1;
  bool any_number = false;
  bool all_non_negative = true;
  for (std::size_t i = data.row0; i <= data.row1; ++i) {
    for (std::size_t j = data.col0; j <= data.col1; ++j) {
      const std::optional<model::CellView> cell = sheet->cell(block.rows[i], block.cols[j]);
      if (!cell || !cell->value().is_number()) continue;
      any_number = true;
      if (*cell->value().as_number() < 0) all_non_negative = false;
    }
  }
  // Cells with only text or blanks can still form series references, so the data is checked for at
  // least one number.
  if (!any_number) return CommandError::failed(kChartSelectData);
  const std::size_t s = series.size();
  const ChartRecommendation column{"column", "", "Clustered Column"};
  const ChartRecommendation bar{"bar", "", "Clustered Bar"};
  const ChartRecommendation line{"line", "", "Line"};
  const ChartRecommendation markers{"line", "markers", "Line with Markers"};
  const ChartRecommendation area{"area", "", "Area"};
  const ChartRecommendation stacked_column{"column", "stacked", "Stacked Column"};
  // Two columns without categories look like x and y pairs, so scatter comes first. This must be
  // tested before the general cases, which would suggest a column chart.
  if (s == 2 && !series.front().categories && !by_rows)
    return std::vector<ChartRecommendation>{{"scatter", "", "Scatter"}, markers, column};
  if (s == 1 && n <= 12) {
    std::vector<ChartRecommendation> out{column, bar};
    // Slices show shares of a whole, so pie and doughnut are left out when a value is negative or
    // there is only one point. One series of 6 positive values gets column, bar, pie, doughnut and
    // line with markers, in that order.
    if (all_non_negative && n > 1) {
      out.push_back({"pie", "", "Pie"});
      out.push_back({"doughnut", "", "Doughnut"});
    }
    out.push_back(markers);
    return out;
  }
  // With more than 12 points, a line comes ahead of columns, for one series here and for several
  // in the last case; exactly 12 still counts as few.
  if (s == 1) return std::vector<ChartRecommendation>{line, column, area};
  if (n <= 12) return std::vector<ChartRecommendation>{column, bar, stacked_column, markers, {"bar", "stacked", "Stacked Bar"}};
  return std::vector<ChartRecommendation>{line, column, area, stacked_column};
}

namespace {

// A series reference "Sheet1!$B$2:$B$7" as its sheet name and block.
std::optional<std::pair<std::string, RangeRef>> parse_series_reference(std::string_view text) {
  // A reference without a sheet name is refused, because the caller has to know that all the
  // references lie on one sheet.
  auto [sheet, local] = split_sheet_prefix(text);
  if (!sheet) return std::nullopt;
  std::string plain;
  for (char ch : local)
    if (ch != '$') plain.push_back(ch);
  // A single cell is accepted as well, as a range whose two corners are the same.
  if (std::optional<RangeRef> range = RangeRef::parse_a1(plain)) return std::make_pair(*sheet, *range);
  if (std::optional<CellRef> cell = CellRef::parse_a1(plain)) return std::make_pair(*sheet, RangeRef{*cell, *cell});
  return std::nullopt;
}

// Ignores case for the letters A to Z only; all other bytes must be equal, so accented letters in
// different case do not match.
bool chart_sheet_names_match(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char ch) { return ch >= 'A' && ch <= 'Z' ? static_cast<char>(ch - 'A' + 'a') : ch; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

}  // namespace

// Works back from the series to one block and its direction, for a chart that has no stored
// source. Values $B$2:$B$7 and categories $A$2:$A$7 on Sheet1 give Sheet1!A2:B7, read by columns.
// There is no result if a reference cannot be parsed or the references lie on different sheets.
std::optional<std::pair<std::string, bool>> chart_source_from_series(const std::vector<model::Series>& series) {
  std::optional<std::string> sheet;
  std::optional<RangeRef> cover;
  bool any_row = false;
  bool all_rows = true;
  // Parses one reference and widens the covering block to include it. The first reference fixes
  // the sheet that the later ones must match.
  auto take = [&](const std::string& text) {
    const auto parsed = parse_series_reference(text);
    if (!parsed) return false;
    if (sheet && !chart_sheet_names_match(*sheet, parsed->first)) return false;
    if (!sheet) sheet = parsed->first;
    const RangeRef& r = parsed->second;
    if (!cover) {
      cover = r;
    } else {
      cover->start.row = std::min(cover->start.row, r.start.row);
      cover->start.col = std::min(cover->start.col, r.start.col);
      cover->end.row = std::max(cover->end.row, r.end.row);
      cover->end.col = std::max(cover->end.col, r.end.col);
    }
    return true;
  };
  for (const model::Series& s : series) {
    if (!take(s.values)) return std::nullopt;
    if (s.categories && !take(*s.categories)) return std::nullopt;
    // Parsed a second time for its shape; the take call above has already shown that this text
    // parses, so the result is there.
    const auto values = parse_series_reference(s.values);
    // A single cell has no direction and does not count as a row. One series that is not a row is
    // enough to have the whole chart read by columns.
    const bool row = values->second.row_count() == 1 && values->second.col_count() > 1;
    any_row = any_row || row;
    all_rows = all_rows && row;
  }
  if (!sheet || !cover) return std::nullopt;
  return std::make_pair(formula::quote_sheet_name(*sheet) + "!" + cover->to_a1(), any_row && all_rows);
}

// Sets the legend, gridlines and style outright, so calling it on an existing chart would discard
// what the user chose for them.
void apply_new_chart_look(model::Chart& chart) {
  const bool round = chart.kind == ChartK::Pie || chart.kind == ChartK::Doughnut;
  chart.legend = round ? model::LegendPos::Right : model::LegendPos::Bottom;
  chart.gridlines = !(round || chart.kind == ChartK::Funnel || chart.kind == ChartK::Treemap || chart.kind == ChartK::Sunburst);
  chart.style = 2;
}

CommandResult<NewChart> build_chart_from_args(const Engine& engine, const JsonValue& params) {
  YXO_CMD_ASSIGN_OR_RETURN(const ChartBlock data, chart_data_range(engine, params));
  // Used only to find a free place; the series are built from the joined block itself, so gaps
  // between its areas stay out of them.
  const RangeRef block = data.cover();
  std::string type = arg_str(params, "type").value_or("column");
  std::string subtype = arg_str(params, "subtype").value_or("");
  // The suggestion replaces the subtype too, whatever was given. Here data without any number is
  // an error, while a type named outright does not get that check.
  if (type == "auto") {
    YXO_CMD_ASSIGN_OR_RETURN(const std::vector<ChartRecommendation> best, chart_recommendations(engine, params));
    type = best.empty() ? "column" : best.front().type;
    subtype = best.empty() ? "" : best.front().subtype;
  }
  YXO_CMD_ASSIGN_OR_RETURN(const std::uint64_t sheet_index, resolve_sheet(engine, params));
  YXO_CMD_ASSIGN_OR_RETURN(const Document* doc, engine.active_document_or_err());
  const model::Workbook& wb = *doc->workbook;
  const model::Sheet* sheet = wb.sheet(sheet_index);
  if (sheet == nullptr) return CommandError::invalid_params("sheet", "no such sheet");
  NewChart out{sheet_index, {}};
  model::Chart& chart = out.chart;
  chart.by_rows = series_in_rows(data);
  chart.kind = parse_chart_kind(type, subtype);
  chart.series = build_chart_series(wb, *sheet, data, chart.by_rows);
  if (chart.series.empty()) return CommandError::failed(kChartSelectData);
  // Runs before the title is chosen, so a scatter chart made from two plain columns counts as
  // having one series there.
  promote_scatter_x_values(chart.kind, chart.series);
  const core::Result<std::uint32_t> id = wb.next_object_id();
  if (!id.ok()) return CommandError::failed(id.error());
  chart.id = *id;
  YXO_CMD_ASSIGN_OR_RETURN(const std::optional<CellRef> at, resolve_cell(engine, params, "at", sheet_index));
  // The size is settled before the place, because the search for a free place depends on it.
  chart.anchor.width = static_cast<float>(arg_f64(params, "width").value_or(480.0));
  chart.anchor.height = static_cast<float>(arg_f64(params, "height").value_or(288.0));
  // A given cell is used even if the chart then covers data or another chart; only the default
  // place avoids them.
  chart.anchor.cell = at.value_or(free_chart_place(*sheet, block, chart.anchor.width, chart.anchor.height));
  if (std::optional<std::string> title = arg_str(params, "title")) {
    chart.title = std::move(*title);
  } else if (chart.series.size() == 1) {
    if (chart.series.front().name)
      chart.title = calc::evaluate_formula_text(wb, sheet_index, chart.anchor.cell.row, chart.anchor.cell.col,
                                                *chart.series.front().name)
                        .to_text();
  } else {
    chart.title = "Chart Title";
  }
  chart.anchor.mode = arg_anchor_mode(params).value_or(model::AnchorMode::MoveAndSize);
  apply_new_chart_look(chart);
  // Keeps every area of the data, so the chart can later be rebuilt from its cells by
  // switch_chart_rows_columns.
  chart.source = data.source(formula::quote_sheet_name(sheet->name));
  return out;
}

// Looks only on the active sheet. The parameter is a chart id, while the result holds a position
// in the sheet's list; without the parameter the last chart of the list is taken. An id that is
// not found is an error and does not fall back to that one.
CommandResult<ChartTarget> resolve_target_chart(const Engine& engine, const JsonValue& params) {
  YXO_CMD_ASSIGN_OR_RETURN(const Document* doc, engine.active_document_or_err());
  const model::Workbook& wb = *doc->workbook;
  const model::Sheet* sheet = wb.active();
  if (sheet != nullptr && !sheet->charts.empty()) {
    if (const std::optional<std::uint32_t> id = arg_u32(params, "chart")) {
      for (std::size_t i = 0; i < sheet->charts.size(); ++i)
        if (sheet->charts[i].id == *id) return ChartTarget{wb.active_sheet, i};
    } else {
      return ChartTarget{wb.active_sheet, sheet->charts.size() - 1};
    }
  }
  return CommandError::invalid_params("chart", "no such chart");
}

namespace {

bool kind_supports_error_bars(ChartK kind) {
  return chart_kind_supports_data_table(kind) || kind == ChartK::Scatter || kind == ChartK::ScatterLines || kind == ChartK::Bubble;
}

// In a combo chart each series has its own kind, and one without it counts as a line. In other
// charts the chart's kind applies and the series' own is ignored.
ChartK series_kind(const model::Chart& chart, const model::Series& series) {
  if (chart.kind != ChartK::Combo) return chart.kind;
  return series.kind.value_or(ChartK::Line);
}

// After a change of kind, removes the error bars that the new kind cannot have. Bars along x need
// a scatter or bubble chart, so turning a scatter chart into a column chart keeps the y bars and
// drops the x bars.
void drop_unsupported_error_bars(model::Chart& chart) {
  for (model::Series& s : chart.series) {
    const ChartK kind = series_kind(chart, s);
    const bool y_ok = kind_supports_error_bars(kind);
    const bool x_ok = y_ok && (kind == ChartK::Scatter || kind == ChartK::ScatterLines || kind == ChartK::Bubble);
    std::erase_if(s.error_bars, [&](const model::ErrorBars& bars) {
      return bars.direction == model::ErrorBarDirection::X ? !x_ok : !y_ok;
    });
  }
}

// Absent or another type: unchanged; a text sets, anything else removes.
void apply_title_key(const JsonValue& params, std::string_view key, std::optional<std::string>& title) {
  const JsonValue* value = params.find(key);
  if (value == nullptr) return;
  if (value->is_string()) {
    title = value->as_string();
  } else {
    // Any value that is present but not a string, such as null, removes the title; only a missing
    // key leaves it alone. An empty string is stored as a title.
    title.reset();
  }
}

float chart_clamp_f32(double v, double lo, double hi) { return static_cast<float>(std::clamp(v, lo, hi)); }

}  // namespace

// The data-table keys of chart.set.
CommandStatus apply_chart_set_options(model::Chart& chart, const JsonValue& params) {
  return apply_data_table_options(chart, params, std::nullopt, "chart.set");
}

// Reads and checks every key before changing the chart, so a refusal leaves its data table as it
// was. Options given without "dataTable" switch the table on: the outline key alone gives a column
// chart a table with that one flag set.
CommandStatus apply_data_table_options(model::Chart& chart, const JsonValue& params, std::optional<bool> wanted,
                                       std::string_view command) {
  // Three states matter: switch on, switch off and not mentioned. In the last case the options
  // decide.
  std::optional<bool> enable;
  if (const JsonValue* v = params.find("dataTable")) {
    if (!v->is_bool()) return CommandError::invalid_params(command, "`dataTable` must be a boolean");
    enable = v->as_bool();
  }
  // A choice made by the caller wins over the "dataTable" key, though the key must still be a
  // boolean.
  if (wanted) enable = wanted;
  static constexpr std::string_view kKeys[] = {"dataTableKeys", "dataTableHorizontalBorder",
                                               "dataTableVerticalBorder", "dataTableOutline"};
  std::vector<std::pair<std::size_t, bool>> options;
  for (std::size_t i = 0; i < std::size(kKeys); ++i) {
    const JsonValue* v = params.find(kKeys[i]);
    if (v == nullptr) continue;
    if (!v->is_bool())
      return CommandError::invalid_params(command, "`" + std::string(kKeys[i]) + "` must be a boolean");
    options.emplace_back(i, v->as_bool());
  }
  // True only when a value is present and false; an empty optional does not equal false, so an
  // unmentioned table is not removed.
  if (enable == false) {
    if (!options.empty())
      return CommandError::invalid_params(command, "data table options cannot be set while disabling the data table");
    chart.data_table.reset();
    return CommandOk{};
  }
  if (enable != true && options.empty()) return CommandOk{};
  if (!chart.supports_data_table())
    return CommandError::invalid_params(command, "data tables require a column, bar, line, or area chart");
  // An existing table is kept, so the flags not named in the parameters hold their values.
  if (!chart.data_table) chart.data_table = model::ChartDataTable{};
  for (const auto& option : options) {
    // The order must match kKeys above, since each option carries only its index: index 3 is
    // "dataTableOutline" there and the outline flag here.
    bool* flags[] = {&chart.data_table->show_keys, &chart.data_table->horizontal_border,
                     &chart.data_table->vertical_border, &chart.data_table->outline};
    *flags[option.first] = option.second;
  }
  return CommandOk{};
}

CommandStatus apply_chart_properties(model::Chart& chart, const JsonValue& params,
                                     const std::optional<CellRef>& at) {
  // The type comes first because the data table and the error bars depend on it; the table options
  // further down are then checked against the new kind. A subtype without a type has no effect.
  if (const std::optional<std::string> type = arg_str(params, "type")) {
    chart.kind = parse_chart_kind(*type, arg_str(params, "subtype").value_or(""));
    if (!chart.supports_data_table()) chart.data_table.reset();
    drop_unsupported_error_bars(chart);
  }
  apply_title_key(params, "title", chart.title);
  if (const std::optional<std::string> legend = arg_str(params, "legend")) {
    using L = model::LegendPos;
    // A word that is not recognised puts the legend at the bottom.
    chart.legend = *legend == "none"   ? L::None
                   : *legend == "top"  ? L::Top
                   : *legend == "left" ? L::Left
                   : *legend == "right" ? L::Right
                                        : L::Bottom;
  }
  if (const std::optional<bool> labels = arg_bool(params, "dataLabels")) chart.data_labels = *labels;
  // This can refuse after the kind, title, legend and labels have already been written, so on an
  // error the caller has to discard the chart it passed in.
  YXO_CMD_TRY(apply_chart_set_options(chart, params));
  if (const std::optional<bool> grid = arg_bool(params, "gridlines")) chart.gridlines = *grid;
  if (const std::optional<bool> hidden = arg_bool(params, "showHiddenData")) chart.show_hidden_data = *hidden;
  if (const std::optional<double> style = arg_f64(params, "style")) {
    const double v = *style;
    // Cuts the fraction off and keeps the result within 1 to 16, so 7.9 gives 7. NaN fails both
    // comparisons and needs its own test, because converting it to an integer is undefined.
    chart.style = v >= 16.0 ? 16u : v <= 1.0 || std::isnan(v) ? 1u : static_cast<std::uint32_t>(v);
  }
  apply_title_key(params, "xTitle", chart.x_title);
  apply_title_key(params, "yTitle", chart.y_title);
  if (at) chart.anchor.cell = *at;
  if (const std::optional<double> w = arg_f64(params, "width")) chart.anchor.width = chart_clamp_f32(*w, 20.0, 10'000.0);
  if (const std::optional<double> h = arg_f64(params, "height")) chart.anchor.height = chart_clamp_f32(*h, 20.0, 10'000.0);
  if (const std::optional<double> dx = arg_f64(params, "dx")) chart.anchor.dx = static_cast<float>(*dx);
  if (const std::optional<double> dy = arg_f64(params, "dy")) chart.anchor.dy = static_cast<float>(*dy);
  return CommandOk{};
}

// Rebuilds the series from the same cells in the other direction. False means that no usable
// source was found. Every refusal comes before the first write, so the chart is then unchanged.
CommandResult<bool> switch_chart_rows_columns(const model::Workbook& workbook, std::uint64_t sheet,
                                              model::Chart& chart) {
  std::optional<std::pair<std::string, bool>> source;
  // The stored source is preferred, as it names the block the chart was made from, labels
  // included. Without one, the block is worked out from the references in the series.
  if (chart.source) {
    source = std::make_pair(*chart.source, chart.by_rows);
  } else {
    source = chart_source_from_series(chart.series);
  }
  if (!source) return false;
  // Areas joined side by side keep every series one range only in the
  // orientation they were read in.
  if (source->first.find(',') != std::string::npos)
    return CommandError::failed("A chart made from separate areas cannot switch its rows and columns.");
  auto [prefix, local] = split_sheet_prefix(source->first);
  std::uint64_t data_sheet = sheet;
  // A source naming a sheet that cannot be found is read on the sheet passed in.
  if (prefix) data_sheet = workbook.sheet_index_by_name(*prefix).value_or(sheet);
  const model::Sheet* data = workbook.sheet(data_sheet);
  const std::optional<RangeRef> parsed = RangeRef::parse_a1(local);
  if (data == nullptr || !parsed) return false;
  const RangeRef block = trim_chart_block(*data, *parsed);
  if (block.cell_count() > kMaxChartCells)
    return CommandError::invalid_params("chart.switchRowColumn", "range too large for a chart");
  // The source is stored untrimmed while the series use the trimmed block, so a later switch can
  // take in rows that have been filled since.
  chart.source = source->first;
  chart.by_rows = !source->second;
  chart.series = build_chart_series(workbook, *data, ChartBlock::of(block), chart.by_rows);
  // The series were built anew, so a scatter chart needs its x values taken out again.
  promote_scatter_x_values(chart.kind, chart.series);
  return true;
}

}  // namespace tabloom::engine
