// The title bar and the ribbon drawn with the toolkit from the ribbon's
// rows (gui/ribbon/internal/ribbon_layout.h) and the parts the application
// hands them (gui/ribbon/internal/ribbon_parts.h). Declarations without
// toolkit types, so the layout test and the benchmark can name them.
#pragma once

#include <string_view>

namespace tabloom::gui {

struct RibbonParts;

// Draws the title bar across the top of the window; its height.
float show_title_bar(const RibbonParts& parts, float width);
// Draws the ribbon's panel from `top` across the window; its height.
float show_ribbon(const RibbonParts& parts, float top, float width);
// Whether the renderer has a drawer for a custom control id.
bool has_custom_drawer(std::string_view id);

}  // namespace tabloom::gui
