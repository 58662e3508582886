// The control channel's shared secret on this machine: the rule for an
// acceptable token and the per-user folder, private to the user, that holds
// the token files of running programs ("control-{port}.token").
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/result.h"

namespace tabloom::platform {

inline constexpr std::size_t kMinControlTokenBytes = 16;
inline constexpr std::size_t kMaxControlTokenBytes = 3000;

// 16 to 3,000 bytes without NUL, LF or CR; else "TABLOOM_CONTROL_TOKEN must
// contain 16–3000 bytes and no line breaks". The token never appears in the
// message.
core::Status validate_control_token(std::string_view token);

// The per-user token folder: $XDG_STATE_HOME/YXOSheets, else
// $HOME/.local/state/YXOSheets. Created when missing and made private
// (secure_token_dir) on every call. Fails with "neither XDG_STATE_HOME nor
// HOME is set, so there is no folder for the control token" when neither is.
core::Result<std::string> client_token_dir();

// Makes the folder private to the current user (mode 0700) and verifies it:
// a real folder (not a link), owned by the user, with no access for group
// or others.
core::Status secure_token_dir(const std::string& path);

// "control-{port}.token".
std::string control_token_file_name(std::uint16_t port);

// Writes a new token file `name` (0600) into the private token folder,
// created exclusively and never through a link. A token file of an earlier
// run that crashed (a regular file of the user's holding only a made token)
// is removed first; any other file of that name (a link, a folder, a file
// that is no token) is left alone and refused in a sentence.
core::Status create_token_file(const std::string& folder, const std::string& name, std::string_view text);

// The token file's text, read through a handle that does not follow a final
// link, at most `max_bytes` bytes (more is refused); the system's text on
// failure.
core::Result<std::string> read_token_file(const std::string& path, std::size_t max_bytes);

}  // namespace tabloom::platform
