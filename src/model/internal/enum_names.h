// The name of an enumeration's variant looked up in its table of names.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace tabloom::model {

// names[index], or the empty name for an index beyond the table.
template <std::size_t N>
std::string_view name_at(const std::array<std::string_view, N>& names, std::size_t index) {
  return index < N ? names[index] : std::string_view();
}

}  // namespace tabloom::model
