// The tip of a fill drag: the text of the value a series fill would put in
// the cell at the far end of the drag, as that cell's source would show it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/addr.h"

namespace tabloom::engine {

class Engine;

// The far cell of the fill and its tip "Preview: 5"; none inside the source,
// for a formula, or past 4,096 source cells.
// `mode`: the fill's mode text, as `edit.autoFill` takes it ("series", "alternate").
struct FillPreviewTip {
  core::CellRef cell;
  std::string text;
};
std::optional<FillPreviewTip> fill_preview_tip(const Engine& engine, std::uint64_t sheet, const core::RangeRef& source,
                                               const core::RangeRef& target, std::string_view mode = "series");

}  // namespace tabloom::engine
