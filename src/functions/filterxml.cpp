// FILTERXML: not built yet.
#include "functions/web_query.h"

namespace tabloom::functions {

core::Value filterxml_function(ArgList, EvalContext&) { return core::Value::error(core::CellError::Name); }

}  // namespace tabloom::functions
