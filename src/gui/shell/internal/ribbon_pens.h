// The pen editor inside the Draw tab's Pens menu.
#pragma once

namespace tabloom::gui {

class GuiApp;
struct RibbonPaint;

// The ready-made pens as one row of tiles, each lit while the pen draws with
// it; a click is the tile's commands, in order.
void draw_pen_gallery(RibbonPaint& p);

// Below the built-in pens: the custom-pen choice, the brush's kind, effect,
// colour (swatches and a colour picker) and size, its texture and scale, and
// the name field with Save as new, Update and Delete. Each choice is one
// command; the size, the scale and a picked colour are sent when they are
// let go.
void draw_pen_editor(GuiApp& app, float z);

}  // namespace tabloom::gui
