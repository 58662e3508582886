// The one throwing path of the result types: reading the state a result does
// not hold, a programming error that std::variant answered the same way.
#include "core/value_or_error.h"

#include <variant>

namespace tabloom::core {

void throw_wrong_result_state() { throw std::bad_variant_access(); }

}  // namespace tabloom::core
