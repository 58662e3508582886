// Reading back a model saved on a sheet as a block of formulas (the Solver's
// Load Model), and the JSON record of one native Declare statement found by
// the VBA review.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/addr.h"
#include "core/json.h"
#include "engine/command_error.h"

namespace tabloom::model {
struct Sheet;
}  // namespace tabloom::model

namespace tabloom::engine {

// The formula texts of the range, row by row, up to its last formula; a
// cell without a formula before that one means the range is no saved model.
// A range without any formula gives an empty list.
CommandResult<std::vector<std::string>> saved_model_formulas(const core::RangeRef& range, const model::Sheet& sheet);

// One Declare statement of a VBA module: the procedure it declares, the
// line it stands on and whether it carries PtrSafe.
struct NativeDeclaration {
  std::string name;
  std::uint64_t line = 0;
  bool ptr_safe = false;

  // {"line": n, "name": text, "ptrSafe": bool}
  core::json::JsonValue to_json() const;
};

}  // namespace tabloom::engine
