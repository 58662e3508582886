// Auto-fill: a source range extended over a target range, continuing a
// recognised series or repeating the source cells with their formulas
// moved like a copy; the directional fills are its copy mode. Also the
// preview of the value that lands in the farthest target cell.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>

#include "core/addr.h"
#include "core/value.h"
#include "engine/command_error.h"
#include "engine/fill/internal/fill_pattern.h"

namespace tabloom::model {
struct Workbook;
}  // namespace tabloom::model

namespace tabloom::engine {

struct EditContext;

// The modes in the order of their codes 0 to 6.
enum class FillMode : std::uint8_t {
  Series,
  ExplicitSeries,
  SeriesNoFormats,
  Alternate,
  Copy,
  Formats,
  Values
};

// The mode text compared exactly; any other text is Series.
FillMode fill_mode_from_text(std::string_view text);

// Which way a fill runs and the positions it writes.
struct FillGeometry {
  bool vertical = true;          // lines are the source's columns; values run down or up
  bool forward = true;           // down or right
  std::uint32_t first_line = 0;  // first source column (vertical) or row
  std::uint32_t line_count = 0;
  std::uint32_t line_length = 0;     // source cells per line
  std::uint32_t first_position = 0;  // row (vertical) or column of the first target position
  std::uint32_t position_count = 0;  // target positions per line, nearest first
};

FillGeometry fill_geometry(const core::RangeRef& source, const core::RangeRef& target);
// The number of cells auto_fill writes: lines times positions per line.
std::uint64_t fill_written_cells(const FillGeometry& g);

// Extends the source over the target on the working copy and notes every
// written position. A sheet index without a sheet changes nothing.
CommandStatus auto_fill(EditContext& ctx, std::uint64_t sheet, const core::RangeRef& source,
                        const core::RangeRef& target, FillMode mode);

// The cell at the far end of the drag and the value auto_fill would put
// there; none inside the source, for a formula, or past 4,096 source cells.
std::optional<std::pair<core::CellRef, core::Value>> fill_preview(const model::Workbook& workbook,
                                                                  std::uint64_t sheet,
                                                                  const core::RangeRef& source,
                                                                  const core::RangeRef& target, FillMode mode,
                                                                  const FillLists& custom_lists);

}  // namespace tabloom::engine
