// Every engine test runs with the codec table the programs install at
// start-up; tests that need other readers or writers override it.
#include "engine/file/program_codecs.h"

namespace {

[[maybe_unused]] const bool kCodecsInstalled = (tabloom::engine::install_program_codecs(), true);

}  // namespace
