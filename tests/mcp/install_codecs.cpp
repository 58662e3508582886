// The MCP tests run with the codec table
// the program installs at start-up.
#include "io/builtin_codecs.h"

namespace {

[[maybe_unused]] const bool kCodecsInstalled = (tabloom::io::install_builtin_codecs(), true);

}  // namespace
