// fuzz::fail for the libFuzzer programs: the message on standard error,
// then abort, which libFuzzer reports as a crash and saves the input of.
#include <cstdio>
#include <cstdlib>

#include "fuzz_check.h"

namespace tabloom::fuzz {

void fail(const char* file, int line, const std::string& message) {
  std::fprintf(stderr, "\n==== broken invariant at %s:%d\n%s\n", file, line, message.c_str());
  std::fflush(stderr);
  std::abort();
}

}  // namespace tabloom::fuzz
