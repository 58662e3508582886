// The recalculation profile switch and its clock.
#include "calc/internal/util.h"

#include <cstdlib>

#include "core/date.h"

namespace tabloom::calc::internal {

bool profiling() { return std::getenv("TABLOOM_PROFILE") != nullptr; }

double wall_millis() { return core::now_unix_millis().value_or(0.0); }

}  // namespace tabloom::calc::internal
