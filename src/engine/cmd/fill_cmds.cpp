// The edit module's fill commands: not built yet.
#include "engine/cmd/edit_handlers.h"

namespace tabloom::engine {

std::span<const NamedHandler> fill_handlers() { return {}; }

}  // namespace tabloom::engine
