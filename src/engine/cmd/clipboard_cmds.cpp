// The edit module's clipboard commands: not built yet.
#include "engine/cmd/edit_handlers.h"

namespace tabloom::engine {

std::span<const NamedHandler> clipboard_handlers() { return {}; }

}  // namespace tabloom::engine
