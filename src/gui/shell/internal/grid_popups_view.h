// Drawing the grid's popups (menus, the validation list, its button and
// the input message) over the window; their rows and rules are the grid's.
#pragma once

#include <optional>

#include "gui/quick_analysis/internal/quick_analysis_state.h"

namespace tabloom::gui {
struct EditSession;
namespace grid {
struct SheetViewParts;
namespace popups {
struct PopupScene;
}  // namespace popups
}  // namespace grid

// `dialog_open`: the sheet's tips and buttons hide under an open dialog.
void draw_grid_popups(const grid::popups::PopupScene& scene, bool dark, bool dialog_open);
// The Quick Analysis button at the selection's corner and its popup (its
// state follows the selection first); `covered`: a dialog or the message
// box is open.
void draw_quick_analysis(std::optional<quick_analysis::QuickAnalysisState>& state_slot,
                         const grid::SheetViewParts& view, const EditSession& editing, bool covered, bool dark);

}  // namespace tabloom::gui
