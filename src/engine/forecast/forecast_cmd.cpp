// data.forecastSheet: reads and checks the options, the timeline and the
// values, sorts the history, checks that its timeline is regular, works out
// the forecast start and horizon, and hands a fixed layout to the sheet
// writer in one edit. Nothing statistical is computed here: the sheet's
// formulas do that.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <compare>

#include "core/typed_input.h"
#include "core/unicode.h"
#include "engine/document.h"
#include "engine/edit/internal/edit.h"
#include "engine/engine.h"
#include "engine/forecast/forecast.h"
#include "engine/internal/args.h"
#include "engine/selection.h"
#include "engine/whatif/resolve.h"
#include "model/workbook.h"

namespace tabloom::engine {

using core::json::JsonValue;
namespace ets = functions::ets;

namespace {

constexpr std::string_view kCommand = "data.forecastSheet";

// Used for errors blamed on the command's parameters; refusals caused by the workbook's state or
// contents mostly go through CommandError::failed.
CommandError bad(std::string message) { return CommandError::invalid_params(kCommand, std::move(message)); }

// The whole text has to be one number: "12x" is refused because parsing stops before the end.
// from_chars ignores the locale and skips no leading spaces, so callers trim first.
std::optional<double> read_decimal(std::string_view text) {
  double out = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  if (ec != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
  return out;
}

// An absent or blank parameter gives an empty string, which the callers read as "keep the
// default".
std::string lower_trimmed(const JsonValue& params, std::string_view key) {
  const std::optional<std::string> text = arg_str(params, key);
  return text ? core::to_ascii_lower(core::trim_white_space(*text)) : std::string();
}

// Blank text counts as absent, so an empty input box acts like a parameter that was not sent.
std::optional<std::string> range_text(const JsonValue& params, std::string_view key) {
  const std::optional<std::string> text = arg_str(params, key);
  if (!text) return std::nullopt;
  const std::string_view trimmed = core::trim_white_space(*text);
  if (trimmed.empty()) return std::nullopt;
  return std::string(trimmed);
}

// `cells` must not be empty when `has_header` is set. The fallback also covers a header row in
// which only the other column has a caption.
std::string header_text(const model::Sheet& sheet, const std::vector<core::CellRef>& cells, bool has_header,
                        std::string_view fallback) {
  if (has_header) {
    const core::Value first = sheet.value_at(cells.front().row, cells.front().col);
    if (!first.is_empty()) return first.to_text();
  }
  return std::string(fallback);
}

// Each header after the first that equals an earlier one (ASCII case
// ignored) gets the next free number: Values, Values2, Values3.
void make_headers_unique(std::vector<std::string>& headers) {
  for (std::size_t i = 1; i < headers.size(); ++i) {
    // The suffix goes on the original text, not on the last candidate, so a third "Values" becomes
    // "Values3" and not "Values23". Only earlier headers are compared, and later ones are checked
    // against this result in their turn, so one pass is enough.
    const std::string base = headers[i];
    const auto taken = [&](std::string_view candidate) {
      return std::any_of(headers.begin(), headers.begin() + static_cast<std::ptrdiff_t>(i),
                         [&](const std::string& h) { return core::equals_ascii_ci(h, candidate); });
    };
    for (std::uint64_t n = 2; taken(headers[i]); ++n) headers[i] = base + std::to_string(n);
  }
}

// "Table1", "Table2"...: the first name that neither a table nor a defined
// name of any scope already bears, so the new table's name stays usable in
// formulas.
std::string unused_forecast_table_name(const model::Workbook& wb) {
  // The loop needs no upper bound: the workbook holds finitely many names, so a free number is
  // reached.
  for (std::uint64_t n = 1;; ++n) {
    std::string name = "Table" + std::to_string(n);
    if (wb.table_by_name(name)) continue;
    const bool named = std::any_of(wb.names.begin(), wb.names.end(),
                                   [&](const model::DefinedName& d) { return core::equals_ascii_ci(d.name, name); });
    if (!named) return name;
  }
}

std::string format_at(const model::Workbook& wb, const model::Sheet& sheet, const std::vector<core::CellRef>& cells,
                      std::size_t index) {
  // Falls back to General when there is no cell at the index, as with a range that holds nothing
  // but its header.
  if (index >= cells.size()) return "General";
  return std::string(wb.styles.get(sheet.style_at(cells[index].row, cells[index].col)).num_fmt.code());
}

}  // namespace

bool approx_equal(double a, double b) {
  // The tolerance is relative, with a floor of 1.0 so that values near zero still compare. At a
  // date serial of 45000 it is 0.000045, a few seconds; between 0 and 1 it is 0.000000001.
  return std::abs(a - b) <= 1e-9 * std::max({std::abs(a), std::abs(b), 1.0});
}

std::uint32_t max_forecast_periods(std::size_t history) {
  // Longer histories get fewer steps: 10,000 rows allow 500,000 / 10,000 = 50, while 10 rows would
  // allow 50,000 and are cut to 10,000. Taking at least 1 as the divisor avoids a division by
  // zero.
  const std::uint64_t per = kMaxForecastCells / std::max<std::uint64_t>(history, 1);
  return static_cast<std::uint32_t>(std::clamp<std::uint64_t>(per, 1, kMaxForecastSteps));
}

std::uint32_t default_forecast_periods(std::size_t history) {
  // A third of the history, rounded up: 10 rows give 12 / 3 = 4 steps. The limit can be the
  // smaller figure, as 10,000 rows give 3,334 and are cut to 50.
  const std::uint64_t third = (static_cast<std::uint64_t>(history) + 2) / 3;
  return static_cast<std::uint32_t>(std::clamp<std::uint64_t>(third, 1, max_forecast_periods(history)));
}

// Turns an end time into a number of steps counted from the last point of the history.
CommandResult<std::uint32_t> periods_to_end(const ets::DetectedTimeline& timeline, double end, std::uint32_t limit) {
  const std::optional<double> offset = ets::offset_of(timeline, end);
  if (!offset || !std::isfinite(*offset)) return bad("`end` is not on the timeline");
  // The small margin treats an end that equals the last point but for rounding as no step at all.
  if (*offset < 1e-9) return CommandError::failed("The forecast end must be after the last point of the timeline.");
  // A part step is rounded up so that the forecast reaches the end: an offset of 2.5 gives 3
  // steps. The limit is tested while the count is still a double, so the cast below can't go out
  // of range.
  const double steps = std::ceil(*offset);
  if (steps > limit) return bad("at most " + std::to_string(limit) + " forecast steps for this much history");
  return static_cast<std::uint32_t>(steps);
}

// An empty optional means null, blank or absent and leaves the default to the caller; anything
// else that can't be read is an error.
CommandResult<std::optional<double>> arg_number_or_percent(const JsonValue& params, std::string_view key) {
  const JsonValue* v = param_member(params, key);
  if (v == nullptr || v->is_null()) return std::optional<double>();
  if (v->is_number()) return std::optional<double>(v->as_number().as_f64());
  if (v->is_string()) {
    std::string_view text = core::trim_white_space(v->as_string());
    if (text.empty()) return std::optional<double>();
    while (!text.empty() && text.back() == '%') text.remove_suffix(1);
    // The percent sign is dropped without dividing: "95%" gives 95, and the confidence option does
    // the scaling itself. The second trim allows a space before the sign, as in "95 %". A lone "%"
    // leaves no digits and ends in the error below.
    if (std::optional<double> x = read_decimal(core::trim_white_space(text))) return x;
  }
  return bad(backticked(key) + " is not a number");
}

CommandResult<std::optional<double>> arg_timeline_value(const JsonValue& params, std::string_view key,
                                                        core::DateSystem date_system) {
  const JsonValue* v = param_member(params, key);
  if (v == nullptr || v->is_null()) return std::optional<double>();
  if (v->is_number()) return std::optional<double>(v->as_number().as_f64());
  if (!v->is_string()) return bad(backticked(key) + " is not a number or a date");
  const std::string_view text = core::trim_white_space(v->as_string());
  if (text.empty()) return std::optional<double>();
  // Typed dates are read in the workbook's own date system, so the resulting serial can be
  // compared with the timeline cells. JSON numbers are taken above as serials already.
  const core::ParsedInput parsed = core::parse_typed_input_basic(text, date_system);
  if (!parsed.value.is_number()) return bad(backticked(key) + " is not a number or a date: `" + std::string(text) + "`");
  return std::optional<double>(parsed.value.number_value());
}

std::string forecast_ets_args(const ForecastOptions& options) {
  // The order is that of the function's trailing arguments: season length, missing points,
  // aggregation. Season 12 with zeros for missing points and sum for duplicates gives "12,0,7".
  // Without an aggregation the third argument is left out.
  std::string out = std::to_string(options.seasonality) + (options.interpolate ? ",1" : ",0");
  if (options.aggregation) out += "," + std::to_string(*options.aggregation);
  return out;
}

CommandResult<ForecastOptions> read_forecast_options(const JsonValue& params) {
  ForecastOptions o;
  const JsonValue* season = param_member(params, "seasonality");
  // Null, blank and "auto" in any letter case all keep the default of 1, which asks the function
  // to detect the season.
  const bool auto_season =
      season == nullptr || season->is_null() ||
      (season->is_string() && (core::trim_white_space(season->as_string()).empty() ||
                                core::equals_ascii_ci(core::trim_white_space(season->as_string()), "auto")));
  if (!auto_season) {
    YXO_CMD_ASSIGN_OR_RETURN(const std::optional<double> s, arg_number_or_percent(params, "seasonality"));
    if (s) {
      // Written as a negated condition so that NaN, which fails every comparison, is refused too.
      // Range and wholeness are settled before the cast to an integer.
      if (!(*s >= 0 && *s <= 8760 && std::floor(*s) == *s)) {
        return bad("`seasonality` is \"auto\", 0 (none) or a season length from 2 to 8,760");
      }
      o.seasonality = static_cast<std::uint32_t>(*s);
    }
  }
  const std::string fill = lower_trimmed(params, "fillMissing");
  if (fill == "zeros" || fill == "zero") {
    o.interpolate = false;
  } else if (!fill.empty() && fill != "interpolate" && fill != "interpolation") {
    return bad("`fillMissing` is interpolate or zeros, not `" + fill + "`");
  }
  const std::string aggregate = lower_trimmed(params, "aggregate");
  // These are the aggregation codes FORECAST.ETS takes. Average has none here because it is what
  // an omitted argument means.
  static constexpr std::pair<std::string_view, std::uint8_t> kAggregates[] = {
      {"count", 2}, {"counta", 3}, {"max", 4}, {"median", 5}, {"min", 6}, {"sum", 7}};
  if (!aggregate.empty() && aggregate != "average") {
    const auto* hit = std::find_if(std::begin(kAggregates), std::end(kAggregates),
                                   [&](const auto& entry) { return entry.first == aggregate; });
    if (hit == std::end(kAggregates)) return bad("unknown `aggregate`: `" + aggregate + "`");
    o.aggregation = hit->second;
  }
  // With the interval switched off, `confidence` is not read, so even an unusable value there
  // raises no error.
  if (arg_bool(params, "confidenceInterval").value_or(true)) {
    YXO_CMD_ASSIGN_OR_RETURN(const std::optional<double> c, arg_number_or_percent(params, "confidence"));
    double level = c.value_or(0.95);
    // Accepts both ways of writing a level: 0.95 stays as it is, and 95 or "95%" becomes 0.95. 100
    // becomes exactly 1 and is refused below, as are zero, negative values and NaN.
    if (level >= 1) level /= 100;
    if (!(level > 0 && level < 1)) return bad("`confidence` is between 0 and 1 (or 0 and 100%)");
    o.confidence = level;
  } else {
    o.confidence.reset();
  }
  const std::string chart = lower_trimmed(params, "chart");
  if (chart == "column") {
    o.chart = ForecastChart::Column;
  } else if (!chart.empty() && chart != "line") {
    return bad("`chart` is line or column, not `" + chart + "`");
  }
  o.statistics = arg_bool(params, "statistics").value_or(false);
  return o;
}

CommandResult<std::vector<core::CellRef>> line_cells(const core::RangeRef& range) {
  // The extra cell leaves room for a header. The count is checked before the list is built, so
  // selecting a huge range costs nothing.
  if (range.cell_count() > kMaxForecastHistory + 1) {
    return bad("at most " + std::to_string(kMaxForecastHistory) + " rows of history");
  }
  // A row is as good as a column, and the cells are listed along the line. The two lines are later
  // paired by position, so a row of times can go with a column of values of equal length.
  if (range.col_count() == 1 || range.row_count() == 1) {
    std::vector<core::CellRef> cells;
    cells.reserve(static_cast<std::size_t>(range.cell_count()));
    for (const core::CellRef c : range.cells()) cells.push_back(c);
    return cells;
  }
  return bad("the timeline and the values are each one row or one column");
}

// Sources are tried in order: the `timeline` and `values` pair, then `range`, then the selection,
// and for a single selected cell the filled region around it.
CommandResult<ForecastRanges> read_forecast_ranges(const Engine& engine, const JsonValue& params) {
  const std::optional<std::string> timeline = range_text(params, "timeline");
  const std::optional<std::string> values = range_text(params, "values");
  // One of the two without the other is refused rather than completed from the selection.
  if (timeline.has_value() != values.has_value()) return bad("give both `timeline` and `values`, or neither");
  YXO_CMD_ASSIGN_OR_RETURN(const Document* doc, engine.active_document_or_err());
  ForecastRanges out;
  if (timeline) {
    YXO_CMD_ASSIGN_OR_RETURN(const SheetRange t, resolve_range_text(*doc->workbook, *timeline, kCommand));
    YXO_CMD_ASSIGN_OR_RETURN(const SheetRange v, resolve_range_text(*doc->workbook, *values, kCommand));
    if (t.sheet != v.sheet) return bad("the timeline and the values must be on one sheet");
    out.sheet = t.sheet;
    YXO_CMD_ASSIGN_OR_RETURN(out.timeline, line_cells(t.range));
    YXO_CMD_ASSIGN_OR_RETURN(out.values, line_cells(v.range));
    return out;
  }
  SheetRange source{doc->workbook->active_sheet, doc->selection.primary_range()};
  if (const std::optional<std::string> range = range_text(params, "range")) {
    YXO_CMD_ASSIGN_OR_RETURN(source, resolve_range_text(*doc->workbook, *range, kCommand));
  } else if (source.range.is_single_cell()) {
    const model::Sheet* sheet = doc->workbook->sheet(source.sheet);
    if (sheet == nullptr) return CommandError::no_workbook();
    // A single cell can't hold a timeline and values, so it stands for the block of data it lies
    // in.
    source.range = current_region(*sheet, doc->selection.active.row, doc->selection.active.col);
  }
  // Only the pair given above may run along rows. A block is read by columns: the first is the
  // timeline, the second the values, and further ones are ignored, so A1:D20 gives A1:A20 and
  // B1:B20.
  if (source.range.col_count() < 2) {
    return CommandError::failed("Select a timeline column and a values column for the forecast.");
  }
  const core::RangeRef& r = source.range;
  out.sheet = source.sheet;
  YXO_CMD_ASSIGN_OR_RETURN(out.timeline, line_cells(core::RangeRef::make(r.start.row, r.start.col, r.end.row, r.start.col)));
  YXO_CMD_ASSIGN_OR_RETURN(out.values,
                           line_cells(core::RangeRef::make(r.start.row, r.start.col + 1, r.end.row, r.start.col + 1)));
  return out;
}

// Reading, checking and computing all come before run_edit, so a refused command leaves the
// document as it was. The edit receives a finished layout.
CommandResult<JsonValue> forecast_sheet(Engine& engine, const JsonValue& params) {
  YXO_CMD_ASSIGN_OR_RETURN(const ForecastOptions options, read_forecast_options(params));
  YXO_CMD_ASSIGN_OR_RETURN(const ForecastRanges ranges, read_forecast_ranges(engine, params));
  // Times and values are paired by index from here on, which needs equal lengths; the header test
  // also relies on it when it takes the first value cell.
  if (ranges.timeline.size() != ranges.values.size()) {
    return bad("the timeline and the values need the same number of cells");
  }
  YXO_CMD_ASSIGN_OR_RETURN(const Document* doc, engine.active_document_or_err());
  const model::Workbook& wb = *doc->workbook;
  if (wb.protected_structure) return CommandError::failed("The workbook is protected and cannot be changed.");
  const model::Sheet* sheet = wb.sheet(ranges.sheet);
  if (sheet == nullptr) return CommandError::no_workbook();
  const core::DateSystem date_system = wb.date_system;

  const auto value_of = [&](core::CellRef c) { return sheet->value_at(c.row, c.col); };
  // Text in either first cell makes the first row a header, since data there would be a number or
  // a date.
  const bool has_header = !ranges.timeline.empty() &&
                          (value_of(ranges.timeline.front()).is_text() || value_of(ranges.values.front()).is_text());
  const std::string time_header = header_text(*sheet, ranges.timeline, has_header, "Timeline");
  const std::string value_header = header_text(*sheet, ranges.values, has_header, "Values");

  std::vector<ForecastPoint> points;
  for (std::size_t i = has_header ? 1 : 0; i < ranges.timeline.size(); ++i) {
    const core::Value t = value_of(ranges.timeline[i]);
    core::Value v = value_of(ranges.values[i]);
    // A value that isn't a number is kept as an empty one, so its time still counts as a point of
    // the timeline with a missing value.
    if (t.is_number()) {
      points.push_back({t.number_value(), v.is_number() ? std::move(v) : core::Value()});
    } else if (!(t.is_empty() && v.is_empty())) {
      return CommandError::failed("The timeline must hold numbers or dates (" + ranges.timeline[i].to_a1() +
                                  " isn't one).");
    }
  }
  // Each value moves with its time. strong_order is a total order over all doubles, as sorting
  // requires, and the stable sort keeps rows with equal times in sheet order.
  std::stable_sort(points.begin(), points.end(), [](const ForecastPoint& a, const ForecastPoint& b) {
    return std::strong_order(a.time, b.time) < 0;
  });
  std::vector<double> times;
  times.reserve(points.size());
  for (const ForecastPoint& p : points) times.push_back(p.time);
  // Detection gets the sorted times; the step it finds is the basis for the start, the end and
  // every future time below.
  const std::optional<ets::DetectedTimeline> timeline =
      ets::detect_timeline(times, date_system == core::DateSystem::D1904);
  if (!timeline) return CommandError::failed("The timeline needs at least two points a constant step apart.");
  // An empty history also stops here, so `times.back()` below has an element to read.
  if (std::none_of(points.begin(), points.end(), [](const ForecastPoint& p) { return p.value.is_number(); })) {
    return CommandError::failed("There are no values to forecast.");
  }

  YXO_CMD_ASSIGN_OR_RETURN(const std::optional<double> end, arg_timeline_value(params, "end", date_system));
  YXO_CMD_ASSIGN_OR_RETURN(const std::optional<double> start, arg_timeline_value(params, "forecastStart", date_system));
  const std::size_t n = points.size();
  // Counts the leading points the forecast is fitted to; the whole history unless an earlier start
  // is given.
  std::size_t fitted = n;
  // A start at the last point or one step after it means the plain forecast. With times 1 to 10,
  // both 10 and 11 leave `fitted` at 10.
  if (start && !approx_equal(*start, times.back())) {
    const std::optional<double> next = ets::point_at(*timeline, 1);
    if (!next || !approx_equal(*next, *start)) {
      const auto hit = std::find_if(times.begin(), times.end(), [&](double t) { return approx_equal(t, *start); });
      if (hit == times.end()) {
        return bad("`forecastStart` is not on the timeline (it is a point of the history, before its last point)");
      }
      // The index of the start equals the number of points before it: with times 1 to 10 a start
      // of 8 has index 7, so seven points are fitted. The search takes the first match, so
      // duplicates of the start time all stay out of the fit.
      fitted = static_cast<std::size_t>(hit - times.begin());
    }
  }
  // Checked only for an earlier start, because cutting the history can leave too few numbers even
  // when the whole has plenty; a start at the first point leaves none.
  if (fitted < n) {
    const auto with_value = std::count_if(points.begin(), points.begin() + static_cast<std::ptrdiff_t>(fitted),
                                          [](const ForecastPoint& p) { return p.value.is_number(); });
    if (with_value < 2) {
      return CommandError::failed("The forecast start needs at least two values before it to fit the forecast.");
    }
  }

  // Based on the full history rather than the fitted part, since the sheet holds all the points.
  const std::uint32_t limit = max_forecast_periods(n);
  std::uint32_t steps = 0;
  // An end time takes precedence, and `periods` is then not read.
  if (end) {
    YXO_CMD_ASSIGN_OR_RETURN(steps, periods_to_end(*timeline, *end, limit));
  } else {
    YXO_CMD_ASSIGN_OR_RETURN(const std::optional<double> p, arg_number_or_percent(params, "periods"));
    if (!p) {
      steps = default_forecast_periods(n);
    } else if (*p >= 1 && std::ceil(*p) <= limit) {
      steps = static_cast<std::uint32_t>(std::ceil(*p));
    } else {
      return bad("`periods` is from 1 to " + std::to_string(limit) + " for " + std::to_string(n) + " rows of history");
    }
  }
  ForecastLayout layout;
  // Counting starts at 1 because offset 0 is the last known point. Working out the times here lets
  // a date overflow fail before anything is edited.
  for (std::uint32_t k = 1; k <= steps; ++k) {
    const std::optional<double> t = ets::point_at(*timeline, k);
    if (!t) return bad("the forecast runs past the last date");
    layout.future_times.push_back(*t);
  }

  // Formats come from the first data cell in sheet order, which after the sort need not be the
  // earliest point.
  const std::size_t first_data = has_header ? 1 : 0;
  layout.time_format = format_at(wb, *sheet, ranges.timeline, first_data);
  layout.value_format = format_at(wb, *sheet, ranges.values, first_data);
  layout.sheet_name = wb.unused_sheet_name();
  layout.table_name = unused_forecast_table_name(wb);
  const core::Result<std::uint32_t> next_id = wb.next_object_id();
  // Two consecutive ids are needed, for the chart and then the table. The largest value is refused
  // because adding one to it would wrap to 0.
  if (!next_id.ok() || next_id.value() == UINT32_MAX) {
    return CommandError::failed("The workbook has no free object id left for the forecast's table and chart.");
  }
  layout.chart_id = next_id.value();
  layout.table_id = layout.chart_id + 1;
  // Row 1 is the header, so n points fill rows 2 to n + 1. With 10 points, 7 of them fitted, and 4
  // steps, the history ends at row 11, the fit at row 8 and the sheet's block at row 15.
  layout.history_end_row = static_cast<std::uint32_t>(n + 1);
  layout.fit_row = static_cast<std::uint32_t>(fitted + 1);
  layout.last_row = layout.history_end_row + steps;
  // The bounds are added only when a confidence level is set, giving three or five columns. Source
  // captions may coincide, so the names are made unique once the list is complete.
  layout.headers = {time_header, value_header, "Forecast(" + value_header + ")"};
  if (options.confidence) {
    layout.headers.push_back("Lower Confidence Bound(" + value_header + ")");
    layout.headers.push_back("Upper Confidence Bound(" + value_header + ")");
  }
  make_headers_unique(layout.headers);
  const auto header_count = static_cast<std::uint32_t>(layout.headers.size());
  // Columns count from 0, so the header count is the first column after the block and adding 1
  // leaves a blank one. Five headers put the statistics at 6 and the chart at 9, or the chart at 6
  // without statistics.
  layout.statistics_col = header_count + 1;
  layout.chart_col = header_count + (options.statistics ? 4 : 1);
  // Inserting at the active sheet's index puts the new sheet in front of it.
  layout.insert_at = wb.active_sheet;
  layout.options = options;
  layout.ets_args = forecast_ets_args(options);
  // Moved last, as `points` is not to be read after this; `n` and `fitted` were taken beforehand.
  layout.points = std::move(points);

  std::uint64_t placed = 0;
  // If the edit fails, the command returns here, before the list of selections is touched.
  YXO_CMD_TRY(run_edit(engine, [&](EditContext& ctx) -> EditResult {
    placed = write_forecast_sheet(ctx, layout);
    return JsonValue();
  }));
  // The document is fetched again for writing after the edit, and the pointers taken before it are
  // no longer used.
  Document* d = engine.active_document_mut();
  // The per-sheet selections are held by sheet index, so the new sheet needs an entry at its own
  // place; without it, later sheets would take their neighbour's selection. The position is capped
  // at the list's size to keep the insert within bounds.
  const std::size_t at = std::min<std::size_t>(placed, d->sheet_selections.size());
  d->sheet_selections.insert(d->sheet_selections.begin() + static_cast<std::ptrdiff_t>(at), Selection::at_cell(0, 0));

  JsonValue out = JsonValue::object();
  out.set_ordered("chart", std::uint64_t{layout.chart_id});
  out.set_ordered("fitted", std::uint64_t{fitted});
  out.set_ordered("history", std::uint64_t{n});
  out.set_ordered("periods", std::uint64_t{steps});
  out.set_ordered("sheet", layout.sheet_name);
  out.set_ordered("table", layout.table_name);
  return out;
}

}  // namespace tabloom::engine
