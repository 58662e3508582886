// Insert Picture, Import Brush Texture and the sheet background's picture
// where it arrives as bytes: a picture file typed as a path,
// taken from the desktop's chooser, or delivered later as bytes by a
// deferred chooser (sent to the command as Base64), with the size limits
// checked as the bytes arrive, the picture's description and the brush's
// name taken from the file's name.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tabloom::gui {

struct DialogContext;
struct DialogFrame;
struct DialogState;
struct HostServices;
struct UserMessages;

// The dialog that waits for a sheet background's picture where the chooser
// delivers bytes (Page Layout > Background on a host without paths).
inline constexpr std::string_view kBackgroundPictureDialog = "sheetBackgroundPicture";

// The largest file each dialog takes: 16 MiB for a picture, 4 MiB for a texture.
inline constexpr std::size_t kPictureFileLimit = 16u * 1024 * 1024;
inline constexpr std::size_t kTextureFileLimit = 4u * 1024 * 1024;
std::size_t picked_file_limit(const DialogState& dialog);

// A brush named after its file: the name without its extension, "Brush"
// when that is empty or not valid text.
std::string brush_name_of(std::string_view file_name);

// Takes a file the deferred chooser has delivered (the pending pick ends):
// one over the limit is refused in the message box and changes nothing;
// else its bytes replace any typed path.
void take_picked_file(UserMessages& messages, DialogState& dialog);
// "Browse…": a deferred chooser is handed a new channel (replacing any
// pending one); else the desktop's chooser is asked for a path, or the
// program's own is opened where the desktop has none.
void browse_for_picture(const DialogContext& ctx, DialogState& dialog);
// A chosen path: it replaces delivered bytes, and names the picture or the
// brush unless the user has named it already.
void apply_picked_path(DialogState& dialog, const std::string& path);
// A typed path: it replaces delivered bytes.
void type_picture_path(DialogState& dialog, std::string path);
// Whether a chooser of either form is there, so "Browse…" is offered.
bool picture_chooser_available(const HostServices& host);

}  // namespace tabloom::gui
