// The in-process parts of the command-line tests run with the codec table
// the program installs at start-up.
#include "engine/file/program_codecs.h"

namespace {

[[maybe_unused]] const bool kCodecsInstalled = (tabloom::engine::install_program_codecs(), true);

}  // namespace
