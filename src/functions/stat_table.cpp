// The statistical family's table: its 137 rows in registry order, as data
// (name, argument shape, help texts, counts, category), each row's
// implementation found by name among the statistical groups; a row no group
// implements stays pending.
#include <array>

#include "functions/stat_parts.h"

namespace tabloom::functions {

// Defined outside the unnamed namespace, so other source files can call it as well as
// stat_functions below. It holds no table of its own: each call gathers the implementation groups
// afresh and hands them, with the name, to find_named_impl. Only the name takes part in the
// lookup; a row's category, counts and argument shape have no say in it.
FunctionImpl find_stat_impl(std::string_view name) {
  // This list decides which groups take part in the search. A new group of statistical
  // implementations has to be added here, otherwise the rows it serves would stay pending although
  // their code exists. The three group functions run again on every call, so building the whole
  // table calls each of them 137 times.
  return find_named_impl({stat_descriptive_impls(), stat_distribution_impls(), stat_regression_impls()},
                         name);
}

namespace {

// The argument shapes the rows use; the last kind repeats.
enum class Kinds : std::uint8_t {
  // A single entry covers every position because it repeats. AVERAGE uses it for an open-ended
  // list, CORREL for exactly two arrays, and COUNTBLANK for one range. TREND, GROWTH, LINEST and
  // LOGEST use it too, so their optional [const] and [stats] arguments are also of the array kind.
  Array,              // A
  // One repeated scalar serves rows of very different lengths, from PHI(x) with one argument to
  // BETA.DIST with up to six. The number of arguments is set by the row's counts and not by the
  // shape.
  Scalar,             // S
  // Used by rows that take exactly two arguments, such as LARGE(array, k), so the repeat of the
  // final scalar does not come into play.
  ArrayScalar,        // A, S
  // The RANK rows use this shape: the number is a scalar, the list is an array, and the optional
  // order is a scalar again. The third entry cannot be dropped, because repeating the array kind
  // would then make the order argument an array.
  ScalarArrayScalar,  // S, A, S
  // Used by the PERCENTRANK rows and both z-test rows, whose third argument is optional. By the
  // repeat rule it gives the same kinds as ArrayScalar; the third position is simply spelled out.
  ArrayScalarScalar,  // A, S, S
  // The two forecast rows use this shape: x is a scalar, followed by the known_ys and known_xs
  // arrays.
  ScalarArrayArray,   // S, A, A
  // Used by PROB and the two t-test rows. The name mentions one scalar but the shape lists two,
  // matching four-argument calls such as T.TEST(array1, array2, tails, type).
  ArrayArrayScalar,   // A, A, S, S
};

// One table entry made only of views, integers and enums, so the whole table can be a compile-time
// constant. The fields are filled by position, which makes their order part of the format of every
// entry. Neighbours of the same type, such as the two counts or the two help texts, can be swapped
// without any compile error.
struct Row {
  // Doubles as the key passed to find_stat_impl. A misspelled name still compiles and shows up
  // only as a row that stays pending, so the spelling, dots included, has to agree with the
  // implementation group.
  std::string_view name;
  // A compact tag in place of the list of kinds, since a std::vector member would not allow a
  // constexpr table. kinds_of expands it when the specs are built.
  Kinds kinds;
  // Number of arguments a call must supply. For RANK(number, ref, [order]) it is 2, because the
  // bracketed order may be left out.
  std::uint64_t min_args;
  // Largest accepted number of arguments, inclusive, or kAny for an open-ended list. BETA.DIST has
  // 4 and 6: four required arguments plus the optional [A] and [B].
  std::uint64_t max_args;
  // Either kStat or kCompat in this table. It is passed on to the spec unchanged.
  FunctionCategory category;
  // Help text in which square brackets mark optional arguments and "..." an open-ended list.
  // Nothing in this file compares it with min_args and max_args, so a change to one calls for a
  // matching change to the other.
  std::string_view signature;
  // Help sentence passed on as is. The QUARTILE texts contain an en dash, which is not ASCII, so
  // the view's size in bytes can exceed the number of visible characters.
  std::string_view description;
};

// Short alias that keeps the rows readable. It belongs in the max_args position; COUNTA, for
// example, has 1 and kAny, meaning one argument or more.
constexpr std::uint64_t kAny = kUnboundedArgs;
// Category of the rows listed under the statistical family proper.
constexpr FunctionCategory kStat = FunctionCategory::Statistical;
// Category of names such as STDEVP or CRITBINOM, which stand beside a kStat row with the same
// description (STDEV.P and BINOM.INV). Both are full rows, each looked up under its own name.
constexpr FunctionCategory kCompat = FunctionCategory::Compatibility;

// Order matters here: stat_functions emits the specs in exactly this sequence, so a new row goes
// at its registry position and not simply at the end. Related names do not always share their
// counts, so take care when copying a row: BETA.DIST takes 4 to 6 arguments but BETADIST 3 to 5,
// and NORM.S.DIST takes 2 but NORMSDIST 1. The texts are string literals, so the views stay valid
// for the whole run of the program.
constexpr Row kRows[] = {
    {"AVERAGE", Kinds::Array, 1, kAny, kStat, "AVERAGE(number1, [number2], ...)",
     "Arithmetic mean of the numbers."},
    {"AVERAGEA", Kinds::Array, 1, kAny, kStat, "AVERAGEA(value1, [value2], ...)",
     "Mean counting text as 0 and logical values as 1 or 0."},
    {"MEDIAN", Kinds::Array, 1, kAny, kStat, "MEDIAN(number1, [number2], ...)",
     "Middle value of the numbers."},
    {"MODE", Kinds::Array, 1, kAny, kCompat, "MODE(number1, [number2], ...)",
     "Most frequently occurring number."},
    {"MODE.SNGL", Kinds::Array, 1, kAny, kStat, "MODE.SNGL(number1, [number2], ...)",
     "Most frequently occurring number."},
    {"MODE.MULT", Kinds::Array, 1, kAny, kStat, "MODE.MULT(number1, [number2], ...)",
     "Vertical array of all the most frequent numbers."},
    {"STDEV", Kinds::Array, 1, kAny, kCompat, "STDEV(number1, [number2], ...)", "Sample standard deviation."},
    {"STDEV.S", Kinds::Array, 1, kAny, kStat, "STDEV.S(number1, [number2], ...)",
     "Sample standard deviation."},
    {"STDEV.P", Kinds::Array, 1, kAny, kStat, "STDEV.P(number1, [number2], ...)",
     "Population standard deviation."},
    {"STDEVP", Kinds::Array, 1, kAny, kCompat, "STDEVP(number1, [number2], ...)",
     "Population standard deviation."},
    {"STDEVA", Kinds::Array, 1, kAny, kStat, "STDEVA(value1, [value2], ...)",
     "Sample standard deviation counting text as 0 and logicals as 1/0."},
    {"STDEVPA", Kinds::Array, 1, kAny, kStat, "STDEVPA(value1, [value2], ...)",
     "Population standard deviation counting text as 0 and logicals as 1/0."},
    {"VAR", Kinds::Array, 1, kAny, kCompat, "VAR(number1, [number2], ...)", "Sample variance."},
    {"VAR.S", Kinds::Array, 1, kAny, kStat, "VAR.S(number1, [number2], ...)", "Sample variance."},
    {"VAR.P", Kinds::Array, 1, kAny, kStat, "VAR.P(number1, [number2], ...)", "Population variance."},
    {"VARP", Kinds::Array, 1, kAny, kCompat, "VARP(number1, [number2], ...)", "Population variance."},
    {"VARA", Kinds::Array, 1, kAny, kStat, "VARA(value1, [value2], ...)",
     "Sample variance counting text as 0 and logicals as 1/0."},
    {"VARPA", Kinds::Array, 1, kAny, kStat, "VARPA(value1, [value2], ...)",
     "Population variance counting text as 0 and logicals as 1/0."},
    {"MIN", Kinds::Array, 0, kAny, kStat, "MIN(number1, [number2], ...)",
     "Smallest number (0 when there are none)."},
    {"MINA", Kinds::Array, 1, kAny, kStat, "MINA(value1, [value2], ...)",
     "Smallest value counting text as 0 and logicals as 1/0."},
    {"MAX", Kinds::Array, 1, kAny, kStat, "MAX(number1, [number2], ...)",
     "Largest number (0 when there are none)."},
    {"MAXA", Kinds::Array, 1, kAny, kStat, "MAXA(value1, [value2], ...)",
     "Largest value counting text as 0 and logicals as 1/0."},
    {"LARGE", Kinds::ArrayScalar, 2, 2, kStat, "LARGE(array, k)", "The k-th largest number in a data set."},
    {"SMALL", Kinds::ArrayScalar, 2, 2, kStat, "SMALL(array, k)", "The k-th smallest number in a data set."},
    {"RANK", Kinds::ScalarArrayScalar, 2, 3, kCompat, "RANK(number, ref, [order])",
     "Rank of a number within a list."},
    {"RANK.EQ", Kinds::ScalarArrayScalar, 2, 3, kStat, "RANK.EQ(number, ref, [order])",
     "Rank of a number within a list; ties share the top rank."},
    {"RANK.AVG", Kinds::ScalarArrayScalar, 2, 3, kStat, "RANK.AVG(number, ref, [order])",
     "Rank of a number within a list; ties get the average rank."},
    {"PERCENTILE", Kinds::ArrayScalar, 2, 2, kCompat, "PERCENTILE(array, k)",
     "k-th percentile, k from 0 to 1 inclusive."},
    {"PERCENTILE.INC", Kinds::ArrayScalar, 2, 2, kStat, "PERCENTILE.INC(array, k)",
     "k-th percentile, k from 0 to 1 inclusive."},
    {"PERCENTILE.EXC", Kinds::ArrayScalar, 2, 2, kStat, "PERCENTILE.EXC(array, k)",
     "k-th percentile, k strictly between 0 and 1."},
    {"QUARTILE", Kinds::ArrayScalar, 2, 2, kCompat, "QUARTILE(array, quart)",
     "Quartile (0–4) of a data set."},
    {"QUARTILE.INC", Kinds::ArrayScalar, 2, 2, kStat, "QUARTILE.INC(array, quart)",
     "Quartile (0–4) of a data set, inclusive method."},
    {"QUARTILE.EXC", Kinds::ArrayScalar, 2, 2, kStat, "QUARTILE.EXC(array, quart)",
     "Quartile (1–3) of a data set, exclusive method."},
    {"PERCENTRANK", Kinds::ArrayScalarScalar, 2, 3, kCompat, "PERCENTRANK(array, x, [significance])",
     "Relative standing of a value as a fraction of the data set."},
    {"PERCENTRANK.INC", Kinds::ArrayScalarScalar, 2, 3, kStat, "PERCENTRANK.INC(array, x, [significance])",
     "Relative standing of a value from 0 to 1 inclusive."},
    {"PERCENTRANK.EXC", Kinds::ArrayScalarScalar, 2, 3, kStat, "PERCENTRANK.EXC(array, x, [significance])",
     "Relative standing of a value strictly between 0 and 1."},
    {"COUNT", Kinds::Array, 1, kAny, kStat, "COUNT(value1, [value2], ...)", "Counts the numbers."},
    {"COUNTA", Kinds::Array, 1, kAny, kStat, "COUNTA(value1, [value2], ...)", "Counts the non-empty values."},
    {"COUNTBLANK", Kinds::Array, 1, 1, kStat, "COUNTBLANK(range)",
     "Counts empty cells and empty text in a range."},
    {"CORREL", Kinds::Array, 2, 2, kStat, "CORREL(array1, array2)",
     "Correlation coefficient of two data sets."},
    {"PEARSON", Kinds::Array, 2, 2, kStat, "PEARSON(array1, array2)",
     "Pearson product-moment correlation coefficient."},
    {"RSQ", Kinds::Array, 2, 2, kStat, "RSQ(known_ys, known_xs)", "Square of the correlation coefficient."},
    {"SLOPE", Kinds::Array, 2, 2, kStat, "SLOPE(known_ys, known_xs)",
     "Slope of the least-squares regression line."},
    {"INTERCEPT", Kinds::Array, 2, 2, kStat, "INTERCEPT(known_ys, known_xs)",
     "Y-intercept of the least-squares regression line."},
    {"STEYX", Kinds::Array, 2, 2, kStat, "STEYX(known_ys, known_xs)",
     "Standard error of predicted y values in a regression."},
    {"FORECAST", Kinds::ScalarArrayArray, 3, 3, kCompat, "FORECAST(x, known_ys, known_xs)",
     "Predicts a value along a linear trend."},
    {"FORECAST.LINEAR", Kinds::ScalarArrayArray, 3, 3, kStat, "FORECAST.LINEAR(x, known_ys, known_xs)",
     "Predicts a value along a linear trend."},
    {"TREND", Kinds::Array, 1, 4, kStat, "TREND(known_ys, [known_xs], [new_xs], [const])",
     "Values along a least-squares linear fit."},
    {"GROWTH", Kinds::Array, 1, 4, kStat, "GROWTH(known_ys, [known_xs], [new_xs], [const])",
     "Values along a fitted exponential growth curve."},
    {"LINEST", Kinds::Array, 1, 4, kStat, "LINEST(known_ys, [known_xs], [const], [stats])",
     "Least-squares line coefficients and optional regression statistics."},
    {"LOGEST", Kinds::Array, 1, 4, kStat, "LOGEST(known_ys, [known_xs], [const], [stats])",
     "Exponential curve coefficients and optional regression statistics."},
    {"COVARIANCE.P", Kinds::Array, 2, 2, kStat, "COVARIANCE.P(array1, array2)",
     "Population covariance of paired values."},
    {"COVARIANCE.S", Kinds::Array, 2, 2, kStat, "COVARIANCE.S(array1, array2)",
     "Sample covariance of paired values."},
    {"COVAR", Kinds::Array, 2, 2, kCompat, "COVAR(array1, array2)",
     "Population covariance of paired values."},
    {"DEVSQ", Kinds::Array, 1, kAny, kStat, "DEVSQ(number1, [number2], ...)",
     "Sum of squared deviations from the mean."},
    {"AVEDEV", Kinds::Array, 1, kAny, kStat, "AVEDEV(number1, [number2], ...)",
     "Average absolute deviation from the mean."},
    {"GEOMEAN", Kinds::Array, 1, kAny, kStat, "GEOMEAN(number1, [number2], ...)",
     "Geometric mean of positive numbers."},
    {"HARMEAN", Kinds::Array, 1, kAny, kStat, "HARMEAN(number1, [number2], ...)",
     "Harmonic mean of positive numbers."},
    {"TRIMMEAN", Kinds::ArrayScalar, 2, 2, kStat, "TRIMMEAN(array, percent)",
     "Mean after trimming a fraction of points from both ends."},
    {"KURT", Kinds::Array, 1, kAny, kStat, "KURT(number1, [number2], ...)", "Excess kurtosis of a sample."},
    {"SKEW", Kinds::Array, 1, kAny, kStat, "SKEW(number1, [number2], ...)", "Sample skewness."},
    {"SKEW.P", Kinds::Array, 1, kAny, kStat, "SKEW.P(number1, [number2], ...)", "Population skewness."},
    {"STANDARDIZE", Kinds::Scalar, 3, 3, kStat, "STANDARDIZE(x, mean, standard_dev)", "Z-score of a value."},
    {"FREQUENCY", Kinds::Array, 2, 2, kStat, "FREQUENCY(data_array, bins_array)",
     "Counts how many values fall into each bin, as a vertical array."},
    {"PROB", Kinds::ArrayArrayScalar, 3, 4, kStat, "PROB(x_range, prob_range, lower_limit, [upper_limit])",
     "Probability that values fall between two limits."},
    {"NORM.DIST", Kinds::Scalar, 4, 4, kStat, "NORM.DIST(x, mean, standard_dev, cumulative)",
     "Normal distribution density or cumulative probability."},
    {"NORMDIST", Kinds::Scalar, 4, 4, kCompat, "NORMDIST(x, mean, standard_dev, cumulative)",
     "Normal distribution density or cumulative probability."},
    {"NORM.INV", Kinds::Scalar, 3, 3, kStat, "NORM.INV(probability, mean, standard_dev)",
     "Inverse of the normal cumulative distribution."},
    {"NORMINV", Kinds::Scalar, 3, 3, kCompat, "NORMINV(probability, mean, standard_dev)",
     "Inverse of the normal cumulative distribution."},
    {"NORM.S.DIST", Kinds::Scalar, 2, 2, kStat, "NORM.S.DIST(z, cumulative)",
     "Standard normal density or cumulative probability."},
    {"NORMSDIST", Kinds::Scalar, 1, 1, kCompat, "NORMSDIST(z)", "Standard normal cumulative probability."},
    {"NORM.S.INV", Kinds::Scalar, 1, 1, kStat, "NORM.S.INV(probability)",
     "Inverse of the standard normal cumulative distribution."},
    {"NORMSINV", Kinds::Scalar, 1, 1, kCompat, "NORMSINV(probability)",
     "Inverse of the standard normal cumulative distribution."},
    {"T.DIST", Kinds::Scalar, 3, 3, kStat, "T.DIST(x, deg_freedom, cumulative)",
     "Student's t density or left-tailed probability."},
    {"T.DIST.2T", Kinds::Scalar, 2, 2, kStat, "T.DIST.2T(x, deg_freedom)",
     "Two-tailed Student's t probability."},
    {"T.DIST.RT", Kinds::Scalar, 2, 2, kStat, "T.DIST.RT(x, deg_freedom)",
     "Right-tailed Student's t probability."},
    {"TDIST", Kinds::Scalar, 3, 3, kCompat, "TDIST(x, deg_freedom, tails)",
     "One- or two-tailed Student's t probability."},
    {"T.INV", Kinds::Scalar, 2, 2, kStat, "T.INV(probability, deg_freedom)",
     "Left-tailed inverse of Student's t distribution."},
    {"T.INV.2T", Kinds::Scalar, 2, 2, kStat, "T.INV.2T(probability, deg_freedom)",
     "Two-tailed inverse of Student's t distribution."},
    {"TINV", Kinds::Scalar, 2, 2, kCompat, "TINV(probability, deg_freedom)",
     "Two-tailed inverse of Student's t distribution."},
    {"T.TEST", Kinds::ArrayArrayScalar, 4, 4, kStat, "T.TEST(array1, array2, tails, type)",
     "Probability from Student's t-test."},
    {"TTEST", Kinds::ArrayArrayScalar, 4, 4, kCompat, "TTEST(array1, array2, tails, type)",
     "Probability from Student's t-test."},
    {"CHISQ.DIST", Kinds::Scalar, 3, 3, kStat, "CHISQ.DIST(x, deg_freedom, cumulative)",
     "Chi-squared density or left-tailed probability."},
    {"CHISQ.DIST.RT", Kinds::Scalar, 2, 2, kStat, "CHISQ.DIST.RT(x, deg_freedom)",
     "Right-tailed chi-squared probability."},
    {"CHIDIST", Kinds::Scalar, 2, 2, kCompat, "CHIDIST(x, deg_freedom)",
     "Right-tailed chi-squared probability."},
    {"CHISQ.INV", Kinds::Scalar, 2, 2, kStat, "CHISQ.INV(probability, deg_freedom)",
     "Inverse of the left-tailed chi-squared distribution."},
    {"CHISQ.INV.RT", Kinds::Scalar, 2, 2, kStat, "CHISQ.INV.RT(probability, deg_freedom)",
     "Inverse of the right-tailed chi-squared distribution."},
    {"CHIINV", Kinds::Scalar, 2, 2, kCompat, "CHIINV(probability, deg_freedom)",
     "Inverse of the right-tailed chi-squared distribution."},
    {"CHISQ.TEST", Kinds::Array, 2, 2, kStat, "CHISQ.TEST(actual_range, expected_range)",
     "Chi-squared test of independence."},
    {"CHITEST", Kinds::Array, 2, 2, kCompat, "CHITEST(actual_range, expected_range)",
     "Chi-squared test of independence."},
    {"F.DIST", Kinds::Scalar, 4, 4, kStat, "F.DIST(x, deg_freedom1, deg_freedom2, cumulative)",
     "F distribution density or left-tailed probability."},
    {"F.DIST.RT", Kinds::Scalar, 3, 3, kStat, "F.DIST.RT(x, deg_freedom1, deg_freedom2)",
     "Right-tailed F probability."},
    {"FDIST", Kinds::Scalar, 3, 3, kCompat, "FDIST(x, deg_freedom1, deg_freedom2)",
     "Right-tailed F probability."},
    {"F.INV", Kinds::Scalar, 3, 3, kStat, "F.INV(probability, deg_freedom1, deg_freedom2)",
     "Inverse of the left-tailed F distribution."},
    {"F.INV.RT", Kinds::Scalar, 3, 3, kStat, "F.INV.RT(probability, deg_freedom1, deg_freedom2)",
     "Inverse of the right-tailed F distribution."},
    {"FINV", Kinds::Scalar, 3, 3, kCompat, "FINV(probability, deg_freedom1, deg_freedom2)",
     "Inverse of the right-tailed F distribution."},
    {"F.TEST", Kinds::Array, 2, 2, kStat, "F.TEST(array1, array2)",
     "Two-tailed probability that two variances do not differ."},
    {"FTEST", Kinds::Array, 2, 2, kCompat, "FTEST(array1, array2)",
     "Two-tailed probability that two variances do not differ."},
    {"BINOM.DIST", Kinds::Scalar, 4, 4, kStat, "BINOM.DIST(number_s, trials, probability_s, cumulative)",
     "Binomial probability."},
    {"BINOMDIST", Kinds::Scalar, 4, 4, kCompat, "BINOMDIST(number_s, trials, probability_s, cumulative)",
     "Binomial probability."},
    {"BINOM.DIST.RANGE", Kinds::Scalar, 3, 4, kStat,
     "BINOM.DIST.RANGE(trials, probability_s, number_s, [number_s2])",
     "Probability of a number of successes falling in a range."},
    {"BINOM.INV", Kinds::Scalar, 3, 3, kStat, "BINOM.INV(trials, probability_s, alpha)",
     "Smallest success count whose cumulative binomial probability reaches alpha."},
    {"CRITBINOM", Kinds::Scalar, 3, 3, kCompat, "CRITBINOM(trials, probability_s, alpha)",
     "Smallest success count whose cumulative binomial probability reaches alpha."},
    {"POISSON.DIST", Kinds::Scalar, 3, 3, kStat, "POISSON.DIST(x, mean, cumulative)", "Poisson probability."},
    {"POISSON", Kinds::Scalar, 3, 3, kCompat, "POISSON(x, mean, cumulative)", "Poisson probability."},
    {"EXPON.DIST", Kinds::Scalar, 3, 3, kStat, "EXPON.DIST(x, lambda, cumulative)",
     "Exponential distribution density or probability."},
    {"EXPONDIST", Kinds::Scalar, 3, 3, kCompat, "EXPONDIST(x, lambda, cumulative)",
     "Exponential distribution density or probability."},
    {"GAMMA", Kinds::Scalar, 1, 1, kStat, "GAMMA(number)", "The gamma function."},
    {"GAMMA.DIST", Kinds::Scalar, 4, 4, kStat, "GAMMA.DIST(x, alpha, beta, cumulative)",
     "Gamma distribution density or probability."},
    {"GAMMADIST", Kinds::Scalar, 4, 4, kCompat, "GAMMADIST(x, alpha, beta, cumulative)",
     "Gamma distribution density or probability."},
    {"GAMMA.INV", Kinds::Scalar, 3, 3, kStat, "GAMMA.INV(probability, alpha, beta)",
     "Inverse of the gamma cumulative distribution."},
    {"GAMMAINV", Kinds::Scalar, 3, 3, kCompat, "GAMMAINV(probability, alpha, beta)",
     "Inverse of the gamma cumulative distribution."},
    {"GAMMALN", Kinds::Scalar, 1, 1, kStat, "GAMMALN(x)", "Natural log of the gamma function."},
    {"GAMMALN.PRECISE", Kinds::Scalar, 1, 1, kStat, "GAMMALN.PRECISE(x)",
     "Natural log of the gamma function."},
    {"BETA.DIST", Kinds::Scalar, 4, 6, kStat, "BETA.DIST(x, alpha, beta, cumulative, [A], [B])",
     "Beta distribution density or probability."},
    {"BETADIST", Kinds::Scalar, 3, 5, kCompat, "BETADIST(x, alpha, beta, [A], [B])",
     "Cumulative beta probability."},
    {"BETA.INV", Kinds::Scalar, 3, 5, kStat, "BETA.INV(probability, alpha, beta, [A], [B])",
     "Inverse of the cumulative beta distribution."},
    {"BETAINV", Kinds::Scalar, 3, 5, kCompat, "BETAINV(probability, alpha, beta, [A], [B])",
     "Inverse of the cumulative beta distribution."},
    {"LOGNORM.DIST", Kinds::Scalar, 4, 4, kStat, "LOGNORM.DIST(x, mean, standard_dev, cumulative)",
     "Lognormal density or probability."},
    {"LOGNORMDIST", Kinds::Scalar, 3, 3, kCompat, "LOGNORMDIST(x, mean, standard_dev)",
     "Cumulative lognormal probability."},
    {"LOGNORM.INV", Kinds::Scalar, 3, 3, kStat, "LOGNORM.INV(probability, mean, standard_dev)",
     "Inverse of the cumulative lognormal distribution."},
    {"LOGINV", Kinds::Scalar, 3, 3, kCompat, "LOGINV(probability, mean, standard_dev)",
     "Inverse of the cumulative lognormal distribution."},
    {"WEIBULL.DIST", Kinds::Scalar, 4, 4, kStat, "WEIBULL.DIST(x, alpha, beta, cumulative)",
     "Weibull density or probability."},
    {"WEIBULL", Kinds::Scalar, 4, 4, kCompat, "WEIBULL(x, alpha, beta, cumulative)",
     "Weibull density or probability."},
    {"HYPGEOM.DIST", Kinds::Scalar, 5, 5, kStat,
     "HYPGEOM.DIST(sample_s, number_sample, population_s, number_pop, cumulative)",
     "Hypergeometric probability."},
    {"HYPGEOMDIST", Kinds::Scalar, 4, 4, kCompat,
     "HYPGEOMDIST(sample_s, number_sample, population_s, number_pop)",
     "Hypergeometric probability of an exact count."},
    {"NEGBINOM.DIST", Kinds::Scalar, 4, 4, kStat,
     "NEGBINOM.DIST(number_f, number_s, probability_s, cumulative)", "Negative binomial probability."},
    {"NEGBINOMDIST", Kinds::Scalar, 3, 3, kCompat, "NEGBINOMDIST(number_f, number_s, probability_s)",
     "Negative binomial probability."},
    {"CONFIDENCE", Kinds::Scalar, 3, 3, kCompat, "CONFIDENCE(alpha, standard_dev, size)",
     "Confidence interval half-width using the normal distribution."},
    {"CONFIDENCE.NORM", Kinds::Scalar, 3, 3, kStat, "CONFIDENCE.NORM(alpha, standard_dev, size)",
     "Confidence interval half-width using the normal distribution."},
    {"CONFIDENCE.T", Kinds::Scalar, 3, 3, kStat, "CONFIDENCE.T(alpha, standard_dev, size)",
     "Confidence interval half-width using Student's t distribution."},
    {"Z.TEST", Kinds::ArrayScalarScalar, 2, 3, kStat, "Z.TEST(array, x, [sigma])",
     "One-tailed probability of a z-test."},
    {"ZTEST", Kinds::ArrayScalarScalar, 2, 3, kCompat, "ZTEST(array, x, [sigma])",
     "One-tailed probability of a z-test."},
    {"FISHER", Kinds::Scalar, 1, 1, kStat, "FISHER(x)", "Fisher transformation."},
    {"FISHERINV", Kinds::Scalar, 1, 1, kStat, "FISHERINV(y)", "Inverse of the Fisher transformation."},
    {"PHI", Kinds::Scalar, 1, 1, kStat, "PHI(x)", "Standard normal density."},
    {"GAUSS", Kinds::Scalar, 1, 1, kStat, "GAUSS(z)",
     "Probability that a standard normal value falls between the mean and z."},
};

// Stops the build when a row is dropped or added by accident. A deliberate change to the table
// must update this number as well. It checks the count only: a row overwritten by a duplicate of
// another would still pass.
static_assert(std::size(kRows) == 137);

// Turns a row's compact tag into the list of argument kinds that its spec needs. The list
// describes positions from left to right and may be shorter than the argument count, since its
// last entry stands for all later positions. For a four-argument NORM.DIST the result is just {S},
// read as S, S, S, S.
std::vector<ArgKind> kinds_of(Kinds kinds) {
  // Local one-letter names let the lists below read the same way as the notes beside the
  // enumerators.
  constexpr ArgKind A = ArgKind::Array;
  constexpr ArgKind S = ArgKind::Scalar;
  // There is no default label, so a compiler that checks switches over enums can point out an
  // enumerator that has no case. A new shape needs an enumerator above and a case here.
  switch (kinds) {
    case Kinds::Array:
      // For CORREL(array1, array2) the first argument takes this entry directly and the second
      // takes it by repetition.
      return {A};
    case Kinds::Scalar:
      return {S};
    case Kinds::ArrayScalar:
      return {A, S};
    case Kinds::ScalarArrayScalar:
      // In RANK(number, ref, [order]) the entries line up one to one; a call without the order
      // uses only the first two.
      return {S, A, S};
    case Kinds::ArrayScalarScalar:
      return {A, S, S};
    case Kinds::ScalarArrayArray:
      return {S, A, A};
    case Kinds::ArrayArrayScalar:
      // PROB(x_range, prob_range, lower_limit) uses the first three entries, and the optional
      // upper_limit takes the fourth.
      return {A, A, S, S};
  }
  // Each enumerator returns inside the switch, so this is reached only for a value outside the
  // enum. It keeps the function from running off its end without a result, which would be
  // undefined behaviour. An enumerator added without a case would also land here and be treated as
  // all arrays.
  return {A};
}

}  // namespace

// Builds one spec per table row, in table order, and joins the static data with the implementation
// found for the row's name. Nothing is cached: each call repeats the expansion and the lookups and
// gives the caller a new vector of its own. Rows without an implementation are not skipped, so the
// result has 137 entries however many are pending.
std::vector<FunctionSpec> stat_functions() {
  std::vector<FunctionSpec> rows;
  // The final size is known up front, so one allocation is enough and no specs have to be moved
  // while the vector grows.
  rows.reserve(std::size(kRows));
  // The rows are read by reference from the constant table and are never modified.
  for (const Row& row : kRows) {
    // The arguments are passed by position. The two counts share a type, as do the name, signature
    // and description, so exchanging them would compile and give a wrong spec without warning. The
    // lookup uses the same row.name that labels the spec, which ties each implementation to its
    // own row.
    rows.push_back(family_row(row.name, kinds_of(row.kinds), row.min_args, row.max_args, row.category,
                              row.signature, row.description, find_stat_impl(row.name)));
  }
  // A local vector returned by value is moved or built in place, so the specs are not copied here.
  return rows;
}

}  // namespace tabloom::functions
