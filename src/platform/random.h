// The operating system's source of cryptographically secure random bytes.
#pragma once

#include <cstdint>
#include <span>

namespace tabloom::platform {

// Fills `out` completely from the OS random source (getrandom on Linux),
// waiting for the source to be seeded. False when the source fails; `out`
// is then zeroed so that a caller ignoring the answer never uses stale bytes.
[[nodiscard]] bool os_random_bytes(std::span<std::uint8_t> out);

}  // namespace tabloom::platform
