// The analysis tools' own seeded generator: SplitMix64 seeding, xoshiro256**
// draws, rejection sampling for bounded integers and Box-Muller normals. A
// seed repeats a report exactly, so this file is built without contracted
// floating-point operations.
#include <bit>
#include <chrono>
#include <cmath>

#include "core/unicode.h"
#include "engine/analysis/internal/analysis.h"
#include "engine/internal/args.h"

namespace tabloom::engine {

// Turns one 64-bit seed into a repeatable stream of integers, fractions and normals. from_seed
// fills the state words, next_u64 advances them, and the other draws are built on it, so the order
// and number of calls decide what later calls return. read_seed picks the seed, from the request
// or from the clock.
AnalysisRng AnalysisRng::from_seed(std::uint64_t seed) {
  AnalysisRng rng;
  std::uint64_t x = seed;
  for (std::uint64_t& word : rng.s_) {
    x += 0x9E3779B97F4A7C15ULL;
    std::uint64_t z = x;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    word = z ^ (z >> 31);
  }
  return rng;
}

std::uint64_t AnalysisRng::next_u64() {
  const std::uint64_t result = std::rotl(s_[1] * 5, 7) * 9;
  const std::uint64_t t = s_[1] << 17;
  s_[2] ^= s_[0];
  s_[3] ^= s_[1];
  s_[1] ^= s_[2];
  s_[0] ^= s_[3];
  s_[2] ^= t;
  s_[3] = std::rotl(s_[3], 45);
  return result;
}

double AnalysisRng::next_f64() { return static_cast<double>(next_u64() >> 11) * 0x1.0p-53; }

std::uint64_t AnalysisRng::below(std::uint64_t n) {
  if (n <= 1) return 0;
  const std::uint64_t max = ~std::uint64_t{0};
  // zone is a multiple of n, so each remainder is equally likely below it, and draws from zone up
  // are thrown away. For n = 10, max % n is 5, so the top six values are rejected.
  const std::uint64_t zone = max - (max % n);
  std::uint64_t x = next_u64();
  while (x >= zone) x = next_u64();
  return x % n;
}

double AnalysisRng::standard_normal() {
  // next_f64 can return 0 but not 1, so the subtraction keeps u1 above 0 and its logarithm finite.
  const double u1 = 1.0 - next_f64();
  const double u2 = next_f64();
  return std::sqrt(-2.0 * std::log(u1)) * std::cos(2.0 * 3.141592653589793 * u2);
}

std::uint64_t seed_from_millis(double millis) {
  const double micros = (millis > 0.0 ? millis : 0.0) * 1000.0;
  return saturating_u64(micros) & kMaxSeed;
}

CommandResult<std::uint64_t> read_seed(const core::json::JsonValue& params) {
  const core::json::JsonValue* v = param_member(params, "seed");
  const bool given = v != nullptr && !v->is_null() &&
                     !(v->is_string() && core::trim_white_space(v->as_string()).empty());
  if (!given) {
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    return seed_from_millis(std::chrono::duration<double, std::milli>(now).count());
  }
  const std::optional<double> x = number_param(params, "seed");
  // NaN is refused here too, because it compares unequal to its own truncation.
  if (!x || *x < 0.0 || std::trunc(*x) != *x || *x > static_cast<double>(kMaxSeed)) {
    return CommandError::failed("The random seed must be a whole number from 0.");
  }
  return static_cast<std::uint64_t>(*x);
}

}  // namespace tabloom::engine
