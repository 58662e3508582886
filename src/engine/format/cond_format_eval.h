// Conditional-format evaluation: what a sheet's rules do to one cell (the
// merged differential style, a colour-scale colour, a data bar, an icon,
// whether the value is hidden). Rules are prepared once per workbook
// snapshot (formulas parsed, texts folded, ranges indexed by row band) and
// the statistics of each format are computed once, on first use.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "model/color.h"
#include "model/style.h"

namespace tabloom::model {
struct Workbook;
struct CfValueKind;
}  // namespace tabloom::model

namespace tabloom::engine {

struct CfIcon {
  std::string set;
  std::uint32_t index = 0;
  bool operator==(const CfIcon&) const = default;
};

struct CfBar {
  float length = 0.0f;  // fraction of the cell width, 0 to 1
  model::RgbTriple color;
  bool gradient = false;
  bool operator==(const CfBar&) const = default;
};

struct CfResult {
  std::optional<model::Style> style;
  std::optional<CfIcon> icon;
  std::optional<CfBar> bar;
  std::optional<model::RgbTriple> scale_color;
  bool hide_value = false;
};

// Statistics of one format's ranges, shared by all its cells.
struct CfStats {
  std::vector<double> numbers;  // ascending
  std::unordered_map<std::string, std::uint32_t> counts;  // lower-cased text of non-empty values
  double mean = 0.0;
  double std_dev = 0.0;  // population standard deviation
};

// At most this many positions of each range are read for statistics.
inline constexpr std::uint64_t kMaxCfStatsPositions = 2'000'000;

class CfSheetRules;

// What evaluation keeps between cells: the prepared rules of each sheet and
// the statistics of each format. Owned by the caller and valid for one
// workbook snapshot only: a changed workbook needs a new cache.
class CfStatsCache {
 public:
  CfStatsCache();
  ~CfStatsCache();
  CfStatsCache(CfStatsCache&&) noexcept;
  CfStatsCache& operator=(CfStatsCache&&) noexcept;

  // The rules of the sheet, prepared on first use.
  CfSheetRules& rules_for(const model::Workbook& workbook, std::uint64_t sheet);

 private:
  std::map<std::uint64_t, std::unique_ptr<CfSheetRules>> sheets_;
};

// The result for the cell, or none when the sheet has no format that applied there.
std::optional<CfResult> evaluate_conditional_formats(const model::Workbook& workbook, CfStatsCache& cache,
                                                     std::uint64_t sheet, std::uint32_t row, std::uint32_t col);

// ---- pieces, for the visual rules and their tests ----
CfStats compute_cf_stats(std::vector<double> numbers, std::unordered_map<std::string, std::uint32_t> counts);
// The later rule's style fills only what the accumulated style leaves unset.
void merge_cf_style(model::Style& accumulated, const model::Style& later);
// Linear interpolation of the percentile p (0 to 100) of ascending numbers; 0 when empty.
double cf_percentile(std::span<const double> sorted, double p);
// Channel by channel a + trunc((b - a) * t), t clamped to 0..1.
model::RgbTriple lerp_color(model::RgbTriple a, model::RgbTriple b, double t);

}  // namespace tabloom::engine
