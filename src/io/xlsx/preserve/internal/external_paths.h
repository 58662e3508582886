// Keeping the paths of linked workbooks right when a workbook is saved into
// another folder: relative targets of the kept external-link parts are
// rewritten to name the same files from the new folder.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/workbook.h"

namespace tabloom::io::xlsx {

// The folder of a path: the drive or share prefix with its root separator
// ("C:\", "/", or empty for a relative path) and the folder names below it.
struct PathFolder {
  std::string root;
  std::vector<std::string> names;
  bool operator==(const PathFolder&) const = default;
};

// How paths are split: Windows takes "\" and "/" as separators and knows
// drive letters and server shares; Posix only "/".
enum class PathStyle { Posix, Windows };

#ifdef _WIN32
inline constexpr PathStyle kHostPathStyle = PathStyle::Windows;
#else
inline constexpr PathStyle kHostPathStyle = PathStyle::Posix;
#endif

// The folder holding the file the path names; none when it has no parent.
std::optional<PathFolder> folder_components(std::string_view path, PathStyle style = kHostPathStyle);
// Not empty, not rooted by "/" or "\", and without a URI scheme (which a
// drive letter with its colon counts as).
bool is_relative_target(std::string_view target);
// The target rewritten for the new folder; none to keep it as it is.
std::optional<std::string> rebase_external_path(std::string_view target, const PathFolder& old_folder,
                                                const PathFolder& new_folder);
// "%HH" escapes to bytes; the text unchanged when the bytes are not UTF-8.
std::string percent_decode(std::string_view text);
// Every ASCII character other than letters, digits and -._~!$&'()+,;=@ as "%HH".
std::string percent_encode_path(std::string_view text);

// A copy of the workbook whose external-link paths name the same files from
// the destination's folder; none when nothing needs to change.
std::optional<model::Workbook> rebase_external_link_paths(const model::Workbook& workbook,
                                                          const std::filesystem::path& destination,
                                                          PathStyle style = kHostPathStyle);

}  // namespace tabloom::io::xlsx
