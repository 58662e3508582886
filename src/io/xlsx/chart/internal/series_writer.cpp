// The c:ser element of a classic chart part and its labels, trend lines and
// error bars; the data sources come from the series source writers.
#include "io/xlsx/chart/internal/series_writer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "core/unicode.h"
#include "io/xlsx/chart/internal/chart_text.h"
#include "io/xlsx/chart/internal/chart_xml.h"
#include "io/xlsx/chart/internal/series_sources.h"
#include "package/xml/text.h"

namespace tabloom::io::xlsx {

namespace series_writing {
namespace {

// One c:ser element is built by appending text in the order the chart schema prescribes, so moving
// an append can make the part invalid. write_chart_series sets that order: index, name, shape,
// marker, labels, trend lines, error bars, then data. The push helpers extend the string they are
// given, while the write functions return finished elements. The plot group decides which elements
// a series may have and what stands in for missing formatting. Nothing here reports an error:
// non-finite numbers from the model are left out and out-of-range ones mostly clamped.
void push_solid_fill(std::string& out, std::string_view color_element) {
  out += "<a:solidFill>";
  out += color_element;
  out += "</a:solidFill>";
}

// The six show flags in schema order. All are written: a reader may take an
// absent flag as set.
void push_label_flags(std::string& out, bool value, bool category_name, bool series_name) {
  push_chart_val_bool(out, "showLegendKey", false);
  push_chart_val_bool(out, "showVal", value);
  push_chart_val_bool(out, "showCatName", category_name);
  push_chart_val_bool(out, "showSerName", series_name);
  push_chart_val_bool(out, "showPercent", false);
  push_chart_val_bool(out, "showBubbleSize", false);
}

void push_series_name(std::string& out, std::string_view name, const model::Workbook& workbook,
                      std::size_t sheet_index) {
  // A title such as Sales can parse as a name, so a name is written as a reference only if the
  // workbook defines it; otherwise it is literal text.
  if (is_reference_text(name) || names_defined_name(workbook, sheet_index, name)) {
    out += write_text_source("tx", name, workbook, sheet_index);
    return;
  }
  const std::string_view trimmed = core::trim_white_space(name);
  std::string_view literal = name;
  // A title given as a quoted string loses its outer quotes. An unquoted one is written untrimmed,
  // with the blanks it came with.
  if (trimmed.size() >= 2 && trimmed.front() == '"' && trimmed.back() == '"') {
    literal = trimmed.substr(1, trimmed.size() - 2);
  }
  out += "<c:tx><c:v>";
  package::push_xml_escaped_text(out, literal);
  out += "</c:v></c:tx>";
}

// An a:ln element: `w` when given, the cap, the fill, the dash and a round join.
void push_line(std::string& out, std::optional<std::int64_t> width_emu, bool round_cap,
               const std::optional<std::string>& color, std::optional<model::LineDash> dash, bool round_join) {
  out += "<a:ln";
  // The cast to unsigned loses nothing, as the widths passed in come from chart_line_width_emu,
  // which does not go below 0, or from a positive constant.
  if (width_emu) package::push_xml_attr_u64(out, "w", static_cast<std::uint64_t>(*width_emu));
  if (round_cap) out += " cap=\"rnd\"";
  out += '>';
  // Inside a:ln the schema wants the fill, then the dash, then the join.
  if (color) push_solid_fill(out, *color);
  if (dash) {
    out += "<a:prstDash";
    package::push_xml_attr(out, "val", dash_name(*dash));
    out += "/>";
  }
  if (round_join) out += "<a:round/>";
  out += "</a:ln>";
}

// A missing and a non-finite width both give none. Line-like series then take the default width,
// the others leave the attribute out.
std::optional<std::int64_t> outline_width_emu(const model::Series& series) {
  if (!series.outline_width || !std::isfinite(*series.outline_width)) return std::nullopt;
  return chart_line_width_emu(*series.outline_width);
}

// The width a series line is written with when it gives none.
constexpr std::int64_t kSeriesLineEmu = 28575;

// The group picks one of four treatments: a line, markers without a line, an unformatted stock
// series, or a filled shape with an outline. The order counts, because a scatter group is either
// the first or the second depending on its lines flag.
void push_series_shape(std::string& out, const model::Series& series, const PlotGroup& group,
                       const model::Workbook& workbook) {
  constexpr std::string_view kHiddenLine = "<c:spPr><a:ln w=\"19050\"><a:noFill/></a:ln></c:spPr>";
  const bool scatter_markers = group.type == PlotType::Scatter && !group.lines;
  const auto color = chart_color_element(series.color, workbook);
  const auto outline_color = chart_color_element(series.outline_color, workbook);
  const bool outlined = outline_color || series.outline_width || series.outline_dash;
  if (group.is_line_like()) {
    // The series is its line: the outline gives its width and dash.
    if (!color && !series.outline_width && !series.outline_dash) return;
    out += "<c:spPr>";
    // The line takes the series colour, not the outline colour. Without a usable width it is
    // 28,575 EMU, which is 2.25 points at 12,700 a point.
    push_line(out, outline_width_emu(series).value_or(kSeriesLineEmu), true, color, series.outline_dash, true);
    out += "</c:spPr>";
    return;
  }
  if (scatter_markers) {
    // No line joins the points: the series is its markers, filled with its
    // colour and outlined with its outline.
    out += kHiddenLine;
    // The marker written below is the only one of the series, because push_group_marker adds none
    // to a scatter group without lines.
    if (!color && !outlined) return;
    out += "<c:marker><c:symbol val=\"circle\"/><c:size val=\"5\"/><c:spPr>";
    if (color) push_solid_fill(out, *color);
    if (outlined) push_line(out, outline_width_emu(series), false, outline_color, series.outline_dash, false);
    out += "</c:spPr></c:marker>";
    return;
  }
  // Left without properties, a stock series could be drawn with lines joining its prices, so the
  // line is hidden explicitly. Any formatting of its own takes the general path below instead.
  if (group.type == PlotType::Stock && !color && !outlined) {
    out += kHiddenLine;
    return;
  }
  if (!color && !outlined) return;
  out += "<c:spPr>";
  if (color) push_solid_fill(out, *color);
  if (outlined) push_line(out, outline_width_emu(series), false, outline_color, series.outline_dash, false);
  out += "</c:spPr>";
}

// Has to follow push_series_shape, since both elements written here come after c:spPr in the
// schema. Readers may choose markers themselves when the element is missing, so a series without
// markers says none explicitly, while a line group with markers writes nothing and leaves the
// symbol to the reader.
void push_group_marker(std::string& out, const PlotGroup& group) {
  switch (group.type) {
    case PlotType::Bar:
    case PlotType::Bubble:
      // Keeps negative bars and bubbles in the series colour instead of an inverted fill.
      out += "<c:invertIfNegative val=\"0\"/>";
      break;
    case PlotType::Line:
      if (!group.markers) out += "<c:marker><c:symbol val=\"none\"/></c:marker>";
      break;
    case PlotType::Scatter:
      if (group.lines) out += "<c:marker><c:symbol val=\"none\"/></c:marker>";
      break;
    case PlotType::Stock:
      out += "<c:marker><c:symbol val=\"none\"/></c:marker>";
      break;
    default:
      break;
  }
}

void push_data_labels(std::string& out, const model::Series& series, const PlotGroup& group,
                      const ChartLabels& chart_labels) {
  // Labels set on the series replace the chart-wide ones completely. Otherwise the series needs an
  // element of its own only if the chart shows values and the series has a number format short
  // enough to write.
  if (series.labels) {
    out += write_series_labels(*series.labels, series.label_number_format, group, chart_labels.style);
    return;
  }
  if (!chart_labels.show_values || !series.label_number_format ||
      !chart_format_code_fits(*series.label_number_format)) {
    return;
  }
  out += "<c:dLbls>";
  push_unlinked_number_format(out, *series.label_number_format);
  // Labels of a series do not inherit the chart's label style: repeat it.
  out += text_style_properties(chart_labels.style);
  push_label_flags(out, true, false, false);
  out += "</c:dLbls>";
}

void push_data_sources(std::string& out, const model::Series& series, const PlotGroup& group,
                       const model::Workbook& workbook, std::size_t sheet_index) {
  // These two types have numeric x and y sources instead of categories and values, with the bubble
  // sizes or the smooth flag closing the series.
  if (group.type == PlotType::Scatter || group.type == PlotType::Bubble) {
    if (series.categories) out += write_number_source("xVal", *series.categories, workbook, sheet_index);
    out += write_number_source("yVal", series.values, workbook, sheet_index);
    if (group.type == PlotType::Bubble) {
      // Without sizes of its own, a bubble series is sized by its y values, so the element is
      // present either way.
      out += write_number_source("bubbleSize", series.bubble_sizes.value_or(series.values), workbook,
                                 sheet_index);
      out += "<c:bubble3D val=\"0\"/>";
    } else {
      push_chart_val_bool(out, "smooth", series.smooth);
    }
    return;
  }
  if (series.categories)
    out += write_category_source(*series.categories, series.values, workbook, sheet_index);
  out += write_number_source("val", series.values, workbook, sheet_index);
  // Written even when false, because a reader may take a line series without this element as
  // smoothed.
  if (group.type == PlotType::Line) push_chart_val_bool(out, "smooth", series.smooth);
}

// The c:spPr of a trend line or error bar: `w` when given, the cap, the fill
// and the dash.
void push_line_properties(std::string& out, std::optional<std::int64_t> width_emu, bool round_cap,
                          const std::optional<std::string>& color, std::optional<model::LineDash> dash) {
  out += "<c:spPr>";
  push_line(out, width_emu, round_cap, color, dash, false);
  out += "</c:spPr>";
}

std::string_view trendline_type_name(model::TrendlineKind::Type type) {
  using T = model::TrendlineKind::Type;
  switch (type) {
    case T::Linear:
      return "linear";
    case T::Exponential:
      return "exp";
    case T::Logarithmic:
      return "log";
    case T::Polynomial:
      return "poly";
    case T::Power:
      return "power";
    case T::MovingAverage:
      return "movingAvg";
  }
  return "linear";
}

std::string_view error_amount_name(model::ErrorAmount::Type type) {
  using T = model::ErrorAmount::Type;
  switch (type) {
    case T::Fixed:
      return "fixedVal";
    case T::Percentage:
      return "percentage";
    case T::StdDev:
      return "stdDev";
    case T::StdErr:
      return "stdErr";
    case T::Custom:
      return "cust";
  }
  return "stdErr";
}

std::string_view error_sides_name(model::ErrorBarSides sides) {
  switch (sides) {
    case model::ErrorBarSides::Plus:
      return "plus";
    case model::ErrorBarSides::Minus:
      return "minus";
    case model::ErrorBarSides::Both:
      break;
  }
  return "both";
}

// Serves two decisions, whether a custom error bar is written at all and which of its sides are.
// Sharing one test means that a custom bar that is written has at least one source.
bool usable_error_source(const std::optional<std::string>& text) {
  return text && is_error_bar_source(*text);
}

void push_error_bar(std::string& out, const model::ErrorBars& bar, const PlotGroup& group,
                    const model::Workbook& workbook, std::size_t sheet_index) {
  using T = model::ErrorAmount::Type;
  out += "<c:errBars>";
  // In a bar group the error bars run along the bars, so no direction is written.
  if (group.type != PlotType::Bar) {
    push_chart_val(out, "errDir", bar.direction == model::ErrorBarDirection::X ? "x" : "y");
  }
  push_chart_val(out, "errBarType", error_sides_name(bar.sides));
  push_chart_val(out, "errValType", error_amount_name(bar.amount.type));
  push_chart_val_bool(out, "noEndCap", bar.no_end_cap);
  // One usable side is enough; the other is then left out. The schema wants plus before minus.
  if (bar.amount.type == T::Custom) {
    if (usable_error_source(bar.amount.plus)) {
      out += write_number_source("plus", *bar.amount.plus, workbook, sheet_index);
    }
    if (usable_error_source(bar.amount.minus)) {
      out += write_number_source("minus", *bar.amount.minus, workbook, sheet_index);
    }
  } else if (bar.amount.type != T::StdErr && std::isfinite(bar.amount.value)) {
    // Reached for fixed, percentage and standard deviation amounts. The standard error follows
    // from the data alone and carries no amount.
    push_chart_val_number(out, "val", bar.amount.value);
  }
  if (bar.color || bar.width || bar.dash) {
    std::optional<std::int64_t> width;
    // A negative width is dropped here, leaving the attribute out; passed on, it would be raised
    // to 0 instead.
    if (bar.width && std::isfinite(*bar.width) && *bar.width >= 0.0f)
      width = chart_line_width_emu(*bar.width);
    push_line_properties(out, width, false, chart_color_element(bar.color, workbook), bar.dash);
  }
  out += "</c:errBars>";
}

}  // namespace
}  // namespace series_writing

std::string_view label_position_name(model::LabelPosition position) {
  using model::LabelPosition;
  switch (position) {
    case LabelPosition::BestFit:
      return "bestFit";
    case LabelPosition::Bottom:
      return "b";
    case LabelPosition::Center:
      return "ctr";
    case LabelPosition::InBase:
      return "inBase";
    case LabelPosition::InEnd:
      return "inEnd";
    case LabelPosition::Left:
      return "l";
    case LabelPosition::OutEnd:
      return "outEnd";
    case LabelPosition::Right:
      return "r";
    case LabelPosition::Top:
      return "t";
  }
  return "bestFit";
}

// Excel does not accept a label position that does not suit the chart type, so write_series_labels
// writes one only when this returns true.
bool label_position_allowed(const PlotGroup& group, model::LabelPosition position) {
  using P = model::LabelPosition;
  switch (group.type) {
    case PlotType::Bar:
      // Past the end of a stacked bar lies the next segment, so the outside position is kept to
      // clustered bars.
      if (position == P::OutEnd) return group.grouping == PlotGrouping::Clustered;
      return position == P::Center || position == P::InBase || position == P::InEnd;
    case PlotType::Line:
    case PlotType::Stock:
    case PlotType::Scatter:
    case PlotType::Bubble:
      return position == P::Center || position == P::Left || position == P::Right || position == P::Top ||
             position == P::Bottom;
    case PlotType::Pie:
      return position == P::BestFit || position == P::Center || position == P::InEnd || position == P::OutEnd;
    case PlotType::Doughnut:
    case PlotType::Area:
    case PlotType::Radar:
      // These types take no position at all, whatever the model holds.
      return false;
  }
  return false;
}

std::string_view dash_name(model::LineDash dash) {
  using D = model::LineDash;
  static constexpr std::array<std::pair<D, std::string_view>, 11> kDashes{{
      {D::Solid, "solid"},
      {D::Dot, "dot"},
      {D::Dash, "dash"},
      {D::LgDash, "lgDash"},
      {D::DashDot, "dashDot"},
      {D::LgDashDot, "lgDashDot"},
      {D::LgDashDotDot, "lgDashDotDot"},
      {D::SysDash, "sysDash"},
      {D::SysDot, "sysDot"},
      {D::SysDashDot, "sysDashDot"},
      {D::SysDashDotDot, "sysDashDotDot"},
  }};
  for (const auto& [value, name] : kDashes) {
    if (value == dash) return name;
  }
  return "solid";
}

std::string write_chart_series(const model::Series& series, std::size_t index, const PlotGroup& group,
                               const ChartLabels& chart_labels, const model::Workbook& workbook,
                               std::size_t sheet_index) {
  using namespace series_writing;
  std::string out = "<c:ser>";
  // Both numbers have to be unique within a chart part, so for a combo chart the caller's index
  // has to run on across the plot groups instead of starting again in each.
  push_chart_val_u64(out, "idx", index);
  push_chart_val_u64(out, "order", index);
  if (series.name) push_series_name(out, *series.name, workbook, sheet_index);
  push_series_shape(out, series, group, workbook);
  push_group_marker(out, group);
  push_data_labels(out, series, group, chart_labels);
  // The schema has no trend lines or error bars for pie, doughnut and radar series, so those held
  // by the model are skipped.
  if (group.type != PlotType::Pie && group.type != PlotType::Doughnut && group.type != PlotType::Radar) {
    for (const model::Trendline& trendline : series.trendlines) out += write_trendline(trendline, workbook);
    out += write_series_error_bars(series, group, workbook, sheet_index);
  }
  push_data_sources(out, series, group, workbook, sheet_index);
  out += "</c:ser>";
  return out;
}

std::string write_series_labels(const model::SeriesLabels& labels,
                                std::optional<std::string_view> number_format, const PlotGroup& group,
                                const model::ChartTextStyle& style) {
  using namespace series_writing;
  const bool shown = labels.value || labels.series_name || labels.category_name;
  const bool format = number_format && chart_format_code_fits(*number_format);
  // A rotation within float epsilon of zero counts as none, and a NaN or infinite one is ignored.
  const bool rotated =
      std::isfinite(labels.rotation) && std::fabs(labels.rotation) > std::numeric_limits<float>::epsilon();
  const bool positioned = label_position_allowed(group, labels.position);

  std::string out = "<c:dLbls>";
  // The labels are deleted only if there is nothing at all to write. A clustered bar series with
  // OutEnd and no flag set still gets its position with all flags off, while a doughnut series,
  // which allows no position, gets the delete element.
  if (!shown && !format && !rotated && !positioned) {
    out += "<c:delete val=\"1\"/></c:dLbls>";
    return out;
  }
  if (format) push_unlinked_number_format(out, *number_format);
  std::optional<std::int64_t> rotation;
  if (rotated) {
    // Angles are stored in 60,000ths of a degree: 45 gives 2,700,000, while 120 is first limited
    // to 90 and gives 5,400,000. Clamping before the cast also keeps the value within the
    // integer's range.
    const double degrees = std::clamp(static_cast<double>(labels.rotation), -90.0, 90.0);
    rotation = static_cast<std::int64_t>(std::trunc(degrees * 60'000.0));
  }
  // The schema order is number format, text properties, position, then the show flags.
  out += text_properties(style, rotation);
  if (positioned) push_chart_val(out, "dLblPos", label_position_name(labels.position));
  push_label_flags(out, labels.value, labels.category_name, labels.series_name);
  out += "</c:dLbls>";
  return out;
}

std::string write_trendline(const model::Trendline& trendline, const model::Workbook& workbook) {
  using namespace series_writing;
  using T = model::TrendlineKind::Type;
  std::string out = "<c:trendline>";
  if (trendline.name) {
    out += "<c:name>";
    package::push_xml_escaped_text(out, *trendline.name);
    out += "</c:name>";
  }
  const auto color = chart_color_element(trendline.color, workbook);
  if (color || trendline.width || trendline.dash) {
    std::optional<std::int64_t> width;
    // A non-finite width leaves out only the width attribute; the colour and dash are still
    // written.
    if (trendline.width && std::isfinite(*trendline.width)) width = chart_line_width_emu(*trendline.width);
    push_line_properties(out, width, true, color, trendline.dash);
  }
  push_chart_val(out, "trendlineType", trendline_type_name(trendline.kind.type));
  if (trendline.kind.type == T::Polynomial) {
    // An order outside 2 to 6 is moved to the nearer limit, so 0 becomes 2 and 9 becomes 6. The
    // period below is treated the same way within 2 to 255.
    push_chart_val_u64(out, "order", std::clamp<std::uint32_t>(trendline.kind.order, 2, 6));
  } else if (trendline.kind.type == T::MovingAverage) {
    push_chart_val_u64(out, "period", std::clamp<std::uint32_t>(trendline.kind.period, 2, 255));
  }
  // Zero means no extension and needs no element. Infinity would pass the comparison alone, hence
  // the finite test.
  if (std::isfinite(trendline.forward) && trendline.forward > 0.0) {
    push_chart_val_number(out, "forward", trendline.forward);
  }
  if (std::isfinite(trendline.backward) && trendline.backward > 0.0) {
    push_chart_val_number(out, "backward", trendline.backward);
  }
  // Zero is a meaningful intercept, as it forces the line through the origin, so unlike the
  // extensions above it is written.
  if (trendline.intercept && std::isfinite(*trendline.intercept)) {
    push_chart_val_number(out, "intercept", *trendline.intercept);
  }
  push_chart_val_bool(out, "dispRSqr", trendline.display_r_squared);
  push_chart_val_bool(out, "dispEq", trendline.display_equation);
  // The label element is needed only if the equation or the R-squared value is displayed in it.
  if (trendline.display_r_squared || trendline.display_equation) {
    out += "<c:trendlineLbl><c:numFmt formatCode=\"General\" sourceLinked=\"0\"/></c:trendlineLbl>";
  }
  out += "</c:trendline>";
  return out;
}

std::string write_series_error_bars(const model::Series& series, const PlotGroup& group,
                                    const model::Workbook& workbook, std::size_t sheet_index) {
  using namespace series_writing;
  // Series of these types can carry one error bar in each direction; the others get a single one.
  const bool both_directions =
      group.type == PlotType::Area || group.type == PlotType::Scatter || group.type == PlotType::Bubble;
  bool x_written = false;
  bool y_written = false;
  std::string out;
  for (const model::ErrorBars& bar : series.error_bars) {
    const bool is_x = bar.direction == model::ErrorBarDirection::X;
    // The first usable error bar of a direction wins and later ones are ignored, as a second
    // element for the same direction would be a duplicate.
    if (is_x ? x_written : y_written) continue;
    // In single-direction groups an X entry is passed over without taking the place, so a Y entry
    // after it is still written.
    if (!both_directions && (is_x || x_written || y_written)) continue;
    // This test comes before the direction is marked as written, so a custom entry without a
    // usable source does not block a later one in the same direction.
    if (bar.amount.type == model::ErrorAmount::Type::Custom && !usable_error_source(bar.amount.plus) &&
        !usable_error_source(bar.amount.minus)) {
      continue;
    }
    (is_x ? x_written : y_written) = true;
    push_error_bar(out, bar, group, workbook, sheet_index);
  }
  return out;
}

}  // namespace tabloom::io::xlsx
