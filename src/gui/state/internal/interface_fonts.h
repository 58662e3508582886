// What the interface fonts are built for and whether they are in use.
#pragma once

#include <optional>
#include <set>
#include <string>

#include "gui/state/internal/sheet_key.h"

namespace tabloom::gui {

// The interface fonts: built for the language (`applied`), in use from the
// next frame (`ready`), and built again for the workbook's families in the
// frame marked `settling`; nothing is drawn until they are ready and
// settled. `glyph_language`: the East Asian language whose glyphs they
// carry, empty for none (unknown before the first build).
struct InterfaceFonts {
  bool ready = false;
  bool applied = false;
  bool settling = false;
  std::optional<std::string> glyph_language;
  // The interface scale they were built for (the interface font, its East
  // Asian pictures and the sized faces are rasterised at it).
  std::optional<float> interface_scale;
  // The font families the interface fonts were last built for, and the
  // sheet and workbook snapshot they were compared for.
  std::set<std::string> workbook_fonts;
  std::optional<SheetKey> check_key;
  const void* check_workbook = nullptr;  // the snapshot seen at that check
};

}  // namespace tabloom::gui
