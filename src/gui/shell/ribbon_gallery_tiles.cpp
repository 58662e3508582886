// The style galleries' tiles: the sample cells painted through the
// toolkit's draw list with the grid's fonts.
#include "gui/shell/internal/ribbon_gallery_tiles.h"

#include <imgui.h>

#include "gui/shell/internal/fonts.h"
#include "gui/shell/internal/imgui_painter.h"

namespace tabloom::gui {

bool paint_gallery_tile(ImDrawList* list, const GallerySamples& samples, std::string_view style, const Rect& tile) {
  const ImFontResolver fonts = [](const view::FontSpec& font, std::string_view text) -> ImFont* {
    return font.family.empty() ? nullptr : cell_font_for(font.family, font.bold, font.italic, text);
  };
  ImGuiPainter painter(list, fonts);
  const ImGuiTextMeasure measure(fonts);
  return paint_gallery_sample(painter, measure, samples, style,
                              view::RectF{tile.x, tile.y, tile.x + tile.w, tile.y + tile.h});
}

}  // namespace tabloom::gui
