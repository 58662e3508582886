// The tools and effects of the ink brush, apart from the drawing records so
// that what only names a pen (the preferences, the engine's ink state) need
// not read those.
#pragma once

#include <cstdint>
#include <string_view>

namespace tabloom::model {

enum class InkTool : std::uint8_t { Pen, Pencil, Highlighter, FountainPen, BrushPen };
enum class InkEffect : std::uint8_t { Rainbow, Galaxy, Lava, Ocean, RoseGold, Gold, Silver, Bronze };
// "pen", "pencil", "highlighter", "fountainPen", "brushPen".
std::string_view variant_name(InkTool tool);
// "rainbow", "galaxy", "lava", "ocean", "roseGold", "gold", "silver", "bronze".
std::string_view variant_name(InkEffect effect);

}  // namespace tabloom::model
