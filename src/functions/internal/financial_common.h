// Small helpers the groups of the financial family share: reading a run of
// number arguments in order and finishing a number or an error.
#pragma once

#include <array>
#include <cstddef>
#include <optional>

#include "functions/args.h"
#include "functions/internal/math_common.h"

namespace tabloom::functions::financial {

// Reads N arguments from `first` on, in order, with number_arg; the first
// error ends the reading.
template <std::size_t N>
std::optional<core::CellError> read_numbers(ArgList args, std::size_t first, std::array<double, N>& out) {
  for (std::size_t k = 0; k < N; ++k) {
    const ArgResult<double> x = number_arg(args, first + k);
    if (!x.ok()) return x.error();
    out[k] = x.value();
  }
  return std::nullopt;
}

}  // namespace tabloom::functions::financial
