// The dialog bodies' shared toolkit helpers.
#include "gui/shell/internal/dialog_widgets.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/unicode.h"
#include "gui/dialogs/host/internal/drawn_controls.h"
#include "gui/shell/internal/fonts.h"
#include "gui/shell/internal/widgets.h"

namespace tabloom::gui {

// Draws the fields, buttons and notes that dialog bodies share, and works out the widths and
// heights they are laid out with. A text box goes through edit_text, which copies the caller's
// string into a buffer, lets the toolkit edit it, copies a change back and then notes the box as a
// field. One kept box and its text carry over between frames: they are compared before the box is
// drawn and updated after it. The noting and marking helpers read the toolkit's last item, so they
// must run before another item is drawn.
std::string value_as_text(const core::json::JsonValue* v) {
  if (v == nullptr || v->is_null()) return {};
  // A string comes back bare, without the quotes its JSON form has; a number such as 12 becomes
  // "12".
  return v->is_string() ? v->as_string() : core::json::to_string(*v);
}

namespace {

// The box that had the keyboard in the last frame and its text then.
ImGuiID g_kept_box = 0;
std::string g_kept_text;

// Puts the caller's text, set from outside, into the toolkit's copy.
int put_set_text(ImGuiInputTextCallbackData* data) {
  const std::string& text = *static_cast<const std::string*>(data->UserData);
  // While a box is active the toolkit edits its own copy and ignores the caller's buffer, so new
  // text has to be put in from inside the callback.
  data->DeleteChars(0, data->BufTextLen);
  data->InsertChars(0, text.data(), text.data() + text.size());
  // The cursor goes to the end with nothing selected, since the old positions belonged to the
  // replaced text.
  data->CursorPos = data->SelectionStart = data->SelectionEnd = data->BufTextLen;
  return 0;
}

}  // namespace

// True only for the box that last held the keyboard, when values were set and its text differs
// from the text kept then. The id is hashed with the current id stack, so call this where the box
// itself is drawn.
bool box_text_set_outside(const char* id, std::string_view text) {
  return dialog_values_were_set() && g_kept_box != 0 && g_kept_box == ImGui::GetID(id) && g_kept_text != text;
}

void keep_box_text(const char* id, std::string_view text) {
  const ImGuiID box = ImGui::GetID(id);
  if (ImGui::IsItemActive()) {
    g_kept_box = box;
    // A box without the keyboard clears the record only if it is its own, so the boxes drawn after
    // the active one leave it alone.
    g_kept_text = std::string(text);
  } else if (g_kept_box == box) {
    g_kept_box = 0;
  }
}

bool edit_text(const char* id, std::string& text, float width, bool multiline, bool masked, const ui::ShownText* hint,
               int rows, bool enter_ends) {
  // The zero fill ends the string and leaves room for 4095 more bytes. The buffer is rebuilt on
  // each call, so that room is counted from the current length.
  std::vector<char> buffer(text.size() + 4096, '\0');
  text.copy(buffer.data(), text.size());
  note_wanted_glyphs(text);  // the toolkit draws the field's text itself
  // This must be asked before the box is drawn, because keep_box_text below overwrites the record
  // it compares with.
  const ImGuiInputTextFlags reload = box_text_set_outside(id, text) ? ImGuiInputTextFlags_CallbackAlways : 0;
  ImGuiInputTextCallback put = reload != 0 ? put_set_text : nullptr;
  void* set_text = &text;
  bool changed = false;
  if (multiline) {
    changed = input_lines_in_faces(id, buffer.data(), buffer.size(), width,
                                   ImGui::GetTextLineHeight() * static_cast<float>(rows) + 8,
                                   reload | (enter_ends ? ImGuiInputTextFlags_CtrlEnterForNewLine : 0), put,
                                   set_text);
  } else {
    ImGui::SetNextItemWidth(width);
    const ImGuiInputTextFlags flags = (masked ? ImGuiInputTextFlags_Password : 0) | reload;
    if (hint != nullptr) {
      const std::string shown(hint->shown());
      changed = input_text_in_faces(id, shown.c_str(), buffer.data(), buffer.size(), flags, put, set_text);
      // The toolkit shows the hint only in an empty box, so only then does it count as drawn.
      if (text.empty()) i18n::note_drawn(*hint);
    } else {
      changed = input_text_in_faces(id, nullptr, buffer.data(), buffer.size(), flags, put, set_text);
    }
  }
  if (changed) text = buffer.data();
  // Kept after the copy back, so that the user's own typing is not taken for an outside change in
  // the next frame.
  keep_box_text(id, text);
  note_text_field(text, masked && !multiline, hint);
  return changed;
}

namespace {

// The item just drawn as a field of the open dialog, where a click would
// reach it (its centre inside what is shown).
void note_field_item(DialogControl::Kind kind, std::string_view value, std::string_view hint) {
  const ImVec2 at = ImGui::GetItemRectMin(), size = ImGui::GetItemRectSize();
  const ImVec2 centre(at.x + size.x / 2, at.y + size.y / 2);
  if (!ImGui::IsRectVisible(centre, ImVec2(centre.x + 1, centre.y + 1))) return;
  note_dialog_field(kind, value, at.x, at.y, size.x, size.y, ImGui::IsItemFocused() || ImGui::IsItemActive(), hint);
}

}  // namespace

void note_text_field(std::string_view text, bool masked, const ui::ShownText* hint) {
  const std::string hint_text = hint != nullptr ? std::string(hint->shown()) : std::string();
  if (!masked) {
    note_field_item(DialogControl::Kind::TextField, text, hint_text);
    return;
  }
  // What the box shows of a password: a bullet for each character.
  std::string bullets;
  // UTF-8 continuation bytes (10xxxxxx) add nothing: "é" is the two bytes C3 A9 and gives one
  // bullet.
  for (const char c : text) bullets += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? "\u2022" : "";
  note_field_item(DialogControl::Kind::TextField, bullets, hint_text);
}

namespace {

// The words a drag box shows beside its number: its format without the
// number's conversion ("end row %d" reads "end row").
std::string format_words(std::string_view format) {
  const std::size_t at = format.find('%');
  if (at == std::string_view::npos) return std::string(core::trim_white_space(format));
  // From here the scan passes flags, width and precision up to the conversion letter: in "%.1f pt"
  // it stops at the f, leaving "pt".
  std::size_t end = at + 1;
  while (end < format.size() && std::string_view("diuxXfFeEgG").find(format[end]) == std::string_view::npos) ++end;
  const std::string before(core::trim_white_space(format.substr(0, at)));
  // The clamp keeps substr in range when the conversion letter ends the format or none is found.
  const std::string after(core::trim_white_space(format.substr(std::min(end + 1, format.size()))));
  return before.empty() || after.empty() ? before + after : before + " " + after;
}

}  // namespace

bool drag_int(const char* id, int* value, float speed, int min, int max, const char* format, int flags) {
  const bool changed = ImGui::DragInt(id, value, speed, min, max, format, flags);
  char shown[64];
  // Formatted after the drag, so the noted value is this frame's; text over 63 characters is cut.
  // The format must take an int, as the toolkit uses it too.
  std::snprintf(shown, sizeof shown, format, *value);
  note_field_item(DialogControl::Kind::DragBox, shown, format_words(format));
  return changed;
}

bool drag_double(const char* id, double* value, float speed, const char* format) {
  // The two null bounds leave the value without limits.
  const bool changed = ImGui::DragScalar(id, ImGuiDataType_Double, value, speed, nullptr, nullptr, format);
  char shown[64];
  std::snprintf(shown, sizeof shown, format, *value);
  note_field_item(DialogControl::Kind::DragBox, shown, format_words(format));
  return changed;
}

// The false turns key repeat off, so a held key counts once. Key values must equal the toolkit's
// key numbers.
bool key_pressed(Key key) { return ImGui::IsKeyPressed(static_cast<int>(key), false); }

void focus_mark_on_item() {
  const ImVec2 min = ImGui::GetItemRectMin(), max = ImGui::GetItemRectMax();
  // Drawn two pixels outside the item straight into the window's draw list, so it takes no room in
  // the layout.
  ImGui::GetWindowDrawList()->AddRect(ImVec2(min.x - 2, min.y - 2), ImVec2(max.x + 2, max.y + 2),
                                      ImGui::GetColorU32(ImGuiCol_NavHighlight), 4.0f, 0, 2.0f);
}

void strong_text(const ui::ShownText& text) {
  ui::label(text);
  // The default font has no bold face: a second pass one pixel over thickens it.
  const ImVec2 at = ImGui::GetItemRectMin();
  ui::text_at(ImGui::GetWindowDrawList(), at.x + 1, at.y, ImGui::GetColorU32(ImGuiCol_Text), text);
}

namespace {

ImVec4 widget_colour(Rgba c) {
  return ImVec4(static_cast<float>(c.r) / 255.0f, static_cast<float>(c.g) / 255.0f, static_cast<float>(c.b) / 255.0f,
                static_cast<float>(c.a) / 255.0f);
}

}  // namespace

bool primary_button(const Palette& p, const ui::ShownText& text, std::string_view id) {
  ImGui::PushStyleColor(ImGuiCol_Button, widget_colour(p.accent_soft));
  ImGui::PushStyleColor(ImGuiCol_ButtonHovered, widget_colour(p.hover));
  ImGui::PushStyleColor(ImGuiCol_ButtonActive, widget_colour(p.pressed));
  ImGui::PushStyleColor(ImGuiCol_Border, widget_colour(p.accent));
  ImGui::PushStyleColor(ImGuiCol_Text, widget_colour(p.text));
  const bool pressed = ui::button(text, id);
  // The count must match the five pushes above, or the colours leak into later widgets.
  ImGui::PopStyleColor(5);
  return pressed;
}

void alert_text(const Palette& p, const ui::ShownText& text, bool strong) {
  ImGui::PushStyleColor(ImGuiCol_Text, widget_colour(p.notices.danger));
  if (strong) {
    // Both passes of strong_text fall inside the pushed colour, so the thickened text is
    // danger-coloured throughout.
    strong_text(text);
  } else {
    ui::label_wrapped(text, 0.0f);
  }
  ImGui::PopStyleColor();
}

void warning_note(const Palette& p, const ui::ShownText& text) {
  // The text goes on the upper channel, the box it needed under it.
  ImDrawList* dl = ImGui::GetWindowDrawList();
  // The box's size is known only once the text is laid out, yet it must lie beneath it. Splits on
  // one draw list do not nest, so nothing drawn before the merge may split it again.
  dl->ChannelsSplit(2);
  dl->ChannelsSetCurrent(1);
  const float pad = 6.0f * ImGui::GetIO().FontGlobalScale;
  ImGui::SetCursorPosX(ImGui::GetCursorPosX() + pad);
  ImGui::SetCursorPosY(ImGui::GetCursorPosY() + pad);
  ImGui::PushStyleColor(ImGuiCol_Text, widget_colour(p.text));
  ui::label_wrapped(text, ImGui::GetContentRegionMax().x - pad);
  ImGui::PopStyleColor();
  const ImVec2 a = ImGui::GetItemRectMin(), b = ImGui::GetItemRectMax();
  dl->ChannelsSetCurrent(0);
  // The box reaches the right edge of the content region, or further if the text does. That edge
  // is relative to the window, so the window's position is added to get screen coordinates.
  const ImVec2 from(a.x - pad, a.y - pad), to(std::max(b.x, ImGui::GetWindowPos().x + ImGui::GetContentRegionMax().x), b.y + pad);
  dl->AddRectFilled(from, to, ImGui::ColorConvertFloat4ToU32(widget_colour(p.notices.warning_bg)), 4.0f);
  dl->AddRect(from, to, ImGui::ColorConvertFloat4ToU32(widget_colour(p.notices.warning_border)), 4.0f);
  dl->ChannelsMerge();
  // The box itself takes no layout room; this reserves its lower padding so the next item starts
  // below it.
  ImGui::Dummy(ImVec2(0, pad));
}

void same_line_if_fits(float width, float right) {
  const float x = ImGui::GetItemRectMax().x + ImGui::GetStyle().ItemSpacing.x;
  // Both sides are screen coordinates. With the last item ending at 300, spacing 8 and right at
  // 400, a width of 80 stays on the line (388) and 100 wraps (408).
  if (x + width <= right) ImGui::SameLine();
}

void same_line_if_button_fits(const ui::ShownText& text) {
  const float width = ui::text_width(text) + 2 * ImGui::GetStyle().FramePadding.x;
  same_line_if_fits(width, ImGui::GetWindowPos().x + ImGui::GetWindowContentRegionMax().x);
}

void same_line_if_check_box_fits(const ui::ShownText& text) {
  const float width = ImGui::GetFrameHeight() + ImGui::GetStyle().ItemInnerSpacing.x + ui::text_width(text);
  same_line_if_fits(width, ImGui::GetWindowPos().x + ImGui::GetWindowContentRegionMax().x);
}

float button_column_width(std::initializer_list<ui::ShownText> labels, float points) {
  float widest = 0;
  for (const ui::ShownText& label : labels) widest = std::max(widest, ui::text_width(label));
  // With points 80 at scale 1.5 the floor is 120; a widest label of 110 with padding 8 needs 126,
  // so 126 wins.
  return std::max(points * ImGui::GetIO().FontGlobalScale, widest + 2 * ImGui::GetStyle().FramePadding.x);
}

namespace {

// Where a field starts beside a column of labels whose widest is `widest`
// wide, the labels starting where the cursor stands.
float column_past(float widest, float points) {
  // Both candidates are measured from the window's left edge, so call this while the cursor stands
  // where the labels start.
  return std::max(points * ImGui::GetIO().FontGlobalScale,
                  ImGui::GetCursorPosX() + widest + ImGui::GetStyle().ItemSpacing.x);
}

float widest_text(std::span<const ui::ShownText> labels) {
  float widest = 0;
  for (const ui::ShownText& label : labels) widest = std::max(widest, ui::text_width(label));
  return widest;
}

}  // namespace

float label_column_width(std::initializer_list<ui::ShownText> labels, float points) {
  return label_column_width(std::span<const ui::ShownText>(labels.begin(), labels.size()), points);
}

float label_column_width(std::span<const ui::ShownText> labels, float points) {
  return column_past(widest_text(labels), points);
}

float radio_column_width(std::initializer_list<ui::ShownText> labels, float points) {
  // A radio button's label starts after its round mark, so that width is added to the widest text.
  const float square = ImGui::GetFrameHeight() + ImGui::GetStyle().ItemInnerSpacing.x;
  return column_past(square + widest_text(std::span<const ui::ShownText>(labels.begin(), labels.size())), points);
}

void vertical_gap(float points) { ImGui::Dummy(ImVec2(0, points * ImGui::GetIO().FontGlobalScale)); }

float whole_rows_height(std::size_t rows, float room, float padding, std::size_t least) {
  const float spacing = ImGui::GetStyle().ItemSpacing.y;
  const float pitch = ui::selectable_row_pitch();
  // The last row has no spacing after it, hence the added spacing: room 150, padding 8, spacing 4
  // and pitch 20 give 138 / 20, so 6 rows fit.
  const float fitting = std::floor((room - 2 * padding + spacing) / pitch);
  // A room smaller than the padding gives a negative figure, which must not be converted to an
  // unsigned type.
  const std::size_t fit = fitting > 0 ? static_cast<std::size_t>(fitting) : 0;
  // The least wins over the room but not over the real row count: with 6 fitting and least 8, ten
  // rows show 8 and three rows show 3.
  const std::size_t shown = std::max(std::min(rows, fit), std::min(rows, least));
  // An empty list still gets one row's height. Six rows from the figures above give 120 - 4 + 16 =
  // 132, and rounding up keeps the last row from losing a fraction of a pixel.
  return std::ceil(static_cast<float>(std::max<std::size_t>(shown, 1)) * pitch - spacing + 2 * padding);
}

}  // namespace tabloom::gui
