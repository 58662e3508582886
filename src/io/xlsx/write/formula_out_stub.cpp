// Placeholder for the stored-formula writer while it is being written.
#include "io/xlsx/write/formula_out.h"

namespace tabloom::io::xlsx {

std::string formula_to_ooxml(std::string_view program_text) {
  if (!program_text.empty() && program_text.front() == '=') program_text.remove_prefix(1);
  return std::string(program_text);
}

void cell_formula_to_ooxml(const model::SavedFormula& formula, const model::Workbook&, std::size_t,
                           std::string& out) {
  out += formula.text;
}

}  // namespace tabloom::io::xlsx
