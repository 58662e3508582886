// The in-process parts of the command-line tests run with the codec table
// the program installs at start-up.
#include "io/builtin_codecs.h"

namespace {

[[maybe_unused]] const bool kCodecsInstalled = (tabloom::io::install_builtin_codecs(), true);

}  // namespace
