// Variant names of the chart and sparkline enumerations, in declaration
// order: the JSON form writes them and the readers match them (and list
// them in errors).
#pragma once

#include <array>
#include <string_view>

namespace tabloom::model::chart_names {

// An enumerator's numeric value is the index into its table, so name_at with index 6 gives "Line"
// here and index 27 gives the empty name. Inserting or moving an entry without the same change in
// the enumeration still compiles, but shifts the name of each variant after it. The array length
// is written out by hand: too many names fail to compile, while too few leave empty names at the
// end.
inline constexpr std::array<std::string_view, 27> kChartKind = {"ColumnClustered",
                                                                "ColumnStacked",
                                                                "ColumnStacked100",
                                                                "BarClustered",
                                                                "BarStacked",
                                                                "BarStacked100",
                                                                "Line",
                                                                "LineMarkers",
                                                                "LineStacked",
                                                                "LineStacked100",
                                                                "Pie",
                                                                "Doughnut",
                                                                "Area",
                                                                "AreaStacked",
                                                                "AreaStacked100",
                                                                "Scatter",
                                                                "ScatterLines",
                                                                "Bubble",
                                                                "Radar",
                                                                "Histogram",
                                                                "Waterfall",
                                                                "Funnel",
                                                                "Treemap",
                                                                "Sunburst",
                                                                "BoxWhisker",
                                                                "Stock",
                                                                "Combo"};
// "None" is a real name at index 0, distinct from the empty name that name_at returns for an index
// beyond the table.
inline constexpr std::array<std::string_view, 5> kLegendPos = {"None", "Bottom", "Top", "Left", "Right"};
// Positions are not interchangeable with kLegendPos although four names recur: "Left" is index 5
// here and 3 there, "Top" 8 against 2.
inline constexpr std::array<std::string_view, 9> kLabelPosition = {
    "BestFit", "Bottom", "Center", "InBase", "InEnd", "Left", "OutEnd", "Right", "Top"};
inline constexpr std::array<std::string_view, 2> kErrorBarDirection = {"X", "Y"};
inline constexpr std::array<std::string_view, 3> kErrorBarSides = {"Both", "Plus", "Minus"};
// Several names begin with another one ("Dash", "DashDot"; "SysDash", "SysDashDot",
// "SysDashDotDot"), so a match has to compare the whole text, not a prefix.
inline constexpr std::array<std::string_view, 11> kLineDash = {
    "Solid",        "Dot",     "Dash",   "LgDash",     "DashDot",      "LgDashDot",
    "LgDashDotDot", "SysDash", "SysDot", "SysDashDot", "SysDashDotDot"};
inline constexpr std::array<std::string_view, 3> kChartEmptyCells = {"Gap", "Zero", "Span"};
inline constexpr std::array<std::string_view, 5> kErrorAmount = {"Fixed", "Percentage", "StdDev", "StdErr",
                                                                 "Custom"};
// The spelling is part of the JSON form, so renaming an entry changes what is written and which
// texts are matched on reading.
inline constexpr std::array<std::string_view, 6> kTrendlineKind = {
    "Linear", "Exponential", "Logarithmic", "Polynomial", "Power", "MovingAverage"};
// "Line" is index 0 here but 6 in kChartKind, so an index only has meaning together with its own
// table.
inline constexpr std::array<std::string_view, 3> kSparklineKind = {"Line", "Column", "WinLoss"};

}  // namespace tabloom::model::chart_names
