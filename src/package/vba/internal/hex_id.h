// The text of a VBA record or chunk id in errors: "0x" and four hex digits.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace tabloom::package {

inline std::string hex_id(std::uint16_t id) {
  char buffer[8];
  std::snprintf(buffer, sizeof(buffer), "0x%04x", static_cast<unsigned>(id));
  return buffer;
}

}  // namespace tabloom::package
