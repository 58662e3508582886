// Groups derived from the sheet's line records, the hide and show rules of
// one line, and the span and targets of the outline commands.
#include "engine/data/internal/outline.h"

#include <algorithm>
#include <array>

#include "core/addr.h"
#include "engine/document.h"
#include "engine/internal/args.h"
#include "engine/edit/internal/autofilter.h"
#include "engine/engine.h"
#include "model/autofilter.h"
#include "model/sheet.h"
#include "model/workbook.h"

namespace tabloom::engine {

namespace {

using core::json::JsonValue;

// A group still being collected. `hidden` stays true only while each line added so far is hidden.
struct OpenSlot {
  std::uint32_t start = 0;
  bool hidden = true;
};

// A line without a size of its own does not count as zero-sized.
bool zero_size(const model::LineInfo& line) { return line.size.has_value() && *line.size == 0.0F; }

// The lines `key` ("rows" or "cols") names: a range, or a lone row number
// or column name.
std::optional<core::RangeRef> range_arg(const JsonValue& params, std::string_view key) {
  const std::optional<std::string> text = arg_str(params, key);
  if (!text) return std::nullopt;
  return parse_lines_text(*text, key == "cols");
}

}  // namespace

std::vector<OutlineGroup> outline_groups(const model::LineMap& lines, bool summary_after, std::uint32_t last_line) {
  std::vector<OutlineGroup> groups;
  std::array<std::optional<OpenSlot>, kMaxOutlineLevel> slots;
  auto close_from = [&](std::uint8_t from, std::uint32_t end) {
    // Going from the outer level to the inner one gives groups that close at the same line the
    // order the header promises.
    for (std::uint8_t level = from; level <= kMaxOutlineLevel; ++level) {
      std::optional<OpenSlot>& slot = slots[level - 1];
      if (!slot) continue;
      OutlineGroup group{.summary = std::nullopt, .start = slot->start, .end = end, .hidden = slot->hidden, .level = level};
      // A summary line beyond the axis's edge would name a line the sheet
      // does not have; the group then has none.
      if (summary_after) {
        if (end < last_line) group.summary = end + 1;
      } else if (slot->start > 0) {
        group.summary = slot->start - 1;
      }
      groups.push_back(group);
      slot.reset();
    }
  };
  std::optional<std::uint32_t> previous;
  for (const auto& [index, line] : lines) {
    const std::uint8_t level = std::min(line.outline, kMaxOutlineLevel);
    if (previous) {
      // A skipped index is a line without a record and so without an outline level. It ends every
      // open group at the last recorded line.
      if (index != *previous + 1) {
        close_from(1, *previous);
      } else if (level < kMaxOutlineLevel) {
        close_from(static_cast<std::uint8_t>(level + 1), *previous);
      }
    }
    // A line at level 3 also belongs to the groups of levels 1 and 2, so all three slots are
    // opened or extended.
    for (std::uint8_t l = 1; l <= level; ++l) {
      std::optional<OpenSlot>& slot = slots[l - 1];
      if (!slot) {
        slot = OpenSlot{index, line.hidden};
      } else {
        slot->hidden = slot->hidden && line.hidden;
      }
    }
    previous = index;
  }
  // Groups that reach the last record are still open here. An empty map has no previous line and
  // yields no groups.
  if (previous) close_from(1, *previous);
  return groups;
}

std::vector<OutlineGroup> sheet_outline_groups(const model::Sheet& sheet, bool rows) {
  return rows ? outline_groups(sheet.rows, sheet.summary_below, core::kLastRow)
              : outline_groups(sheet.cols, sheet.summary_right, core::kLastCol);
}

// Gives 0 when no line is grouped. Deeper stored levels count as the maximum, as they do in
// `outline_groups`.
std::uint8_t max_outline_level(const model::LineMap& lines) {
  std::uint8_t most = 0;
  for (const auto& entry : lines) most = std::max(most, std::min(entry.second.outline, kMaxOutlineLevel));
  return most;
}

// Hiding remembers whether the line was already hidden by hand, so that showing the group later
// does not reveal it. A row hidden by hand gets the manual flag on Hide and is still hidden after
// Show. A second Hide in a row matches neither inner branch and leaves the flag as it was.
void set_outline_hidden(model::LineInfo& line, OutlineVisibility visibility, bool filter_hidden) {
  if (visibility == OutlineVisibility::Hide) {
    if (line.hidden && !line.outline_hidden) {
      line.outline_hidden_was_manual = !filter_hidden;
    } else if (!line.hidden) {
      line.outline_hidden_was_manual = false;
    }
    line.outline_hidden = true;
    line.hidden = true;
  } else if (line.outline_hidden || (line.hidden && zero_size(line))) {
    line.hidden = (line.outline_hidden && line.outline_hidden_was_manual) || filter_hidden;
    line.outline_hidden = false;
    line.outline_hidden_was_manual = false;
  }
  // A line marked visible but with a stored size of zero would still not be seen, so the size is
  // dropped.
  if (!line.hidden && zero_size(line)) line.size.reset();
}

bool hidden_state_ambiguous(const model::LineInfo& line) {
  return line.hidden && !line.outline_hidden && !zero_size(line);
}

bool filter_hides_row(const model::Workbook& workbook, std::uint64_t sheet_index, std::uint32_t row) {
  const model::Sheet* sheet = workbook.sheet(sheet_index);
  if (sheet == nullptr || !sheet->autofilter) return false;
  const model::AutoFilter& filter = *sheet->autofilter;
  // The header row and the rows outside the range are never hidden by the filter.
  if (row <= filter.range.start.row || row > filter.range.end.row) return false;
  if (filter.criteria.empty()) return false;
  // No column is left out here, unlike in the filter menu. The statistics are computed anew on
  // each call, which counts when many rows are asked for in turn.
  const FilterStats stats = filter_column_stats(*sheet, filter, std::nullopt);
  if (!row_passes_autofilter(workbook, *sheet, filter, row, stats, std::nullopt)) return true;
  // Icon criteria are not evaluated here, so the row keeps what the last
  // filtering decided.
  const bool has_icon = std::any_of(filter.criteria.begin(), filter.criteria.end(), [](const model::FilterPair& pair) {
    return pair.second.kind() == model::FilterKind::Icon;
  });
  return has_icon && sheet->row_hidden(row);
}

CommandResult<OutlineSpan> outline_span(const Engine& engine, const JsonValue& params) {
  if (const std::optional<core::RangeRef> rows = range_arg(params, "rows")) {
    return OutlineSpan{true, rows->start.row, rows->end.row};
  }
  if (const std::optional<core::RangeRef> cols = range_arg(params, "cols")) {
    return OutlineSpan{false, cols->start.col, cols->end.col};
  }
  // The active document is needed only when neither `rows` nor `cols` gave a span, so its error
  // cannot arise before this point.
  YXO_CMD_ASSIGN_OR_RETURN(const Document* doc, engine.active_document_or_err());
  const core::RangeRef area = doc->selection.primary_range();
  const std::optional<std::string> by = arg_str(params, "by");
  // Selecting the whole sheet satisfies both tests and falls to rows. `by` overrides the choice
  // either way.
  bool columns = area.is_whole_columns() && !area.is_whole_rows();
  if (by == "rows") columns = false;
  if (by == "cols" || by == "columns") columns = true;
  if (columns) return OutlineSpan{false, area.start.col, area.end.col};
  return OutlineSpan{true, area.start.row, area.end.row};
}

std::vector<OutlineGroup> outline_targets(const std::vector<OutlineGroup>& groups, std::uint32_t first,
                                          std::uint32_t last, std::optional<std::uint8_t> level) {
  auto level_ok = [&](const OutlineGroup& g) { return !level || g.level == *level; };
  std::vector<OutlineGroup> candidates;
  for (const OutlineGroup& g : groups) {
    if (level_ok(g) && g.start <= last && g.end >= first) candidates.push_back(g);
  }
  if (candidates.empty()) {
    for (const OutlineGroup& g : groups) {
      if (level_ok(g) && g.summary && *g.summary >= first && *g.summary <= last) candidates.push_back(g);
    }
  }
  std::uint8_t top = 0;
  for (const OutlineGroup& g : candidates) top = std::max(top, g.level);
  std::erase_if(candidates, [&](const OutlineGroup& g) { return g.level != top; });
  return candidates;
}

}  // namespace tabloom::engine
