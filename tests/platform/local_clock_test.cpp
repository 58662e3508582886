// The local wall clock: a serial at the zone's offset, and now within a
// second of the C library's local time.
#include <gtest/gtest.h>
#include <time.h>

#include <cmath>

#include "platform/local_clock.h"

namespace tabloom::platform {
namespace {

TEST(LocalClockTest, TheSerialCountsDaysFrom1899AtTheOffset) {
  struct Case {
    double millis;
    std::int64_t offset;
    double serial;
  };
  const Case cases[] = {
      {0.0, 0, 25569.0},                    // 1970-01-01 00:00 UTC
      {0.0, 3600, 25569.0 + 1.0 / 24},      // an hour east
      {0.0, -5 * 3600, 25569.0 - 5.0 / 24}, // five hours west: the evening before
      {86'400'000.0 * 20'000, 0, 45569.0},
  };
  for (const Case& c : cases) EXPECT_NEAR(local_serial_of(c.millis, c.offset), c.serial, 1e-9) << c.offset;
}

TEST(LocalClockTest, NowIsTheLocalTimeOfDay) {
  const core::Result<double> now = local_now_serial();
  ASSERT_TRUE(now.ok()) << now.error();
  const time_t t = ::time(nullptr);
  tm local{};
  ASSERT_NE(::localtime_r(&t, &local), nullptr);
  const double seconds_of_day = (*now - std::floor(*now)) * 86'400.0;
  const double expected = local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec;
  double diff = std::abs(seconds_of_day - expected);
  diff = std::min(diff, 86'400.0 - diff);  // across midnight
  EXPECT_LT(diff, 2.0);
}

}  // namespace
}  // namespace tabloom::platform
