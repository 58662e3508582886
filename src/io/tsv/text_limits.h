// The size limits outside clipboard text is checked against, apart from the
// reader so that what only carries the limits need not read it.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tabloom::io {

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

}  // namespace tabloom::io
