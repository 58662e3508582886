// Drawing the window's bottom strip: the sheet tabs above the status bar,
// with the tabs' menu and sheet list over everything. Included only by the
// shell's sources.
#pragma once

namespace tabloom::engine {
class Engine;
}  // namespace tabloom::engine

namespace tabloom::gui {

struct SheetTabParts;
struct SheetViewRequests;
struct StatusBarParts;
struct UiState;

// The height the strip takes from the window's bottom this frame.
float bottom_strip_height(const engine::Engine& engine, const UiState& ui);
// Lays out and draws the strip along the window's bottom edge; records
// where its pieces lie for the next frame's presses.
void draw_bottom_strip(const SheetTabParts& tabs, const StatusBarParts& status, const SheetViewRequests& sheet_view,
                       bool dark, float width, float height);

}  // namespace tabloom::gui
