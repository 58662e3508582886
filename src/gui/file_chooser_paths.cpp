// Listing a folder for the file chooser and resolving its typed name.
#include "gui/file_chooser_paths.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "core/unicode.h"

namespace tabloom::gui {

namespace {

// The listed extensions are compared as given, with just the file's side lowered, so they have to
// be lower-case and without a dot: "Data.CSV" yields ".CSV", then "csv".
bool has_extension_of(const std::filesystem::path& name, const std::vector<std::string>& extensions) {
  if (extensions.empty()) return true;
  const std::string ext = name.extension().string();
  // extension() keeps the dot, so a name with no extension gives "" and "name." gives "."; both
  // fail here, before substr(1).
  if (ext.size() < 2) return false;
  const std::string lower = core::to_ascii_lower(ext.substr(1));
  return std::find(extensions.begin(), extensions.end(), lower) != extensions.end();
}

}  // namespace

std::vector<ChooserEntry> chooser_entries(const std::string& folder, const std::vector<std::string>& extensions) {
  std::vector<ChooserEntry> folders, files;
  std::error_code ec;
  std::filesystem::directory_iterator it(folder, std::filesystem::directory_options::skip_permission_denied, ec);
  // A folder that cannot be opened sets ec and skips the loop; an error partway ends it and keeps
  // the entries already read.
  for (; !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.empty() || name.front() == '.' || !core::is_valid_utf8(name)) continue;
    std::error_code kind_ec;
    // The separate error code lets an entry whose kind cannot be read fall through to the file
    // test without ending the walk.
    if (it->is_directory(kind_ec)) {
      folders.push_back({name, true});
    } else if (has_extension_of(it->path().filename(), extensions)) {
      files.push_back({name, false});
    }
  }
  auto by_name = [](const ChooserEntry& a, const ChooserEntry& b) { return a.name < b.name; };
  std::sort(folders.begin(), folders.end(), by_name);
  std::sort(files.begin(), files.end(), by_name);
  folders.insert(folders.end(), files.begin(), files.end());
  return folders;
}

core::Result<std::string> chooser_target(std::string_view folder, std::string_view typed, std::string_view extension) {
  if (typed.empty()) return core::make_error("Type a file name.");
  if (!core::is_valid_utf8(typed) || typed.find('\0') != std::string_view::npos) {
    return core::make_error("The file name has characters a file name cannot hold.");
  }
  std::filesystem::path name{std::string(typed)};
  std::filesystem::path path = name.is_absolute() ? name : std::filesystem::path(std::string(folder)) / name;
  path = path.lexically_normal();
  // Typing ".." in "/a/b" normalizes to "/a/", which has no file name and is refused.
  if (!path.has_filename()) return core::make_error("Type a file name.");
  // With "csv", "report" becomes "report.csv", while "report.v2" already has an extension and
  // stays.
  if (!extension.empty() && !path.has_extension()) path += "." + std::string(extension);
  return path.string();
}

}  // namespace tabloom::gui
