// ASCII character classes for bytes and code points (no locale, no Unicode).
#pragma once

namespace tabloom::core {

template <class C>
constexpr bool is_ascii_digit(C c) {
  return c >= C('0') && c <= C('9');
}

template <class C>
constexpr bool is_ascii_letter(C c) {
  return (c >= C('a') && c <= C('z')) || (c >= C('A') && c <= C('Z'));
}

}  // namespace tabloom::core
