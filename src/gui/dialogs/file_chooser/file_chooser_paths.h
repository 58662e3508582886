// What the program's own file chooser lists and where its typed name leads:
// plain functions over folders and names, apart from the dialog itself.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"

namespace tabloom::gui {

struct ChooserEntry {
  std::string name;
  bool folder = false;
  std::uint64_t size = 0;     // bytes; 0 for a folder
  std::int64_t modified = 0;  // seconds since 1970 (UTC); 0 when unknown
  bool operator==(const ChooserEntry&) const = default;
};

// The folder's subfolders, then its files whose extension (any case) is one
// of `extensions` (every file when empty), each group by name; names that
// start with a dot and names that are not valid UTF-8 are left out. None
// for a folder that cannot be read.
std::vector<ChooserEntry> chooser_entries(const std::string& folder, const std::vector<std::string>& extensions);

// The columns the list sorts by. Folders stay before files; ties go by name.
enum class ChooserSort : std::uint8_t { Name, Size, Modified };
void sort_chooser_entries(std::vector<ChooserEntry>& entries, ChooserSort by, bool descending);

// A file's size as the list shows it: its figure ("12", "3.4": whole
// kilobytes, 1 at least, or megabytes and gigabytes to a tenth) and the
// template that puts its unit after it ("{size} KB", "{size} MB",
// "{size} GB"), which the interface language translates.
struct ChooserSize {
  std::string figure;
  std::string_view unit_template;
};
ChooserSize chooser_size(std::uint64_t bytes);
// "12 KB", "3.4 MB": the size in English.
std::string chooser_size_text(std::uint64_t bytes);
// "2026-12-29 23:41", in local time; empty when unknown.
std::string chooser_time_text(std::int64_t seconds);

// The user's home folder ($HOME, else "/"), documents folder (the desktop's
// XDG_DOCUMENTS_DIR, else ~/Documents, else the home folder) and desktop
// folder (XDG_DESKTOP_DIR, else ~/Desktop; none when it is not there).
std::string home_folder();
std::string documents_folder();
std::optional<std::string> desktop_folder();

// A place the chooser lists beside the folder: Home, Documents, Desktop,
// then the folders used most recently, each once and only when it exists.
struct ChooserPlace {
  std::string label;  // "Home", "Documents", "Desktop"; empty for a recent folder
  std::string folder;
  bool operator==(const ChooserPlace&) const = default;
};
std::vector<ChooserPlace> chooser_places(const std::vector<std::string>& recent_folders);

// Where a chooser starts: the most recent of `recent_folders` that still
// exists, else the documents folder.
std::string chooser_start_folder(const std::vector<std::string>& recent_folders);
// `folder` put first among the recent folders, each once, at most 8.
void remember_chooser_folder(std::vector<std::string>& recent_folders, const std::string& folder);

// The typed name after the file type changed: a name whose extension (any
// case) is one of `known` takes `extension` in its place; another name is
// kept as typed.
std::string name_for_type(std::string_view name, const std::vector<std::string>& known, std::string_view extension);

// The path OK acts on: the typed name, taken against `folder` unless it is
// absolute, with `extension` added to a name that has none (when not empty).
// An empty name, a name that is not valid UTF-8 and one holding a NUL are refused.
core::Result<std::string> chooser_target(std::string_view folder, std::string_view typed, std::string_view extension);

}  // namespace tabloom::gui
