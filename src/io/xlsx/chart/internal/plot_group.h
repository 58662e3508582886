// The kind of one chart-type element of a classic chart part (c:barChart,
// c:lineChart ...): chosen from a chart kind by the part writer and handed to
// the series writer, which picks markers, lines and data elements by it.
#pragma once

#include <cstdint>
#include <string_view>

#include "model/chart.h"

namespace tabloom::io::xlsx {

enum class PlotType : std::uint8_t { Bar, Line, Pie, Doughnut, Area, Scatter, Bubble, Radar, Stock };
enum class PlotGrouping : std::uint8_t { Standard, Clustered, Stacked, PercentStacked };

struct PlotGroup {
  PlotType type = PlotType::Bar;
  PlotGrouping grouping = PlotGrouping::Clustered;  // Bar, Line, Area only
  bool horizontal = false;                          // Bar only
  bool markers = false;                             // Line only
  bool lines = false;                               // Scatter only

  static PlotGroup bar(bool horizontal, PlotGrouping grouping) {
    return {PlotType::Bar, grouping, horizontal, false, false};
  }
  static PlotGroup line(PlotGrouping grouping, bool markers) {
    return {PlotType::Line, grouping, false, markers, false};
  }
  static PlotGroup area(PlotGrouping grouping) { return {PlotType::Area, grouping, false, false, false}; }
  static PlotGroup scatter(bool lines) {
    return {PlotType::Scatter, PlotGrouping::Standard, false, false, lines};
  }
  static PlotGroup plain(PlotType type) { return {type, PlotGrouping::Standard, false, false, false}; }

  bool operator==(const PlotGroup&) const = default;

  // Line (any), Radar, and Scatter with lines: the series is drawn as a line.
  bool is_line_like() const {
    return type == PlotType::Line || type == PlotType::Radar || (type == PlotType::Scatter && lines);
  }
  // The chart types whose series carry axis ids (all but pie and doughnut).
  bool has_axes() const { return type != PlotType::Pie && type != PlotType::Doughnut; }
};

// The c:grouping value: "standard", "clustered", "stacked", "percentStacked".
std::string_view grouping_name(PlotGrouping grouping);

// The group a chart kind is written as. The extended kinds and Combo give a
// clustered column group (the caller splits a Combo into its groups).
PlotGroup plot_group_for_kind(model::ChartKind kind);

}  // namespace tabloom::io::xlsx
