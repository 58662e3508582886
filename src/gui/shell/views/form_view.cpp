// The generic form: a label and a widget per field, each edit written
// straight into the dialog's values; then OK and Cancel.
#include <imgui.h>

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <string>
#include <tuple>

#include "core/unicode.h"
#include "engine/engine.h"
#include "gui/state/internal/desktop_theme.h"
#include "gui/state/internal/user_messages.h"
#include "gui/state/internal/window_state.h"
#include "gui/dialogs/catalogue/internal/catalogue.h"
#include "gui/dialogs/form/form.h"
#include "gui/dialogs/host/internal/host.h"
#include "gui/dialogs/host/internal/pick.h"
#include "gui/internal/ui_helpers.h"
#include "gui/internal/ui_state.h"
#include "gui/shell/internal/dialog_widgets.h"
#include "gui/shell/internal/fonts.h"
#include "gui/shell/internal/ui_text.h"
#include "gui/shell/internal/view_bodies.h"
#include "gui/shell/internal/widgets.h"
#include "gui/state/internal/user_messages.h"
#include "gui/state/internal/window_state.h"
#include "gui/views/internal/dialog_context.h"
#include "gui/views/internal/dialog_state.h"

namespace tabloom::gui {

namespace {

// A field is 320 points wide at the interface size.
float field_width() { return 320.0f * ImGui::GetIO().FontGlobalScale; }

std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// A choice's caption: a figure such as "200%" is shown as it is, a word
// through the catalogue.
ui::ShownText choice_caption(const std::string& label) {
  const bool figure = !label.empty() && label.find_first_not_of("0123456789.,%") == std::string::npos;
  return figure ? ui::as_is(label, ui::AsIs::Number) : ui::tr(label);
}

void text_row(DialogFrame& f, const DialogField& field, bool masked) {
  DialogState& d = f.dialog;
  const core::json::JsonValue held = dialog_value(d, field.key);
  std::string text = value_as_text(&held);
  const bool multiline = field.key == "text" && !masked;
  // Enter posts a new comment, as it sends a reply in the Comments pane
  // (Ctrl+Enter breaks its line); in other multi-line boxes it is a line
  // break, never OK.
  const bool enter_posts = multiline && d.kind == "comment";
  const std::string id = "##" + field.key;
  if (edit_text(id.c_str(), text, field_width(), multiline, masked, nullptr, 4, enter_posts))
    (void)set_dialog_value(d, field.key, text);
  if (ImGui::IsItemActivated()) clear_pending_pick(d);
  if (multiline && ImGui::IsItemActive()) f.outcome.enter_taken = true;
}

void password_row(DialogFrame& f, const DialogField& field) {
  DialogState& d = f.dialog;
  text_row(f, field, !d.show_password);
  bool shown = d.show_password;
  if (ui::checkbox(ui::tr("Show password"), &shown, "show." + field.key)) d.toggle_password_shown();
}

struct ReferenceBox {
  DialogState* dialog;
  const std::string* key;
  bool f4;
  bool set_outside;  // the field's value was set from outside while the box had the keyboard
  bool cycled = false;
};

std::size_t chars_in(std::string_view text) {
  std::size_t n = 0;
  for (const char c : text) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
  return n;
}

std::size_t byte_of_char(std::string_view text, std::size_t chars) {
  std::size_t i = 0;
  for (; i < text.size() && chars > 0; ++i) {
    if (i + 1 >= text.size() || (static_cast<unsigned char>(text[i + 1]) & 0xC0) != 0x80) --chars;
  }
  return i;
}

void replace_box_text(ImGuiInputTextCallbackData* data, const std::string& text, std::size_t caret) {
  data->DeleteChars(0, data->BufTextLen);
  data->InsertChars(0, text.c_str(), text.c_str() + text.size());
  data->CursorPos = static_cast<int>(byte_of_char(text, caret));
  data->SelectionStart = data->SelectionEnd = data->CursorPos;
}

// Runs every frame the box holds the keyboard. The toolkit keeps its own
// copy of the text meanwhile, so a pick, an arrow move or a value set from
// outside that replaced the field's text is put into the box here, the
// caret at its end; the caret is remembered, goes back where it was when
// the collapsed bar takes the keyboard, and F4 rewrites the reference
// under it.
int reference_box_callback(ImGuiInputTextCallbackData* data) {
  auto* box = static_cast<ReferenceBox*>(data->UserData);
  DialogState& d = *box->dialog;
  const bool picked = d.pick.edited && d.pick.field == *box->key;
  if (picked || box->set_outside) {
    const core::json::JsonValue held = dialog_value(d, *box->key);
    const std::string text = value_as_text(&held);
    replace_box_text(data, text, chars_in(text));
    if (picked) d.pick.edited = false;
    d.pick.caret_back = false;
  } else if (d.pick.caret_back) {
    const std::string_view now(data->Buf, static_cast<std::size_t>(data->BufTextLen));
    data->CursorPos = static_cast<int>(byte_of_char(now, std::min(d.pick.cursor, chars_in(now))));
    data->SelectionStart = data->SelectionEnd = data->CursorPos;
    d.pick.caret_back = false;
  }
  const std::string_view text(data->Buf, static_cast<std::size_t>(data->BufTextLen));
  const std::size_t cursor = chars_in(text.substr(0, static_cast<std::size_t>(data->CursorPos)));
  d.pick.cursor = cursor;
  if (!box->f4) return 0;
  box->f4 = false;
  std::optional<std::pair<std::string, std::size_t>> cycled = cycle_reference_text(text, cursor);
  if (!cycled) return 0;
  replace_box_text(data, cycled->first, cycled->second);
  d.pick.cursor = cycled->second;
  box->cycled = true;
  return 0;
}

// F4 alone: with a modifier the key is someone else's.
bool plain_f4() {
  const ImGuiIO& io = ImGui::GetIO();
  return key_pressed(Key::F4) && !io.KeyCtrl && !io.KeyShift && !io.KeyAlt && !io.KeySuper;
}

// The text box of a reference field: F4 in it steps the reference under the
// cursor through its anchorings.
bool reference_box(DialogState& d, const std::string& key, const char* id, float width) {
  const core::json::JsonValue held = dialog_value(d, key);
  std::string text = value_as_text(&held);
  std::vector<char> buffer(text.size() + 4096, '\0');
  text.copy(buffer.data(), text.size());
  note_wanted_glyphs(text);  // the toolkit draws the field's text itself
  ReferenceBox box{&d, &key, plain_f4(), box_text_set_outside(id, text)};
  ImGui::SetNextItemWidth(width);
  bool changed = input_text_in_faces(id, nullptr, buffer.data(), buffer.size(), ImGuiInputTextFlags_CallbackAlways,
                                     reference_box_callback, &box);
  changed |= box.cycled;
  keep_box_text(id, buffer.data());
  note_text_field(buffer.data());
  if (changed) (void)set_dialog_value(d, key, std::string(buffer.data()));
  return changed;
}

// Typing or F4 in the field makes it the one picking, from the selection
// there is now.
void typed_into_reference(DialogFrame& f, const std::string& key) {
  if (f.ctx.engine.active_document() == nullptr) return;
  (void)begin_reference_edit(f.ctx.engine, f.dialog, key);
  f.dialog.pick.edited = false;
}

void reference_row(DialogFrame& f, const DialogField& field, float width) {
  DialogState& d = f.dialog;
  const std::string id = "##" + field.key;
  // The arrow's button grows with the interface size, as its arrow does.
  const float z = ImGui::GetIO().FontGlobalScale;
  const float button = 28.0f * z;
  const bool typed = reference_box(d, field.key, id.c_str(), std::max(width - button - 4 * z, 90.0f * z));
  const bool focused = ImGui::IsItemActivated();
  if (typed) typed_into_reference(f, field.key);
  ImGui::SameLine(0, 4 * z);
  // The button folds the dialog into a bar so the grid is free to select on.
  const bool pressed = ui::button(ui::as_is("\xE2\x86\x98", ui::AsIs::Symbol), "pick." + field.key, button, 24 * z);
  ui::item_tooltip(ui::tr("Collapse dialog"));
  if ((focused || pressed) && f.ctx.engine.active_document() != nullptr)
    (void)begin_reference_edit(f.ctx.engine, d, field.key);
  if (pressed) {
    d.pick.collapsed = field.key;
    d.pick.caret_back = true;
  }
  if (d.pick.field && *d.pick.field == field.key) {
    if (d.pick.noncontiguous) {
      alert_text(Palette::of(effective_dark(f.ctx.ui_state, f.display)), ui::tr("Select one contiguous range"));
    } else {
      ui::label_disabled(ui::tr("Select the cells on the sheet"));
    }
  }
}

// Items laid out two to a row when `on`: each call to next() before an
// item puts every second one beside the one before it, at the middle of the
// window's content; off, items stand one under another as usual.
class RowPairs {
 public:
  explicit RowPairs(bool on) : on_(on) {}
  void next() {
    // The right item starts level with the left one's top (not its text's
    // baseline, which would push a label over a box down).
    if (on_ && right_) ImGui::SetCursorPos(ImVec2(ImGui::GetWindowContentRegionMax().x / 2 + ImGui::GetStyle().ItemSpacing.x, row_y_));
    else if (on_) row_y_ = ImGui::GetCursorPosY();
    right_ = on_ && !right_;
  }
  // The next item starts a row of its own.
  void reset() { right_ = false; }
  // The width an item has in its half of the row, or `whole` off.
  float width(float whole) const {
    return on_ ? std::min(whole, ImGui::GetWindowContentRegionMax().x / 2 - 2 * ImGui::GetStyle().ItemSpacing.x) : whole;
  }
  bool on() const { return on_; }

 private:
  bool on_;
  bool right_ = false;
  float row_y_ = 0;
};

void number_row(DialogFrame& f, const DialogField& field, float width) {
  DialogState& d = f.dialog;
  const core::json::JsonValue v = dialog_value(d, field.key);
  double x = v.is_number() ? v.as_number().as_f64() : 0.0;
  ImGui::SetNextItemWidth(width);
  const std::string id = "##" + field.key;
  if (drag_double(id.c_str(), &x, 0.5f, "%g") && std::isfinite(x)) {
    clear_pending_pick(d);
    (void)set_dialog_value(d, field.key, field.integer ? std::round(x) : x);
  }
}

void choice_row(DialogFrame& f, const DialogField& field) {
  DialogState& d = f.dialog;
  const core::json::JsonValue held = dialog_value(d, field.key);
  const std::string current = value_as_text(&held);
  strong_text(ui::tr(field.label));
  if (d.kind == "dataValidation") {
    ui::ShownText shown = ui::as_is("", ui::AsIs::Symbol);
    for (const ChoiceOption& o : field.options) {
      if (o.value == current) shown = choice_caption(o.label);
    }
    ImGui::SetNextItemWidth(300.0f * ImGui::GetIO().FontGlobalScale);
    std::optional<std::size_t> chosen;
    for (std::size_t i = 0; i < field.options.size(); ++i)
      if (field.options[i].value == current) chosen = i;
    ComboList list("dataValidation." + field.key, shown, field.options.size(), chosen);
    for (std::size_t i = 0; list && i < field.options.size(); ++i) {
      const ChoiceOption& o = field.options[i];
      if (list.row(i, choice_caption(o.label), o.value)) {
        clear_pending_pick(d);
        (void)set_dialog_value(d, field.key, o.value);
      }
    }
    return;
  }
  // Two to a row only when every caption fits its half.
  float widest = 0;
  for (const ChoiceOption& o : field.options) widest = std::max(widest, ui::text_width(choice_caption(o.label)));
  const float radio = ImGui::GetFrameHeight() + ImGui::GetStyle().ItemInnerSpacing.x;
  RowPairs pairs(d.fields_fit.step > 0 && radio + widest <= RowPairs(true).width(FLT_MAX));
  for (const ChoiceOption& o : field.options) {
    pairs.next();
    if (ui::radio_button(choice_caption(o.label), o.value == current, field.key + "." + o.value)) {
      clear_pending_pick(d);
      (void)set_dialog_value(d, field.key, o.value);
    }
  }
}

void sheet_list_row(DialogFrame& f, const DialogField& field) {
  DialogState& d = f.dialog;
  strong_text(ui::tr(field.label));
  const std::string id = "##search." + field.key;
  const ui::ShownText hint = ui::tr("Search sheets\xE2\x80\xA6");
  if (edit_text(id.c_str(), d.search, field_width(), false, false, &hint)) d.list_index = 0;
  if (ImGui::IsItemActivated()) clear_pending_pick(d);
  const std::string needle = lower(d.search);
  std::vector<const std::string*> matches;
  for (const ChoiceOption& o : field.options) {
    if (lower(o.value).find(needle) != std::string::npos) matches.push_back(&o.value);
  }
  if (matches.empty()) {
    d.list_index = 0;
    std::vector<core::json::JsonValue::Member>& m = d.values.members();
    std::erase_if(m, [&](const core::json::JsonValue::Member& e) { return e.first == field.key; });
    ui::label_disabled(ui::tr("No matching sheets."));
    return;
  }
  d.list_index = std::min(d.list_index, matches.size() - 1);
  if (key_pressed(Key::ArrowUp) && d.list_index > 0) --d.list_index;
  else if (key_pressed(Key::ArrowDown) && d.list_index + 1 < matches.size()) ++d.list_index;
  // A row is as tall as a selectable row stands (the program's row height
  // with its spacing), so the list shows every match up to its cap.
  const float row_h = std::max(ImGui::GetTextLineHeightWithSpacing(), ui::widget_min_height());
  const float h = std::min(180.0f * ImGui::GetIO().FontGlobalScale,
                           row_h * static_cast<float>(matches.size()) + 2 * ImGui::GetStyle().WindowPadding.y);
  const std::string list_id = "##list." + field.key;
  if (ImGui::BeginChild(list_id.c_str(), ImVec2(field_width(), h), true)) {
    for (std::size_t i = 0; i < matches.size(); ++i) {
      if (ui::selectable(ui::as_is(*matches[i], ui::AsIs::Name), i == d.list_index)) d.list_index = i;
    }
  }
  ImGui::EndChild();
  d.values.set(field.key, *matches[d.list_index]);
}

}  // namespace

void draw_reference_field(DialogFrame& f, const DialogField& field, float width) { reference_row(f, field, width); }

void draw_reference_bar(DialogFrame& f) {
  DialogState& d = f.dialog;
  const std::string key = *d.pick.collapsed;
  ui::label(ui::tr(reference_field_label(d, key)));
  // The arrow keys move the grid's selection, which the field follows.
  // While the field holds the keyboard they come here; otherwise the
  // application's own key path takes them (never both).
  const ToolkitKeyboard& held = f.display.toolkit_keyboard;
  if (held.widget_focused || (held.popup_open && !f.ctx.messages.message_box)) {
    static constexpr std::array<std::tuple<Key, int, int>, 4> kArrows = {
        {{Key::ArrowDown, 1, 0}, {Key::ArrowUp, -1, 0}, {Key::ArrowLeft, 0, -1}, {Key::ArrowRight, 0, 1}}};
    for (const auto& [k, dr, dc] : kArrows) {
      const ImGuiIO& io = ImGui::GetIO();
      if (!key_pressed(k) || io.KeyAlt) continue;
      (void)move_collapsed_reference(f.ctx, d, dr, dc, io.KeyShift, io.KeyCtrl);
      break;
    }
  }
  // The field keeps the keyboard while the dialog is collapsed onto it.
  if (!ImGui::IsAnyItemActive()) ImGui::SetKeyboardFocusHere();
  const float z = ImGui::GetIO().FontGlobalScale;
  if (reference_box(d, key, "##collapsed", 230 * z)) typed_into_reference(f, key);
  ImGui::SameLine(0, 4 * z);
  // Back to the whole dialog, the pick still waiting.
  if (ui::button(ui::as_is("\xE2\x86\x97", ui::AsIs::Symbol), "expand", 28 * z, 24 * z) || key_pressed(Key::Enter))
    d.pick.collapsed.reset();
  ui::item_tooltip(ui::tr("Expand dialog"));
  if (d.pick.noncontiguous)
    alert_text(Palette::of(effective_dark(f.ctx.ui_state, f.display)), ui::tr("Select one contiguous range"));
}

void draw_form_fields(DialogFrame& f) {
  // The fields are copied: a widget may change the dialog while they are walked.
  const std::vector<DialogField> fields = f.dialog.fields;
  // Check boxes next to each other, and number boxes, pair up in a short window.
  RowPairs pairs(f.dialog.fields_fit.step > 0);
  for (const DialogField& field : fields) {
    ImGui::PushID(field.key.empty() ? field.label.c_str() : field.key.c_str());
    const float box = ImGui::GetFrameHeight() + ImGui::GetStyle().ItemInnerSpacing.x;
    const bool paired = pairs.on() && (field.kind == FieldKind::Number ||
                                       (field.kind == FieldKind::Check &&
                                        box + ui::text_width(ui::tr(field.label)) <= pairs.width(FLT_MAX)));
    if (paired) pairs.next();
    else pairs.reset();
    if (paired && field.kind == FieldKind::Number) {
      ImGui::BeginGroup();
      ui::label_wrapped(ui::tr(field.label), ImGui::GetCursorPosX() + pairs.width(field_width()));
      number_row(f, field, pairs.width(field_width()));
      ImGui::EndGroup();
      ImGui::PopID();
      continue;
    }
    switch (field.kind) {
      case FieldKind::Check: {
        const core::json::JsonValue v = dialog_value(f.dialog, field.key);
        bool on = v.is_bool() && v.as_bool();
        if (ui::checkbox(ui::tr(field.label), &on)) {
          clear_pending_pick(f.dialog);
          (void)set_dialog_value(f.dialog, field.key, on);
        }
        break;
      }
      case FieldKind::Note: {
        const NoteParts note = note_parts(f.dialog, field);
        const float wrap =
            dialog_window_width(f.ctx.ui_state, f.display, f.dialog) - 24.0f * interface_zoom_factor(f.ctx.ui_state);
        const float wrap_at = ImGui::GetCursorPosX() + wrap;
        const ui::ShownText text = note.args.empty() ? ui::tr(note.text) : ui::tr_args(note.text, note.args);
        // A note beside fields is a hint, in small faint text; the note of a
        // form that has no other field is the question it asks.
        if (fields.size() == 1) ui::label_wrapped(text, wrap_at);
        else ui::label_disabled_wrapped(text, wrap_at);
        if (!note.value_below.empty()) {
          vertical_gap(6);
          ui::label_disabled_wrapped(ui::as_is(note.value_below, ui::AsIs::FileName), wrap_at);
        }
        break;
      }
      case FieldKind::Choice:
        choice_row(f, field);
        break;
      case FieldKind::SheetList:
        sheet_list_row(f, field);
        break;
      default:
        // A long label wraps inside the window rather than running out of it.
        ui::label_wrapped(ui::tr(field.label), 0.0f);
        // A dialog that opens on a text box (a comment) gives it the keyboard.
        if (&field == &fields.front() && field.kind == FieldKind::Text && ImGui::IsWindowAppearing()) {
          ImGui::SetKeyboardFocusHere();
        }
        if (field.kind == FieldKind::Password) password_row(f, field);
        else if (field.kind == FieldKind::Number) number_row(f, field, field_width());
        else if (field.kind == FieldKind::Reference && f.ctx.engine.active_document() != nullptr)
          reference_row(f, field, field_width());
        else text_row(f, field, false);
        break;
    }
    ImGui::PopID();
    if (!paired) vertical_gap(2);
  }
}

void dialog_ok_cancel_row(DialogFrame& f, bool& confirm, bool& keep_open) {
  dialog_ok_cancel_row(f, confirm, keep_open, ui::tr("OK"));
}

void dialog_ok_cancel_row(DialogFrame& f, bool& confirm, bool& keep_open, const ui::ShownText& ok_text) {
  dialog_ok_cancel_row(f, confirm, keep_open, ok_text, {});
}

void dialog_ok_cancel_row(DialogFrame& f, bool& confirm, bool& keep_open, const ui::ShownText& ok_text,
                          std::string_view focused) {
  vertical_gap(8);
  const ui::ShownText cancel_text = ui::tr("Cancel");
  const ui::ShownText ok = ui::reshown(ok_text, "   " + std::string(ok_text.shown()) + "   ");
  const ui::ShownText cancel = ui::reshown(cancel_text, " " + std::string(cancel_text.shown()) + " ");
  const ImGuiStyle& style = ImGui::GetStyle();
  const float ok_w = ui::text_width(ok) + style.FramePadding.x * 2;
  const float cancel_w = ui::text_width(cancel) + style.FramePadding.x * 2;
  const float right = ImGui::GetWindowContentRegionMax().x;
  ImGui::SetCursorPosX(std::max(ImGui::GetCursorPosX(), right - ok_w - cancel_w - style.ItemSpacing.x));
  const bool press = !focused.empty() && (key_pressed(Key::Enter) || key_pressed(Key::Space));
  if (ui::button(cancel)) keep_open = false;
  if (focused == "cancel") {
    focus_mark_on_item();
    if (press) keep_open = false;
  }
  ImGui::SameLine();
  const bool clicked = primary_button(Palette::of(effective_dark(f.ctx.ui_state, f.display)), ok);
  if (focused == "ok") {
    focus_mark_on_item();
    if (press) confirm = true;
  }
  const bool enter = key_pressed(Key::Enter) && focused != "cancel";
  if (clicked || (enter && !f.outcome.enter_taken)) confirm = true;
}

void draw_form_body(DialogFrame& f) {
  if (f.dialog.fields_fit.step < 2) {
    draw_form_fields(f);
  } else {
    // The fields scroll in what the window leaves above the button row.
    const ImGuiStyle& style = ImGui::GetStyle();
    const float buttons = 8.0f * ImGui::GetIO().FontGlobalScale + 1.5f * ImGui::GetFrameHeight() +
                          2 * (style.WindowPadding.y + style.ItemSpacing.y);
    const float top = ImGui::GetCursorScreenPos().y - ImGui::GetWindowPos().y;
    const float room = dialog_window_max_height(f.display, 0.0f) - top - buttons;
    if (ImGui::BeginChild("form_fields", ImVec2(0, std::max(room, ImGui::GetFrameHeight())), false)) draw_form_fields(f);
    ImGui::EndChild();
  }
  // A question says on its button what it does.
  const std::string_view ok = f.dialog.kind == "trustScripts" ? std::string_view("Trust Scripts")
                              : f.dialog.kind == "saveOverSource" || f.dialog.kind == "saveWithoutMacros"
                                  ? std::string_view("Save")
                                  : std::string_view("OK");
  dialog_ok_cancel_row(f, f.outcome.submitted, f.outcome.keep_open, ui::tr(ok));
}

}  // namespace tabloom::gui
