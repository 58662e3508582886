// External function calls in formulas (web, market, translation and AI
// functions whose results come from a host provider): the calls of a
// formula, the calls of a whole workbook, the decoding of a provider's
// result value, and the two functions that are never served because they
// would run code outside the workbook (CALL and REGISTER.ID).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/addr.h"
#include "core/json.h"
#include "core/value.h"
#include "engine/command_error.h"

namespace tabloom::formula {
class Expr;
}  // namespace tabloom::formula

namespace tabloom::model {
struct Workbook;
}  // namespace tabloom::model

namespace tabloom::engine {

inline constexpr std::size_t kMaxExternalTextBytes = 262'144;
inline constexpr std::uint64_t kMaxExternalArrayCells = 100'000;

// The call texts of every external call of the tree, sorted by bytes, each once.
std::vector<std::string> external_calls_of(const formula::Expr& tree);
// The call text names CALL or REGISTER.ID (any letter case).
bool is_refused_external_call(std::string_view call_text);

struct ExternalCallItem {
  std::string call;
  std::uint64_t sheet = 0;
  core::CellRef cell;
};
// Every external call of every formula, ordered by call text, sheet, row, column.
std::vector<ExternalCallItem> scan_external_calls(const model::Workbook& workbook);

// A provider's JSON value as a cell value; errors are invalid parameters of
// formulas.externalData.setResult.
CommandResult<core::Value> external_value_from_json(const core::json::JsonValue& value);

}  // namespace tabloom::engine
