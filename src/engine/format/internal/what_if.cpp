// What-if evaluation on copies of a document's workbook and calculation state.
#include "engine/format/what_if.h"

#include "calc/state.h"
#include "engine/document.h"
#include "model/sheet.h"
#include "model/workbook.h"

namespace tabloom::engine {

WhatIfContext WhatIfContext::from_document(const Document& document) {
  return WhatIfContext{*document.calc, document.workbook};
}

std::vector<core::Value> evaluate_with_inputs(const WhatIfContext& context, std::span<const WhatIfInput> inputs,
                                              std::span<const WhatIfOutput> outputs) {
  model::Workbook wb = context.workbook->duplicate();
  // A private state per question: a question that replaces a formula must
  // not leave the graph of the next question without that formula's links.
  calc::CalcState calc = context.calc;
  std::vector<calc::CellKey> changed;
  for (const WhatIfInput& in : inputs) {
    model::Sheet* sheet = wb.sheet_mut(in.sheet);
    if (sheet == nullptr) continue;
    const model::StyleId style = sheet->style_at(in.row, in.col);
    sheet->set_cell(in.row, in.col, model::Cell{in.value, nullptr, style});
    changed.push_back(calc::CellKey{in.sheet, in.row, in.col});
  }
  calc.recalc_changed(wb, changed);
  std::vector<core::Value> values;
  values.reserve(outputs.size());
  for (const WhatIfOutput& out : outputs) {
    const model::Sheet* sheet = wb.sheet(out.sheet);
    values.push_back(sheet != nullptr ? sheet->value_at(out.row, out.col) : core::Value());
  }
  return values;
}

}  // namespace tabloom::engine
