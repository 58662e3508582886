// Bessel functions of integer order on doubles: J and Y (a trapezoidal sum of
// Bessel's integral, a Neumann series over Miller-normalised J values, and
// the Hankel asymptotic expansion for large arguments) and the modified I
// (Miller's backward recurrence normalised by the sum of the orders) and K
// (a trapezoidal sum of its integral for orders 0 and 1, the forward
// recurrence in the order). None marks a failed
// computation: an overflow, a value that is not a number or a point count
// beyond the limit.
#pragma once

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace tabloom::functions {

inline constexpr std::uint32_t kMaxBesselOrder = 100'000;

std::optional<double> bessel_j(std::uint32_t n, double x);
// x > 0.
std::optional<double> bessel_y(std::uint32_t n, double x);
std::optional<double> bessel_i(std::uint32_t n, double x);
// None for x <= 0.
std::optional<double> bessel_k(std::uint32_t n, double x);

struct HankelValues {
  double j = 0.0;
  double y = 0.0;
};
// J_n(x) and Y_n(x) for x > 0 from the asymptotic series, summed until its
// terms grow or fall below 1e-17; none unless both are finite.
std::optional<HankelValues> hankel_asymptotic(std::uint32_t n, double x);

// J_k(x) for k = 0 up to an even bound, by Miller's backward recurrence
// normalised with J_0 + 2 (J_2 + J_4 + ...) = 1; x > 0.
std::vector<double> bessel_j_table(double x);

}  // namespace tabloom::functions
