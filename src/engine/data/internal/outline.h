// The row and column outline of a sheet read from its line records: the
// groups of one axis, the hidden-state bookkeeping when a group collapses or
// expands, and the span and target groups the outline commands act on.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include "core/addr.h"
#include "core/json.h"
#include "engine/command_error.h"
#include "model/line_info.h"

namespace tabloom::model {
struct Workbook;
struct Sheet;
}  // namespace tabloom::model

namespace tabloom::engine {

class Engine;

inline constexpr std::uint8_t kMaxOutlineLevel = 7;

struct OutlineGroup {
  std::optional<std::uint32_t> summary;  // none when it would fall outside the sheet
  std::uint32_t start = 0;
  std::uint32_t end = 0;  // inclusive
  bool hidden = false;    // every line of the group is hidden
  std::uint8_t level = 1;

  bool operator==(const OutlineGroup&) const = default;
};

struct OutlineSpan {
  bool is_rows = true;
  std::uint32_t start = 0;
  std::uint32_t end = 0;  // inclusive
};

enum class OutlineVisibility : std::uint8_t { Hide, Show };

// The groups of one axis, ordered by closing line and, among those closing
// at one line, outer before inner. `last_line` is the axis's last index: a
// summary line past it (or before line 0) is absent.
std::vector<OutlineGroup> outline_groups(const model::LineMap& lines, bool summary_after, std::uint32_t last_line);
std::vector<OutlineGroup> sheet_outline_groups(const model::Sheet& sheet, bool rows);
std::uint8_t max_outline_level(const model::LineMap& lines);
void set_outline_hidden(model::LineInfo& line, OutlineVisibility visibility, bool filter_hidden);
// Hidden, but neither by a collapsed group nor by an explicit zero size: an
// imported outline whose detail visibility cannot be told apart from a hand hide.
bool hidden_state_ambiguous(const model::LineInfo& line);
bool filter_hides_row(const model::Workbook& workbook, std::uint64_t sheet, std::uint32_t row);
// The lines named by `rows` or `cols`, else the selection's rows or columns.
CommandResult<OutlineSpan> outline_span(const Engine& engine, const core::json::JsonValue& params);
// The innermost groups (or those at `level`) overlapping the span, else
// those summarised by a line of it.
std::vector<OutlineGroup> outline_targets(const std::vector<OutlineGroup>& groups, std::uint32_t first,
                                          std::uint32_t last, std::optional<std::uint8_t> level);

}  // namespace tabloom::engine

namespace tabloom::engine {

// A formula that may summarise the lines next to it, and those lines.
struct SummaryCandidate {
  std::uint32_t row = 0;
  std::uint32_t col = 0;
  bool summary_after = false;
  std::uint32_t start = 0;
  std::uint32_t end = 0;  // inclusive

  auto operator<=>(const SummaryCandidate&) const = default;
};

struct SummaryCandidates {
  std::vector<SummaryCandidate> rows;
  std::vector<SummaryCandidate> cols;
};

// The row and column summary candidates of the formulas inside the scope,
// nested summaries widened over the details of the summaries they add.
CommandResult<SummaryCandidates> find_summary_candidates(const model::Workbook& workbook, std::uint64_t sheet,
                                                         const core::RangeRef& scope);
// Line to outline level (1-7) of nested detail ranges (start, end).
std::map<std::uint32_t, std::uint8_t> nest_levels(const std::vector<std::pair<std::uint32_t, std::uint32_t>>& ranges);

}  // namespace tabloom::engine
