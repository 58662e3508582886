// The bodies of Insert Picture and Import Brush Texture: the file (a path
// box, or the name of the file a deferred chooser delivered), Browse…, the
// description or the brush's name, then OK and Cancel.
#include <imgui.h>

#include <optional>
#include <string>

#include "gui/dialogs/form/form.h"
#include "gui/dialogs/host/internal/host.h"
#include "gui/dialogs/picture/internal/state.h"
#include "gui/internal/host.h"
#include "gui/internal/params.h"
#include "gui/shell/internal/dialog_widgets.h"
#include "gui/shell/internal/fonts.h"
#include "gui/shell/internal/ui_text.h"
#include "gui/shell/internal/view_bodies.h"
#include "gui/views/internal/dialog_context.h"

namespace tabloom::gui {

namespace {

constexpr float kNotePoints = 11.5f;

// A labelled single-line box over a text value, as wide as the window
// leaves (less `room` for a button after it); true when edited.
bool text_field(const ui::ShownText& label, DialogState& d, const char* key, std::string& text, float room = 0) {
  ui::label_wrapped(label, 0.0f);
  text = text_param(d.values, key).value_or("");
  const std::string id = std::string("##") + key;
  return edit_text(id.c_str(), text, ImGui::GetContentRegionAvail().x - room);
}

// "Browse…" after the box before it, when a chooser of either form is there.
float browse_room(const HostServices& host) {
  if (!picture_chooser_available(host)) return 0;
  return ui::text_width(ui::tr("Browse\xE2\x80\xA6")) + 2 * ImGui::GetStyle().FramePadding.x +
         ImGui::GetStyle().ItemSpacing.x;
}

void browse_button(DialogFrame& f, bool same_line) {
  if (!picture_chooser_available(f.ctx.host)) return;
  if (same_line) ImGui::SameLine();
  if (ui::button(ui::tr("Browse\xE2\x80\xA6"), "browse")) browse_for_picture(f.ctx, f.dialog);
}

void path_field(DialogFrame& f, const ui::ShownText& label) {
  std::string path;
  if (text_field(label, f.dialog, "path", path, browse_room(f.ctx.host))) type_picture_path(f.dialog, path);
  browse_button(f, true);
}

void insert_picture_body(DialogFrame& f) {
  DialogState& d = f.dialog;
  if (f.ctx.host.pick_picture_bytes) {
    const std::optional<std::string> alt = text_param(d.values, "alt");
    if (alt && d.values.find("base64") != nullptr) ui::label(ui::as_is(*alt, ui::AsIs::FileName));
    else ui::label(ui::tr("No picture selected"));
    browse_button(f, false);
  } else {
    path_field(f, ui::tr("Picture file path (PNG or JPEG):"));
  }
  std::string alt;
  if (text_field(ui::tr("Description (optional):"), d, "alt", alt)) d.values.set("alt", alt);
  if (text_param(d.values, "placement") == "cell") {
    const ui::ShownText note = ui::tr("Fits inside the selected cell and moves with its content.");
    const UiFont small = ui_font(kNotePoints, note.shown());
    if (small.font != nullptr) ImGui::PushFont(small.font);
    ui::label_wrapped(note, 0.0f);
    if (small.font != nullptr) ImGui::PopFont();
  }
}

void texture_import_body(DialogFrame& f) {
  DialogState& d = f.dialog;
  ui::label_wrapped(ui::tr("A small PNG or JPEG image repeats along the pen stroke."), 0.0f);
  std::string name;
  if (text_field(ui::tr("Brush name:"), d, "name", name)) d.values.set("name", name);
  if (f.ctx.host.pick_picture_bytes) {
    ui::label(ui::tr("Choose a PNG or JPEG image."));
    browse_button(f, false);
  } else {
    path_field(f, ui::tr("PNG or JPEG file:"));
  }
}

// The sheet's background from a chooser that delivers bytes: the dialog
// waits for the picture, which is set as soon as it arrives.
void background_picture_body(DialogFrame& f) {
  ui::label_wrapped(ui::tr("Choose a PNG or JPEG image."), 0.0f);
  browse_button(f, false);
  if (f.dialog.values.find("base64") != nullptr) f.outcome.submitted = true;
}

}  // namespace

void draw_picture_dialog(DialogFrame& f) {
  take_picked_file(f.ctx.messages, f.dialog);
  if (f.dialog.kind == "drawTextureImport") texture_import_body(f);
  else if (f.dialog.kind == kBackgroundPictureDialog) background_picture_body(f);
  else insert_picture_body(f);
  dialog_ok_cancel_row(f, f.outcome.submitted, f.outcome.keep_open);
}

}  // namespace tabloom::gui
