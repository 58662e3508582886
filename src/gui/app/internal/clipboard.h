// Text helpers of the clipboard bridge between the engine's copy and the
// system clipboard.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tabloom::gui {

// Line feeds outside double-quoted fields become CR LF (an existing CR LF
// stays one pair); quoted fields are copied unchanged.
std::string clipboard_line_breaks(std::string_view text);
// Both present and equal once trailing CR and LF are removed from each.
bool texts_equal_ignoring_line_end(const std::optional<std::string>& a, const std::optional<std::string>& b);

}  // namespace tabloom::gui
