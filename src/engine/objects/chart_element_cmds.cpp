// The Add Chart Element command: titles, legend, data labels, data table,
// gridlines, axis titles and smoothed lines switched on or off, and the
// trend lines and error bars of a chart's series with their options.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "core/unicode.h"
#include "engine/format/internal/style_pipeline.h"
#include "engine/internal/args.h"
#include "engine/objects/internal/chart_design_handlers.h"
#include "formula/ast.h"
#include "formula/parser.h"
#include "model/chart.h"

namespace tabloom::engine {

using core::json::JsonValue;
using model::ChartKind;

namespace {

constexpr char kAddElement[] = "chart.addElement";
// The limit counts bytes after outer trimming but before a leading '=' is taken off, so that sign
// uses up one of them.
constexpr std::size_t kMaxCustomRefBytes = 8192;

CommandError element_error(std::string message) {
  return CommandError::invalid_params(kAddElement, std::move(message));
}

// A missing key, a JSON null and params that are not an object all give nullptr, so callers treat
// a null as "not given". The pointer looks into params and lives no longer than it does.
const JsonValue* present_member(const JsonValue& params, std::string_view key) {
  if (!params.is_object()) return nullptr;
  const JsonValue* v = params.find(key);
  return v == nullptr || v->is_null() ? nullptr : v;
}

bool is_scatter_like(ChartKind k) {
  return k == ChartKind::Scatter || k == ChartKind::ScatterLines || k == ChartKind::Bubble;
}

// Combo is not listed and falls to false, so callers pass the result of kind_of_series rather than
// the chart's own kind.
bool supports_trendlines(ChartKind k) {
  switch (k) {
    case ChartKind::ColumnClustered:
    case ChartKind::BarClustered:
    case ChartKind::Line:
    case ChartKind::LineMarkers:
    case ChartKind::Area:
    case ChartKind::Scatter:
    case ChartKind::ScatterLines:
    case ChartKind::Bubble:
      return true;
    default:
      return false;
  }
}

// Accepts the four stacked kinds plus whatever supports_trendlines accepts, so a kind added there
// gains error bars as well.
bool supports_error_bars(ChartKind k) {
  switch (k) {
    case ChartKind::ColumnStacked:
    case ChartKind::BarStacked:
    case ChartKind::LineStacked:
    case ChartKind::AreaStacked:
      return true;
    default:
      return supports_trendlines(k);
  }
}

// A combination chart's series without a kind of its own draws as the first
// series' column or the others' line.
ChartKind kind_of_series(const model::Chart& chart, std::size_t i) {
  // Outside a combination chart a kind set on the series itself is ignored.
  if (chart.kind != ChartKind::Combo) return chart.kind;
  // The index must be in range. In a combination chart of three series without kinds, series 0
  // gives ColumnClustered and series 1 and 2 give Line.
  return chart.series[i].kind.value_or(i == 0 ? ChartKind::ColumnClustered : ChartKind::Line);
}

// The series positions a trend line or error bar edit works on.
CommandResult<std::vector<std::size_t>> chosen_series(const model::Chart& chart,
                                                      std::optional<std::uint64_t> named) {
  std::vector<std::size_t> out;
  if (named) {
    // The comparison is made in 64 bits before the cast to size_t, so a huge number is refused
    // instead of being cut down to a valid position.
    if (*named >= chart.series.size()) return element_error("no such series");
    out.push_back(static_cast<std::size_t>(*named));
  } else {
    // With no series named, every position is taken. A chart without series gives an empty list:
    // switching off then does nothing, while switching on fails later because no series is kept.
    for (std::size_t i = 0; i < chart.series.size(); ++i) out.push_back(i);
  }
  return out;
}

// A non-negative JSON number (else 0).
double non_negative(const JsonValue& params, std::string_view key) {
  const JsonValue* v = present_member(params, key);
  // A value of the wrong type or out of range is quietly read as 0, unlike amount_arg, which
  // reports it. So -3 gives 0 and 2.5 stays 2.5.
  if (v == nullptr || !v->is_number()) return 0.0;
  const double d = v->as_number().as_f64();
  return std::isfinite(d) && d > 0.0 ? d : 0.0;
}

// The fallback stands in only for an absent or null `value`. A value that is present but negative,
// not finite or not a number is an error, and 0 is accepted.
CommandResult<double> amount_arg(const JsonValue& params, double fallback) {
  const JsonValue* v = present_member(params, "value");
  if (v == nullptr) return fallback;
  if (!v->is_number() || !std::isfinite(v->as_number().as_f64()) || v->as_number().as_f64() < 0.0)
    return element_error("`value` must be finite and nonnegative");
  return v->as_number().as_f64();
}

// Looks `text` up in a table of names; "unknown <what> `text`" otherwise.
template <class T, std::size_t N>
CommandResult<T> pick(const std::pair<std::string_view, T> (&table)[N], const std::string& text,
                      std::string_view what) {
  // The match is exact, including upper and lower case, and the first entry that fits wins.
  for (const auto& entry : table)
    if (entry.first == text) return entry.second;
  return element_error("unknown " + std::string(what) + " " + backticked(text));
}

}  // namespace

// The fallback is used only when the key is absent or null. An empty string counts as given and is
// returned as it is, and text of another type is an error, not a fallback.
CommandResult<std::string> arg_text_or(const JsonValue& params, std::string_view key,
                                       std::string_view fallback) {
  const JsonValue* v = present_member(params, key);
  if (v == nullptr) return std::string(fallback);
  if (!v->is_string()) return element_error(backticked(key) + " must be text");
  return v->as_string();
}

// Has three outcomes: an empty optional when the key is absent, null or blank, the cleaned text
// when it is acceptable, and an error otherwise. The caller relies on the empty optional to tell
// which side was left out.
CommandResult<std::optional<std::string>> parse_custom_error_ref(const JsonValue& params,
                                                                 std::string_view key) {
  const JsonValue* v = present_member(params, key);
  if (v == nullptr) return std::optional<std::string>();
  if (!v->is_string()) return element_error(backticked(key) + " must be text");
  std::string_view text = core::trim_white_space(v->as_string());
  if (text.empty()) return std::optional<std::string>();
  if (text.size() > kMaxCustomRefBytes) return element_error(backticked(key) + " is too long");
  // One leading '=' is dropped and the rest trimmed again, so "= A1" becomes "A1". A lone '=' is
  // past the blank check by now and goes on to the parser instead of counting as absent.
  if (text.front() == '=') text = core::trim_white_space(text.substr(1));
  const formula::ParseResult<formula::Expr> parsed = formula::parse_formula(text);
  bool accepted = false;
  if (parsed.ok()) {
    const formula::Expr& e = parsed.value();
    // Only the outermost node decides, so a larger expression that merely contains a reference is
    // refused.
    if (e.kind() == formula::Expr::Kind::Ref || e.kind() == formula::Expr::Kind::Name) {
      accepted = true;
    } else if (e.kind() == formula::Expr::Kind::Array) {
      // The kind test above makes this std::get valid. An array constant with two rows is refused,
      // one with a single row passes.
      accepted = std::get<formula::ArrayNode>(e.node()).rows.size() == 1;
    }
  }
  if (!accepted)
    return element_error(backticked(key) + " must be a reference, name, or one-row array constant");
  // What is returned is the user's own text, trimmed and without the '=', not text rebuilt from
  // the parsed tree. The copy is needed because `text` is only a view.
  return std::optional<std::string>(std::string(text));
}

// Numbers are forgiving here: they are clamped or replaced by defaults, and an unknown type name
// is the one error returned.
CommandResult<model::Trendline> parse_trendline_options(const JsonValue& params) {
  using T = model::TrendlineKind;
  model::Trendline line;
  // Both distances are read for each type, so any trend line can be extended, not just the
  // forecast one.
  line.forward = non_negative(params, "forward");
  line.backward = non_negative(params, "backward");
  line.display_equation = arg_bool(params, "displayEquation").value_or(false);
  line.display_r_squared = arg_bool(params, "displayRSquared").value_or(false);
  const std::string type = arg_str(params, "type").value_or("linear");
  if (type == "linear") {
    line.kind = T::plain(T::Type::Linear);
  } else if (type == "linearForecast") {
    line.kind = T::plain(T::Type::Linear);
    // The forecast differs from plain linear only in this default. Since non_negative turns a
    // missing or negative `forward` into 0, a given -1 also ends up as 2.
    if (line.forward == 0.0) line.forward = 2.0;
  } else if (type == "exponential") {
    line.kind = T::plain(T::Type::Exponential);
  } else if (type == "logarithmic") {
    line.kind = T::plain(T::Type::Logarithmic);
  } else if (type == "power") {
    line.kind = T::plain(T::Type::Power);
  } else if (type == "polynomial") {
    // Clamping happens in 32 bits before the narrowing cast. An order of 258 becomes 6; cast
    // first, it would wrap round to 2.
    line.kind = T::polynomial(
        static_cast<std::uint8_t>(std::clamp<std::uint32_t>(arg_u32(params, "order").value_or(2), 2, 6)));
  } else if (type == "movingAverage") {
    // A period of 1 is raised to 2 and one of 1000 is lowered to 255.
    line.kind = T::moving_average(std::clamp<std::uint32_t>(arg_u32(params, "period").value_or(2), 2, 255));
  } else {
    return element_error("unknown trendline type " + backticked(type));
  }
  return line;
}

// Builds the complete value without touching the chart and stops at the first bad option, so a
// failure here leaves the chart as it was.
CommandResult<model::ErrorBars> parse_error_bar_options(const JsonValue& params) {
  using A = model::ErrorAmount;
  model::ErrorBars bars;
  YXO_CMD_ASSIGN_OR_RETURN(const std::string type, arg_text_or(params, "type", "standardError"));
  if (type == "standardError") {
    bars.amount = A::std_err();
  } else if (type == "percentage") {
    // A percentage defaults to 5, while standard deviation and fixed amounts default to 1. The
    // standard error type does not read `value` at all.
    YXO_CMD_ASSIGN_OR_RETURN(const double v, amount_arg(params, 5.0));
    bars.amount = A::percentage(v);
  } else if (type == "standardDeviation") {
    YXO_CMD_ASSIGN_OR_RETURN(const double v, amount_arg(params, 1.0));
    bars.amount = A::std_dev(v);
  } else if (type == "fixed") {
    YXO_CMD_ASSIGN_OR_RETURN(const double v, amount_arg(params, 1.0));
    bars.amount = A::fixed(v);
  } else if (type == "custom") {
    YXO_CMD_ASSIGN_OR_RETURN(std::optional<std::string> plus, parse_custom_error_ref(params, "plus"));
    YXO_CMD_ASSIGN_OR_RETURN(std::optional<std::string> minus, parse_custom_error_ref(params, "minus"));
    // One side is enough. Blank text counts as left out, so two blank strings are refused here.
    if (!plus && !minus) return element_error("custom error bars need `plus` or `minus`");
    bars.amount = A::custom(std::move(plus), std::move(minus));
  } else {
    return element_error("unknown error-bar type " + backticked(type));
  }

  using D = model::ErrorBarDirection;
  static constexpr std::pair<std::string_view, D> directions[] = {{"x", D::X}, {"y", D::Y}};
  YXO_CMD_ASSIGN_OR_RETURN(const std::string direction, arg_text_or(params, "direction", "y"));
  YXO_CMD_ASSIGN_OR_RETURN(bars.direction, pick(directions, direction, "error-bar direction"));

  using S = model::ErrorBarSides;
  static constexpr std::pair<std::string_view, S> sides[] = {
      {"both", S::Both}, {"plus", S::Plus}, {"minus", S::Minus}};
  YXO_CMD_ASSIGN_OR_RETURN(const std::string display, arg_text_or(params, "display", "both"));
  YXO_CMD_ASSIGN_OR_RETURN(bars.sides, pick(sides, display, "error-bar display"));

  // The flag stored is "no end cap", which is why "cap" maps to false.
  static constexpr std::pair<std::string_view, bool> ends[] = {{"cap", false}, {"noCap", true}};
  YXO_CMD_ASSIGN_OR_RETURN(const std::string end, arg_text_or(params, "endStyle", "cap"));
  YXO_CMD_ASSIGN_OR_RETURN(bars.no_end_cap, pick(ends, end, "error-bar end style"));

  if (const JsonValue* color = present_member(params, "color")) {
    const std::optional<model::Color> c = parse_color_arg(color);
    if (!c) return element_error("`color` is invalid");
    // An automatic colour is accepted but not stored, which leaves bars.color at its initial
    // state.
    if (!c->is_auto()) bars.color = *c;
  }
  if (const JsonValue* width = present_member(params, "width")) {
    if (!width->is_number() || !std::isfinite(width->as_number().as_f64()) ||
        width->as_number().as_f64() <= 0.0)
      return element_error("`width` must be a positive finite number");
    // Zero and negative widths are refused above, but large ones are capped: 250 becomes 100.
    bars.width = static_cast<float>(std::min(width->as_number().as_f64(), 100.0));
  }

  using L = std::optional<model::LineDash>;
  // A solid line is stored as the absence of a dash, hence the optional in the table.
  static constexpr std::pair<std::string_view, L> dashes[] = {{"solid", std::nullopt},
                                                              {"dot", model::LineDash::Dot},
                                                              {"dash", model::LineDash::Dash},
                                                              {"longDash", model::LineDash::LgDash},
                                                              {"dashDot", model::LineDash::DashDot}};
  YXO_CMD_ASSIGN_OR_RETURN(const std::string dash, arg_text_or(params, "dash", "solid"));
  YXO_CMD_ASSIGN_OR_RETURN(bars.dash, pick(dashes, dash, "error-bar dash"));
  return bars;
}

CommandStatus apply_trendline_element(model::Chart& chart, const JsonValue& params, bool on) {
  const std::optional<std::uint32_t> named = arg_u32(params, "series");
  YXO_CMD_ASSIGN_OR_RETURN(const std::vector<std::size_t> chosen,
                           chosen_series(chart, named ? std::optional<std::uint64_t>(*named) : std::nullopt));
  // Switching off comes before the options are parsed, so bad options do not block a removal. It
  // clears all trend lines of the chosen series, whatever their kind.
  if (!on) {
    for (const std::size_t i : chosen) chart.series[i].trendlines.clear();
    return CommandOk{};
  }
  YXO_CMD_ASSIGN_OR_RETURN(const model::Trendline line, parse_trendline_options(params));
  // Series that cannot carry a trend line are skipped without an error as long as one chosen
  // series can. Choosing is finished before the first change.
  std::vector<std::size_t> kept;
  for (const std::size_t i : chosen)
    if (supports_trendlines(kind_of_series(chart, i))) kept.push_back(i);
  if (kept.empty())
    return element_error("trendlines need a 2-D column, bar, line, area, scatter or bubble series");
  // The line is added to those already there, so running the command twice gives a series two
  // trend lines.
  for (const std::size_t i : kept) chart.series[i].trendlines.push_back(line);
  return CommandOk{};
}

CommandStatus apply_error_bars_element(model::Chart& chart, const JsonValue& params, bool on) {
  std::optional<std::uint64_t> named;
  if (const JsonValue* v = present_member(params, "series")) {
    // A negative or fractional number is an error here, so it can't be mistaken for "no series
    // named", which would edit all of them.
    if (!v->is_number() || v->as_number().kind != core::json::Number::Kind::U64)
      return element_error("`series` must be a nonnegative integer");
    named = v->as_number().u;
  }
  YXO_CMD_ASSIGN_OR_RETURN(const std::vector<std::size_t> chosen, chosen_series(chart, named));
  if (!on) {
    // Clears both directions; `direction` is not looked at when switching off.
    for (const std::size_t i : chosen) chart.series[i].error_bars.clear();
    return CommandOk{};
  }
  YXO_CMD_ASSIGN_OR_RETURN(const model::ErrorBars bars, parse_error_bar_options(params));
  const bool x = bars.direction == model::ErrorBarDirection::X;
  std::vector<std::size_t> kept;
  for (const std::size_t i : chosen) {
    const ChartKind k = kind_of_series(chart, i);
    // Y bars go on any supported kind, X bars only on scatter and bubble kinds. Unsuitable series
    // are passed over if at least one remains.
    if (supports_error_bars(k) && (!x || is_scatter_like(k))) kept.push_back(i);
  }
  if (kept.empty())
    return element_error(x ? "X error bars require a scatter or bubble chart series"
                           : "error bars require a 2-D column, bar, line, area, scatter or bubble series");
  for (const std::size_t i : kept) {
    std::vector<model::ErrorBars>& list = chart.series[i].error_bars;
    // Keeps at most one entry per direction after the edit: new Y bars replace the old Y bars and
    // leave X bars alone.
    std::erase_if(list, [&](const model::ErrorBars& b) { return b.direction == bars.direction; });
    list.push_back(bars);
  }
  return CommandOk{};
}

CommandStatus apply_chart_element(std::string_view element, bool on,
                                  const std::optional<std::string>& position, const JsonValue& params,
                                  model::Chart& chart) {
  using model::LegendPos;
  if (element == "title") {
    if (!on) {
      chart.title.reset();
    } else if (!chart.title || chart.title->empty()) {
      // The placeholder is set only when there is no title or an empty one, so switching on keeps
      // existing text.
      chart.title = "Chart Title";
    }
  } else if (element == "legend") {
    const std::string where = position.value_or("");
    // Off wins over any position, and a missing or unrecognised position means Bottom rather than
    // an error.
    chart.legend = !on                ? LegendPos::None
                   : where == "top"   ? LegendPos::Top
                   : where == "left"  ? LegendPos::Left
                   : where == "right" ? LegendPos::Right
                                      : LegendPos::Bottom;
  } else if (element == "dataLabels") {
    chart.data_labels = on;
  } else if (element == "dataTable") {
    return apply_data_table_options(chart, params, on, kAddElement);
  } else if (element == "gridlines") {
    chart.gridlines = on;
  } else if (element == "axisTitles") {
    if (on) {
      // Each axis is filled on its own, so a title already set on one axis survives while the
      // other gets the placeholder.
      if (!chart.x_title) chart.x_title = "Axis Title";
      if (!chart.y_title) chart.y_title = "Axis Title";
    } else {
      chart.x_title.reset();
      chart.y_title.reset();
    }
  } else if (element == "smooth") {
    // The flag is set on every series without regard to its kind.
    for (model::Series& s : chart.series) s.smooth = on;
  } else if (element == "errorBars") {
    return apply_error_bars_element(chart, params, on);
  } else if (element == "trendline") {
    return apply_trendline_element(chart, params, on);
  } else {
    return element_error("unknown element " + backticked(element));
  }
  return CommandOk{};
}

CommandResult<JsonValue> add_chart_element_command(Engine& engine, const JsonValue& params) {
  // With neither `element` nor `on` given, the command switches the chart title on.
  const std::string element = arg_str(params, "element").value_or("title");
  const bool on = arg_bool(params, "on").value_or(true);
  const std::optional<std::string> position = arg_str(params, "position");
  // The lambda captures locals by reference, so it has to run before this function returns.
  return run_chart_edit(engine, params, [&](model::Chart& chart) {
    return apply_chart_element(element, on, position, params, chart);
  });
}

}  // namespace tabloom::engine
