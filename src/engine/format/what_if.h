// What-if evaluation: the values some cells would show if other cells held
// given values, answered on a throw-away copy of a document's workbook and
// calculation state, so the document itself never changes.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "calc/state.h"
#include "core/value.h"
#include "engine/engine.h"

namespace tabloom::engine {

struct WhatIfInput {
  std::uint64_t sheet = 0;
  std::uint32_t row = 0;
  std::uint32_t col = 0;
  core::Value value;
};

struct WhatIfOutput {
  std::uint64_t sheet = 0;
  std::uint32_t row = 0;
  std::uint32_t col = 0;
};

// The snapshot the questions start from: the document's workbook (shared,
// never written) and a copy of its calculation state.
struct WhatIfContext {
  calc::CalcState calc;
  WorkbookRef workbook;

  static WhatIfContext from_document(const Document& document);
};

// Each question starts again from the context: the inputs replace the
// cells (a formula there is gone in the copy), their dependents are
// recalculated, and the outputs are read (spilled values included; Empty
// for a missing sheet). Inputs on a missing sheet are skipped.
std::vector<core::Value> evaluate_with_inputs(const WhatIfContext& context, std::span<const WhatIfInput> inputs,
                                              std::span<const WhatIfOutput> outputs);

}  // namespace tabloom::engine
