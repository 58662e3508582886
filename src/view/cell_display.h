// The text a cell shows: its value through its number format (or its
// formula when the sheet shows formulas), with the format's colour, whether
// it is numeric (right-aligned under General, never overflowing, "#" when
// too wide), and the format's repeat character.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/date_system.h"
#include "core/region.h"
#include "core/value.h"
#include "view/types.h"

namespace tabloom::view {

struct CellDisplay {
  std::string text;
  std::optional<Rgba> color;  // from the format's colour section
  bool numeric = false;
  std::optional<char32_t> repeat_char;
  std::size_t repeat_at = 0;  // byte position in text
};

struct DisplayOptions {
  bool show_formulas = false;
  bool show_zeros = true;
  core::DateSystem date_system = core::DateSystem::D1900;
  core::Region region = core::Region::EnUS;
};

// `formula` is the cell's formula text without "=", when it holds one;
// `width` the room for the text in points and `digit_width` the width of "0"
// in the cell's font (at least 1). A General number takes the characters
// that fit (at most 11); when no form fits it becomes "#" repeated
// floor((width − 4) / digit_width) times, at least once.
CellDisplay cell_display_text(const core::Value& value, std::string_view format_code, const std::string* formula,
                              const DisplayOptions& options, float width, float digit_width);

// The same, a General number fitted by the width of its text as drawn:
// the longest form (at most 11 characters) whose `text_width` is at most
// `room`, else "#" repeated as often as `text_width("#")` fits, at least once.
CellDisplay cell_display_text(const core::Value& value, std::string_view format_code, const std::string* formula,
                              const DisplayOptions& options, float room,
                              const std::function<float(std::string_view)>& text_width);

}  // namespace tabloom::view
