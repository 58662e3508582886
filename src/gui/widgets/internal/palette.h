// The colour palette menu's model: the theme colours in six tints, the ten
// standard colours, the colour text of each swatch, and the keyboard focus
// that arrows move and Enter chooses. The window's drawing of it sits in
// the shell.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "model/theme.h"

namespace tabloom::gui {

inline constexpr std::size_t kPaletteRows = 7;  // six tint rows and the standard row
inline constexpr std::size_t kPaletteColumns = 10;
inline constexpr std::array<double, 6> kPaletteTints{0, 0.8, 0.6, 0.4, -0.25, -0.5};
inline constexpr std::array<std::string_view, 10> kStandardColors{
    "#C00000", "#FF0000", "#FFC000", "#FFFF00", "#92D050", "#00B050", "#00B0F0", "#0070C0", "#002060", "#7030A0"};

struct PaletteFocus {
  std::uint8_t row = 0;     // 0..6
  std::uint8_t column = 0;  // 0..9
  bool operator==(const PaletteFocus&) const = default;
};

// "#RRGGBB" of a swatch: rows 0..5 the column's theme colour in the row's
// tint, row 6 the column's standard colour.
std::string palette_color_text(const model::Theme& theme, PaletteFocus cell);

// The keys of one frame, in the order the menu reads them.
struct PaletteKeys {
  bool left = false, right = false, up = false, down = false, enter = false;
};

// The focus after this frame's keys and the colour Enter chose, if any.
struct PaletteStep {
  std::optional<PaletteFocus> focus;
  std::optional<std::string> chosen;
};
PaletteStep palette_keyboard_step(const model::Theme& theme, std::optional<PaletteFocus> focus, PaletteKeys keys);

}  // namespace tabloom::gui
