// After a file read: references to defined names written in another letter
// case are spelt the way the defined name spells itself.
#pragma once

namespace tabloom::model {

struct Workbook;

// Every cell formula and defined-name formula whose tree names a defined
// name of the workbook in another ASCII letter case is printed again with
// the name's own spelling. Formulas that do not parse stay as they are.
void respell_defined_name_refs(Workbook& workbook);

}  // namespace tabloom::model
