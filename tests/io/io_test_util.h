// Small helpers shared by the io tests: A1 cells and ranges.
#pragma once

#include <string_view>

#include "core/addr.h"

namespace tabloom::io::test_util {

inline core::CellRef at(std::string_view a1) { return *core::CellRef::parse_a1(a1); }
inline core::RangeRef rng(std::string_view a1) { return *core::RangeRef::parse_a1(a1); }

}  // namespace tabloom::io::test_util
