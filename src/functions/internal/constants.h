// Numeric constants that several function families share.
#pragma once

#include <limits>

namespace tabloom::functions {

inline constexpr double kPi = 3.141592653589793;
inline constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// The first power of two past which doubles are no longer all integers.
inline constexpr double kTwoTo53 = 9007199254740992.0;

}  // namespace tabloom::functions
