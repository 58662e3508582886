// The four exponential-smoothing worksheet functions (FORECAST.ETS and its
// confidence interval, season length and statistics): the option arguments
// parsed in order, the series prepared, the model fitted.
#include <cmath>
#include <vector>

#include "functions/internal/ets.h"
#include "functions/internal/stat_special.h"
#include "functions/named_impl.h"

namespace tabloom::functions {

// The rows live in the family's namespace beside the model they call.
namespace ets {
namespace {

using core::CellError;
using core::Value;

template <class T>
using Result = ArgResult<T>;

// None when the argument is absent or omitted; else its number truncated
// toward zero (a non-finite number is #NUM!).
Result<std::optional<std::int64_t>> optional_int_arg(ArgList args, std::size_t i) {
  // An absent argument gives a successful result holding an empty optional, so callers can tell it
  // from an explicit 0 and leave their default alone.
  if (provided_arg(args, i) == nullptr) return std::optional<std::int64_t>();
  Result<double> x = number_arg(args, i);
  if (!x.ok()) return x.error();
  if (!std::isfinite(x.value())) return CellError::Num;
  return std::optional<std::int64_t>(static_cast<std::int64_t>(std::trunc(x.value())));
}

// Options are read in the order season, completion, aggregation, so the first bad one decides the
// error. An empty i_season means the function has no season argument, and the seasonality stays at
// the EtsOptions default.
Result<EtsOptions> parse_ets_options(ArgList args, std::optional<std::size_t> i_season,
                                     std::size_t i_completion, std::size_t i_aggregation) {
  EtsOptions options;
  if (i_season) {
    Result<std::optional<std::int64_t>> s = optional_int_arg(args, *i_season);
    if (!s.ok()) return s.error();
    // Omitted and 1 both leave the default; 0 turns the season off and 2 to 8760 fixes its length.
    // Truncation came first, so 4.9 fixes a period of 4 and 0.5 means no season.
    if (s.value() && *s.value() != 1) {
      const std::int64_t v = *s.value();
      if (v == 0) {
        options.seasonality = EtsOptions::Season::None;
      } else if (v >= 2 && v <= 8760) {
        options.seasonality = EtsOptions::Season::Period;
        options.period = v;
      } else {
        return CellError::Num;
      }
    }
  }
  Result<std::optional<std::int64_t>> c = optional_int_arg(args, i_completion);
  if (!c.ok()) return c.error();
  if (c.value()) {
    if (*c.value() == 0) {
      options.data_completion = false;
    } else if (*c.value() != 1) {
      return CellError::Num;
    }
  }
  Result<std::optional<std::int64_t>> a = optional_int_arg(args, i_aggregation);
  if (!a.ok()) return a.error();
  if (a.value()) {
    const std::int64_t v = *a.value();
    if (v < 0 || v > 7) return CellError::Num;
    // 0 and 1 both select the average, code 0. The rest shift down by one to the codes
    // aggregate_slot switches on: 4 becomes 3, the maximum, and 7 becomes 6, the sum.
    options.aggregation = v <= 1 ? 0 : static_cast<int>(v - 1);
  }
  return options;
}

// A series with the season length its model should use; a period of 0 means no season.
struct Prepared {
  EtsSeries series;
  std::int64_t period = 0;
};

Result<Prepared> prepare_ets_input(ArgList args, const EvalContext& ctx, std::size_t i_values,
                                   std::size_t i_timeline, const EtsOptions& options) {
  Result<const FunctionArg*> values = required_arg(args, i_values);
  if (!values.ok()) return values.error();
  Result<const FunctionArg*> timeline = required_arg(args, i_timeline);
  if (!timeline.ok()) return timeline.error();
  core::CellResult<EtsSeries> series =
      build_ets_series(values.value()->value, timeline.value()->value, options, ctx.date_1904());
  if (!series.ok()) return series.error();
  Prepared out{std::move(series.value()), 0};
  // The season is settled after the series is built, because detection needs evenly spaced values.
  // The period therefore counts timeline steps, not input cells.
  switch (options.seasonality) {
    case EtsOptions::Season::Auto:
      out.period = detect_seasonality(out.series.values);
      break;
    case EtsOptions::Season::None:
      out.period = 0;
      break;
    case EtsOptions::Season::Period:
      out.period = options.period;
      break;
  }
  return out;
}

// Steps from the last series point to the target. With 10 values the last one sits at position 9,
// so a target at position 11.5 gives 2.5.
Result<double> forecast_horizon(const EtsSeries& series, double target) {
  std::optional<double> pos = series.timeline.position(target);
  if (!pos) return CellError::Num;
  const double h = *pos - (static_cast<double>(series.values.size()) - 1.0);
  // A target before the last point is #NUM!. The slack of 1e-9 lets rounding in position() pass,
  // and the max below lifts such a tiny negative to 0.
  if (!std::isfinite(h) || h < -1e-9) return CellError::Num;
  return std::max(h, 0.0);
}

Value finish(Result<double> r) { return r.ok() ? Value::number(r.value()) : Value::error(r.error()); }

// All checks come before the fit, which is the costly step. Their order decides which error is
// returned: target, options, series, then horizon.
Result<double> forecast_ets(ArgList args, EvalContext& ctx) {
  Result<double> target = number_arg(args, 0);
  if (!target.ok()) return target.error();
  Result<EtsOptions> options = parse_ets_options(args, 3, 4, 5);
  if (!options.ok()) return options.error();
  Result<Prepared> input = prepare_ets_input(args, ctx, 1, 2, options.value());
  if (!input.ok()) return input.error();
  Result<double> h = forecast_horizon(input.value().series, target.value());
  if (!h.ok()) return h.error();
  const EtsModel model = fit_ets_model(input.value().series.values, input.value().period);
  return forecast_at(model, h.value());
}

Result<double> forecast_ets_confint(ArgList args, EvalContext& ctx) {
  Result<double> target = number_arg(args, 0);
  if (!target.ok()) return target.error();
  double confidence = 0.95;
  if (provided_arg(args, 3) != nullptr) {
    Result<double> c = number_arg(args, 3);
    if (!c.ok()) return c.error();
    confidence = c.value();
  }
  // Written as a negated range so that NaN is rejected along with 0 and 1.
  if (!(confidence > 0.0 && confidence < 1.0)) return CellError::Num;
  Result<EtsOptions> options = parse_ets_options(args, 4, 5, 6);
  if (!options.ok()) return options.error();
  Result<Prepared> input = prepare_ets_input(args, ctx, 1, 2, options.value());
  if (!input.ok()) return input.error();
  Result<double> h = forecast_horizon(input.value().series, target.value());
  if (!h.ok()) return h.error();
  // The interval is two-sided, with half of the remaining probability in each tail: 0.95 asks for
  // the quantile at 0.975, about 1.96. The result is the half-width to put on either side of the
  // forecast.
  const double z = norm_s_inv((confidence + 1.0) / 2.0);
  const EtsModel model = fit_ets_model(input.value().series.values, input.value().period);
  return z * forecast_std_error(model, h.value());
}

Result<double> forecast_ets_seasonality(ArgList args, EvalContext& ctx) {
  Result<EtsOptions> options = parse_ets_options(args, std::nullopt, 2, 3);
  if (!options.ok()) return options.error();
  Result<Prepared> input = prepare_ets_input(args, ctx, 0, 1, options.value());
  if (!input.ok()) return input.error();
  // No model is fitted here; the period from prepare_ets_input is the answer, and 0 stands for no
  // season.
  return static_cast<double>(input.value().period);
}

Result<double> forecast_ets_stat(ArgList args, EvalContext& ctx) {
  Result<double> s = number_arg(args, 2);
  if (!s.ok()) return s.error();
  if (!std::isfinite(s.value())) return CellError::Num;
  const double type = std::trunc(s.value());
  // The type is already truncated, so 8.9 asks for statistic 8. A bad type is reported before any
  // bad option or series.
  if (!(type >= 1.0 && type < 9.0)) return CellError::Num;
  Result<EtsOptions> options = parse_ets_options(args, 3, 4, 5);
  if (!options.ok()) return options.error();
  Result<Prepared> input = prepare_ets_input(args, ctx, 0, 1, options.value());
  if (!input.ok()) return input.error();
  const EtsSeries& series = input.value().series;
  // The step size depends on the timeline alone, so it is returned before the fit.
  if (type == 8.0) return series.step;
  const EtsModel model = fit_ets_model(series.values, input.value().period);
  const std::vector<double>& e = model.errors;
  const std::vector<double>& y = series.values;
  const double count = static_cast<double>(std::max<std::size_t>(e.size(), 1));
  double abs_sum = 0.0;
  double sq_sum = 0.0;
  for (double v : e) abs_sum += std::fabs(v), sq_sum += v * v;
  const double mae = abs_sum / count;
  switch (static_cast<int>(type)) {
    case 1:
      return model.params.alpha;
    case 2:
      return model.params.beta;
    case 3:
      return model.params.gamma;
    // The mean absolute error scaled by the mean absolute change between neighbours, which is the
    // error of simply repeating the previous value. For 1, 3, 2 the divisor is (2 + 1) / 2 = 1.5.
    // A constant series has no change to scale by and gives #DIV/0!.
    case 4: {
      double d = 0.0;
      for (std::size_t t = 1; t < y.size(); ++t) d += std::fabs(y[t] - y[t - 1]);
      d /= static_cast<double>(std::max<std::size_t>(y.size() > 0 ? y.size() - 1 : 0, 1));
      if (d == 0.0) return CellError::Div0;
      return mae / d;
    }
    // A symmetric percentage error, returned as a fraction. y - e recovers the one-step forecast,
    // so a value of 10 with error 2 had forecast 8 and adds 2 / 9. Points where value and forecast
    // are both 0 are left out of the sum and the count.
    case 5: {
      double sum = 0.0;
      std::size_t points = 0;
      for (std::size_t t = 0; t < y.size() && t < e.size(); ++t) {
        const double a = (std::fabs(y[t]) + std::fabs(y[t] - e[t])) / 2.0;
        if (a > 0.0) {
          sum += std::fabs(e[t]) / a;
          ++points;
        }
      }
      return sum / static_cast<double>(std::max<std::size_t>(points, 1));
    }
    case 6:
      return mae;
    // Only type 7 gets here, as 8 returned earlier: the root of the mean squared error.
    default:
      return std::sqrt(sq_sum / count);
  }
}

// The body is a template argument, so each table row gets its own plain function with no captured
// state.
template <Result<double> (*Body)(ArgList, EvalContext&)>
Value entry(ArgList args, EvalContext& ctx) {
  return finish(Body(args, ctx));
}

constexpr NamedImpl kEtsForecastImpls[] = {
    {"FORECAST.ETS", entry<forecast_ets>},
    {"FORECAST.ETS.CONFINT", entry<forecast_ets_confint>},
    {"FORECAST.ETS.SEASONALITY", entry<forecast_ets_seasonality>},
    {"FORECAST.ETS.STAT", entry<forecast_ets_stat>},
};

}  // namespace
}  // namespace ets

// The span views a table with static storage, so it stays valid for the whole run.
std::span<const NamedImpl> ets_impls() { return ets::kEtsForecastImpls; }

}  // namespace tabloom::functions
