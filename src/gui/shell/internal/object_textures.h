// The picture store's textures on the graphics device, and the resolver the
// grid's painter maps pictures to them with.
#pragma once

#include "gui/shell/internal/imgui_painter.h"

namespace tabloom::gui {

namespace objects {
struct ObjectLayer;
}  // namespace objects

// Installs the window's texture uploader on the layer's picture store (once)
// and answers the painter's pictures from it.
ImTextureResolver object_texture_resolver(objects::ObjectLayer& layer);

}  // namespace tabloom::gui
