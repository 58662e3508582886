// The lookup functions: not built yet, so their rows stay unavailable.
#include "functions/registry.h"

namespace tabloom::functions {

std::vector<FunctionSpec> lookup_functions() { return pending_family_rows("lookup_functions"); }

}  // namespace tabloom::functions
