// Small helpers the groups of the financial family share: reading a run of
// number arguments in order and finishing a number or an error.
#pragma once

#include <array>
#include <cstddef>
#include <optional>

#include "functions/args.h"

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

// An error or a number as the cell value of a financial function.
inline core::Value finish_number(const ArgResult<double>& r) {
  if (!r.ok()) return core::Value::error(r.error());
  return finish_function_result(number_result(r.value()));
}

}  // namespace tabloom::functions::financial
