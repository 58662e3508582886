// Files and folders of the user's session: the per-user settings folder
// and its switch, lookups, whole-file reads, private folders and the texts
// the system cannot take as a path. Files are written through
// platform/file_replace.h.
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
// Why the system cannot name a file by this text (a NUL byte ends a name
// where the system reads it, so the file opened would be another): none,
// or the reason, "holds a NUL character; no file has such a name".
std::optional<std::string_view> path_fault(std::string_view path);

}  // namespace tabloom::platform
