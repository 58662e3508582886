// The Draw tab's controls: the ink tools, the pens, the pen's style and the
// brush textures, each control recorded for the control channel's report
// with the name assistive technology reads.
#include "gui/shell/internal/ribbon_pens.h"

#include <imgui.h>

#include <algorithm>
#include <cfloat>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/engine.h"
#include "gui/internal/app_commands.h"
#include "gui/ribbon/internal/custom_pens.h"
#include "gui/ribbon/internal/ribbon_layout.h"
#include "gui/ribbon/internal/ribbon_state.h"
#include "gui/shell/internal/fonts.h"
#include "gui/shell/internal/icon_painter.h"
#include "gui/shell/internal/imgui_painter.h"
#include "gui/shell/internal/ribbon_paint.h"
#include "gui/shell/internal/ui_text.h"
#include "gui/shell/internal/widgets.h"
#include "gui/state/internal/desktop_theme.h"
#include "gui/state/internal/user_messages.h"
#include "gui/widgets/internal/fixed_colours.h"
#include "model/color.h"

namespace tabloom::gui {

namespace {

using core::json::JsonValue;

// The screen rectangle of the item submitted last, turned from two corners into origin and size:
// corners (10, 20) and (40, 50) give x 10, y 20, w 30, h 30. Call it before anything else is
// submitted, or it describes that item instead.
Rect last_item_rect() {
  const ImVec2 a = ImGui::GetItemRectMin(), b = ImGui::GetItemRectMax();
  return Rect{a.x, a.y, b.x - a.x, b.y - a.y};
}

// Gives an opaque colour for the draw list. Text that does not parse falls back to the default
// ink, so callers need no error path.
ImU32 colour_of(std::string_view hex) {
  const std::optional<model::Color> c = model::parse_hex_color(hex);
  if (!c) return packed_colour(fixed_colours::kDefaultInk);
  // Red sits in bits 16 to 23, green in 8 to 15 and blue in the lowest eight: 0xFF8000 becomes
  // 255, 128, 0.
  const std::uint32_t v = c->value;
  return IM_COL32((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF, 255);
}

// An owned copy, for callers that join the text to other strings or need a terminated buffer.
std::string shown(const ui::ShownText& text) { return std::string(text.shown()); }

// The last item recorded under `id`, named as it reads.
void record_item(const RibbonParts& parts, std::string_view id, std::string_view kind, bool checked,
                 bool enabled, const ui::ShownText& name) {
  // The rectangle is read from the toolkit's last item, so the call has to follow its control
  // directly, before a label or another control on the same row is submitted.
  record_named_control(parts.ribbon, id, kind, last_item_rect(), checked, enabled, shown(name));
}

// An open list or picker over the sheet: the grid leaves the pointer to it.
void note_open_window(RibbonState& ribbon) {
  // These read the window being filled at the moment, so this is called only once a list is open
  // and before that list ends.
  const ImVec2 pos = ImGui::GetWindowPos(), size = ImGui::GetWindowSize();
  ribbon.popups.push_back(Rect{pos.x, pos.y, size.x, size.y});
}

// Sends a whole style, not a difference. Callers copy the current style and change one field, so
// the fields they leave alone go out unchanged.
void send_style(const RibbonParts& parts, const PenStyle& style) {
  parts.commands.execute_and_report("draw.pen", pen_style_params(style));
}

// The rectangle's row: the cursor at its left, vertically centred for a
// control of the frame's height.
void start_row(const Rect& r) {
  // A row 30 high with a 22 high frame starts 4 lower. A row shorter than the frame would give a
  // negative offset, which the clamp turns into 0, so the control starts at the row's top.
  ImGui::SetCursorScreenPos(ImVec2(r.x, r.y + std::max(0.0f, (r.h - ImGui::GetFrameHeight()) / 2)));
}

// A label before the row's next control, on the control's text line.
void row_label(const ui::ShownText& text) {
  // Has to come before the label: it lowers the text that follows to the baseline of framed
  // controls, and without it the label would sit higher than the combo beside it.
  ImGui::AlignTextToFramePadding();
  ui::label(text);
  ImGui::SameLine();
}

// A slider `width` × `height` showing its text after it; true when a drag
// or typed value was let go with another value.
bool let_go_slider(const RibbonParts& parts, std::string_view id, const ui::ShownText& text, float& dragged,
                   float shown_value, float low, float high, float width, float height) {
  // While nothing is being held, the slider's own copy follows the stored value, so changes made
  // elsewhere show up. During a drag the copy is left alone, otherwise each frame would pull the
  // handle back to the stored value. A copy of zero or less counts as not yet filled.
  if (!ImGui::IsAnyItemActive() || dragged <= 0) dragged = shown_value;
  // The slider's height comes from its padding: with a height of 24 and a font of 14, 5 goes above
  // and 5 below. The push must be popped after the slider so that later controls keep the normal
  // padding.
  ImGui::PushStyleVar(ImGuiStyleVar_FramePadding,
                      ImVec2(ImGui::GetStyle().FramePadding.x, std::max(0.0f, (height - ImGui::GetFontSize()) / 2)));
  ImGui::SetNextItemWidth(width);
  // The leading ## keeps the id from being drawn as a label; the visible text is placed after the
  // slider instead.
  const std::string label = "##" + std::string(id);
  (void)ImGui::SliderFloat(label.c_str(), &dragged, low, high, "%.1f");
  // True for the one frame in which the edit ends. The slider still counted as active when the
  // copy was checked above, so the copy holds the final value for the caller to read. Dragging
  // from 3.0 through 5.0 to 7.5 therefore reports once, with 7.5, and returning to 3.0 reports
  // nothing.
  const bool done = ImGui::IsItemDeactivatedAfterEdit() && dragged != shown_value;
  ImGui::PopStyleVar();
  record_item(parts, id, "slider", false, true, text);
  ImGui::SameLine();
  ImGui::AlignTextToFramePadding();
  ui::label(text);
  return done;
}

// ---- the custom-pen editor of "Manage pens…"

void pen_editor(const RibbonParts& parts, float z) {
  // An item without height that only holds the popup open to a width of 265 points at scale 1.
  ImGui::Dummy(ImVec2(265 * z, 0));
  ImFont* bold = interface_family_font("ui-bold");
  // Without a bold face the current font is pushed again, so that the pop below always has a
  // matching push.
  ImGui::PushFont(bold != nullptr ? bold : ImGui::GetFont());
  ui::label(ui::tr("Custom pen"));
  ImGui::PopFont();
  std::string& name = parts.ribbon.pen.name;
  char buf[48 * 4 + 1] = {};
  // copy writes no terminator. The buffer starts zeroed and at most 192 of its 193 bytes are
  // filled, so the last zero ends the text.
  name.copy(buf, std::min(name.size(), sizeof buf - 1));
  ImGui::SetNextItemWidth(240 * z);
  const ui::ShownText hint = ui::tr("Name this pen");
  const std::string hint_text = shown(hint);
  // The name lives in the ribbon's state between frames; the buffer is rebuilt from it each frame
  // and written back only when the field reports an edit.
  if (input_text_in_faces("##pen_name", hint_text.c_str(), buf, sizeof buf)) name = buf;
  record_item(parts, "pens.name", "field", false, true, hint);
  // The parameters double as the permission: when none can be made for this name, the button is
  // disabled and is recorded as disabled too.
  const std::optional<JsonValue> add = pen_add_params(parts.engine, name);
  ImGui::BeginDisabled(!add);
  const ui::ShownText save = ui::tr("Save as new");
  const bool saved = ui::button(save, "pens.saveAsNew");
  ImGui::EndDisabled();
  record_item(parts, "pens.saveAsNew", "button", false, add.has_value(), save);
  if (saved && add) {
    parts.commands.execute_and_report("draw.penAdd", *add);
    ImGui::CloseCurrentPopup();
  }
  // The same test decides whether Update and Delete exist at all. Without parameters for an update
  // the editor ends here, with just the name field and the save button.
  const std::optional<JsonValue> update = pen_update_params(parts.engine, name);
  if (!update) return;
  ImGui::SameLine();
  const ui::ShownText update_text = ui::tr("Update");
  const bool updated = ui::button(update_text, "pens.update");
  record_item(parts, "pens.update", "button", false, true, update_text);
  ImGui::SameLine();
  const ui::ShownText delete_text = ui::tr("Delete");
  const bool deleted = ui::button(delete_text, "pens.delete");
  record_item(parts, "pens.delete", "button", false, true, delete_text);
  // The commands wait until both buttons have been submitted and recorded, so the row is complete
  // in the frame of the press as well.
  if (updated) parts.commands.execute_and_report("draw.penUpdate", *update);
  if (deleted) {
    // Asked for only on a press. If there is nothing to delete no command is sent, yet the popup
    // still closes below.
    if (const std::optional<JsonValue> gone = pen_delete_params(parts.engine))
      parts.commands.execute_and_report("draw.penDelete", *gone);
  }
  if (updated || deleted) ImGui::CloseCurrentPopup();
}

// ---- the colour: preset swatches over the toolkit's picker

void colour_swatches(const RibbonParts& parts, const PenStyle& style, float z) {
  // Lays the presets out in one row of squares. The square whose text equals the style's colour
  // gets the accent border, twice as thick; pressing it sends nothing and leaves the popup open.
  const float side = 15 * z;
  bool first = true;
  for (std::string_view hex : kPenColours) {
    if (!first) ImGui::SameLine(0, 3 * z);
    first = false;
    const bool on = style.color == hex;
    // Each square uses the same item name, so the colour's text is pushed as a scope to keep their
    // ids apart.
    ImGui::PushID(std::string(hex).c_str());
    const ImVec2 a = ImGui::GetCursorScreenPos();
    const bool pressed = ImGui::InvisibleButton("swatch", ImVec2(side, side));
    ImDrawList* dl = ImGui::GetWindowDrawList();
    dl->AddRectFilled(a, ImVec2(a.x + side, a.y + side), colour_of(hex), 2.0f);
    const Palette& pal = Palette::of(effective_dark(parts.ui, parts.display));
    dl->AddRect(a, ImVec2(a.x + side, a.y + side), paint_colour(on ? pal.accent : pal.input_border), 2.0f, 0,
                on ? 2.0f : 1.0f);
    const ui::ShownText code = ui::as_is(std::string(hex), ui::AsIs::Code);
    ui::item_tooltip(code);
    record_item(parts, "pens.color." + std::string(hex), "button", on, true, code);
    ImGui::PopID();
    if (pressed && !on) {
      // Copies the style first, so that the kind and width go along with the new colour.
      PenStyle next = style;
      next.color = std::string(hex);
      send_style(parts, next);
      ImGui::CloseCurrentPopup();
    }
  }
}

// One of the tab's combos: opened by its picker's request (a keytip or the
// control channel) as by a click, reported as the open drop-down; its list
// takes the drop-down keys (Escape closes it). The list ends with the object.
std::unique_ptr<ComboList> pens_combo(RibbonPaint& p, std::string_view picker, std::string_view id,
                                      const ui::ShownText& preview, std::size_t rows,
                                      std::optional<std::size_t> chosen) {
  // The request is taken before the list object is built, since building it is what begins the
  // list. An empty picker name means that this combo has no request to answer.
  if (!picker.empty() && take_open_request(p.parts, picker)) open_combo_list(id);
  auto list = std::make_unique<ComboList>(id, preview, rows, chosen);
  // Tests the list itself, not the pointer, which is never null here. Callers ask the same
  // question before they submit rows.
  if (*list) p.parts.ribbon.open_menu = std::string(id);
  return list;
}

// The active colour's swatch opens the presets and the toolkit's picker; a
// colour dragged in the picker follows the pointer and is sent once, when
// it is let go.
void colour_button(RibbonPaint& p, const PenStyle& style) {
  const RibbonParts& parts = p.parts;
  const float z = p.z;
  const float h = ImGui::GetFrameHeight(), w = 30 * z;
  const ImVec2 a = ImGui::GetCursorScreenPos();
  const bool pressed = ImGui::InvisibleButton("pen_colour", ImVec2(w, h));
  const ImU32 current = colour_of(style.color);
  p.dl->AddRectFilled(a, ImVec2(a.x + w, a.y + h), current, 3.0f * z);
  p.dl->AddRect(a, ImVec2(a.x + w, a.y + h), paint_colour(p.pal.border), 3.0f * z, 0, 1.0f);
  ui::item_tooltip(ui::tr("More Colors\xE2\x80\xA6"));
  record_item(parts, "pens.colorPicker", "button", false, true, ui::tr("Color"));
  // Taken while the colour button is still the last item; the popup is placed against it further
  // down, after other calls may have changed that.
  const Rect anchor = last_item_rect();
  if (pressed || take_open_request(parts, "draw.penColor")) toggle_popup("pen_colour_picker");
  float* picked = parts.ribbon.pen.colour_drag;
  bool& editing = parts.ribbon.pen.colour_editing;
  // Between edits the picker is reloaded from the style's colour. During an edit it keeps its own
  // channels, because the style does not change until the colour is sent, and a reload would undo
  // the drag.
  if (!editing) {
    const ImVec4 c = ImGui::ColorConvertU32ToFloat4(current);
    picked[0] = c.x;
    picked[1] = c.y;
    picked[2] = c.z;
  }
  if (begin_ribbon_popup(p, "pen_colour_picker", anchor)) {
    colour_swatches(parts, style, z);
    ImGui::SetNextItemWidth(200 * z);
    // The picker returns true in a frame where the colour changed. That only marks an edit as
    // running; the command is left to the check after the popup.
    if (ImGui::ColorPicker3("##pen_colour", picked,
                            ImGuiColorEditFlags_NoSidePreview | ImGuiColorEditFlags_NoInputs |
                                ImGuiColorEditFlags_NoAlpha | ImGuiColorEditFlags_PickerHueBar)) {
      editing = true;
    }
    record_item(parts, "pens.colorPicker.area", "custom", false, true, ui::tr("More Colors\xE2\x80\xA6"));
    end_ribbon_popup(p);
  }
  // Stands outside the popup's block, so an edit is still finished if the popup closes in the
  // meantime. It ends once the left button is up and no item is held, which turns a long drag into
  // one command.
  if (editing && !ImGui::IsMouseDown(ImGuiMouseButton_Left) && !ImGui::IsAnyItemActive()) {
    editing = false;
    const std::string hex = hex_of_channels(picked[0], picked[1], picked[2]);
    // The channels are compared as text, so a drag that ends on the starting colour sends nothing.
    if (hex != style.color) {
      PenStyle next = style;
      next.color = hex;
      send_style(parts, next);
    }
  }
}

}  // namespace

// Checks the stored ink colour before the tab uses it. With no colour set, or one the check
// returns unchanged, nothing happens. Otherwise the replacement is written straight to the engine,
// without a command, and a message is raised only when the check asks for one.
void start_draw_tab(RibbonPaint& p) {
  const RibbonParts& parts = p.parts;
  if (!parts.engine.ink_color) return;
  const PenColourCheck checked = check_pen_colour(*parts.engine.ink_color);
  if (checked.colour == *parts.engine.ink_color) return;
  parts.engine.ink_color = checked.colour;
  if (checked.message)
    parts.messages.message_box = MessageBox{"YXO Sheets", std::string(kInvalidPenColourMessage)};
}

// The tool's width follows its widest caption line plus 8 points, with a floor of 74. At scale 1,
// a line of 80 gives 88, while a line of 60 would give 68 and so gets 74. It measures with the
// caption size that draw_ink_tool paints with, so the two must stay in step.
float ink_tool_width(const RibbonPaint& p, const UiAction& action) {
  const std::string all(caption_text(action_label(action)).shown());
  float widest = 0;
  for (std::string_view line : caption_lines(all)) {
    widest = std::max(widest, ImGui::GetFont()->CalcTextSizeA(kInkToolCaptionPoints * p.z, FLT_MAX, 0, line.data(),
                                                              line.data() + line.size()).x);
  }
  return std::max(74 * p.z, widest + 8 * p.z);
}

void draw_ink_tool(RibbonPaint& p, const RibbonRow& row, const UiAction& action, const Rect& r) {
  const RibbonParts& parts = p.parts;
  const float z = p.z;
  // A tool that stays on (the eraser) is lit while it is on, and carries no badge of its own.
  const bool stays_on = action.checked != nullptr;
  // The first half guards the call: an action without a checked function is a plain button and is
  // never selected.
  const bool selected = stays_on && action.checked(ribbon_scene(parts));
  ImGui::SetCursorScreenPos(ImVec2(r.x, r.y));
  // The id is passed as a begin and an end because a string_view need not be zero-terminated.
  ImGui::PushID(row.action.data(), row.action.data() + row.action.size());
  const bool clicked = ImGui::InvisibleButton("tool", ImVec2(r.w, r.h));
  // Read right after the button, while it is still the last item, and kept for the fill and the
  // tooltip later.
  const bool hovered = ImGui::IsItemHovered();
  ImGui::PopID();
  const ImVec2 a(r.x, r.y), b(r.x + r.w, r.y + r.h);
  // Painted before the icon and the caption so that it lies beneath them. Selected wins over
  // hovered when both hold.
  if (selected || hovered) p.dl->AddRectFilled(a, b, paint_colour(selected ? p.pal.pressed : p.pal.hover), 4 * z);
  // The toolkit strokes a 1-point rectangle half a point inside its corners: inside the button.
  if (selected) p.dl->AddRect(a, b, paint_colour(p.pal.accent), 4 * z, 0, 1.0f);
  const std::uint32_t text = paint_colour(p.pal.text);
  DrawListIconPainter painter(p.dl);
  const float cx = r.x + r.w / 2, side = 24 * z;
  paint_icon(painter, IconRect{cx - side / 2, r.y + 16 * z - side / 2, side, side}, action.icon.value_or(Icon::Pen),
             icon_colour(text));
  const std::string label = action_label(action);
  const ui::ShownText caption = caption_text(label);
  // Kept in a named string because the lines are string_views, which do not own their characters.
  const std::string all(caption.shown());
  const std::vector<std::string_view> lines = caption_lines(all);
  ImFont* font = ImGui::GetFont();
  const float size = kInkToolCaptionPoints * z;
  // Line centres are 12 points apart. One line is centred at 48; two lie at 42 and 54, so the pair
  // is centred at 48 as well.
  const float first = r.y + (lines.size() == 1 ? 48 : 42) * z;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const ImVec2 ts = font->CalcTextSizeA(size, FLT_MAX, 0, lines[i].data(), lines[i].data() + lines[i].size());
    const float cy = first + 12 * z * static_cast<float>(i);
    ui::text_at(p.dl, font, size, cx - ts.x / 2, cy - ts.y / 2, text, ui::reshown(caption, std::string(lines[i])));
  }
  if (hovered) control_tooltip(action);
  const std::string name = caption_on_one_line(all);
  record_named_control(parts.ribbon, row.action, "button", r, selected, true, name);
  if (!stays_on) {
    // The string has to outlive the call below, since the array holds only a view of it.
    const std::string own = keytip_id(action);
    const std::string_view ids[] = {own};
    control_badge(p, ids, r.x + r.w / 2, r.y + r.h);
  }
  // Runs last, so the whole button is painted from the state read at the top.
  if (clicked) parts.commands.run_ribbon_action(row.action);
}

// Places the built-in pens side by side, each with its own tile width, and does not wrap. The
// pen's untranslated name serves as id and lookup key, the translated one as caption.
void draw_pen_gallery(RibbonPaint& p, const RibbonRow&, const UiAction&, const Rect& r) {
  const RibbonParts& parts = p.parts;
  const float z = p.z;
  float x = r.x;
  for (const BuiltInPen& pen : kBuiltInPens) {
    const bool selected = built_in_pen_selected(parts.engine, pen);
    const std::string name(pen.name);
    ImGui::PushID(name.c_str());
    const ImVec2 a(x, r.y);
    const float w = pen.tile_width * z, h = 35 * z;
    // The next tile's left edge is settled now, as this tile's is already in a: a tile 60 wide at
    // scale 1 puts the next one 64 further right.
    x += w + 4 * z;
    ImGui::SetCursorScreenPos(a);
    const bool pressed = ImGui::InvisibleButton("tile", ImVec2(w, h));
    const bool hovered = ImGui::IsItemHovered();
    ImDrawList* dl = p.dl;
    if (selected || hovered)
      dl->AddRectFilled(a, ImVec2(a.x + w, a.y + h), paint_colour(selected ? p.pal.pressed : p.pal.hover), 4.0f * z);
    if (selected) dl->AddRect(a, ImVec2(a.x + w, a.y + h), paint_colour(p.pal.accent), 4.0f * z, 0, 1.0f);
    // The pen itself, drawn in its ink: a slanted barrel and its nib.
    const ImU32 ink = colour_of(pen.color);
    const ImVec2 c(a.x + w / 2, a.y + 11 * z);
    // The pen slants from its tip at the lower left to its end at the upper right. The barrel
    // starts 2.5 points in from the tip, so its thick stroke leaves the point to the triangle.
    const ImVec2 nib(c.x - 6 * z, c.y + 6 * z), back(c.x + 6 * z, c.y - 6 * z);
    dl->AddLine(ImVec2(nib.x + 2.5f * z, nib.y - 2.5f * z), back, ink, 4.5f * z);
    dl->AddTriangleFilled(nib, ImVec2(nib.x + 1.0f * z, nib.y - 4.2f * z), ImVec2(nib.x + 4.2f * z, nib.y - 1.0f * z), ink);
    if (pen.name == "Galaxy") {
      // Sparks of the galaxy effect along the barrel.
      for (const auto& [dx, dy] : {std::pair{2.0f, -5.0f}, {-4.0f, 1.0f}, {5.0f, 1.5f}})
        dl->AddCircleFilled(ImVec2(c.x + dx * z, c.y + dy * z), 1.1f * z, packed_colour(fixed_colours::kPenSparkle));
    }
    const ui::ShownText caption = ui::tr(name);
    ImFont* font = ImGui::GetFont();
    const float size = 14 * z;
    const ImVec2 ts = font->CalcTextSizeA(size, FLT_MAX, 0, std::string(caption.shown()).c_str());
    ui::text_at(dl, font, size, a.x + (w - ts.x) / 2, a.y + h - 6 * z - ts.y / 2, paint_colour(p.pal.text), caption);
    if (hovered) ui::tooltip(ui::as_is(shown(caption) + " \xC2\xB7 " + std::string(pen.color), ui::AsIs::Name));
    record_named_control(parts.ribbon, "pens.tile." + name, "button", Rect{a.x, a.y, w, h}, selected, true,
                         shown(ui::tr_args("{pen} ink", {{"pen", shown(caption)}})));
    ImGui::PopID();
    if (pressed) {
      // One pen may take several commands, run in the order listed. Pressing the tile that is
      // already selected sends them again.
      for (auto& [id, params] : built_in_pen_commands(parts.engine, pen))
        parts.commands.execute_and_report(id, std::move(params));
    }
  }
}

// Adds up the row that draw_custom_pens lays out: label, combo of 140 points, button with its
// padding, and the two gaps between them. A change to that row has to be made here too.
float custom_pens_width(float z) {
  const ImGuiStyle& style = ImGui::GetStyle();
  return ui::text_width(ui::tr("Custom pen")) + style.ItemSpacing.x + 140 * z + style.ItemSpacing.x +
         ui::text_width(ui::tr("Manage pens\xE2\x80\xA6")) + 2 * style.FramePadding.x;
}

void draw_custom_pens(RibbonPaint& p, const RibbonRow&, const UiAction&, const Rect& r) {
  const RibbonParts& parts = p.parts;
  const float z = p.z;
  start_row(r);
  const std::vector<SavedPen> pens = saved_pens(parts.engine);
  const ui::ShownText label = ui::tr("Custom pen");
  row_label(label);
  bool any_active = false;
  for (const SavedPen& pen : pens) any_active = any_active || pen.active;
  const std::string caption = active_pen_caption(parts.engine);
  const ui::ShownText closed = any_active ? ui::as_is(caption, ui::AsIs::Name) : ui::tr("Built-in brush");
  ImGui::SetNextItemWidth(140 * z);
  // Row 0 is the built-in brush and saved pen i is row i + 1, so the third pen sits in row 3. The
  // same shift is used when the rows are submitted.
  std::optional<std::size_t> active_row = any_active ? std::nullopt : std::optional<std::size_t>(0);
  for (std::size_t i = 0; i < pens.size(); ++i)
    if (pens[i].active) active_row = i + 1;
  std::unique_ptr<ComboList> open =
      pens_combo(p, "draw.customPen", "draw_custom_pen", closed, pens.size() + 1, active_row);
  record_item(parts, "pens.customPen", "combo", false, true, label);
  if (*open) {
    note_open_window(parts.ribbon);
    const ui::ShownText builtin = ui::tr("Built-in brush");
    // Choosing the built-in brush matters only while a saved pen is active; otherwise the choice
    // sends nothing.
    if (open->row(0, builtin, "pen.builtin") && any_active)
      parts.commands.execute_and_report("draw.penDeselect", JsonValue::object());
    record_item(parts, "pens.customPen.builtin", "menuEntry", !any_active, true, builtin);
    for (std::size_t i = 0; i < pens.size(); ++i) {
      const SavedPen& pen = pens[i];
      // Colours just the dot before the entry with the pen's own ink. The pop comes before the
      // row, which keeps the normal text colour.
      ImGui::PushStyleColor(ImGuiCol_Text, colour_of(pen.color));
      ui::label(ui::as_is("\xE2\x97\x8F", ui::AsIs::Symbol));
      ImGui::PopStyleColor();
      ImGui::SameLine();
      const ui::ShownText entry = ui::as_is(pen.name + " \xC2\xB7 " + pen.kind, ui::AsIs::Name);
      if (open->row(i + 1, entry, "pen." + std::to_string(pen.id)) && !pen.active) {
        // Also puts the chosen pen's name into the editor's field, so Manage pens opens with it.
        parts.ribbon.pen.name = pen.name;
        JsonValue params = JsonValue::object();
        params.set("id", pen.id);
        parts.commands.execute_and_report("draw.penSelect", std::move(params));
      }
      record_item(parts, "pens.customPen." + pen.name, "menuEntry", pen.active, true, entry);
    }
  }
  // Ends the list before the next control; otherwise the button would be submitted while the list
  // is still the current window.
  open.reset();
  ImGui::SameLine();
  const ui::ShownText manage = ui::tr("Manage pens\xE2\x80\xA6");
  const bool pressed = ui::button(manage, "pens.manage");
  record_item(parts, "pens.manage", "menu", false, true, manage);
  const Rect anchor = last_item_rect();
  if (pressed) toggle_popup("draw_manage_pens");
  if (begin_ribbon_popup(p, "draw_manage_pens", anchor)) {
    pen_editor(parts, z);
    end_ribbon_popup(p);
  }
}

namespace {

// The closed effect list wide enough for its longest preview, "Effect:
// Rainbow" and its translations, never narrower than 110 points.
float effect_combo_width(float z) {
  float w = 110 * z;
  // Room beside the text: a square arrow button of the frame's height, and the padding on both
  // sides.
  const float around = ImGui::GetFrameHeight() + 2 * ImGui::GetStyle().FramePadding.x;
  for (const auto& [name, caption] : kInkEffects) {
    const ui::ShownText preview = ui::tr_args("Effect: {effect}", {{"effect", shown(ui::tr(caption))}});
    w = std::max(w, ui::text_width(preview) + around);
  }
  return w;
}

}  // namespace

// Has to match the row in draw_brush_choice: label, tool combo of 110 points, effect combo and two
// gaps.
float brush_choice_width(float z) {
  const ImGuiStyle& style = ImGui::GetStyle();
  return ui::text_width(ui::tr("Tool")) + style.ItemSpacing.x + 110 * z + style.ItemSpacing.x + effect_combo_width(z);
}

void draw_brush_choice(RibbonPaint& p, const RibbonRow&, const UiAction&, const Rect& r) {
  const RibbonParts& parts = p.parts;
  const float z = p.z;
  start_row(r);
  const PenStyle style = current_pen_style(parts.engine);
  const ui::ShownText label = ui::tr("Tool");
  row_label(label);
  ImGui::SetNextItemWidth(110 * z);
  // Stays empty when the style's kind is not in the table, and then no row is marked as chosen.
  std::optional<std::size_t> kind_row;
  for (std::size_t i = 0; i < std::size(kBrushKinds); ++i)
    if (kBrushKinds[i].first == style.kind) kind_row = i;
  std::unique_ptr<ComboList> open = pens_combo(p, "draw.brush", "draw_brush_family", ui::tr(brush_kind_label(style.kind)),
                                               std::size(kBrushKinds), kind_row);
  record_item(parts, "pens.tool", "combo", false, true, label);
  if (*open) {
    note_open_window(parts.ribbon);
    for (std::size_t i = 0; i < std::size(kBrushKinds); ++i) {
      const auto& [kind, caption] = kBrushKinds[i];
      const ui::ShownText entry = ui::tr(caption);
      if (open->row(i, entry, kind) && style.kind != kind) {
        PenStyle next = style;
        next.kind = std::string(kind);
        send_style(parts, next);
      }
      record_item(parts, "pens.tool." + std::string(kind), "menuEntry", style.kind == kind, true, entry);
    }
  }
  open.reset();
  ImGui::SameLine();
  const std::string current = active_effect_name(parts.engine);
  ImGui::SetNextItemWidth(effect_combo_width(z));
  const ui::ShownText closed = ui::tr_args("Effect: {effect}", {{"effect", shown(ui::tr(ink_effect_label(current)))}});
  std::optional<std::size_t> effect_row;
  for (std::size_t i = 0; i < std::size(kInkEffects); ++i)
    if (kInkEffects[i].first == current) effect_row = i;
  // Unlike the tool list this one needs no reset: nothing follows it on the row, so it ends when
  // the function returns.
  std::unique_ptr<ComboList> effects = pens_combo(p, {}, "draw_ink_effect", closed, std::size(kInkEffects), effect_row);
  record_item(parts, "pens.effect", "combo", false, true, ui::tr("Effect"));
  if (*effects) {
    note_open_window(parts.ribbon);
    for (std::size_t i = 0; i < std::size(kInkEffects); ++i) {
      const auto& [name, caption] = kInkEffects[i];
      const ui::ShownText entry = ui::tr(caption);
      // Effects go through a command of their own and leave the PenStyle alone.
      if (effects->row(i, entry, name) && current != name)
        parts.commands.execute_and_report("draw.effectSelect", effect_select_params(name));
      record_item(parts, "pens.effect." + std::string(name), "menuEntry", current == name, true, entry);
    }
  }
}

void draw_pen_colour_and_size(RibbonPaint& p, const RibbonRow&, const UiAction&, const Rect& r) {
  const RibbonParts& parts = p.parts;
  const float z = p.z;
  start_row(r);
  const PenStyle style = current_pen_style(parts.engine);
  colour_button(p, style);
  ImGui::SameLine(0, 8 * z);
  if (let_go_slider(parts, "pens.size", ui::tr("Size"), parts.ribbon.pen.size_drag, style.width, 0.5f, 40.0f,
                    135 * z, std::min(24 * z, r.h))) {
    PenStyle next = style;
    next.width = parts.ribbon.pen.size_drag;
    send_style(parts, next);
  }
}

void draw_texture_choice(RibbonPaint& p, const RibbonRow&, const UiAction&, const Rect& r) {
  const RibbonParts& parts = p.parts;
  const float z = p.z;
  start_row(r);
  const engine::Engine& e = parts.engine;
  // A copy, so the list below is drawn from one state even if choosing a row changes the engine.
  const std::optional<std::string> active = e.brush_texture;
  const float scale = texture_scale_shown(e);
  const std::vector<TextureChoice> textures = texture_choices(e);
  // An active id may be absent from the choices. The closed combo then reads None, but no row is
  // marked, and the None entry still counts as a change and can be chosen.
  const bool known = active && std::any_of(textures.begin(), textures.end(),
                                           [&](const TextureChoice& t) { return t.id == *active; });
  const std::string name = known ? active_texture_caption(e) : shown(ui::tr("None"));
  const ui::ShownText closed = ui::tr_args("Texture: {texture}", {{"texture", name}});
  // Wide enough for the closed text beside the arrow (short of the group's
  // room, with the scale slider after it when a texture is chosen).
  const float room = r.w - (active ? 108 * z : 0);
  const float fitting = ui::text_width(closed) + 2 * ImGui::GetStyle().FramePadding.x + ImGui::GetFrameHeight() + 2;
  ImGui::SetNextItemWidth(std::max(115 * z, std::min(fitting, room)));
  std::optional<std::size_t> texture_row = active ? std::nullopt : std::optional<std::size_t>(0);
  for (std::size_t i = 0; i < textures.size(); ++i)
    if (active == textures[i].id) texture_row = i + 1;
  std::unique_ptr<ComboList> open =
      pens_combo(p, "draw.texture", "draw_brush_texture", closed, textures.size() + 1, texture_row);
  record_item(parts, "pens.texture", "combo", false, true, ui::tr("Texture"));
  if (*open) {
    note_open_window(parts.ribbon);
    const ui::ShownText none = ui::tr("None");
    if (open->row(0, none, "texture.none") && active)
      parts.commands.execute_and_report("draw.textureSelect", texture_select_params(std::nullopt, scale));
    record_item(parts, "pens.texture.none", "menuEntry", !active, true, none);
    for (std::size_t i = 0; i < textures.size(); ++i) {
      const TextureChoice& t = textures[i];
      const bool on = active == t.id;
      const ui::ShownText entry = ui::as_is(t.name, ui::AsIs::Name);
      if (open->row(i + 1, entry, "texture." + t.id) && !on)
        parts.commands.execute_and_report("draw.textureSelect", texture_select_params(t.id, scale));
      record_item(parts, "pens.texture." + t.name, "menuEntry", on, true, entry);
    }
  }
  open.reset();
  // Asks the engine again instead of the copy above, because choosing None in this same frame may
  // already have cleared the texture.
  if (!parts.engine.brush_texture) return;
  ImGui::SameLine(0, 8 * z);
  if (let_go_slider(parts, "pens.textureScale", ui::tr("Scale"), parts.ribbon.pen.texture_scale_drag, scale,
                    0.1f, 10.0f, 100 * z, std::min(24 * z, r.h))) {
    parts.commands.execute_and_report(
        "draw.textureSelect",
        texture_select_params(parts.engine.brush_texture, parts.ribbon.pen.texture_scale_drag));
  }
}

void draw_texture_actions(RibbonPaint& p, const RibbonRow&, const UiAction&, const Rect& r) {
  const RibbonParts& parts = p.parts;
  start_row(r);
  const ui::ShownText import_text = ui::tr("Import texture\xE2\x80\xA6");
  const bool import = ui::button(import_text, "pens.textureImport");
  record_item(parts, "pens.textureImport", "button", false, true, import_text);
  if (import) parts.commands.run_command("drawTextureImport", JsonValue::object());
  // Removal is offered only while a texture is active, which is also what allows the id to be
  // dereferenced below.
  if (!parts.engine.brush_texture) return;
  ImGui::SameLine();
  const ui::ShownText remove_text = ui::tr("Remove texture");
  const bool remove = ui::button(remove_text, "pens.textureRemove");
  record_item(parts, "pens.textureRemove", "button", false, true, remove_text);
  if (remove) {
    JsonValue params = JsonValue::object();
    params.set("id", *parts.engine.brush_texture);
    parts.commands.execute_and_report("draw.textureRemove", std::move(params));
  }
}

}  // namespace tabloom::gui
