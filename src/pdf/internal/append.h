// Whole numbers appended as decimal text, shared by the writer's sources.
#pragma once

#include <charconv>
#include <cstdint>
#include <string>

namespace tabloom::pdf::internal {

inline void append_uint(std::string& out, std::uint64_t v) {
  char buf[24];
  auto res = std::to_chars(buf, buf + sizeof buf, v);
  out.append(buf, res.ptr);
}

}  // namespace tabloom::pdf::internal
