// The Draw tab's controls: the ink tools, the ready-made pens, the custom
// pens and their editor, the pen's style and colour, and brush textures.
// Each draws one row of its group at the rectangle the ribbon gives it.
#pragma once

namespace tabloom::gui {

struct RibbonPaint;
struct RibbonRow;
struct UiAction;
struct Rect;

// Before the tab draws: the pen colour made a colour (a text that is not
// one becomes the default blue, and the message box says so).
void start_draw_tab(RibbonPaint& p);

// Select Objects, Eraser or Ink to Shape: an icon over its caption, lit
// while the eraser is on (the Eraser); as wide as its caption's widest
// line and no narrower than 74 points.
inline constexpr float kInkToolCaptionPoints = 15.0f;
// An ink tool's height: its icon and a caption of two lines, above the
// group's caption.
inline constexpr float kInkToolPoints = 62.0f;
float ink_tool_width(const RibbonPaint& p, const UiAction& action);
void draw_ink_tool(RibbonPaint& p, const RibbonRow& row, const UiAction& action, const Rect& r);
// The ready-made pens as one row of tiles, each lit while the pen draws with
// it; a click is the tile's commands, in order.
void draw_pen_gallery(RibbonPaint& p, const RibbonRow& row, const UiAction& action, const Rect& r);
// The custom-pen choice and "Manage pens…", whose pop-up names the brush
// and saves it as a new pen, updates the active one or deletes it.
void draw_custom_pens(RibbonPaint& p, const RibbonRow& row, const UiAction& action, const Rect& r);
// That row's width in the interface language: its label, list and button.
float custom_pens_width(float z);
// The brush's kind and its ink effect; the width of that row, its effect
// list as wide as its longest preview in the interface language.
float brush_choice_width(float z);
void draw_brush_choice(RibbonPaint& p, const RibbonRow& row, const UiAction& action, const Rect& r);
// The colour (its swatch opens the preset colours and a picker, sent when
// let go) and the size (sent when let go).
void draw_pen_colour_and_size(RibbonPaint& p, const RibbonRow& row, const UiAction& action, const Rect& r);
// The workbook's brush textures and the chosen one's scale (sent when let go).
void draw_texture_choice(RibbonPaint& p, const RibbonRow& row, const UiAction& action, const Rect& r);
// Import texture… and, while a texture is active, Remove texture.
void draw_texture_actions(RibbonPaint& p, const RibbonRow& row, const UiAction& action, const Rect& r);

}  // namespace tabloom::gui
