// The edit module's find commands: not built yet.
#include "engine/cmd/edit_handlers.h"

namespace tabloom::engine {

std::span<const NamedHandler> find_handlers() { return {}; }

}  // namespace tabloom::engine
