// The visual conditional formats: colour scales, data bars and icon sets,
// from a cell's number, the thresholds of the rule and the format's
// statistics.
#include <algorithm>
#include <cmath>

#include "engine/format/internal/cf_rules.h"
#include "formula/parser.h"
#include "model/workbook.h"

namespace tabloom::engine {

using model::CfValueKind;
using model::RgbTriple;

namespace {

constexpr RgbTriple kWhite{255, 255, 255};

// A colour that does not resolve against the workbook's theme takes the caller's fallback.
RgbTriple resolved_or(const model::Workbook& workbook, const model::Color& color, RgbTriple fallback) {
  return color.resolve(workbook.theme).value_or(fallback);
}

}  // namespace

double CfSheetRules::threshold_value(PreparedCf& cf, const CfValueKind& kind, std::uint32_t row, std::uint32_t col) {
  const CfStats& stats = stats_of(cf);
  // With no numbers in the ranges both ends are 0, so Min, Max and Percent thresholds become 0.
  const double min = stats.numbers.empty() ? 0.0 : stats.numbers.front();
  const double max = stats.numbers.empty() ? 0.0 : stats.numbers.back();
  switch (kind.kind) {
    case CfValueKind::Kind::Min: return min;
    case CfValueKind::Kind::Max: return max;
    case CfValueKind::Kind::Number: return kind.number;
    // A position between the extremes, not a rank: with 10 and 50 as the ends, 25 gives 20 however
    // the other numbers are spread.
    case CfValueKind::Kind::Percent: return min + (max - min) * kind.number / 100.0;
    case CfValueKind::Kind::Percentile: return cf_percentile(stats.numbers, kind.number);
    case CfValueKind::Kind::Formula: break;
  }
  // Trees are cached by formula text and shared by all formats of the sheet. A failed parse is
  // stored as an empty tree, so it is not tried again for each cell.
  auto it = parsed_thresholds_.find(kind.formula);
  if (it == parsed_thresholds_.end()) {
    std::string_view text = kind.formula;
    while (text.starts_with('=')) text.remove_prefix(1);
    formula::ParseResult<formula::Expr> parsed = formula::parse_formula(text);
    std::optional<formula::Expr> tree;
    if (parsed.ok()) tree = std::move(parsed).value();
    it = parsed_thresholds_.emplace(kind.formula, std::move(tree)).first;
  }
  // Passing the cell itself as the origin means no shift: references are read as written for every
  // cell, unlike in CellIs and Expression rules. A result that is not a number counts as 0.
  const core::CellResult<double> n = eval_at(it->second, core::CellRef{row, col}, row, col).to_number();
  return n.ok() ? n.value() : 0.0;
}

bool apply_color_scale(CfSheetRules& rules, PreparedCf& cf, const model::cf::ColorScale& rule, double x,
                       std::uint32_t row, std::uint32_t col, CfResult& result) {
  struct Stop {
    double value;
    RgbTriple color;
  };
  std::vector<Stop> stops;
  for (const auto& [kind, color] : rule.stops) {
    stops.push_back({rules.threshold_value(cf, kind, row, col), resolved_or(rules.workbook(), color, kWhite)});
  }
  RgbTriple color = kWhite;
  auto between = [x](const Stop& a, const Stop& b, double flat) {
    // Equal or reversed thresholds would divide by zero or a negative number, so "flat" picks the
    // end colour: 0 for the first, 1 for the second.
    const double t = b.value > a.value ? (x - a.value) / (b.value - a.value) : flat;
    return lerp_color(a.color, b.color, t);
  };
  if (stops.size() == 2) {
    color = between(stops[0], stops[1], 0.0);
  } else if (stops.size() == 3) {
    // The middle stop belongs to the lower half. When the middle and top thresholds coincide,
    // values above them take the top colour.
    color = x <= stops[1].value ? between(stops[0], stops[1], 0.0) : between(stops[1], stops[2], 1.0);
  }
  // An earlier format keeps its colour, yet the rule still reports that it applied.
  if (!result.scale_color) result.scale_color = color;
  return true;
}

bool apply_data_bar(CfSheetRules& rules, PreparedCf& cf, const model::cf::DataBar& rule, double x, std::uint32_t row,
                    std::uint32_t col, CfResult& result) {
  // The bar starts at zero or below, so positive numbers keep their proportions: with thresholds
  // 20 and 100, a value of 60 gives f = 0.6 and a length of 0.64.
  const double lo = std::min(rules.threshold_value(cf, rule.min, row, col), 0.0);
  const double hi = rules.threshold_value(cf, rule.max, row, col);
  const double f = hi > lo ? std::clamp((x - lo) / (hi - lo), 0.0, 1.0) : 1.0;
  if (!result.bar) {
    CfBar bar;
    // Any positive fraction maps to between 0.1 and 1, so small values stay visible; 0 draws no
    // bar.
    bar.length = f > 0 ? static_cast<float>(0.9 * f + 0.1) : 0.0f;
    bar.color = resolved_or(rules.workbook(), rule.color, RgbTriple{99, 142, 198});
    bar.gradient = rule.gradient;
    result.bar = bar;
    // Only the rule that supplies the bar may hide the value, and no later rule shows it again.
    if (!rule.show_value) result.hide_value = true;
  }
  return true;
}

bool apply_icon_set(CfSheetRules& rules, PreparedCf& cf, const model::cf::IconSet& rule, double x, std::uint32_t row,
                    std::uint32_t col, CfResult& result) {
  const std::uint32_t n = model::icon_set_size(rule.set);
  std::vector<double> limits;
  for (const CfValueKind& kind : model::icon_set_limits(rule)) limits.push_back(rules.threshold_value(cf, kind, row, col));
  if (!result.icon) {
    // The cap keeps the index within the set even when there are more limits than icons.
    result.icon = CfIcon{rule.set, std::min(model::icon_index(limits, x, rule.reverse), n - 1)};
    if (!rule.show_value) result.hide_value = true;
  }
  return true;
}

}  // namespace tabloom::engine
