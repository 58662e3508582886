// What both translation generators write: numbers and C++ string literals,
// and output files that keep their time when their content is unchanged.
#pragma once

#include <array>
#include <charconv>
#include <cstddef>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

namespace tabloom::gen {

inline std::string number_text(std::size_t n) {
  std::array<char, 24> buf{};
  const auto res = std::to_chars(buf.data(), buf.data() + buf.size(), n);
  return std::string(buf.data(), res.ptr);
}

// The text as a C++ string literal.
inline std::string literal(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    switch (c) {
      case '\n': out += "\\n"; break;
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      default: out += c;
    }
  }
  out += '"';
  return out;
}

// Writes the file; an output that would not change keeps its time, so
// nothing that includes it compiles again.
inline bool write_file(const std::string& path, const std::string& content) {
  {
    std::ifstream old(path, std::ios::binary);
    if (old) {
      const std::string before((std::istreambuf_iterator<char>(old)), std::istreambuf_iterator<char>());
      if (before == content) return true;
    }
  }
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << content;
  return static_cast<bool>(out);
}

}  // namespace tabloom::gen
