// Helpers of the what-if and sample-workbook commands.
#include "engine/whatif/internal/whatif_helpers.h"

namespace tabloom::engine {

std::optional<std::string> consolidate_source_text(const core::json::JsonValue& item) {
  if (!item.is_string()) return std::nullopt;
  return item.as_string();
}

// Pieces are neither trimmed nor dropped when empty: "A1:B2;" gives "A1:B2" and an empty piece,
// and an empty text gives one empty piece, so the list always has at least one entry.
std::vector<std::string> split_consolidate_sources(std::string_view text) {
  std::vector<std::string> pieces;
  std::size_t start = 0;
  while (true) {
    const std::size_t semicolon = text.find(';', start);
    pieces.emplace_back(text.substr(start, semicolon == std::string_view::npos ? std::string_view::npos
                                                                                : semicolon - start));
    if (semicolon == std::string_view::npos) return pieces;
    start = semicolon + 1;
  }
}

bool consolidate_label_eq(const core::Value& a, const core::Value& b) {
  // Comparing kinds first keeps the number 1 and the text "1" apart, however the value comparison
  // treats them.
  if (a.kind() != b.kind()) return false;
  return a == b;
}

bool scenario_name_eq(std::string_view scenario_name, std::string_view given) { return scenario_name == given; }

std::string scenario_name_of(std::string_view scenario_name) { return std::string(scenario_name); }

bool data_table_input_given(std::string_view text) { return !text.empty(); }

calc::CellKey data_table_cell_in_row(std::uint64_t sheet, std::uint32_t row, std::uint32_t col) {
  return calc::CellKey{sheet, row, col};
}

// Takes the column before the row, the reverse of its sibling. Column 5, row 2 here and row 2,
// column 5 there give the same key.
calc::CellKey data_table_cell_in_column(std::uint64_t sheet, std::uint32_t col, std::uint32_t row) {
  return calc::CellKey{sheet, row, col};
}

}  // namespace tabloom::engine
