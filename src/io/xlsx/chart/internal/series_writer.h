// The c:ser elements of classic chart parts: name, line, fill and markers,
// data labels, trend lines, error bars and the data sources of one series,
// chosen by the chart-type element the series is written into.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "io/xlsx/chart/internal/plot_group.h"
#include "model/chart.h"
#include "model/workbook.h"

namespace tabloom::io::xlsx {

// The c:dLblPos value of a position: "bestFit", "b", "ctr", "inBase" ...
std::string_view label_position_name(model::LabelPosition position);
// Whether the schema lets a series of this group place its labels there:
// clustered bars ctr, inBase, inEnd, outEnd; stacked bars without outEnd;
// lines, stock, scatter and bubbles ctr, l, r, t, b; pies bestFit, ctr,
// inEnd, outEnd; doughnut, area and radar labels take no position at all.
bool label_position_allowed(const PlotGroup& group, model::LabelPosition position);
// The a:prstDash value of a dash: "solid", "dot", "lgDashDot" ...
std::string_view dash_name(model::LineDash dash);

// The chart-level label settings every series inherits.
struct ChartLabels {
  bool show_values = false;     // the chart's data_labels flag
  model::ChartTextStyle style;  // the chart's data-label text style
};

// One c:ser. `index` is the series' position in the chart's whole series
// list and is written as both c:idx and c:order.
std::string write_chart_series(const model::Series& series, std::size_t index, const PlotGroup& group,
                               const ChartLabels& chart_labels, const model::Workbook& workbook,
                               std::size_t sheet_index);

// The series' c:dLbls with the chart's label text style. Its label position
// is left out where `group` does not allow it; hidden labels that keep a
// format, rotation or position are written with every flag off rather than
// deleted, which the schema would not let carry those settings.
std::string write_series_labels(const model::SeriesLabels& labels,
                                std::optional<std::string_view> number_format, const PlotGroup& group,
                                const model::ChartTextStyle& style);

std::string write_trendline(const model::Trendline& trendline, const model::Workbook& workbook);

// The c:errBars the group can hold: one Y bar, or one bar per direction in
// area, scatter and bubble groups; custom bars without a usable source are skipped.
std::string write_series_error_bars(const model::Series& series, const PlotGroup& group,
                                    const model::Workbook& workbook, std::size_t sheet_index);

}  // namespace tabloom::io::xlsx
