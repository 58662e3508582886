// The wall clock in the user's time zone, for the date and time stamps the
// desktop program types into cells.
#pragma once

#include <cstdint>

#include "core/result.h"

namespace tabloom::platform {

// Now as a date serial of the 1900 system (days since 1899-12-30, the time
// of day as the fraction) in the local time zone; an error naming what
// failed when the clock or the time zone cannot be read.
core::Result<double> local_now_serial();

// The serial of a Unix time in milliseconds at a UTC offset in seconds.
double local_serial_of(double unix_millis, std::int64_t utc_offset_seconds);

}  // namespace tabloom::platform
