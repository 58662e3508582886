// Reading the plain-text clipboard flavour: tab-separated fields with
// quoted fields that may hold tabs, line breaks and doubled quotes, and the
// size check outside text passes before it is read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"

namespace tabloom::io {

// Rows of cell texts; rows may differ in length.
using TextGrid = std::vector<std::vector<std::string>>;

// Limits on outside clipboard text.
inline constexpr std::size_t kMaxExternalTextBytes = 4'194'304;
inline constexpr std::uint64_t kMaxExternalTextRows = 1'048'576;
inline constexpr std::uint64_t kMaxExternalTextCols = 16'384;
inline constexpr std::uint64_t kMaxExternalTextCells = 10'000'000;

// The limits as one value, the production ones by default; tests pass small
// ones so that no test needs a million-line text to reach a limit.
struct ExternalTextLimits {
  std::size_t max_bytes = kMaxExternalTextBytes;
  std::uint64_t max_rows = kMaxExternalTextRows;
  std::uint64_t max_cols = kMaxExternalTextCols;
  std::uint64_t max_cells = kMaxExternalTextCells;
};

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
