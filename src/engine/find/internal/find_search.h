// The search behind find and replace: the options read from a command's
// parameters, the sheets and cells searched, the text searched in each cell
// and the list of matches in search order.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/addr.h"

namespace tabloom::core::json {
class JsonValue;
}  // namespace tabloom::core::json

namespace tabloom::model {
struct Workbook;
}  // namespace tabloom::model

namespace tabloom::engine {

struct Selection;

enum class FindWithin : std::uint8_t { Sheet, Workbook, Selection };

struct FindOptions {
  std::string what;
  bool match_case = false;
  bool whole_cell = false;
  bool look_in_values = false;  // shown values, else formulas
  bool by_columns = false;
  bool all = false;
  FindWithin within = FindWithin::Sheet;
};

// The options of the parameters; `all` takes `all_default` when absent.
// `what` is empty when absent or not a text.
FindOptions read_find_options(const core::json::JsonValue& params, bool all_default);

struct FindMatch {
  std::uint64_t sheet = 0;
  core::CellRef cell;
  std::string text;  // the text that was searched
};

// The sheets searched: every sheet with `within` "workbook", else the active one.
std::vector<std::uint64_t> searched_sheets(const model::Workbook& workbook, FindWithin within);

// The text find searches at a cell: the input text when formulas are
// searched and the cell holds a formula that protection does not hide, else
// the shown text (display_text_with_formulas).
std::string searched_text(const model::Workbook& workbook, std::uint64_t sheet, core::CellRef cell,
                          bool look_in_values);

// Every match in list order: sheet by sheet, each sheet's stored cells that
// hold a value or formula, in row order or (by columns) column order.
// `selection` limits the cells with `within` "selection".
std::vector<FindMatch> find_matches(const model::Workbook& workbook, const Selection& selection,
                                    const FindOptions& options);

}  // namespace tabloom::engine
