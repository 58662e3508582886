// UTF-8 validation and lossy copying for the XML layer.
#include "package/xml/utf8.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "core/unicode.h"

namespace tabloom::package {

namespace {

// Bytes [at, at + 8) are all ASCII.
bool ascii8(const unsigned char* at) {
  std::uint64_t word;
  std::memcpy(&word, at, 8);
  return (word & 0x8080808080808080ULL) == 0;
}

// Length of the valid sequence at `i`, or 0 when it is invalid.
std::size_t sequence_length(const unsigned char* s, std::size_t i, std::size_t n) {
  const unsigned char b0 = s[i];
  const auto cont = [&](std::size_t k) { return i + k < n && (s[i + k] & 0xC0) == 0x80; };
  if (b0 >= 0xC2 && b0 <= 0xDF) return cont(1) ? 2 : 0;
  if (b0 >= 0xE0 && b0 <= 0xEF) {
    if (!cont(1) || !cont(2)) return 0;
    const unsigned char b1 = s[i + 1];
    if (b0 == 0xE0 && b1 < 0xA0) return 0;   // overlong
    if (b0 == 0xED && b1 >= 0xA0) return 0;  // surrogate
    return 3;
  }
  if (b0 >= 0xF0 && b0 <= 0xF4) {
    if (!cont(1) || !cont(2) || !cont(3)) return 0;
    const unsigned char b1 = s[i + 1];
    if (b0 == 0xF0 && b1 < 0x90) return 0;   // overlong
    if (b0 == 0xF4 && b1 >= 0x90) return 0;  // above U+10FFFF
    return 4;
  }
  return 0;
}

// The bytes the WHATWG decoder replaces by one U+FFFD at an invalid sequence
// at `i`: the lead byte and the continuation bytes that still fit its ranges.
std::size_t malformed_length(const unsigned char* s, std::size_t i, std::size_t n) {
  const unsigned char b0 = s[i];
  std::size_t needed = 0;
  unsigned char lower = 0x80;
  unsigned char upper = 0xBF;
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    needed = 1;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    needed = 2;
    if (b0 == 0xE0) lower = 0xA0;
    if (b0 == 0xED) upper = 0x9F;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    needed = 3;
    if (b0 == 0xF0) lower = 0x90;
    if (b0 == 0xF4) upper = 0x8F;
  }
  std::size_t k = 1;
  while (k <= needed && i + k < n && s[i + k] >= lower && s[i + k] <= upper) {
    lower = 0x80;
    upper = 0xBF;
    ++k;
  }
  return k;
}

}  // namespace

std::size_t find_invalid_utf8(std::string_view text) {
  const auto* s = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t n = text.size();
  std::size_t i = 0;
  while (i < n) {
    if (i + 8 <= n && ascii8(s + i)) {
      i += 8;
      continue;
    }
    if (s[i] < 0x80) {
      ++i;
      continue;
    }
    const std::size_t len = sequence_length(s, i, n);
    if (len == 0) return i;
    i += len;
  }
  return std::string_view::npos;
}

void append_utf8_lossy(std::string& out, std::string_view text) {
  std::size_t bad = find_invalid_utf8(text);
  if (bad == std::string_view::npos) {
    out.append(text);
    return;
  }
  const auto* s = reinterpret_cast<const unsigned char*>(text.data());
  std::size_t pos = 0;
  while (bad != std::string_view::npos) {
    out.append(text.substr(pos, bad - pos));
    core::append_utf8(out, 0xFFFD);
    pos = bad + malformed_length(s, bad, text.size());
    const std::size_t next = find_invalid_utf8(text.substr(pos));
    bad = next == std::string_view::npos ? next : pos + next;
  }
  out.append(text.substr(pos));
}

std::string utf8_lossy(std::string_view text) {
  std::string out;
  append_utf8_lossy(out, text);
  return out;
}

namespace {

// The length a lead byte announces; 1 for any other byte (the validator
// then judges it).
std::size_t announced_length(unsigned char lead) {
  if (lead >= 0xC0 && lead < 0xE0) return 2;
  if (lead >= 0xE0 && lead < 0xF0) return 3;
  if (lead >= 0xF0 && lead < 0xF8) return 4;
  return 1;
}

// The bytes at the end of `piece` that begin a sequence longer than what is left.
std::size_t unfinished_tail(std::string_view piece) {
  const std::size_t size = piece.size();
  for (std::size_t back = 1; back <= 3 && back <= size; ++back) {
    const auto b = static_cast<unsigned char>(piece[size - back]);
    if ((b & 0xC0) == 0x80) continue;  // a continuation byte: look further back
    return announced_length(b) > back ? back : 0;
  }
  return 0;
}

}  // namespace

bool Utf8StreamCheck::take(std::string_view piece) {
  if (!valid_) return false;
  if (!carry_.empty()) {
    const std::size_t wanted = announced_length(static_cast<unsigned char>(carry_[0])) - carry_.size();
    const std::size_t n = std::min(wanted, piece.size());
    carry_.append(piece.substr(0, n));
    piece.remove_prefix(n);
    if (n < wanted) return true;
    valid_ = find_invalid_utf8(carry_) == std::string_view::npos;
    carry_.clear();
    if (!valid_) return false;
  }
  const std::size_t tail = unfinished_tail(piece);
  valid_ = find_invalid_utf8(piece.substr(0, piece.size() - tail)) == std::string_view::npos;
  if (valid_) carry_.assign(piece.substr(piece.size() - tail));
  return valid_;
}

}  // namespace tabloom::package
