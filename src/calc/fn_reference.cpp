// OFFSET, INDIRECT, INDEX and reference text: not built yet.
#include "calc/special.h"

namespace tabloom::calc {

std::span<const SpecialFunction> reference_special_functions() { return {}; }

core::RangeRef clip_whole_lines(Evaluator&, const SheetRange& area) { return area.range; }
}  // namespace tabloom::calc
