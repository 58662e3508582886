// Every engine test runs with the codec table the programs install at
// start-up; tests that need other readers or writers override it.
#include "io/builtin_codecs.h"

namespace {

[[maybe_unused]] const bool kCodecsInstalled = (tabloom::io::install_builtin_codecs(), true);

}  // namespace
