// The forecast sheet: the sorted history, the future timeline, the
// FORECAST.ETS formulas with their confidence bounds, the optional block of
// FORECAST.ETS.STAT statistics, a table over the block and a chart of every
// column against the timeline. The sheet holds no computed forecast: the
// whole-workbook recalculation after the edit evaluates the formulas.
#include <array>
#include <charconv>
#include <string_view>

#include "core/addr.h"
#include "engine/edit/internal/edit.h"
#include "engine/forecast/forecast.h"
#include "engine/structure/internal/sheet_edits.h"
#include "formula/printer.h"
#include "model/chart.h"
#include "model/drawing.h"
#include "model/table.h"
#include "model/workbook.h"

namespace tabloom::engine {

namespace {

// Turns a finished ForecastLayout into a sheet of the workbook. write_forecast_sheet interns the
// number formats, fills a detached Sheet through ForecastWriter, adds a table and a chart built
// from the same layout, and only then inserts a sheet and puts the filled one in its place. Layout
// rows count from 1, as in formula text, while columns count from 0. Rows 2 to fit_row feed the
// ETS functions, and the rows after them receive forecast formulas.
std::string shortest(double x) {
  std::array<char, 32> buf{};
  // to_chars ignores the locale and gives the shortest text that reads back as the same double, so
  // 0.95 becomes 0.95. A decimal comma would split the argument in the formulas built from it.
  const auto [end, ec] = std::to_chars(buf.data(), buf.data() + buf.size(), x);
  return ec == std::errc() ? std::string(buf.data(), end) : std::string("0");
}

// "$A$2:$A$25": an absolute column range from row 2 to `last_row`.
std::string absolute_column_range(std::string_view letters, std::uint32_t last_row) {
  const std::string l(letters);
  return "$" + l + "$2:$" + l + "$" + std::to_string(last_row);
}

struct SheetStyles {
  model::StyleId bold = 0;
  model::StyleId time = 0;
  model::StyleId value = 0;
};

// The ids returned by intern belong to this workbook's style table, so the sheet that uses them
// must end up in the same workbook. Each style starts as a copy of style 0 and changes one
// property.
SheetStyles make_styles(model::Workbook& wb, const ForecastLayout& layout) {
  SheetStyles s;
  model::Style bold = wb.styles.get(0);
  bold.font.bold = true;
  s.bold = wb.styles.intern(bold);
  model::Style time = wb.styles.get(0);
  time.num_fmt = model::NumFmt(layout.time_format);
  s.time = wb.styles.intern(time);
  model::Style value = wb.styles.get(0);
  value.num_fmt = model::NumFmt(layout.value_format);
  s.value = wb.styles.intern(value);
  return s;
}

class ForecastWriter {
 public:
  // The sheet, layout and styles are held by reference and must outlive the writer. With fit_row
  // 25 the fit ranges are $A$2:$A$25 and $B$2:$B$25, the same for all formulas.
  ForecastWriter(model::Sheet& sheet, const ForecastLayout& layout, const SheetStyles& styles)
      : sheet_(sheet),
        layout_(layout),
        styles_(styles),
        fit_times_(absolute_column_range("A", layout.fit_row)),
        fit_values_(absolute_column_range("B", layout.fit_row)) {}

  // row1 counts from 1 and must be at least 1, since the unsigned subtraction would wrap on 0; col
  // counts from 0.
  void constant(std::uint32_t row1, std::uint32_t col, core::Value v, model::StyleId style) {
    sheet_.set_cell(row1 - 1, col, model::Cell{std::move(v), nullptr, style});
  }
  void formula(std::uint32_t row1, std::uint32_t col, const std::string& text, model::StyleId style) {
    model::Cell cell = model::Cell::with_formula(model::SavedFormula::from_text(text));
    cell.style = style;
    sheet_.set_cell(row1 - 1, col, std::move(cell));
  }

  // Column C's forecast and, with a confidence level, the bounds in D and E.
  void forecast_row(std::uint32_t r) {
    const std::string row = std::to_string(r);
    // The ETS functions take the values before the timeline, hence column B ahead of column A. For
    // row 26, fit_row 25 and confidence 0.95, C26 starts =FORECAST.ETS(A26,$B$2:$B$25,$A$2:$A$25,
    // and D26 subtracts the CONFINT half-width from C26.
    const std::string ranges = "," + fit_values_ + "," + fit_times_ + ",";
    formula(r, 2, "=FORECAST.ETS(A" + row + ranges + layout_.ets_args + ")", styles_.value);
    if (!layout_.options.confidence) return;
    const std::string half = "FORECAST.ETS.CONFINT(A" + row + ranges + shortest(*layout_.options.confidence) + "," +
                             layout_.ets_args + ")";
    formula(r, 3, "=C" + row + "-" + half, styles_.value);
    formula(r, 4, "=C" + row + "+" + half, styles_.value);
  }

  void statistics(std::uint32_t col) {
    // The order is fixed by the statistic numbers of FORECAST.ETS.STAT: index i goes to row i + 2
    // and asks for statistic i + 1, so Alpha is number 1 in row 2 and RMSE number 7 in row 8.
    static constexpr std::array<std::string_view, 7> kNames = {"Alpha", "Beta", "Gamma", "MASE",
                                                                "SMAPE", "MAE",  "RMSE"};
    constant(1, col, core::Value::text("Statistic"), styles_.bold);
    constant(1, col + 1, core::Value::text("Value"), styles_.bold);
    for (std::uint32_t i = 0; i < kNames.size(); ++i) {
      constant(i + 2, col, core::Value::text(kNames[i]), 0);
      formula(i + 2, col + 1,
              "=FORECAST.ETS.STAT(" + fit_values_ + "," + fit_times_ + "," + std::to_string(i + 1) + "," +
                  layout_.ets_args + ")",
              0);
    }
  }

 private:
  model::Sheet& sheet_;
  const ForecastLayout& layout_;
  const SheetStyles& styles_;
  std::string fit_times_;
  std::string fit_values_;
};

model::Chart forecast_chart(const ForecastLayout& layout) {
  model::Chart chart;
  chart.id = layout.chart_id;
  const bool column = layout.options.chart == ForecastChart::Column;
  chart.kind = column ? model::ChartKind::ColumnClustered : model::ChartKind::Line;
  chart.anchor.cell = core::CellRef{1, layout.chart_col};
  chart.anchor.width = 480.0f;
  chart.anchor.height = 288.0f;
  chart.anchor.mode = model::AnchorMode::MoveAndSize;
  const std::string sheet = formula::quote_sheet_name(layout.sheet_name);
  const std::string last = std::to_string(layout.last_row);
  // Column A supplies the categories, so series start at column B. Five headers give four series,
  // B to E.
  for (std::uint32_t c = 1; c < layout.headers.size(); ++c) {
    const std::string letters = core::column_letters(c);
    model::Series series;
    series.name = sheet + "!$" + letters + "$1";
    series.categories = sheet + "!$A$2:$A$" + last;
    series.values = sheet + "!$" + letters + "$2:$" + letters + "$" + last;
    // Columns D and E hold the confidence bounds, which stay lines over the clustered columns.
    if (column && c >= 3) series.kind = model::ChartKind::Line;
    chart.series.push_back(std::move(series));
  }
  chart.legend = model::LegendPos::Bottom;
  chart.gridlines = true;
  chart.style = 2;
  // History rows before fit_row have no forecast and future rows have no value, so those cells
  // must leave gaps and not be drawn as zeros.
  chart.empty_cells = model::ChartEmptyCells::Gap;
  return chart;
}

model::Table forecast_table(const ForecastLayout& layout) {
  model::Table table;
  table.id = layout.table_id;
  table.name = layout.table_name;
  // The 1-based last_row becomes a 0-based end, so last_row 37 with five headers covers A1:E37.
  // The headers must not be empty, or the size minus one wraps.
  table.range = core::RangeRef::make(0, 0, layout.last_row - 1, static_cast<std::uint32_t>(layout.headers.size() - 1));
  table.header_row = true;
  table.totals_row = false;
  for (const std::string& h : layout.headers) {
    model::TableColumn column;
    column.name = h;
    table.columns.push_back(std::move(column));
  }
  table.style = "TableStyleMedium2";
  table.banded_rows = true;
  table.banded_cols = false;
  table.filter_button = true;
  return table;
}

}  // namespace

std::uint64_t write_forecast_sheet(EditContext& ctx, const ForecastLayout& layout) {
  model::Workbook& wb = ctx.workbook;
  const SheetStyles styles = make_styles(wb, layout);
  model::Sheet sheet = model::Sheet::new_named(layout.sheet_name);
  ForecastWriter w(sheet, layout, styles);
  for (std::uint32_t i = 0; i < layout.headers.size(); ++i) w.constant(1, i, core::Value::text(layout.headers[i]), 0);
  // Point i lands in row i + 2, below the header, so history_end_row has to equal the number of
  // points plus one. A point without a numeric value keeps its time and leaves column B empty.
  for (std::uint32_t i = 0; i < layout.points.size(); ++i) {
    const ForecastPoint& p = layout.points[i];
    w.constant(i + 2, 0, core::Value::number(p.time), styles.time);
    if (p.value.is_number()) w.constant(i + 2, 1, p.value, styles.value);
  }
  const std::string fit = std::to_string(layout.fit_row);
  // At the last fitted row the forecast and both bounds repeat the actual value, so the chart
  // lines start from the history and not apart from it.
  w.formula(layout.fit_row, 2, "=B" + fit, styles.value);
  if (layout.options.confidence) {
    w.formula(layout.fit_row, 3, "=C" + fit, styles.value);
    w.formula(layout.fit_row, 4, "=C" + fit, styles.value);
  }
  // These are history rows held back from the fit: with fit_row 20 and history_end_row 25, rows 21
  // to 25 show forecasts beside the actual values. When the two are equal the loop does nothing.
  for (std::uint32_t r = layout.fit_row + 1; r <= layout.history_end_row; ++r) w.forecast_row(r);
  for (std::uint32_t k = 0; k < layout.future_times.size(); ++k) {
    const std::uint32_t r = layout.history_end_row + 1 + k;
    w.constant(r, 0, core::Value::number(layout.future_times[k]), styles.time);
    w.forecast_row(r);
  }
  if (layout.options.statistics) w.statistics(layout.statistics_col);
  static constexpr std::array<float, 5> kWidths = {90, 90, 130, 230, 230};
  // Without confidence bounds there are fewer headers than widths, so the loop stops at the
  // shorter of the two.
  for (std::uint32_t c = 0; c < layout.headers.size() && c < kWidths.size(); ++c) sheet.cols[c].size = kWidths[c];
  sheet.tables.push_back(forecast_table(layout));
  sheet.charts.push_back(forecast_chart(layout));

  // The insertion comes first because it returns the index where the sheet was placed; the
  // prebuilt sheet then replaces the block at that index.
  const std::uint64_t placed = insert_sheet_edit(ctx, layout.insert_at, layout.sheet_name);
  wb.sheets[placed] = model::make_sheet_block(std::move(sheet));
  ctx.full_recalc = true;
  return placed;
}

}  // namespace tabloom::engine
