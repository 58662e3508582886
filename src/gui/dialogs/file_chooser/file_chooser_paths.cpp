// Listing a folder for the file chooser and resolving its typed name.
#include "gui/dialogs/file_chooser/file_chooser_paths.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <limits>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "core/unicode.h"
#include "gui/internal/ui_state.h"

namespace tabloom::gui {

namespace {

// Lists folders for the file chooser, writes its size and time texts, finds the usual places and
// turns a typed name into a path. Nothing is kept between calls: results come from the arguments,
// the environment and the disk. The caller owns the list of recent folders, which
// remember_chooser_folder edits in place and chooser_places and chooser_start_folder read. Disk
// queries take error codes, so a failed one gives a zero, an empty result or a fallback.
bool has_extension_of(const std::filesystem::path& name, const std::vector<std::string>& extensions) {
  if (extensions.empty()) return true;
  const std::string ext = name.extension().string();
  // The extension includes its dot, so "report." yields just "." and matches nothing.
  if (ext.size() < 2) return false;
  // Only the name is lowered, so the list must hold lower-case extensions without a dot.
  // "a.tar.GZ" is looked up as "gz".
  const std::string lower = core::to_ascii_lower(ext.substr(1));
  return std::find(extensions.begin(), extensions.end(), lower) != extensions.end();
}

}  // namespace

std::vector<ChooserEntry> chooser_entries(const std::string& folder, const std::vector<std::string>& extensions) {
  std::vector<ChooserEntry> folders, files;
  std::error_code ec;
  std::filesystem::directory_iterator it(folder, std::filesystem::directory_options::skip_permission_denied, ec);
  // A folder that cannot be opened sets ec and the loop never runs. An error part way through ends
  // the listing with the entries read so far.
  for (; !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.empty() || name.front() == '.' || !core::is_valid_utf8(name)) continue;
    std::error_code kind_ec;
    std::error_code time_ec;
    const std::filesystem::file_time_type when = it->last_write_time(time_ec);
    // The file clock's epoch is not fixed by the standard, so the time is converted to the system
    // clock before seconds are counted. An unknown time becomes 0, which chooser_time_text shows
    // as blank.
    const std::int64_t modified =
        time_ec ? 0
                : std::chrono::duration_cast<std::chrono::seconds>(
                      std::chrono::file_clock::to_sys(when).time_since_epoch())
                      .count();
    // This follows symbolic links, so a link to a folder is listed among the folders.
    if (it->is_directory(kind_ec)) {
      folders.push_back({name, true, 0, modified});
    } else if (has_extension_of(it->path().filename(), extensions)) {
      std::error_code size_ec;
      const std::uintmax_t size = it->file_size(size_ec);
      files.push_back({name, false, size_ec ? 0 : static_cast<std::uint64_t>(size), modified});
    }
  }
  // Names compare byte by byte, so "Z" comes before "a".
  auto by_name = [](const ChooserEntry& a, const ChooserEntry& b) { return a.name < b.name; };
  std::sort(folders.begin(), folders.end(), by_name);
  std::sort(files.begin(), files.end(), by_name);
  folders.insert(folders.end(), files.begin(), files.end());
  return folders;
}

void sort_chooser_entries(std::vector<ChooserEntry>& entries, ChooserSort by, bool descending) {
  std::stable_sort(entries.begin(), entries.end(), [by, descending](const ChooserEntry& a, const ChooserEntry& b) {
    // Tested before the direction is looked at, so folders stay on top in descending order too.
    if (a.folder != b.folder) return a.folder;
    auto key = [by](const ChooserEntry& e) -> std::int64_t {
      // The size is capped before the cast, since a larger value would turn negative and sort
      // wrongly.
      if (by == ChooserSort::Size) return static_cast<std::int64_t>(std::min<std::uint64_t>(e.size, std::numeric_limits<std::int64_t>::max()));
      if (by == ChooserSort::Modified) return e.modified;
      return 0;
    };
    const std::int64_t ka = key(a), kb = key(b);
    if (ka != kb) return descending ? ka > kb : ka < kb;
    // Sorting by name gives every entry the key 0 and is decided here. Ties in size or time always
    // run from A to Z, even when descending.
    return descending && by == ChooserSort::Name ? b.name < a.name : a.name < b.name;
  });
}

ChooserSize chooser_size(std::uint64_t bytes) {
  char text[32];
  const double kb = static_cast<double>(bytes) / 1024.0;
  if (kb < 1024.0) {
    // Rounded up, and at least 1: 0 bytes gives "1" and 1536 bytes gives "2".
    std::snprintf(text, sizeof text, "%.0f", std::max(1.0, std::ceil(kb)));
    return {text, "{size} KB"};
  }
  if (kb < 1024.0 * 1024.0) {
    std::snprintf(text, sizeof text, "%.1f", kb / 1024.0);
    return {text, "{size} MB"};
  }
  // Gigabytes are the largest unit, so bigger files just get a larger figure.
  std::snprintf(text, sizeof text, "%.1f", kb / (1024.0 * 1024.0));
  return {text, "{size} GB"};
}

std::string chooser_size_text(std::uint64_t bytes) {
  const ChooserSize size = chooser_size(bytes);
  std::string out(size.unit_template);
  // 6 is the length of "{size}". Every template chooser_size returns contains it, so find always
  // succeeds.
  out.replace(out.find("{size}"), 6, size.figure);
  return out;
}

std::string chooser_time_text(std::int64_t seconds) {
  if (seconds <= 0) return {};
  const std::time_t t = static_cast<std::time_t>(seconds);
  std::tm local{};
  if (localtime_r(&t, &local) == nullptr) return {};
  char text[32];
  if (std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", &local) == 0) return {};
  return text;
}

namespace {

bool is_folder(const std::string& path) {
  std::error_code ec;
  // A path that cannot be examined counts as no folder.
  return !path.empty() && std::filesystem::is_directory(path, ec);
}

// A folder named in the desktop's user-dirs.dirs ("XDG_DOCUMENTS_DIR="$HOME/Documents"").
std::optional<std::string> user_dir(std::string_view key) {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  // An unset or empty XDG_CONFIG_HOME falls back to .config in the home folder.
  const std::filesystem::path base =
      config != nullptr && *config != '\0' ? std::filesystem::path(config) : std::filesystem::path(home_folder()) / ".config";
  std::ifstream in(base / "user-dirs.dirs");
  std::string line;
  const std::string prefix = std::string(key) + "=\"";
  while (std::getline(in, line)) {
    // The prefix already ends in a quote, so a line holding nothing more would pass the last test;
    // the length check stops it before the subtraction below wraps around.
    if (line.rfind(prefix, 0) != 0 || line.size() < prefix.size() + 1 || line.back() != '"') continue;
    std::string value = line.substr(prefix.size(), line.size() - prefix.size() - 1);
    // 5 is the length of "$HOME", so "$HOME/Documents" keeps "/Documents".
    if (value.rfind("$HOME", 0) == 0) value = home_folder() + value.substr(5);
    // Only an absolute path to an existing folder is accepted; otherwise the search goes on with
    // the next line.
    if (!value.empty() && value.front() == '/' && is_folder(value)) return value;
  }
  return std::nullopt;
}

}  // namespace

std::string home_folder() {
  const char* home = std::getenv("HOME");
  // A relative or missing HOME is passed over, so callers always get an absolute path.
  if (home != nullptr && *home == '/' && is_folder(home)) return home;
  return "/";
}

std::string documents_folder() {
  if (std::optional<std::string> named = user_dir("XDG_DOCUMENTS_DIR")) return *named;
  const std::string docs = (std::filesystem::path(home_folder()) / "Documents").string();
  return is_folder(docs) ? docs : home_folder();
}

std::optional<std::string> desktop_folder() {
  if (std::optional<std::string> named = user_dir("XDG_DESKTOP_DIR")) return named;
  const std::string desk = (std::filesystem::path(home_folder()) / "Desktop").string();
  if (is_folder(desk)) return desk;
  return std::nullopt;
}

std::vector<ChooserPlace> chooser_places(const std::vector<std::string>& recent_folders) {
  std::vector<ChooserPlace> out;
  auto add = [&out](std::string label, const std::string& folder) {
    // The first label given to a folder wins. When the documents folder falls back to the home
    // folder, it is listed once, as "Home".
    if (!is_folder(folder)) return;
    for (const ChooserPlace& p : out)
      if (p.folder == folder) return;
    out.push_back({std::move(label), folder});
  };
  add("Home", home_folder());
  add("Documents", documents_folder());
  if (std::optional<std::string> desk = desktop_folder()) add("Desktop", *desk);
  for (const std::string& f : recent_folders) add("", f);
  return out;
}

std::string chooser_start_folder(const std::vector<std::string>& recent_folders) {
  for (const std::string& f : recent_folders)
    if (is_folder(f)) return f;
  return documents_folder();
}

void remember_chooser_folder(std::vector<std::string>& recent_folders, const std::string& folder) {
  if (folder.empty()) return;
  // Removing the folder first makes a repeated one move to the front instead of appearing twice.
  // The cut below then drops the oldest.
  std::erase(recent_folders, folder);
  recent_folders.insert(recent_folders.begin(), folder);
  if (recent_folders.size() > kMaxChooserFolders) recent_folders.resize(kMaxChooserFolders);
}

std::string name_for_type(std::string_view name, const std::vector<std::string>& known, std::string_view extension) {
  const std::filesystem::path typed{std::string(name)};
  if (extension.empty() || !typed.has_extension() || !has_extension_of(typed.filename(), known)) return std::string(name);
  std::string out(name);
  // The length cut includes the dot, which is added again below. With "csv" known and "xlsx"
  // chosen, "sales.CSV" becomes "sales.xlsx", while "sales.v2" is kept.
  out.resize(out.size() - typed.extension().string().size());
  return out + "." + std::string(extension);
}

core::Result<std::string> chooser_target(std::string_view folder, std::string_view typed, std::string_view extension) {
  if (typed.empty()) return core::make_error("Type a file name.");
  if (!core::is_valid_utf8(typed) || typed.find('\0') != std::string_view::npos) {
    return core::make_error("The file name has characters a file name cannot hold.");
  }
  std::filesystem::path name{std::string(typed)};
  std::filesystem::path path = name.is_absolute() ? name : std::filesystem::path(std::string(folder)) / name;
  // This resolves ".." by text alone, without touching the disk. Typing ".." or "sub/" leaves a
  // path that ends in a slash, which the next test refuses as having no file name.
  path = path.lexically_normal();
  if (!path.has_filename()) return core::make_error("Type a file name.");
  // Any extension counts: with "xlsx", "report" becomes "report.xlsx" but "report.v2" stays as
  // typed.
  if (!extension.empty() && !path.has_extension()) path += "." + std::string(extension);
  return path.string();
}

}  // namespace tabloom::gui
