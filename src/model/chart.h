// Chart records of a worksheet: the chart with its series, trend lines,
// error bars, data labels, data table, text styles, up/down bars and axis
// number formats; the enumerations; the model operations the commands and
// the renderer ask of them; the JSON form of every record.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"
#include "model/color.h"
#include "model/drawing.h"

namespace tabloom::core::json {
class Writer;
class Source;
}  // namespace tabloom::core::json

namespace tabloom::model {

enum class ChartKind : std::uint8_t {
  ColumnClustered,
  ColumnStacked,
  ColumnStacked100,
  BarClustered,
  BarStacked,
  BarStacked100,
  Line,
  LineMarkers,
  LineStacked,
  LineStacked100,
  Pie,
  Doughnut,
  Area,
  AreaStacked,
  AreaStacked100,
  Scatter,
  ScatterLines,
  Bubble,
  Radar,
  Histogram,
  Waterfall,
  Funnel,
  Treemap,
  Sunburst,
  BoxWhisker,
  Stock,
  Combo,
};
enum class LegendPos : std::uint8_t { None, Bottom, Top, Left, Right };
enum class LabelPosition : std::uint8_t { BestFit, Bottom, Center, InBase, InEnd, Left, OutEnd, Right, Top };
enum class ErrorBarDirection : std::uint8_t { X, Y };
enum class ErrorBarSides : std::uint8_t { Both, Plus, Minus };
enum class LineDash : std::uint8_t {
  Solid,
  Dot,
  Dash,
  LgDash,
  DashDot,
  LgDashDot,
  LgDashDotDot,
  SysDash,
  SysDot,
  SysDashDot,
  SysDashDotDot,
};
enum class ChartEmptyCells : std::uint8_t { Gap, Zero, Span };

std::string_view variant_name(ChartKind kind);
std::string_view variant_name(LegendPos pos);
std::string_view variant_name(LabelPosition pos);
std::string_view variant_name(ErrorBarDirection direction);
std::string_view variant_name(ErrorBarSides sides);
std::string_view variant_name(LineDash dash);
std::string_view variant_name(ChartEmptyCells empty);

// Column, bar, line and area kinds: the ones that may carry a data table.
bool chart_kind_supports_data_table(ChartKind kind);

// Data-label options of one series.
struct SeriesLabels {
  bool value = false;
  bool series_name = false;
  bool category_name = false;
  LabelPosition position = LabelPosition::BestFit;
  float rotation = 0.0f;  // degrees

  bool operator==(const SeriesLabels&) const = default;

  void write_json(core::json::Writer& w) const;
  // Every key may be missing and then takes the default's value.
  static core::Result<SeriesLabels> read_json(core::json::Source& src);
};

// How long error bars are. Only the payload of `type` is meaningful.
struct ErrorAmount {
  enum class Type : std::uint8_t { Fixed, Percentage, StdDev, StdErr, Custom };
  Type type = Type::StdErr;
  double value = 0.0;               // Fixed, Percentage, StdDev
  std::optional<std::string> plus;  // Custom: formula text of the plus amounts
  std::optional<std::string> minus;

  static ErrorAmount fixed(double v) { return ErrorAmount{Type::Fixed, v, {}, {}}; }
  static ErrorAmount percentage(double v) { return ErrorAmount{Type::Percentage, v, {}, {}}; }
  static ErrorAmount std_dev(double v) { return ErrorAmount{Type::StdDev, v, {}, {}}; }
  static ErrorAmount std_err() { return ErrorAmount{}; }
  static ErrorAmount custom(std::optional<std::string> plus, std::optional<std::string> minus) {
    return ErrorAmount{Type::Custom, 0.0, std::move(plus), std::move(minus)};
  }

  bool operator==(const ErrorAmount& other) const;

  // {"Fixed": 1.0}, "StdErr", {"Custom": {"plus": ..., "minus": ...}}.
  void write_json(core::json::Writer& w) const;
  static core::Result<ErrorAmount> read_json(core::json::Source& src);
};

struct ErrorBars {
  ErrorBarDirection direction = ErrorBarDirection::Y;
  ErrorBarSides sides = ErrorBarSides::Both;
  ErrorAmount amount;
  bool no_end_cap = false;
  std::optional<Color> color;
  std::optional<float> width;  // points
  std::optional<LineDash> dash;

  bool operator==(const ErrorBars&) const = default;

  void write_json(core::json::Writer& w) const;
  static core::Result<ErrorBars> read_json(core::json::Source& src);
};

// The regression of a trend line. Only the payload of `type` is meaningful.
struct TrendlineKind {
  enum class Type : std::uint8_t { Linear, Exponential, Logarithmic, Polynomial, Power, MovingAverage };
  Type type = Type::Linear;
  std::uint8_t order = 2;    // Polynomial
  std::uint32_t period = 2;  // MovingAverage

  static TrendlineKind plain(Type t) { return TrendlineKind{t, 2, 2}; }
  static TrendlineKind polynomial(std::uint8_t order) { return TrendlineKind{Type::Polynomial, order, 2}; }
  static TrendlineKind moving_average(std::uint32_t period) {
    return TrendlineKind{Type::MovingAverage, 2, period};
  }

  bool operator==(const TrendlineKind& other) const;

  // "Linear", {"Polynomial": 2}, {"MovingAverage": 3}.
  void write_json(core::json::Writer& w) const;
  static core::Result<TrendlineKind> read_json(core::json::Source& src);
};

struct Trendline {
  TrendlineKind kind;
  std::optional<std::string> name;
  double forward = 0.0;
  double backward = 0.0;
  std::optional<double> intercept;
  bool display_equation = false;
  bool display_r_squared = false;
  std::optional<Color> color;
  std::optional<float> width;  // points
  std::optional<LineDash> dash;

  bool operator==(const Trendline&) const = default;

  void write_json(core::json::Writer& w) const;
  static core::Result<Trendline> read_json(core::json::Source& src);
};

struct Series {
  std::optional<std::string> name;  // literal, "quoted" literal or reference text
  std::optional<std::string> categories;
  std::string values;
  std::optional<std::string> bubble_sizes;
  std::optional<Color> color;  // absent: the chart's palette
  bool secondary = false;
  std::optional<ChartKind> kind;  // used only in a Combo chart
  bool smooth = false;
  std::vector<Trendline> trendlines;
  std::vector<ErrorBars> error_bars;
  std::optional<std::string> label_number_format;  // written only when present
  std::optional<SeriesLabels> labels;              // written only when present
  // The outline of the series' bars, areas, slices or markers (its line in
  // line and scatter charts); absent parts take the chart's own. Each
  // written only when present.
  std::optional<Color> outline_color;
  std::optional<float> outline_width;  // points
  std::optional<LineDash> outline_dash;

  bool operator==(const Series&) const = default;

  void write_json(core::json::Writer& w) const;
  // "values" and "secondary" required; array form of at least 7 values.
  static core::Result<Series> read_json(core::json::Source& src);
};

struct ChartDataTable {
  bool show_keys = true;
  bool horizontal_border = true;
  bool vertical_border = true;
  bool outline = true;

  bool operator==(const ChartDataTable&) const = default;

  void write_json(core::json::Writer& w) const;
  static core::Result<ChartDataTable> read_json(core::json::Source& src);
};

// Font settings of one part of a chart; an absent value keeps the inherited one.
struct ChartTextStyle {
  std::optional<float> size;  // points
  std::optional<bool> bold;
  std::optional<bool> italic;
  bool caps = false;

  bool operator==(const ChartTextStyle&) const = default;
  bool is_default() const { return *this == ChartTextStyle{}; }

  void write_json(core::json::Writer& w) const;
  static core::Result<ChartTextStyle> read_json(core::json::Source& src);
};

struct ChartTextStyles {
  ChartTextStyle title;
  ChartTextStyle legend;
  ChartTextStyle data_labels;
  ChartTextStyle category_axis;
  ChartTextStyle value_axis;

  bool operator==(const ChartTextStyles&) const = default;
  // All five styles are the default style.
  bool is_default() const;

  void write_json(core::json::Writer& w) const;
  static core::Result<ChartTextStyles> read_json(core::json::Source& src);
};

struct ChartUpDownBars {
  std::uint16_t gap_width = 150;  // percent of a bar's width
  std::optional<Color> up;
  std::optional<Color> down;
  std::optional<std::uint8_t> up_opacity;  // percent; 100 and above: opaque
  std::optional<std::uint8_t> down_opacity;

  bool operator==(const ChartUpDownBars&) const = default;

  void write_json(core::json::Writer& w) const;
  static core::Result<ChartUpDownBars> read_json(core::json::Source& src);
};

// Number format codes of the axis labels; absent: the source data's format.
struct ChartAxisNumberFormats {
  std::optional<std::string> x;
  std::optional<std::string> y;
  std::optional<std::string> y2;

  bool operator==(const ChartAxisNumberFormats&) const = default;
  bool is_empty() const { return !x && !y && !y2; }

  void write_json(core::json::Writer& w) const;
  static core::Result<ChartAxisNumberFormats> read_json(core::json::Source& src);
};

struct Chart {
  std::uint32_t id = 0;  // the workbook's one object-id space
  ChartKind kind = ChartKind::ColumnClustered;
  Anchor anchor;
  std::optional<std::string> title;  // absent or empty: no title shown
  std::vector<Series> series;
  LegendPos legend = LegendPos::Right;
  bool data_labels = false;
  std::optional<ChartDataTable> data_table;
  bool gridlines = true;
  std::uint32_t style = 2;  // 1..48 are stored in the chart part
  std::string style_part;   // XML kept from a file; empty: generated
  std::string color_style_part;
  std::optional<std::string> x_title;
  std::optional<std::string> y_title;
  std::optional<std::string> source;  // sheet-qualified A1 text
  bool by_rows = false;
  std::optional<std::string> pivot;  // PivotTable name of a PivotChart
  bool show_hidden_data = false;
  ChartEmptyCells empty_cells = ChartEmptyCells::Gap;
  std::optional<ChartUpDownBars> up_down_bars;
  ChartAxisNumberFormats axis_number_formats;
  ChartTextStyles text;
  bool hidden = false;  // as Image::hidden

  bool operator==(const Chart&) const = default;

  // Column, bar, line and area charts, and Combo charts all of whose series
  // are of those kinds (a series without its own kind counting as Line).
  bool supports_data_table() const;

  // 17 to 22 keys: the style parts, up/down bars, axis formats and text
  // styles are left out when empty, absent or default; `hidden` follows
  // only when true (it is no element of the array form).
  void write_json(core::json::Writer& w) const;
  static core::Result<Chart> read_json(core::json::Source& src);
};

}  // namespace tabloom::model
