// Small routines the what-if commands (consolidation, scenarios, advanced
// filter, data tables) and the sample-workbook builder apply to their
// parameters and records. None keeps state or changes anything.
#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "calc/context.h"
#include "core/json.h"
#include "core/value.h"

namespace tabloom::engine {

// A list item of `sources`: the text of a JSON string, none for anything else.
std::optional<std::string> consolidate_source_text(const core::json::JsonValue& item);
// The pieces of a `sources` text between ";" characters, in order.
std::vector<std::string> split_consolidate_sources(std::string_view text);
// Labels of different kinds are unequal; of one kind, equal by content.
bool consolidate_label_eq(const core::Value& a, const core::Value& b);
// Byte-for-byte equality of a scenario's name with the given text.
bool scenario_name_eq(std::string_view scenario_name, std::string_view given);
std::string scenario_name_of(std::string_view scenario_name);
// A list row passes a criteria row when every criterion passes, tried in
// order until the first failure; a row without criteria passes.
template <class Criteria, class Passes>
bool advanced_filter_row_passes(const Criteria& criteria_row, Passes&& passes) {
  return std::all_of(std::begin(criteria_row), std::end(criteria_row), passes);
}
// A data table's row or column input is given when its text is not empty.
bool data_table_input_given(std::string_view text);
calc::CellKey data_table_cell_in_row(std::uint64_t sheet, std::uint32_t row, std::uint32_t col);
calc::CellKey data_table_cell_in_column(std::uint64_t sheet, std::uint32_t col, std::uint32_t row);

}  // namespace tabloom::engine
