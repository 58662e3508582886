// The built-in workbook themes offered by the Themes menu and the theme
// command: a name and the twelve slot colours of each.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "model/theme.h"

namespace tabloom::engine {

struct BuiltinTheme {
  std::string name;
  std::array<std::uint32_t, model::kThemeSlotCount> colors{};  // 0xRRGGBB, slot order
};

// The seven built-in themes, Loom (the new-workbook colours) first, Graphite last.
std::vector<BuiltinTheme> builtin_themes();

}  // namespace tabloom::engine
