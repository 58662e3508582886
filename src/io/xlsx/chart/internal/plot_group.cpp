// The chart-type element each chart kind is written as.
#include "io/xlsx/chart/internal/plot_group.h"

namespace tabloom::io::xlsx {

// Chart kinds are turned into the chart-type element and options of a classic chart part, and
// groupings into their XML names. Both functions are plain switches without a default label, so a
// compiler that warns about unhandled enumerators can point out a newly added one. The return
// after each switch catches whatever the cases leave.
std::string_view grouping_name(PlotGrouping grouping) {
  switch (grouping) {
    case PlotGrouping::Standard:
      return "standard";
    case PlotGrouping::Clustered:
      return "clustered";
    case PlotGrouping::Stacked:
      return "stacked";
    case PlotGrouping::PercentStacked:
      return "percentStacked";
  }
  return "standard";
}

PlotGroup plot_group_for_kind(model::ChartKind kind) {
  using K = model::ChartKind;
  using G = PlotGrouping;
  switch (kind) {
    case K::ColumnClustered:
      return PlotGroup::bar(false, G::Clustered);
    case K::ColumnStacked:
      return PlotGroup::bar(false, G::Stacked);
    case K::ColumnStacked100:
      return PlotGroup::bar(false, G::PercentStacked);
    case K::BarClustered:
      return PlotGroup::bar(true, G::Clustered);
    case K::BarStacked:
      return PlotGroup::bar(true, G::Stacked);
    case K::BarStacked100:
      return PlotGroup::bar(true, G::PercentStacked);
    case K::Line:
      return PlotGroup::line(G::Standard, false);
    // The stacked line kinds have no marker variant here; with the flag false the series writer
    // gives them an explicit marker symbol of none.
    case K::LineMarkers:
      return PlotGroup::line(G::Standard, true);
    case K::LineStacked:
      return PlotGroup::line(G::Stacked, false);
    case K::LineStacked100:
      return PlotGroup::line(G::PercentStacked, false);
    case K::Pie:
      return PlotGroup::plain(PlotType::Pie);
    case K::Doughnut:
      return PlotGroup::plain(PlotType::Doughnut);
    case K::Area:
      return PlotGroup::area(G::Standard);
    case K::AreaStacked:
      return PlotGroup::area(G::Stacked);
    case K::AreaStacked100:
      return PlotGroup::area(G::PercentStacked);
    case K::Scatter:
      return PlotGroup::scatter(false);
    case K::ScatterLines:
      return PlotGroup::scatter(true);
    case K::Bubble:
      return PlotGroup::plain(PlotType::Bubble);
    case K::Radar:
      return PlotGroup::plain(PlotType::Radar);
    case K::Stock:
      return PlotGroup::plain(PlotType::Stock);
    // None of these has a single classic element of its own, so they share the clustered column
    // result below. Listing them keeps the switch complete without a default label.
    case K::Histogram:
    case K::Waterfall:
    case K::Funnel:
    case K::Treemap:
    case K::Sunburst:
    case K::BoxWhisker:
    case K::Combo:
      break;
  }
  return PlotGroup::bar(false, G::Clustered);
}

}  // namespace tabloom::io::xlsx
