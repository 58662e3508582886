// The statistical group's implementations by row name.
#include "functions/stat_parts.h"

namespace tabloom::functions {

std::span<const NamedImpl> stat_descriptive_impls() { return {}; }

}  // namespace tabloom::functions
