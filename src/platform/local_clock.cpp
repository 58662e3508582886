// The local wall clock through clock_gettime and localtime_r.
#include "platform/local_clock.h"

#include <time.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace tabloom::platform {

// The offset is added before the division into days: 0 ms at an offset of 3600 gives 25569 + 1/24,
// one in the morning on 1970-01-01.
double local_serial_of(double unix_millis, std::int64_t utc_offset_seconds) {
  // 25,569 days lie between 1899-12-30 and 1970-01-01.
  return 25569.0 + (unix_millis + static_cast<double>(utc_offset_seconds) * 1000.0) / 86'400'000.0;
}

core::Result<double> local_now_serial() {
  timespec now{};
  if (::clock_gettime(CLOCK_REALTIME, &now) != 0) {
    return core::make_error(std::string("the system clock failed (") + std::strerror(errno) + ")");
  }
  tm local{};
  const time_t seconds = now.tv_sec;
  if (::localtime_r(&seconds, &local) == nullptr) {
    return core::make_error("the local time zone could not be applied");
  }
  // Whole milliseconds are cut, not rounded, so 999,999,999 ns stays 999 ms and never reaches the
  // next second. tm_gmtoff is the offset in force at this moment, daylight saving included.
  const double millis = static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_nsec / 1'000'000);
  return local_serial_of(millis, local.tm_gmtoff);
}

}  // namespace tabloom::platform
