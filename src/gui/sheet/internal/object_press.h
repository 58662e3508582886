// Presses on what floats over the cells: selecting, dragging and
// filtering objects, and the pen's and eraser's strokes.
#pragma once

#include "gui/editor/internal/text_box_edit.h"
#include "gui/grid/internal/sheet_view_parts.h"

namespace tabloom::gui {
struct InputEvent;
struct PaneHost;
struct WindowRequests;
}  // namespace tabloom::gui

namespace tabloom::gui::objects {

// A primary press on the cell area: on an object it selects it (Ctrl adds
// it to the selected ones) and records the object's drag, whose release
// moves or resizes it, or, for a click on a slicer, filters by the button
// under the press; a double press on a chart opens Format Chart. With the
// pen or the eraser chosen, a press anywhere on the cells starts a stroke
// or an erasing drag. True when the press was the layer's.
bool press_on_object(const TextBoxEditParts& p, const grid::SheetViewParts& parts, WindowRequests& window,
                     PaneHost& panes, const InputEvent& e, bool double_press);

}  // namespace tabloom::gui::objects
