// The one way the program replaces a file with new content, whatever the
// file (a workbook, an export, a screenshot, the settings, the preferences,
// the control token): a new temporary file beside it, written, flushed and
// renamed onto it, so readers see the old file or the new one, never a mix.
// Only a regular file is replaced: a link is followed to the file it leads
// to, and a device, a FIFO, a socket, a folder or a link that leads nowhere
// is refused and left as it is. The new file keeps the owner, group and
// permission bits of the one it replaces. The temporary file is removed on
// every failure and when an ending signal stops the process midway; what a
// killed process left behind is removed by the next replacement of the file.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "core/result.h"
#include "platform/confined_open.h"

namespace tabloom::platform {

// The canonical destination of a path, links followed, also when the file
// does not exist yet (its folder must): errors "cannot make an empty path
// absolute", "not a file name", "no folder", the reason of path_fault, or
// the system's text.
core::Result<std::filesystem::path> resolve_destination_path(std::string_view path);

// Why a replacement left its destination alone.
enum class ReplaceRefusal : std::uint8_t { None, NotRegular, DanglingLink, Link };
// "not a regular file", "a link that leads nowhere" or, for a file written
// with refuse_links, "a link, which the program's own files never are".
std::string_view replace_refusal_text(ReplaceRefusal refusal);

struct ReplaceOptions {
  // The permission bits of a new file; none: what the user's umask allows.
  std::optional<std::uint32_t> new_mode{};
  // The file holds a secret: it is private to the user (0600) whether new or
  // replaced, whatever bits the file it replaces had.
  bool private_always = false;
  // A file of the program's own (settings, preferences): a link found at its
  // path is refused, never followed to a file elsewhere.
  bool refuse_links = false;
};

// The owner and group the new file was to keep and the ones it has, when
// they differ (the user may not give a file away).
struct OwnerChange {
  FileOwner before;
  FileOwner after;
};

struct ReplaceOutcome {
  ReplaceRefusal refusal = ReplaceRefusal::None;
  // The system error number of the step that failed (EACCES for a file the
  // user may not write, though the folder would allow the rename).
  int error = 0;
  std::optional<OwnerChange> owner_change;
  bool ok() const { return refusal == ReplaceRefusal::None && error == 0; }
};

// Replaces the file `name` of the open folder with what `write_content`
// writes into the new file's descriptor (0 or an error number, which fails
// the replacement). The name is the resolved destination's: a link found
// there leads nowhere (or was put there since), and is refused. The new
// file keeps the replaced file's owner and group where the user may give
// them (else its group where the user is a member, told in `owner_change`)
// and its permission bits less set-user-ID and set-group-ID.
ReplaceOutcome replace_file_at(const FileHandle& folder, std::string_view name, const ContentWriter& write_content,
                               const ReplaceOptions& options);

// The path resolved (resolve_destination_path), its folder opened and the
// file replaced there by `bytes`: "{path}: {reason}" on failure, where a
// refused destination reads "{path}: not a regular file; only a regular
// file can be replaced by a save".
core::Status replace_file(const std::string& path, std::string_view bytes, const ReplaceOptions& options);
// "{path}: {refusal}; only a regular file can be replaced by a save".
std::string replace_refusal_message(std::string_view path, ReplaceRefusal refusal);

}  // namespace tabloom::platform
