// The clear routine behind the five Clear commands: what each kind removes
// from the cells, conditional formats, comments, hyperlinks, merges and
// in-cell sparklines of one range, leaving rows hidden by a filter alone,
// and the rectangle subtraction that carves conditional formats.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "core/addr.h"
#include "engine/command_error.h"

namespace tabloom::model {
struct Workbook;
struct Sheet;
}  // namespace tabloom::model

namespace tabloom::engine {

struct EditContext;

enum class ClearKind : std::uint8_t { All, Formats, Contents, Comments, Hyperlinks };

// Conditional-format pieces allowed in one rebuilt format or subtraction
// output, and pieces processed per cleared range.
inline constexpr std::size_t kMaxCfRanges = 100'000;
inline constexpr std::uint64_t kMaxCfWork = 100'000;

// The rows of the range (ascending) that are hidden and lie in a filter.
std::vector<std::uint32_t> filtered_rows_in(const model::Sheet& sheet, const core::RangeRef& range);

// The piece without the cut: top band, bottom band, left part, right part,
// each when not empty; the piece itself when they do not meet.
void subtract_range(const core::RangeRef& piece, const core::RangeRef& cut, std::vector<core::RangeRef>& out);
// Every piece of the list without the cut; `work` counts the pieces.
CommandResult<std::vector<core::RangeRef>> subtract_from_ranges(std::span<const core::RangeRef> pieces,
                                                                const core::RangeRef& cut,
                                                                std::uint64_t& work);
// Carves the range, less the filtered rows, out of every conditional format
// of the sheet; formats left without ranges are dropped.
CommandStatus clear_conditional_formats(model::Workbook& workbook, std::uint64_t sheet,
                                        const core::RangeRef& range,
                                        std::span<const std::uint32_t> filtered_rows);

// Whether Clear Contents leaves checkbox cells as unticked boxes: some range
// holds a visible stored checkbox cell that is ticked.
bool checked_box_in(const model::Workbook& workbook, std::uint64_t sheet,
                    std::span<const core::RangeRef> ranges);

// Clears one range of the selection on the working copy.
CommandStatus clear_range(EditContext& ctx, std::uint64_t sheet, const core::RangeRef& range, ClearKind kind,
                          bool untick_boxes);

}  // namespace tabloom::engine
