// Model operations of the chart records: variant names, equality of the
// enumerations with data, the default tests and the data-table rule.
#include "model/chart.h"

#include <algorithm>

#include "model/internal/chart_names.h"

namespace tabloom::model {

namespace names = chart_names;

// Answers questions about chart records from their fields alone: an enumerator's name, equality of
// the records that carry a type tag, and whether a chart may have a data table. Names come from
// tables indexed by the enumerator's numeric value, so table order must follow the enum
// declaration. The two equalities written out here skip payload the type does not use, and the
// defaulted comparisons of error bars, trend lines, series and charts reach them through their
// members.
std::string_view variant_name(ChartKind kind) { return names::kChartKind[static_cast<int>(kind)]; }
std::string_view variant_name(LegendPos pos) { return names::kLegendPos[static_cast<int>(pos)]; }
std::string_view variant_name(LabelPosition pos) { return names::kLabelPosition[static_cast<int>(pos)]; }
std::string_view variant_name(ErrorBarDirection direction) {
  return names::kErrorBarDirection[static_cast<int>(direction)];
}
std::string_view variant_name(ErrorBarSides sides) { return names::kErrorBarSides[static_cast<int>(sides)]; }
std::string_view variant_name(LineDash dash) { return names::kLineDash[static_cast<int>(dash)]; }
std::string_view variant_name(ChartEmptyCells empty) {
  return names::kChartEmptyCells[static_cast<int>(empty)];
}

bool chart_kind_supports_data_table(ChartKind kind) {
  switch (kind) {
    case ChartKind::ColumnClustered:
    case ChartKind::ColumnStacked:
    case ChartKind::ColumnStacked100:
    case ChartKind::BarClustered:
    case ChartKind::BarStacked:
    case ChartKind::BarStacked100:
    case ChartKind::Line:
    case ChartKind::LineMarkers:
    case ChartKind::LineStacked:
    case ChartKind::LineStacked100:
    case ChartKind::Area:
    case ChartKind::AreaStacked:
    case ChartKind::AreaStacked100:
      return true;
    default:
      return false;
  }
}

bool Chart::supports_data_table() const {
  // Combo is not in the list of kinds, so its series decide. A column series plus one without a
  // kind gives true, one Scatter series gives false, and no series at all gives true.
  if (kind != ChartKind::Combo) return chart_kind_supports_data_table(kind);
  return std::all_of(series.begin(), series.end(), [](const Series& s) {
    return chart_kind_supports_data_table(s.kind.value_or(ChartKind::Line));
  });
}

bool ErrorAmount::operator==(const ErrorAmount& other) const {
  if (type != other.type) return false;
  switch (type) {
    case Type::StdErr:
      return true;
    case Type::Custom:
      return plus == other.plus && minus == other.minus;
    // Fixed, Percentage and StdDev share `value`; leftover plus or minus text does not count.
    default:
      return value == other.value;
  }
}

bool TrendlineKind::operator==(const TrendlineKind& other) const {
  if (type != other.type) return false;
  if (type == Type::Polynomial) return order == other.order;
  if (type == Type::MovingAverage) return period == other.period;
  return true;
}

// A style with `bold` present but false is not default, so the chart's "text" key is then written.
bool ChartTextStyles::is_default() const {
  return title.is_default() && legend.is_default() && data_labels.is_default() &&
         category_axis.is_default() && value_axis.is_default();
}

}  // namespace tabloom::model
