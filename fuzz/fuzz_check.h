// The invariant check of the fuzz targets. A broken invariant goes to
// fuzz::fail, which the libFuzzer build answers by printing and aborting
// (so the input is saved as a crash) and the replay test by a test failure.
#pragma once

#include <sstream>
#include <string>

namespace tabloom::fuzz {

// Reports a broken invariant; never returns (the replay test throws).
[[noreturn]] void fail(const char* file, int line, const std::string& message);

}  // namespace tabloom::fuzz

// FUZZ_CHECK(condition, message stream): the message may use <<.
#define FUZZ_CHECK(cond, msg)                                          \
  do {                                                                 \
    if (!(cond)) {                                                     \
      std::ostringstream fuzz_check_os_;                               \
      fuzz_check_os_ << #cond << ": " << msg;                          \
      ::tabloom::fuzz::fail(__FILE__, __LINE__, fuzz_check_os_.str()); \
    }                                                                  \
  } while (0)
