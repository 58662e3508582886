// The Header & Footer ribbon tab's actions: presets for each band, the
// element buttons that insert tags at the editor's caret, Go to Header and
// Go to Footer, and the two page-set options, each an interface command of
// the header editor. Shown while the editor is open.
#pragma once

#include <vector>

#include "gui/actions/internal/actions.h"

namespace tabloom::gui::page_layout {

std::vector<UiAction> header_footer_action_rows();
// The contextual tab's condition: a header or footer is being edited.
bool header_footer_tab_shown(const GuiApp& app);

}  // namespace tabloom::gui::page_layout
