// Painting a style gallery's tile from its sample cells.
#pragma once

#include <string_view>

#include "gui/internal/rect.h"
#include "gui/ribbon/internal/gallery_samples.h"

struct ImDrawList;

namespace tabloom::gui {

// The sample cells of `style` scaled into the tile, kept to their shape and
// centred; false when the style has no sample.
bool paint_gallery_tile(ImDrawList* list, const GallerySamples& samples, std::string_view style, const Rect& tile);

}  // namespace tabloom::gui
