// The edit module's format painter commands: not built yet.
#include "engine/cmd/edit_handlers.h"

namespace tabloom::engine {

std::span<const NamedHandler> format_painter_handlers() { return {}; }

}  // namespace tabloom::engine
