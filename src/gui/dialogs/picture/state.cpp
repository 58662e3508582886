// The picture and texture dialogs' file handling.
#include "gui/dialogs/picture/internal/state.h"

#include <filesystem>
#include <memory>
#include <optional>

#include "core/json.h"
#include "core/unicode.h"
#include "gui/state/internal/user_messages.h"
#include "gui/dialogs/file_chooser/internal/state.h"
#include "gui/internal/desktop_services.h"
#include "gui/internal/host.h"
#include "gui/internal/params.h"
#include "gui/print/internal/print_jobs.h"
#include "gui/views/internal/dialog_context.h"
#include "gui/views/internal/dialog_state.h"
#include "io/base64.h"

namespace tabloom::gui {

namespace {

bool is_texture(const DialogState& d) { return d.kind == "drawTextureImport"; }

// The file names the picture (its description) or the brush, unless the
// user has typed one: a name an earlier file gave is replaced, so that each
// picture chosen gets its own.
void name_after_file(DialogState& d, std::string_view file_name) {
  // A texture stores its name under "name", a picture its description under "alt"; the rest of the
  // function works on whichever key applies.
  const char* key = is_texture(d) ? "name" : "alt";
  const std::optional<std::string> named = text_param(d.values, key);
  // After "cat.png" fills the description, choosing "dog.png" replaces it, because it still equals
  // `named_after_file`. Had the user typed "My cat", the texts would differ and it would stay. An
  // emptied field is filled again.
  if (named && !named->empty() && named != d.named_after_file) return;
  std::string name = is_texture(d) ? brush_name_of(file_name) : std::string(file_name);
  d.named_after_file = name;
  d.values.set(key, std::move(name));
}

}  // namespace

std::size_t picked_file_limit(const DialogState& dialog) {
  return is_texture(dialog) ? kTextureFileLimit : kPictureFileLimit;
}

std::string brush_name_of(std::string_view file_name) {
  if (!core::is_valid_utf8(file_name)) return "Brush";
  // Only the last extension goes: "Oak.v2.png" gives "Oak.v2".
  std::string stem = std::filesystem::path(std::string(file_name)).stem().string();
  return stem.empty() ? std::string("Brush") : stem;
}

// Polls the pending pick without waiting: while nothing has arrived and the channel is open, the
// dialog is left as it is.
void take_picked_file(UserMessages& messages, DialogState& d) {
  if (!d.file_pick) return;
  std::optional<PickedFile> file = d.file_pick->try_take();
  if (!file) {
    if (d.file_pick->closed()) d.file_pick.reset();  // the chooser was cancelled
    return;
  }
  // The pick ends before the size check, so a refused file is not looked at again; the bytes live
  // on in `file`.
  d.file_pick.reset();
  if (file->bytes.size() > picked_file_limit(d)) {
    messages.message_box = MessageBox{d.title, is_texture(d) ? "Choose a PNG or JPEG no larger than 4 MiB."
                                                             : "Choose a PNG or JPEG no larger than 16 MB."};
    return;
  }
  erase_param(d.values, "path");
  d.values.set("base64", io::encode_base64(file->bytes));
  // An unreadable name is treated as empty, so a texture becomes "Brush" and an untouched
  // description becomes empty.
  if (!core::is_valid_utf8(file->name)) file->name.clear();
  name_after_file(d, file->name);
}

void browse_for_picture(const DialogContext& ctx, DialogState& d) {
  if (ctx.host.pick_picture_bytes) {
    d.file_pick = std::make_shared<PickedFileChannel>();
    ctx.host.pick_picture_bytes(d.file_pick);
    return;
  }
  // `own` is set by the call below when the program's own chooser has to be opened.
  bool own = false;
  if (std::optional<std::string> path = desktop_picture_path(ctx.host, own)) apply_picked_path(d, *path);
  if (!own) return;
  // The program's own chooser; the dialog waits behind it for the path.
  open_file_chooser(ctx, "pick", "");
  if (ctx.dialog) ctx.dialog->title = d.title;
}

// For "/home/me/cat.png" the description becomes "cat.png" and a brush name "cat".
void apply_picked_path(DialogState& d, const std::string& path) {
  type_picture_path(d, path);
  name_after_file(d, std::filesystem::path(path).filename().string());
}

// "path" and "base64" exclude each other: setting one erases the other, here and in
// `take_picked_file`, so the values name a single source.
void type_picture_path(DialogState& d, std::string path) {
  erase_param(d.values, "base64");
  d.values.set("path", std::move(path));
}

bool picture_chooser_available(const HostServices& host) {
  return host.pick_picture_bytes != nullptr || host.pick_picture_file != nullptr || host.uses_own_chooser();
}

}  // namespace tabloom::gui
