// Reading the plain-text clipboard flavour: tab-separated fields with
// quoted fields that may hold tabs, line breaks and doubled quotes, and the
// size check outside text passes before it is read.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"
#include "io/tsv/text_limits.h"

namespace tabloom::io {

// Rows of cell texts; rows may differ in length.
using TextGrid = std::vector<std::vector<std::string>>;

// The grid the text reads as; never fails. A double quote at the start of a
// field opens a quoted field only when a closing quote (one followed by TAB,
// LF, CR or the end) can be found; otherwise it is an ordinary character.
// CR outside quotes is ignored; a final LF gives no empty last row.
TextGrid parse_clipboard_text(std::string_view text);

// The width of a grid: the length of its longest row.
std::size_t text_grid_width(const TextGrid& grid);

// The size check of outside text: over 4 MiB, more lines or tabs than a
// sheet holds, or more than 10,000,000 cells once read are refused with a
// message saying which; else the grid.
core::Result<TextGrid> check_external_text(std::string_view text, const ExternalTextLimits& limits = {});

}  // namespace tabloom::io
