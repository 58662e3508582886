// The slicer module's command table; its commands are not built yet.
#include "engine/registry.h"

namespace tabloom::engine {

std::vector<CommandDescriptor> slicer_commands() { return {}; }

}  // namespace tabloom::engine
