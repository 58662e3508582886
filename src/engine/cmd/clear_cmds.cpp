// The edit module's clear commands: not built yet.
#include "engine/cmd/edit_handlers.h"

namespace tabloom::engine {

std::span<const NamedHandler> clear_handlers() { return {}; }

}  // namespace tabloom::engine
