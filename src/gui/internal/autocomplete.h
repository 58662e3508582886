// AutoComplete of cell entries from the values already in the column.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tabloom::model {
struct Sheet;
}  // namespace tabloom::model

namespace tabloom::gui {

inline constexpr std::uint32_t kAutoCompleteScan = 5000;

// The one text value of the column that begins with the typed text (letter
// case ignored) and is longer: the nearest above the cell, else the nearest
// below; none when nothing matches, the matches differ other than in letter
// case, or the typed text is empty, a formula or number-like. Each
// direction stops at an empty cell or after 5,000 cells.
std::optional<std::string> column_autocomplete(const model::Sheet& sheet, std::uint32_t row,
                                               std::uint32_t col, std::string_view typed);

}  // namespace tabloom::gui
