// JSON form of a chart series and the records inside it: data labels, error
// bars with their amount, trend lines with their kind.
#include "model/chart.h"
#include "model/internal/chart_names.h"
#include "model/object_json.h"

namespace tabloom::model {

namespace {

using namespace object_json;
namespace names = chart_names;
namespace rc = record_codec;
using rc::D;
using rc::O;

using Dash = rc::Opt<rc::Enum<names::kLineDash>>;

using SL = SeriesLabels;
// Converts a series and its nested records to and from JSON. Plain records use a schema of fields,
// while the error amount and the trend line kind use a tagged codec in which the variant picks the
// one payload that is written or read. A series reaches its trend lines, error bars and labels
// through their own read and write methods, and those reach the tagged records the same way. The
// codec arguments are matched to variants by position, so they must keep the order of the Type
// enums.
constexpr auto kLabelsSchema =
    rc::schema<SL>("struct SeriesLabels", rc::field<&SL::value, rc::Bool>("value", D),
                   rc::field<&SL::series_name, rc::Bool>("series_name", D),
                   rc::field<&SL::category_name, rc::Bool>("category_name", D),
                   rc::field<&SL::position, rc::Enum<names::kLabelPosition>>("position", D),
                   rc::field<&SL::rotation, F32>("rotation", D));

// The fields belong to ErrorAmount itself, not to a nested struct, so this schema fills `plus` and
// `minus` directly and leaves `value` alone. Either text may be absent.
constexpr auto kCustomAmountSchema = rc::schema<ErrorAmount>(
    "struct variant ErrorAmount::Custom", rc::field<&ErrorAmount::plus, rc::Opt<rc::Str>>("plus", O),
    rc::field<&ErrorAmount::minus, rc::Opt<rc::Str>>("minus", O));

// {"Fixed": n}, {"Percentage": n}, {"StdDev": n}, "StdErr", {"Custom": {...}}.
using ErrorAmountCodec =
    rc::Tagged<names::kErrorAmount, &ErrorAmount::type, rc::newtype<&ErrorAmount::value, F64>,
               rc::newtype<&ErrorAmount::value, F64>, rc::newtype<&ErrorAmount::value, F64>, rc::unit,
               kCustomAmountSchema>;

// Unit variants but {"Polynomial": order} and {"MovingAverage": period}.
using TrendlineKindCodec = rc::Tagged<names::kTrendlineKind, &TrendlineKind::type, rc::unit, rc::unit,
                                      rc::unit, rc::newtype<&TrendlineKind::order, rc::U8>, rc::unit,
                                      rc::newtype<&TrendlineKind::period, rc::U32>>;

using EB = ErrorBars;
// Direction, sides, amount and no_end_cap are required; the colour, width and dash of the line may
// be missing.
constexpr auto kErrorBarsSchema = rc::schema<EB>(
    "struct ErrorBars", rc::field<&EB::direction, rc::Enum<names::kErrorBarDirection>>("direction"),
    rc::field<&EB::sides, rc::Enum<names::kErrorBarSides>>("sides"),
    rc::field<&EB::amount, rc::Json>("amount"), rc::field<&EB::no_end_cap, rc::Bool>("no_end_cap"),
    rc::field<&EB::color, rc::Opt<rc::Json>>("color", O), rc::field<&EB::width, OptF32>("width", O),
    rc::field<&EB::dash, Dash>("dash", O));

using TL = Trendline;
// The kind, both extension lengths and both display flags are required, although the struct gives
// them defaults. A missing intercept stays absent, which is not the same as an intercept of 0.
constexpr auto kTrendlineSchema = rc::schema<TL>(
    "struct Trendline", rc::field<&TL::kind, rc::Json>("kind"),
    rc::field<&TL::name, rc::Opt<rc::Str>>("name", O), rc::field<&TL::forward, F64>("forward"),
    rc::field<&TL::backward, F64>("backward"), rc::field<&TL::intercept, OptF64>("intercept", O),
    rc::field<&TL::display_equation, rc::Bool>("display_equation"),
    rc::field<&TL::display_r_squared, rc::Bool>("display_r_squared"),
    rc::field<&TL::color, rc::Opt<rc::Json>>("color", O), rc::field<&TL::width, OptF32>("width", O),
    rc::field<&TL::dash, Dash>("dash", O));

using SE = Series;
// The first seven fields, name to kind, lack the D mark, which is why the array form needs at
// least seven values. New fields belong at the end with D, so that shorter arrays and older
// objects still read. From label_number_format on, absent values are also left out when writing.
constexpr auto kSeriesSchema = rc::schema<SE>(
    "struct Series", rc::field<&SE::name, rc::Opt<rc::Str>>("name", O),
    rc::field<&SE::categories, rc::Opt<rc::Str>>("categories", O), rc::field<&SE::values, rc::Str>("values"),
    rc::field<&SE::bubble_sizes, rc::Opt<rc::Str>>("bubble_sizes", O),
    rc::field<&SE::color, rc::Opt<rc::Json>>("color", O), rc::field<&SE::secondary, rc::Bool>("secondary"),
    rc::field<&SE::kind, rc::Opt<rc::Enum<names::kChartKind>>>("kind", O),
    rc::field<&SE::smooth, rc::Bool>("smooth", D),
    rc::field<&SE::trendlines, rc::List<rc::Json>>("trendlines", D),
    rc::field<&SE::error_bars, rc::List<rc::Json>>("error_bars", D),
    rc::field<&SE::label_number_format, rc::Opt<rc::Str>, rc::IfAbsent>("label_number_format", D),
    rc::field<&SE::labels, rc::Opt<rc::Json>, rc::IfAbsent>("labels", D),
    rc::field<&SE::outline_color, rc::Opt<rc::Json>, rc::IfAbsent>("outline_color", D),
    rc::field<&SE::outline_width, OptF32, rc::IfAbsent>("outline_width", D),
    rc::field<&SE::outline_dash, Dash, rc::IfAbsent>("outline_dash", D));

}  // namespace

// ---- SeriesLabels ----

void SeriesLabels::write_json(Writer& w) const { kLabelsSchema.write(w, *this); }

// An empty object gives no label parts shown, position BestFit and rotation 0.
Result<SeriesLabels> SeriesLabels::read_json(Source& src) { return kLabelsSchema.read(src); }

// ---- ErrorAmount ----

void ErrorAmount::write_json(Writer& w) const { ErrorAmountCodec::write(w, *this); }

Result<ErrorAmount> ErrorAmount::read_json(Source& src) {
  // Starts from the default so that payload the variant does not use keeps its initial value.
  // {"Fixed": 1.5} sets the type and `value` and leaves `plus` and `minus` absent.
  ErrorAmount amount;
  // On failure the error is returned here and the partly filled amount is dropped.
  YXO_TRY(ErrorAmountCodec::read(src, amount));
  return amount;
}

// ---- ErrorBars ----

void ErrorBars::write_json(Writer& w) const { kErrorBarsSchema.write(w, *this); }

Result<ErrorBars> ErrorBars::read_json(Source& src) { return kErrorBarsSchema.read(src); }

// ---- TrendlineKind ----

void TrendlineKind::write_json(Writer& w) const { TrendlineKindCodec::write(w, *this); }

Result<TrendlineKind> TrendlineKind::read_json(Source& src) {
  // The defaults matter for the unused payload: {"Polynomial": 4} gives order 4 and leaves period
  // at 2, and "Linear" leaves both at 2.
  TrendlineKind kind;
  YXO_TRY(TrendlineKindCodec::read(src, kind));
  return kind;
}

// ---- Trendline ----

void Trendline::write_json(Writer& w) const { kTrendlineSchema.write(w, *this); }

Result<Trendline> Trendline::read_json(Source& src) { return kTrendlineSchema.read(src); }

// ---- Series ----

void Series::write_json(Writer& w) const { kSeriesSchema.write(w, *this); }

// Among the keys only "values", "secondary" and those without a default or optional mark decide
// whether an object is complete.
Result<Series> Series::read_json(Source& src) { return kSeriesSchema.read(src); }

}  // namespace tabloom::model
