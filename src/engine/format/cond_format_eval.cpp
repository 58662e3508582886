// Conditional-format evaluation: preparing a sheet's rules, the statistics
// of a format, the rules that yield a style, and merging their styles.
#include "engine/format/cond_format_eval.h"

#include <algorithm>
#include <cmath>

#include "calc/context.h"
#include "calc/eval.h"
#include "calc/once.h"
#include "core/date.h"
#include "core/unicode.h"
#include "engine/format/internal/cf_rules.h"
#include "formula/adjust.h"
#include "formula/parser.h"
#include "model/sheet.h"
#include "model/workbook.h"

namespace tabloom::engine {

using core::CellRef;
using core::Ordering;
using core::RangeRef;
using core::Value;
using formula::Expr;

namespace {

// Strips any number of leading equals signs before parsing. Text that fails to parse becomes an
// empty optional, which eval_at later turns into a Name error instead of dropping the rule.
std::optional<Expr> parse_rule_formula(std::string_view text) {
  while (text.starts_with('=')) text.remove_prefix(1);
  formula::ParseResult<Expr> parsed = formula::parse_formula(text);
  if (!parsed.ok()) return std::nullopt;
  return std::move(parsed).value();
}

// Both the keys of CfStats::counts and the lookups into them go through this folding, so duplicate
// tests ignore case. Changing it on one side only would make the lookups miss.
std::string lower_text_of(const Value& v) { return core::to_lower_full(v.to_text()); }

// Looks only at the root of the tree, so a reference used inside a larger expression does not
// count.
bool is_lone_cell_ref(const Expr& tree) {
  const auto* ref = tree.get_if<formula::RefExpr>();
  return ref != nullptr && std::holds_alternative<formula::RefCoord>(ref->target);
}

// The month k months away from (year, month).
std::pair<std::int64_t, std::int64_t> month_offset(std::int64_t year, std::int64_t month, std::int64_t k) {
  const std::int64_t m = month + k - 1;
  // Integer division truncates toward zero, so negative months need this form to round down. For
  // January 2024 and k = -1, m is -1 and q is -1, which gives December 2023; plain -1 / 12 would
  // give 0 and leave the year wrong.
  const std::int64_t q = m >= 0 ? m / 12 : -((-m + 11) / 12);
  return {year + q, m - q * 12 + 1};
}

bool time_period_matches(std::string_view period, double x, double today, core::DateSystem ds) {
  // Dropping the time of day lets a date with a time compare equal to whole-day serials; today
  // must already be whole, as today_ is.
  const double d = std::floor(x);
  const std::optional<core::DateTimeParts> now = core::serial_to_datetime(ds, today);
  if (period == "yesterday") return d == today - 1;
  if (period == "today") return d == today;
  if (period == "tomorrow") return d == today + 1;
  // The lower bound is exclusive and today is included, which makes seven days: with today at 100,
  // serials 94 to 100 match.
  if (period == "last7Days") return today - 7 < d && d <= today;
  // The periods above need only serial arithmetic; those below need calendar parts, so a today
  // that cannot be converted matches none of them.
  if (!now) return false;
  // Weeks start on the day whose weekday is 0. With today at 100 and weekday 3, this week is 97 to
  // 103, last week 90 to 96 and next week 104 to 110.
  const double week_start = today - now->weekday;
  if (period == "lastWeek") return week_start - 7 <= d && d < week_start;
  if (period == "thisWeek") return week_start <= d && d < week_start + 7;
  if (period == "nextWeek") return week_start + 7 <= d && d < week_start + 14;
  std::int64_t k = 0;
  if (period == "lastMonth") {
    k = -1;
  } else if (period == "nextMonth") {
    k = 1;
  } else if (period != "thisMonth") {
    return false;
  }
  const std::optional<core::DateTimeParts> day = core::serial_to_datetime(ds, d);
  if (!day) return false;
  // Year and month are compared together, so the same month of another year does not match.
  return month_offset(now->year, now->month, k) == std::pair<std::int64_t, std::int64_t>{day->year, day->month};
}

bool cell_is_matches(CfSheetRules& rules, PreparedCf& cf, const model::cf::CellIs& rule, const Value& value,
                     std::uint32_t row, std::uint32_t col) {
  Value lo = rules.eval_at(cf.a, cf.anchor, row, col);
  // An error in the cell matches no operator, not even NotEqual or NotBetween.
  if (value.is_error()) return false;
  using model::CfOperator;
  if (rule.op == CfOperator::Between || rule.op == CfOperator::NotBetween) {
    // An absent second operand is an empty value, whereas one that was given but did not parse
    // evaluates to a Name error; b_given keeps the two cases apart.
    Value hi = cf.b_given ? rules.eval_at(cf.b, cf.anchor, row, col) : Value();
    // Bounds given in reverse order are swapped, so 10 and 1 select the same values as 1 and 10.
    // Both ends are inclusive.
    if (Value::compare(lo, hi) == Ordering::Greater) std::swap(lo, hi);
    const bool between =
        Value::compare(value, lo) != Ordering::Less && Value::compare(value, hi) != Ordering::Greater;
    return rule.op == CfOperator::Between ? between : !between;
  }
  const Ordering c = Value::compare(value, lo);
  switch (rule.op) {
    case CfOperator::Equal: return c == Ordering::Equal;
    case CfOperator::NotEqual: return c != Ordering::Equal;
    case CfOperator::Greater: return c == Ordering::Greater;
    case CfOperator::Less: return c == Ordering::Less;
    case CfOperator::GreaterOrEqual: return c != Ordering::Less;
    case CfOperator::LessOrEqual: return c != Ordering::Greater;
    default: return false;
  }
}

// Finds the boundary number in the ascending list and compares against it, so ties at the boundary
// all match and more than n cells can be selected. With ten numbers and a rank of 3, the top limit
// is numbers[7].
bool top10_matches(const model::cf::Top10& rule, double x, const CfStats& stats) {
  const std::size_t count = stats.numbers.size();
  if (count == 0) return false;
  std::uint64_t n = rule.rank;
  // The division truncates, but at least one number is selected: 25 percent of 10 numbers gives 2,
  // and 5 percent gives 1 instead of 0.
  if (rule.percent) n = std::max<std::uint64_t>(static_cast<std::uint64_t>(count) * rule.rank / 100, 1);
  // Keeps both index expressions below in range: a rank of 0 acts as 1, and a rank above the count
  // selects every number.
  n = std::clamp<std::uint64_t>(n, 1, count);
  return rule.bottom ? x <= stats.numbers[n - 1] : x >= stats.numbers[count - n];
}

bool above_average_matches(const model::cf::AboveAverage& rule, double x, const CfStats& stats) {
  // With std_dev 0 the limit is the mean itself. With a mean of 10, a deviation of 2 and a rule
  // std_dev of 1, the limit is 12 for an above rule and 8 for a below rule.
  const double spread = static_cast<double>(rule.std_dev) * stats.std_dev;
  const double limit = rule.below ? stats.mean - spread : stats.mean + spread;
  if (x == limit) return rule.equal;
  return rule.below ? x < limit : x > limit;
}

// Whether a rule that carries a style matches the cell.
bool style_rule_matches(CfSheetRules& rules, PreparedCf& cf, const Value& value, std::uint32_t row,
                        std::uint32_t col, double today) {
  // Stays empty for text, errors, booleans and empty cells, which makes the top, average and time
  // period rules below fail without reading a number.
  const std::optional<double> x = value.is_number() ? std::optional<double>(value.number_value()) : std::nullopt;
  return std::visit(
      [&](const auto& rule) -> bool {
        using T = std::decay_t<decltype(rule)>;
        namespace cf_ = model::cf;
        if constexpr (std::is_same_v<T, cf_::CellIs>) {
          return cell_is_matches(rules, cf, rule, value, row, col);
        } else if constexpr (std::is_same_v<T, cf_::Expression>) {
          const core::CellResult<bool> b = rules.eval_at(cf.a, cf.anchor, row, col).to_bool();
          // A result that cannot be converted to a boolean, such as an error, counts as no match.
          return b.ok() && b.value();
        } else if constexpr (std::is_same_v<T, cf_::ContainsText>) {
          return !value.is_error() && cf.pattern->find(value.to_text(), 0).has_value();
        } else if constexpr (std::is_same_v<T, cf_::NotContainsText>) {
          // The exact complement of the contains test, so errors match here. Both rely on
          // prepare_texts having compiled the pattern for these two rule kinds.
          return value.is_error() || !cf.pattern->find(value.to_text(), 0).has_value();
        } else if constexpr (std::is_same_v<T, cf_::BeginsWith>) {
          return lower_text_of(value).starts_with(cf.lower_text);
        } else if constexpr (std::is_same_v<T, cf_::EndsWith>) {
          return lower_text_of(value).ends_with(cf.lower_text);
        } else if constexpr (std::is_same_v<T, cf_::Blanks>) {
          // Text made only of white space counts as blank too; the NoBlanks branch is the exact
          // negation and must change together with this one.
          return value.is_empty() || core::trim_white_space(value.to_text()).empty();
        } else if constexpr (std::is_same_v<T, cf_::NoBlanks>) {
          return !value.is_empty() && !core::trim_white_space(value.to_text()).empty();
        } else if constexpr (std::is_same_v<T, cf_::Errors>) {
          return value.is_error();
        } else if constexpr (std::is_same_v<T, cf_::NoErrors>) {
          return !value.is_error();
        } else if constexpr (std::is_same_v<T, cf_::Duplicate> || std::is_same_v<T, cf_::Unique>) {
          // Empty values are left out of the counts, so they are neither duplicate nor unique.
          if (value.is_empty()) return false;
          const CfStats& stats = rules.stats_of(cf);
          const auto it = stats.counts.find(lower_text_of(value));
          // A value can be absent from the counts when its position lies beyond the limit on
          // positions read. The count is then 0, and the cell is neither duplicate nor unique.
          const std::uint32_t n = it == stats.counts.end() ? 0 : it->second;
          return std::is_same_v<T, cf_::Duplicate> ? n >= 2 : n == 1;
        } else if constexpr (std::is_same_v<T, cf_::Top10>) {
          return x && top10_matches(rule, *x, rules.stats_of(cf));
        } else if constexpr (std::is_same_v<T, cf_::AboveAverage>) {
          return x && above_average_matches(rule, *x, rules.stats_of(cf));
        } else if constexpr (std::is_same_v<T, cf_::TimePeriod>) {
          return x && time_period_matches(rule.period, *x, today, rules.workbook().date_system);
        } else {
          return false;
        }
      },
      cf.format->rule.v);
}

// Does the parsing, folding and pattern compiling that depends only on the rule, so that
// style_rule_matches does not repeat it for each cell. A new rule kind with text or formulas needs
// a branch here as well as there.
void prepare_texts(PreparedCf& cf) {
  const model::CfRuleVariant& v = cf.format->rule.v;
  if (const auto* r = std::get_if<model::cf::CellIs>(&v)) {
    cf.a = parse_rule_formula(r->a);
    cf.a_given = true;
    if (r->b) {
      cf.b = parse_rule_formula(*r->b);
      cf.b_given = true;
    }
  } else if (const auto* e = std::get_if<model::cf::Expression>(&v)) {
    cf.a = parse_rule_formula(e->formula);
    cf.a_given = true;
  } else if (const auto* c = std::get_if<model::cf::ContainsText>(&v)) {
    cf.pattern = functions::WildcardPattern::compile(c->text);
  } else if (const auto* n = std::get_if<model::cf::NotContainsText>(&v)) {
    cf.pattern = functions::WildcardPattern::compile(n->text);
  } else if (const auto* b = std::get_if<model::cf::BeginsWith>(&v)) {
    cf.lower_text = core::to_lower_full(b->text);
  } else if (const auto* en = std::get_if<model::cf::EndsWith>(&v)) {
    cf.lower_text = core::to_lower_full(en->text);
  }
}

}  // namespace

// ---- CfSheetRules ----

CfSheetRules::CfSheetRules(const model::Workbook& workbook, std::uint64_t sheet)
    : workbook_(workbook), sheet_(sheet), bands_((core::kMaxRows >> kBandShift) + 1) {
  // The clock serial is converted to the workbook's date system before the fraction is dropped, so
  // it compares directly with cell serials. It is read once here, so all cells of these rules see
  // the same day.
  today_ = std::floor(core::from_1900_serial(workbook.date_system, calc::current_datetime_serial()));
  random_state_ = calc::kOneOffRandomState;
  context_ = std::make_unique<calc::RecalcContext>(workbook, random_state_, calc::current_datetime_serial());
  const model::Sheet* s = workbook.sheet(sheet);
  // An unknown sheet leaves ordered_ empty, which evaluate reports as no result.
  if (s == nullptr) return;
  const std::vector<std::size_t> order = model::cond_format_order(s->cond_formats);
  ordered_.reserve(order.size());
  for (const std::size_t index : order) {
    PreparedCf cf;
    cf.format = &s->cond_formats[index];
    // Formulas are taken as written for the first cell of the first range; eval_at shifts their
    // relative references by the distance from this anchor.
    if (!cf.format->ranges.empty()) cf.anchor = cf.format->ranges.front().start;
    prepare_texts(cf);
    // This is the index the format will have once it is pushed at the end of the loop body. The
    // bands store it instead of a pointer, and because it grows with each pass, every band lists
    // its formats in evaluation order.
    const auto position = static_cast<std::uint32_t>(ordered_.size());
    for (const RangeRef& r : cf.format->ranges) {
      for (std::uint32_t band = r.start.row >> kBandShift; band <= (r.end.row >> kBandShift); ++band) {
        std::vector<std::uint32_t>& in_band = bands_[band];
        // Several ranges of one format can touch the same band. Checking the last entry is enough,
        // since the current position is the largest one added so far.
        if (in_band.empty() || in_band.back() != position) in_band.push_back(position);
      }
    }
    ordered_.push_back(std::move(cf));
  }
}

CfSheetRules::~CfSheetRules() = default;

// Evaluates a formula written for the cell "from" as if it stood at (row, col). With the anchor in
// row 2 and the cell in row 5 of the same column, a relative reference to A2 reads A5.
Value CfSheetRules::eval_at(const std::optional<Expr>& tree, CellRef from, std::uint32_t row, std::uint32_t col) {
  if (!tree) return Value::error(core::CellError::Name);
  calc::Evaluator evaluator(*context_, sheet_, row, col);
  evaluator.intersect_mode = false;
  Value v;
  if (from.row == row && from.col == col) {
    v = evaluator.evaluate_value(*tree);
  } else {
    // The subtraction is done in signed 64-bit, because a cell of a later range can lie above or
    // left of the anchor and an unsigned difference would wrap.
    const Expr moved = formula::offset_relative_refs(*tree, std::int64_t{row} - from.row, std::int64_t{col} - from.col);
    v = evaluator.evaluate_value(moved);
  }
  // A formula that is just a reference to an empty cell yields 0, so a comparison with that cell
  // is a comparison with zero. Other empty results stay empty.
  if (v.is_empty() && is_lone_cell_ref(*tree)) return Value::number(0.0);
  return v;
}

const CfStats& CfSheetRules::stats_of(PreparedCf& cf) {
  if (cf.stats) return *cf.stats;
  std::vector<double> numbers;
  std::unordered_map<std::string, std::uint32_t> counts;
  // The sheet must exist here; evaluate returns early when it does not.
  const model::Sheet& sheet = *workbook_.sheet(sheet_);
  const std::optional<RangeRef> used = sheet.used_range();
  for (const RangeRef& range : cf.format->ranges) {
    // Clipping keeps a format on whole columns from walking every possible row; the cells cut off
    // hold no values to count.
    const std::optional<RangeRef> clipped = used ? range.intersection(*used) : std::nullopt;
    if (!clipped) continue;
    // The limit starts afresh for each range. Cells are read row by row, so in a larger range it
    // is the bottom rows that do not contribute.
    std::uint64_t visited = 0;
    for (std::uint32_t r = clipped->start.row; r <= clipped->end.row && visited < kMaxCfStatsPositions; ++r) {
      for (std::uint32_t c = clipped->start.col; c <= clipped->end.col && visited < kMaxCfStatsPositions; ++c) {
        ++visited;
        const Value* v = sheet.value_ref(r, c);
        if (v == nullptr || v->is_empty()) continue;
        if (v->is_number()) numbers.push_back(v->number_value());
        // Counts cover every non-empty value, errors and numbers included, while the numeric list
        // takes numbers only.
        ++counts[lower_text_of(*v)];
      }
    }
  }
  cf.stats = std::make_unique<CfStats>(compute_cf_stats(std::move(numbers), std::move(counts)));
  return *cf.stats;
}

std::optional<CfResult> CfSheetRules::evaluate(std::uint32_t row, std::uint32_t col) {
  const model::Sheet* sheet = workbook_.sheet(sheet_);
  // The row check also guards the band lookup below, whose table is sized from kMaxRows.
  if (sheet == nullptr || ordered_.empty() || row >= core::kMaxRows) return std::nullopt;
  const std::vector<std::uint32_t>& candidates = bands_[row >> kBandShift];
  if (candidates.empty()) return std::nullopt;
  CfResult result;
  bool applied = false;
  const Value* stored = sheet->value_ref(row, col);
  // A cell with no stored value is evaluated as an empty one, so blank and expression rules can
  // still match it.
  static const Value kEmpty;
  const Value& value = stored != nullptr ? *stored : kEmpty;
  for (const std::uint32_t position : candidates) {
    PreparedCf& cf = ordered_[position];
    const auto& ranges = cf.format->ranges;
    // A band spans a block of rows and ignores columns, so being a candidate only means the format
    // may cover the cell; the exact test is needed.
    if (std::none_of(ranges.begin(), ranges.end(), [&](const RangeRef& r) { return r.contains(row, col); })) {
      continue;
    }
    const model::CfRuleVariant& v = cf.format->rule.v;
    // A non-null style separates rules that format on a match from the visual rules handled
    // further down.
    if (const model::Style* style = cf.format->rule.style()) {
      if (!style_rule_matches(*this, cf, value, row, col, today_)) continue;
      applied = true;
      // Formats are visited in evaluation order, so the first match supplies the base style and
      // later ones only fill its gaps.
      if (!result.style) {
        result.style = *style;
      } else {
        merge_cf_style(*result.style, *style);
      }
      // Stops all remaining formats, visual ones included, but only after a match. Visual rules
      // themselves never end the loop.
      if (cf.format->stop_if_true) break;
      continue;
    }
    if (!value.is_number()) continue;
    const double x = value.number_value();
    if (const auto* scale = std::get_if<model::cf::ColorScale>(&v)) {
      // The compound assignment does not short-circuit, so the call runs even when an earlier
      // format already applied.
      applied |= apply_color_scale(*this, cf, *scale, x, row, col, result);
    } else if (const auto* bar = std::get_if<model::cf::DataBar>(&v)) {
      applied |= apply_data_bar(*this, cf, *bar, x, row, col, result);
    } else if (const auto* icons = std::get_if<model::cf::IconSet>(&v)) {
      applied |= apply_icon_set(*this, cf, *icons, x, row, col, result);
    }
  }
  if (!applied) return std::nullopt;
  return result;
}

// ---- CfStatsCache ----

CfStatsCache::CfStatsCache() = default;
// The destructor and the moves are defaulted here because the header only forward-declares
// CfSheetRules, and destroying the owned rules needs the complete type.
CfStatsCache::~CfStatsCache() = default;
CfStatsCache::CfStatsCache(CfStatsCache&&) noexcept = default;
CfStatsCache& CfStatsCache::operator=(CfStatsCache&&) noexcept = default;

CfSheetRules& CfStatsCache::rules_for(const model::Workbook& workbook, std::uint64_t sheet) {
  // The key is the sheet alone, so passing a different workbook would return rules built for the
  // first one. The returned reference points to a heap object and survives later insertions.
  std::unique_ptr<CfSheetRules>& slot = sheets_[sheet];
  if (!slot) slot = std::make_unique<CfSheetRules>(workbook, sheet);
  return *slot;
}

std::optional<CfResult> evaluate_conditional_formats(const model::Workbook& workbook, CfStatsCache& cache,
                                                     std::uint64_t sheet, std::uint32_t row, std::uint32_t col) {
  const model::Sheet* s = workbook.sheet(sheet);
  // Checked before touching the cache, so sheets without formats get no entry.
  if (s == nullptr || s->cond_formats.empty()) return std::nullopt;
  return cache.rules_for(workbook, sheet).evaluate(row, col);
}

// ---- pieces ----

CfStats compute_cf_stats(std::vector<double> numbers, std::unordered_map<std::string, std::uint32_t> counts) {
  CfStats stats;
  // Ascending order is relied on by top10_matches, cf_percentile and threshold_value, which reads
  // the minimum and maximum from the two ends.
  std::sort(numbers.begin(), numbers.end());
  // A divisor of at least 1 gives a mean and deviation of 0 for an empty list instead of a
  // division by zero. For 2, 4, 4, 4, 5, 5, 7, 9 the mean is 5 and the deviation 2.
  const double n = static_cast<double>(std::max<std::size_t>(numbers.size(), 1));
  double sum = 0.0;
  for (double x : numbers) sum += x;
  stats.mean = sum / n;
  double squares = 0.0;
  for (double x : numbers) squares += (x - stats.mean) * (x - stats.mean);
  stats.std_dev = std::sqrt(squares / n);
  stats.numbers = std::move(numbers);
  stats.counts = std::move(counts);
  return stats;
}

void merge_cf_style(model::Style& acc, const model::Style& later) {
  if (!acc.align.reading_order) acc.align.reading_order = later.align.reading_order;
  // The fill is taken as a whole, so a style that has a pattern keeps its own colours too.
  if (acc.fill.pattern == model::PatternType::None) acc.fill = later.fill;
  if (acc.font.color.is_auto()) acc.font.color = later.font.color;
  // The flags combine by "or": a later style can turn bold, italic or strike on but cannot turn it
  // off.
  acc.font.bold = acc.font.bold || later.font.bold;
  acc.font.italic = acc.font.italic || later.font.italic;
  acc.font.strike = acc.font.strike || later.font.strike;
  if (acc.font.underline == model::Underline::None) acc.font.underline = later.font.underline;
  model::BorderLine model::Borders::*const sides[] = {&model::Borders::left,   &model::Borders::right,
                                                       &model::Borders::top,    &model::Borders::bottom,
                                                       &model::Borders::diag_down, &model::Borders::diag_up};
  // Each side is filled on its own, so a left border from one rule and a right border from another
  // can end up together.
  for (auto side : sides) {
    if ((acc.borders.*side).is_none()) acc.borders.*side = later.borders.*side;
  }
  if (acc.num_fmt.code() == "General") acc.num_fmt = later.num_fmt;
}

double cf_percentile(std::span<const double> sorted, double p) {
  if (sorted.empty()) return 0.0;
  const double q = std::clamp(p / 100.0, 0.0, 1.0);
  // The rank runs from 0 to size - 1 and may fall between two entries. For 10, 20, 30, 50 and p =
  // 25 it is 0.75, which gives 10 + 10 * 0.75 = 17.5.
  const double k = q * static_cast<double>(sorted.size() - 1);
  const auto lo = static_cast<std::size_t>(std::floor(k));
  const auto hi = static_cast<std::size_t>(std::ceil(k));
  const double a = sorted[lo];
  const double b = hi < sorted.size() ? sorted[hi] : a;
  return a + (b - a) * (k - std::floor(k));
}

model::RgbTriple lerp_color(model::RgbTriple a, model::RgbTriple b, double t) {
  // NaN is handled apart because clamp would pass it through, and converting it to an integer
  // channel is undefined.
  t = std::isnan(t) ? 0.0 : std::clamp(t, 0.0, 1.0);
  auto channel = [t](std::uint8_t x, std::uint8_t y) {
    // Truncation acts on the difference, so rounding leans toward the first colour: halfway from
    // 255 to 0 gives 128, but halfway from 0 to 255 gives 127.
    const double v = x + std::trunc((static_cast<double>(y) - x) * t);
    return static_cast<std::uint8_t>(std::clamp(v, 0.0, 255.0));
  };
  return {channel(a.r, b.r), channel(a.g, b.g), channel(a.b, b.b)};
}

}  // namespace tabloom::engine
