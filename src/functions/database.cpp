// The database functions: not built yet, so their rows stay unavailable.
#include "functions/registry.h"

namespace tabloom::functions {

std::vector<FunctionSpec> database_functions() { return pending_family_rows("database_functions"); }

}  // namespace tabloom::functions
