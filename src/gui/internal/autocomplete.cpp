// AutoComplete of cell entries from the column.
#include "gui/internal/autocomplete.h"

#include "core/unicode.h"
#include "core/value.h"
#include "model/sheet.h"

namespace tabloom::gui {

// Suggests a completion for a cell entry from the texts around it in its column. One scan runs
// upward from the cell and a second downward, both feeding the same candidate, so a differing
// match below also withdraws one found above.
std::optional<std::string> column_autocomplete(const model::Sheet& sheet, std::uint32_t row,
                                               std::uint32_t col, std::string_view typed) {
  if (typed.empty() || typed.front() == '=') return std::nullopt;
  if (typed.find_first_not_of("0123456789.-") == std::string_view::npos) return std::nullopt;
  const std::string needle = core::to_lower_full(typed);
  std::optional<std::string> candidate;
  std::string candidate_lower;
  // False when the scan in this direction ends here.
  auto look = [&](std::uint32_t r) {
    const core::Value v = sheet.value_at(r, col);
    if (v.is_empty()) return false;
    const std::optional<std::string_view> text = v.as_text();
    if (!text) return true;  // numbers and the like neither match nor stop
    std::string lower = core::to_lower_full(*text);
    if (lower.size() <= needle.size() || lower.compare(0, needle.size(), needle) != 0) return true;
    if (!candidate) {
      candidate = std::string(*text);
      candidate_lower = std::move(lower);
    } else if (lower != candidate_lower) {
      // An empty candidate marks the clash and stays, since no later match equals the cleared
      // text. With "ap" typed, "Apple" then "APPLE" keeps "Apple", but "Apple" then "Apricot"
      // gives none.
      candidate_lower.clear();  // ambiguous
      candidate = std::string();
    }
    return true;
  };
  // The bound n <= row keeps the unsigned row - n from wrapping past row 0.
  for (std::uint32_t n = 1; n <= kAutoCompleteScan && n <= row; ++n) {
    if (!look(row - n)) break;
  }
  for (std::uint32_t n = 1; n <= kAutoCompleteScan && row + n < core::kMaxRows; ++n) {
    if (!look(row + n)) break;
  }
  if (!candidate || candidate->empty()) return std::nullopt;
  return candidate;
}

}  // namespace tabloom::gui
