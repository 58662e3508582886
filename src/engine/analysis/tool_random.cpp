// The tools that draw from the seeded generator: Sampling and Random Number
// Generation with its seven distributions.
#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/analysis/internal/analysis.h"
#include "engine/progress.h"

namespace tabloom::engine {

using core::Value;

namespace {

// Fills reports with numbers drawn from the seeded generator, or picks numbers out of a range at
// random or at a fixed step. Random Number Generation turns its parameters into one Sampler and
// calls draw for each cell, except for patterns, which use no generator. Binomial, Poisson and
// discrete draws search a running-sum table, built once before the loop. Limits on size are
// checked before the narrowing casts, the tables and the loops that depend on them.
constexpr std::uint64_t kMaxSamples = 1'000'000;
constexpr std::uint64_t kMaxNumbers = 1'000'000;
constexpr double kMaxTrials = 1'000'000;
constexpr double kMaxLambda = 100'000;
constexpr double kSmallestNormal = 2.2250738585072014e-308;

CommandError budget_error() {
  return CommandError::failed("Random Number Generation writes at most " + std::to_string(kMaxNumbers) +
                              " numbers.");
}

// The product is formed in doubles, so huge requests cannot wrap around an integer. 250000 rows of
// 4 variables just pass, and 5 variables fail.
CommandResult<std::uint64_t> check_number_budget(double count, double variables) {
  if (count * variables > static_cast<double>(kMaxNumbers)) return budget_error();
  return saturating_u64(count);
}

CommandResult<double> probability_param(const Params& params) {
  YXO_CMD_ASSIGN_OR_RETURN(double p, number_param_or(params, "p", 0.5));
  // Written as a negated test so that NaN is refused as well.
  if (!(p >= 0.0 && p <= 1.0)) return CommandError::failed("The p value must be between 0 and 1.");
  return p;
}

// One value type covers the distributions. a and b are the two ends for Uniform, and the mean and
// standard deviation for Normal, while Bernoulli keeps its p in a. Table and Discrete ignore both
// and use the table, and only Discrete reads values.
struct Sampler {
  enum class Kind : std::uint8_t { Uniform, Normal, Bernoulli, Table, Discrete } kind = Kind::Uniform;
  double a = 0.0;
  double b = 1.0;
  DiscreteTable table;
  std::vector<double> values;

  double draw(AnalysisRng& rng) const {
    switch (kind) {
      case Kind::Uniform: return a + (b - a) * rng.next_f64();
      case Kind::Normal: return a + b * rng.standard_normal();
      // next_f64 lies in [0, 1), so p = 0 cannot give a 1 and p = 1 cannot give a 0.
      case Kind::Bernoulli: return rng.next_f64() < a ? 1.0 : 0.0;
      case Kind::Table: return table.sample(rng);
      case Kind::Discrete: {
        // discrete_sampler leaves the table offset alone, and the drawn number serves as a row
        // index into values.
        const double index = table.sample(rng);
        const auto i = static_cast<std::size_t>(index);
        return i < values.size() ? values[i] : std::numeric_limits<double>::quiet_NaN();
      }
    }
    return std::numeric_limits<double>::quiet_NaN();
  }
};

CommandResult<Sampler> binomial_sampler(const Params& params) {
  YXO_CMD_ASSIGN_OR_RETURN(double p, probability_param(params));
  YXO_CMD_ASSIGN_OR_RETURN(double n, whole_number_param(params, "trials", 1.0, 1.0));
  if (n > kMaxTrials) {
    return CommandError::failed("The number of trials must be at most " + std::to_string(saturating_u64(kMaxTrials)) +
                                ".");
  }
  Sampler s;
  s.kind = Sampler::Kind::Table;
  // At p = 0 the ratio below is 0 and at p = 1 it divides by zero. Both cases have a single
  // possible result, so a one-value table replaces the tabulation.
  if (p == 0.0) {
    s.table = DiscreteTable::constant(0.0);
    return s;
  }
  if (p == 1.0) {
    s.table = DiscreteTable::constant(n);
    return s;
  }
  // The most likely count is where tabulation starts. For n = 10 and p = 0.3, 11 * 0.3 = 3.3 gives
  // 3. The cap keeps rounding near p = 1 from going past n.
  const double mode = std::min(std::floor((n + 1) * p), n);
  const Value args[] = {Value::number(mode), Value::number(n), Value::number(p), Value::boolean(false)};
  const double pmf = value_to_f64(call_stat_function("BINOM.DIST", args));
  // The rule gives the probability of k + 1 divided by that of k. For n = 10 and p = 0.5, k = 5
  // gives 5 / 6, which takes 0.2461 to 0.2051.
  YXO_CMD_ASSIGN_OR_RETURN(s.table, tabulate_distribution(n, mode, pmf, [n, p](double k) {
                             return (n - k) / (k + 1) * p / (1 - p);
                           }));
  return s;
}

CommandResult<Sampler> poisson_sampler(const Params& params) {
  YXO_CMD_ASSIGN_OR_RETURN(double lambda, number_param_or(params, "lambda", 1.0));
  if (!(lambda > 0.0 && lambda <= kMaxLambda)) {
    return CommandError::failed("Lambda must be greater than 0 and at most 100000.");
  }
  const double mode = std::floor(lambda);
  // A Poisson count has no upper limit, so the table needs one far out in the tail. For lambda = 4
  // it is 4 + 80 + 100 = 184.
  const double max = std::min(lambda + 40 * std::sqrt(lambda) + 100, 1'000'000.0);
  const Value args[] = {Value::number(mode), Value::number(lambda), Value::boolean(false)};
  const double pmf = value_to_f64(call_stat_function("POISSON.DIST", args));
  Sampler s;
  s.kind = Sampler::Kind::Table;
  YXO_CMD_ASSIGN_OR_RETURN(s.table,
                           tabulate_distribution(max, mode, pmf, [lambda](double k) { return lambda / (k + 1); }));
  return s;
}

CommandResult<Sampler> discrete_sampler(const Engine& engine, const Params& params) {
  static constexpr std::string_view kKeys[] = {"valueRange", "values"};
  YXO_CMD_ASSIGN_OR_RETURN(InputRange input, input_range_param(engine, params, kKeys));
  if (input.range.col_count() != 2) {
    return CommandError::failed("The value and probability input range must have two columns.");
  }
  YXO_CMD_ASSIGN_OR_RETURN(std::vector<LabelledGroup> cols,
                           read_labelled_groups(engine, input, false, false, [](std::size_t) { return std::string(); }));
  YXO_CMD_ASSIGN_OR_RETURN(std::vector<double> values, numbers_of(cols[0].values, false));
  YXO_CMD_ASSIGN_OR_RETURN(std::vector<double> probabilities, numbers_of(cols[1].values, false));
  double sum = 0.0;
  Sampler s;
  s.kind = Sampler::Kind::Discrete;
  for (double p : probabilities) {
    // A probability out of range turns the sum into NaN, which stays NaN through the later
    // additions and fails the check after the loop.
    if (!(p >= 0.0 && p <= 1.0)) sum = std::numeric_limits<double>::quiet_NaN();
    sum += p;
    s.table.cdf.push_back(sum);
  }
  // The tolerance lets decimal fractions add up with a small rounding error. The negated form
  // catches the NaN set above.
  if (!(std::fabs(sum - 1.0) <= 1e-9)) {
    return CommandError::failed("The probabilities must be between 0 and 1 and add up to 1.");
  }
  s.values = std::move(values);
  return s;
}

// Expects a name already passed through normalize_choice. "patterned" is dealt with by the caller
// before this point, so here it would be unknown.
CommandResult<Sampler> build_sampler(const Engine& engine, const Params& params, const std::string& name) {
  Sampler s;
  if (name == "uniform") {
    YXO_CMD_ASSIGN_OR_RETURN(s.a, number_param_or(params, "from", 0.0));
    YXO_CMD_ASSIGN_OR_RETURN(s.b, number_param_or(params, "to", 1.0));
    return s;
  }
  if (name == "normal") {
    s.kind = Sampler::Kind::Normal;
    YXO_CMD_ASSIGN_OR_RETURN(s.a, number_param_or(params, "mean", 0.0));
    YXO_CMD_ASSIGN_OR_RETURN(s.b, number_param_or(params, "standardDeviation", 1.0));
    if (s.b < 0.0) return CommandError::failed("The standard deviation must not be negative.");
    return s;
  }
  if (name == "bernoulli") {
    s.kind = Sampler::Kind::Bernoulli;
    YXO_CMD_ASSIGN_OR_RETURN(s.a, probability_param(params));
    return s;
  }
  if (name == "binomial") return binomial_sampler(params);
  if (name == "poisson") return poisson_sampler(params);
  if (name == "discrete") return discrete_sampler(engine, params);
  return CommandError::invalid_params(kAnalysisCommand, "unknown distribution `" + name + "`");
}

}  // namespace

double DiscreteTable::sample(AnalysisRng& rng) const {
  const double u = rng.next_f64() * (cdf.empty() ? 1.0 : cdf.back());
  const auto first_greater = static_cast<std::size_t>(std::upper_bound(cdf.begin(), cdf.end(), u) - cdf.begin());
  const std::size_t last = cdf.empty() ? 0 : cdf.size() - 1;
  return offset + static_cast<double>(std::min(first_greater, last));
}

// Builds the running sums outward from the mode, given its probability and the ratio between
// neighbours. Starting at the peak avoids the far tail, where a probability could underflow to 0
// and leave nothing to multiply.
CommandResult<DiscreteTable> tabulate_distribution(double max, double mode, double pmf0, const RatioRule& ratio) {
  if (!(std::isfinite(pmf0) && pmf0 > 0.0 && mode >= 0.0 && mode <= max && std::trunc(mode) == mode)) {
    return CommandError::failed("The distribution could not be tabulated.");
  }
  std::vector<double> left;
  double k = mode;
  double q = pmf0;
  while (k > 0) {
    // ratio(k - 1) leads from k - 1 up to k, so the step down divides by it.
    q = q / ratio(k - 1);
    // Below the smallest normal double precision is lost, so the tail is cut there. The same test
    // ends the walk to the right.
    if (std::isnan(q) || q < kSmallestNormal) break;
    left.push_back(q);
    k -= 1;
  }
  DiscreteTable table;
  // k is now the lowest value that was kept. From mode 5 with three entries to the left the offset
  // is 2, and reversing left puts the entries in order for 2, 3, 4 and 5.
  table.offset = k;
  std::vector<double> entries(left.rbegin(), left.rend());
  entries.push_back(pmf0);
  double total = pmf0;
  for (double x : left) total += x;
  k = mode;
  q = pmf0;
  // Stops at max or once practically all the probability is covered, which keeps the table short
  // when max is far away.
  while (max > k && total < 0.999999999999999) {
    q = q * ratio(k);
    if (std::isnan(q) || q < kSmallestNormal) break;
    entries.push_back(q);
    total += q;
    k += 1;
  }
  table.cdf.reserve(entries.size());
  // Summed afresh from the lowest value, because sample's binary search needs sums that do not
  // decrease.
  double running = 0.0;
  for (double e : entries) {
    running += e;
    table.cdf.push_back(running);
  }
  return table;
}

CommandResult<std::vector<double>> pattern_values(const Params& params) {
  YXO_CMD_ASSIGN_OR_RETURN(double from, number_param_or(params, "from", 1.0));
  YXO_CMD_ASSIGN_OR_RETURN(double to, number_param_or(params, "to", 1.0));
  YXO_CMD_ASSIGN_OR_RETURN(double step, number_param_or(params, "step", 1.0));
  YXO_CMD_ASSIGN_OR_RETURN(double repeat_each, whole_number_param(params, "repeatEach", 1.0, 1.0));
  YXO_CMD_ASSIGN_OR_RETURN(double repeat_sequence, whole_number_param(params, "repeatSequence", 1.0, 1.0));
  if (!(step > 0.0) || to < from) {
    return CommandError::failed("The pattern must run from a smaller number to a larger one in positive steps.");
  }
  // The small addition keeps an end point that rounding would lose: 0.3 / 0.1 comes out just under
  // 3, and floor alone would drop 0.3. From 0 to 0.3 in steps of 0.1, m is 4.
  const double m = std::floor((to - from) / step + 1e-9) + 1;
  // Checked before memory is reserved. An infinite or NaN product fails the comparison and is
  // refused too.
  if (!(m * repeat_each * repeat_sequence <= static_cast<double>(kMaxNumbers))) return budget_error();
  const std::uint64_t count = saturating_u64(m);
  const std::uint64_t each = saturating_u64(repeat_each);
  const std::uint64_t times = saturating_u64(repeat_sequence);
  std::vector<double> one;
  one.reserve(count * each);
  for (std::uint64_t i = 0; i < count; ++i) {
    // Multiplying by i, not adding step repeatedly, stops rounding errors from building up. From 1
    // to 3 with repeatEach 2 the list is 1, 1, 2, 2, 3, 3, and repeatSequence then copies it
    // whole.
    for (std::uint64_t e = 0; e < each; ++e) one.push_back(from + step * static_cast<double>(i));
  }
  std::vector<double> out;
  out.reserve(one.size() * times);
  for (std::uint64_t t = 0; t < times; ++t) out.insert(out.end(), one.begin(), one.end());
  return out;
}

ToolResult random_number_generation_tool(const Engine& engine, const Params& params, std::uint64_t seed) {
  YXO_CMD_ASSIGN_OR_RETURN(double variables_f, whole_number_param(params, "variables", 1.0, 1.0));
  const std::string name = normalize_choice(text_param(params, "distribution").value_or("uniform"));
  AnalysisReport report;
  if (name == "patterned") {
    YXO_CMD_ASSIGN_OR_RETURN(std::vector<double> values, pattern_values(params));
    // pattern_values limited a single column, and this limits the total once each variable gets
    // the same column.
    YXO_CMD_TRY(check_number_budget(static_cast<double>(values.size()), variables_f));
    const auto variables = static_cast<std::uint32_t>(variables_f);
    for (std::size_t i = 0; i < values.size(); ++i) {
      for (std::uint32_t j = 0; j < variables; ++j) report.set_number(static_cast<std::uint32_t>(i), j, values[i]);
    }
    return report;
  }
  YXO_CMD_ASSIGN_OR_RETURN(double count_f, whole_number_param(params, "count", std::nullopt, 1.0));
  YXO_CMD_ASSIGN_OR_RETURN(std::uint64_t count, check_number_budget(count_f, variables_f));
  const auto variables = static_cast<std::uint32_t>(variables_f);
  YXO_CMD_ASSIGN_OR_RETURN(Sampler sampler, build_sampler(engine, params, name));
  // One generator serves all variables and fills row by row, so with the same seed a different
  // number of variables spreads the draws differently.
  AnalysisRng rng = AnalysisRng::from_seed(seed);
  ProgressTracker progress(engine, "Random Number Generation", count);
  for (std::uint64_t i = 0; i < count; ++i) {
    // Progress is reported on row 0 and then every 4096 rows. A false answer ends the tool, and
    // the rows written so far are not returned.
    if ((i & 0xFFF) == 0 && !progress.update(i)) return analysis_stopped();
    for (std::uint32_t j = 0; j < variables; ++j) report.set_number(static_cast<std::uint32_t>(i), j, sampler.draw(rng));
  }
  progress.update(count);
  return report;
}

ToolResult sampling_tool(const Engine& engine, const Params& params, bool random_method, std::uint64_t seed) {
  YXO_CMD_ASSIGN_OR_RETURN(InputRange input, input_range_param(engine, params, kRangeKeys));
  const bool labels = flag_param(params, "labels");
  // A range of one row with several columns is read as a single group. Other shapes are read
  // column by column, which sets the order that the period counts along.
  const bool by_rows = input.range.row_count() == 1 && input.range.col_count() > 1;
  YXO_CMD_ASSIGN_OR_RETURN(std::vector<LabelledGroup> groups,
                           read_labelled_groups(engine, input, by_rows, labels, [](std::size_t) { return std::string(); }));
  std::vector<double> values;
  for (const LabelledGroup& g : groups) {
    YXO_CMD_ASSIGN_OR_RETURN(std::vector<double> xs, numbers_of(g.values, true));
    values.insert(values.end(), xs.begin(), xs.end());
  }
  if (values.empty()) return CommandError::failed("The input range holds no numbers.");
  const std::uint64_t n = values.size();
  AnalysisReport report;
  if (!random_method) {
    YXO_CMD_ASSIGN_OR_RETURN(double p_f, whole_number_param(params, "period", std::nullopt, 1.0));
    if (p_f > static_cast<double>(n)) {
      return CommandError::failed("The period must be at most the number of input values.");
    }
    const auto p = static_cast<std::uint64_t>(p_f);
    std::uint32_t row = 0;
    // Takes the last value of each full period. Ten values with a period of 3 give the 3rd, 6th
    // and 9th, and the 10th is left over.
    for (std::uint64_t i = p; i <= n; i += p) report.set_number(row++, 0, values[i - 1]);
    return report;
  }
  YXO_CMD_ASSIGN_OR_RETURN(double s_f, whole_number_param(params, "samples", std::nullopt, 1.0));
  if (s_f > static_cast<double>(kMaxSamples)) {
    return CommandError::failed("Sampling takes at most " + std::to_string(kMaxSamples) + " samples.");
  }
  const auto samples = static_cast<std::uint64_t>(s_f);
  AnalysisRng rng = AnalysisRng::from_seed(seed);
  ProgressTracker progress(engine, "Sampling", samples);
  for (std::uint64_t i = 0; i < samples; ++i) {
    if ((i & 0xFFF) == 0 && !progress.update(i)) return analysis_stopped();
    // Values are drawn with replacement, so one can come up repeatedly and samples may exceed n.
    // values is known not to be empty here, which keeps the index valid.
    report.set_number(static_cast<std::uint32_t>(i), 0, values[rng.below(n)]);
  }
  progress.update(samples);
  return report;
}

}  // namespace tabloom::engine
