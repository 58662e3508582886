// The colour palette's swatches and its keyboard focus.
#include <cstdio>

#include "gui/widgets/internal/palette.h"
#include "model/color.h"

namespace tabloom::gui {

// Turns a focus cell into its "#RRGGBB" text and moves that focus through one frame's keys. No
// state is kept here: palette_keyboard_step takes the current focus and returns the next one.
// Enter gets its text from palette_color_text.
std::string palette_color_text(const model::Theme& theme, PaletteFocus cell) {
  if (cell.row >= kPaletteTints.size()) return std::string(kStandardColors[cell.column % kPaletteColumns]);
  const std::uint32_t rgb = theme.colors[cell.column % kPaletteColumns];
  const model::RgbTriple base{static_cast<std::uint8_t>(rgb >> 16), static_cast<std::uint8_t>(rgb >> 8),
                              static_cast<std::uint8_t>(rgb)};
  const model::RgbTriple tinted = model::apply_tint(base, kPaletteTints[cell.row]);
  char text[8];
  std::snprintf(text, sizeof text, "#%02X%02X%02X", static_cast<unsigned>(tinted.r), static_cast<unsigned>(tinted.g),
                static_cast<unsigned>(tinted.b));
  return text;
}

PaletteStep palette_keyboard_step(const model::Theme& theme, std::optional<PaletteFocus> focus, PaletteKeys keys) {
  PaletteStep step;
  if (keys.left || keys.right || keys.up || keys.down) {
    if (focus) {
      PaletteFocus f = *focus;
      if (keys.up) {
        if (f.row > 0) --f.row;
      } else if (keys.down) {
        if (static_cast<std::size_t>(f.row) + 1 < kPaletteRows) ++f.row;
      }
      if (keys.left) {
        // Columns wrap round, rows stop at the ends. Adding kPaletteColumns first keeps the
        // unsigned sum from passing below zero: column 0 gives (0 + 10 - 1) % 10 = 9.
        f.column = static_cast<std::uint8_t>((f.column + kPaletteColumns - 1) % kPaletteColumns);
      } else if (keys.right) {
        f.column = static_cast<std::uint8_t>((f.column + 1) % kPaletteColumns);
      }
      focus = f;
    } else {
      // The first press only shows where the focus is.
      focus = PaletteFocus{0, static_cast<std::uint8_t>(keys.right ? 1 : (keys.left ? 9 : 0))};
    }
  }
  // Enter is read after the arrows, so it takes the cell they have just reached; choosing then
  // clears the focus.
  if (keys.enter && focus) {
    step.chosen = palette_color_text(theme, *focus);
    focus.reset();
  }
  step.focus = focus;
  return step;
}

}  // namespace tabloom::gui
