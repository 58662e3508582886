// The two date systems of a workbook.
#pragma once

#include <cstdint>

namespace tabloom::core {

// D1900: serial 1 is 1900-01-01 (with the fictitious 1900-02-29 as serial 60).
// D1904: serial 0 is 1904-01-01.
enum class DateSystem : std::uint8_t { D1900 = 0, D1904 = 1 };

}  // namespace tabloom::core
