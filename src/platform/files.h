// Files and folders of the user's session: the per-user settings folder
// and its switch, whole-file reads, and writes that never leave a file half
// written.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/result.h"

namespace tabloom::platform {

// The per-user settings folder: $XDG_CONFIG_HOME/YXOSheets, else
// $HOME/.config/YXOSheets; none when neither variable is set. Not created
// here.
std::optional<std::string> settings_dir();
// False while the environment variable TABLOOM_NO_PREFS is present, whatever
// its value; looked up on every call.
bool settings_enabled();

// True when something (a file or a folder) exists at the path.
bool path_exists(const std::string& path);
// True when something is at the path, a final symbolic link not followed
// (a link that leads nowhere counts). Any failure of the lookup gives false.
bool path_exists_no_follow(const std::string& path);
// What a lookup of the path (links followed) found: something, nothing
// (no such file or folder), or a failure with the system error number.
struct PathLookup {
  enum class Kind : std::uint8_t { Present, Missing, Failed };
  Kind kind = Kind::Present;
  int error = 0;
};
PathLookup look_up_path(const std::string& path);
// The whole file as bytes.
core::Result<std::string> read_file(const std::string& path);
// Creates the folder and its missing parents, private to the user (0700).
core::Status create_private_dir(const std::string& path);
// Writes the bytes to a temporary file beside `path`, flushes it, then
// renames it over `path`, so that readers see the old or the new content,
// never a mix. The file is private to the user (0600).
core::Status write_file_atomic(const std::string& path, std::string_view bytes);

}  // namespace tabloom::platform
