// The prepared conditional formats of one sheet: each format with its
// parsed formulas, folded texts, anchor and lazily computed statistics, in
// evaluation order, indexed by bands of rows; and the one-off evaluation of
// rule formulas at a cell. Private to the conditional-format evaluation.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/addr.h"
#include "core/value.h"
#include "engine/format/cond_format_eval.h"
#include "formula/ast.h"
#include "functions/criteria.h"
#include "model/cond_format.h"

namespace tabloom::calc {
class RecalcContext;
}  // namespace tabloom::calc

namespace tabloom::engine {

struct PreparedCf {
  const model::CondFormat* format = nullptr;
  core::CellRef anchor;
  // CellIs operands a and b, or the Expression formula in `a`; none when absent or unparsable.
  std::optional<formula::Expr> a;
  std::optional<formula::Expr> b;
  bool a_given = false;
  bool b_given = false;
  std::optional<functions::WildcardPattern> pattern;  // ContainsText, NotContainsText
  std::string lower_text;                              // BeginsWith, EndsWith
  std::unique_ptr<CfStats> stats;                      // filled on first use
};

class CfSheetRules {
 public:
  CfSheetRules(const model::Workbook& workbook, std::uint64_t sheet);
  ~CfSheetRules();
  CfSheetRules(const CfSheetRules&) = delete;
  CfSheetRules& operator=(const CfSheetRules&) = delete;

  std::optional<CfResult> evaluate(std::uint32_t row, std::uint32_t col);

  // The formula's value at the cell, moved there from `from` (the anchor;
  // the cell itself for thresholds): a lone reference to an empty cell gives 0.
  core::Value eval_at(const std::optional<formula::Expr>& tree, core::CellRef from, std::uint32_t row,
                      std::uint32_t col);
  const CfStats& stats_of(PreparedCf& cf);
  // Where a threshold lies for the cell.
  double threshold_value(PreparedCf& cf, const model::CfValueKind& kind, std::uint32_t row, std::uint32_t col);
  const model::Workbook& workbook() const { return workbook_; }

 private:
  static constexpr std::uint32_t kBandShift = 8;

  const model::Workbook& workbook_;
  std::uint64_t sheet_;
  std::vector<PreparedCf> ordered_;
  std::vector<std::vector<std::uint32_t>> bands_;  // band -> positions in ordered_, ascending
  std::map<std::string, std::optional<formula::Expr>, std::less<>> parsed_thresholds_;
  double today_ = 0.0;
  std::uint64_t random_state_ = 0;
  std::unique_ptr<calc::RecalcContext> context_;
};

// The visual rules: write the result's scale colour, bar or icon when still absent.
bool apply_color_scale(CfSheetRules& rules, PreparedCf& cf, const model::cf::ColorScale& rule, double x,
                       std::uint32_t row, std::uint32_t col, CfResult& result);
bool apply_data_bar(CfSheetRules& rules, PreparedCf& cf, const model::cf::DataBar& rule, double x, std::uint32_t row,
                    std::uint32_t col, CfResult& result);
bool apply_icon_set(CfSheetRules& rules, PreparedCf& cf, const model::cf::IconSet& rule, double x, std::uint32_t row,
                    std::uint32_t col, CfResult& result);

}  // namespace tabloom::engine
