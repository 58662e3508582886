// The argument tip of the formula pop-up: where in a function's signature
// ("SUM(number1, [number2], ...)") the argument the caret is in stands, so
// the pop-up can draw it bold. Arguments are split at the signature's
// separators ("," or ";") outside brackets; past the last argument a
// trailing "..." keeps the repeated argument before it bold.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>
#include <utility>

namespace tabloom::gui {

// Byte range [first, second) of argument `index` (from 0) in the signature;
// none without an argument list or past the last argument of a fixed list.
std::optional<std::pair<std::size_t, std::size_t>> argument_tip_span(std::string_view signature, std::size_t index);

}  // namespace tabloom::gui
