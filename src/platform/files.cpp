// POSIX implementation of the session's files and folders.
#include "platform/files.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

namespace tabloom::platform {

namespace {

// The text comes from errno as it stands at the call, so this must run directly after the system
// call that failed, before another call can overwrite it.
core::Error system_error(std::string_view what, const std::string& path) {
  return core::make_error(std::string(what) + " " + path + ": " + std::strerror(errno));
}

// A variable set to empty text counts as unset: with XDG_CONFIG_HOME empty, settings_dir goes on
// to HOME instead of building a path at the root.
std::optional<std::string> env(const char* name) {
  const char* v = std::getenv(name);
  if (v == nullptr || *v == '\0') return std::nullopt;
  return std::string(v);
}

}  // namespace

std::optional<std::string> settings_dir() {
  if (std::optional<std::string> config = env("XDG_CONFIG_HOME")) return *config + "/YXOSheets";
  if (std::optional<std::string> home = env("HOME")) return *home + "/.config/YXOSheets";
  return std::nullopt;
}

// Asks getenv directly, since env() would take a variable that is present but empty for an absent
// one.
bool settings_enabled() { return std::getenv("TABLOOM_NO_PREFS") == nullptr; }

// A lookup that fails for another reason, such as a folder that may not be searched, also gives
// false; look_up_path tells the two apart.
bool path_exists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0;
}

bool path_exists_no_follow(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0;
}

PathLookup look_up_path(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0) return PathLookup{};
  // A link that leads nowhere also ends here, because stat follows it. Other errors, such as
  // ENOTDIR when a parent is a plain file, are reported as Failed.
  if (errno == ENOENT) return PathLookup{PathLookup::Kind::Missing, ENOENT};
  return PathLookup{PathLookup::Kind::Failed, errno};
}

core::Result<std::string> read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return system_error("cannot open", path);
  std::ostringstream out;
  // Inserting an empty buffer sets the fail bit of the output stream only, which is not checked,
  // so an empty file reads as an empty string.
  out << in.rdbuf();
  if (in.bad()) return system_error("cannot read", path);
  return out.str();
}

core::Status create_private_dir(const std::string& path) {
  if (path.empty()) return core::make_error("cannot create a folder with an empty path");
  // The search starts at index 1 so that the leading slash of an absolute path does not yield an
  // empty part: "/a/b" makes "/a", then "/a/b".
  for (std::size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
    const std::string part = slash == std::string::npos ? path : path.substr(0, slash);
    // Existing folders are passed over and keep the permissions they have; 0700 applies to the
    // ones made here.
    if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST)
      return system_error("cannot create folder", part);
    if (slash == std::string::npos) break;
  }
  // mkdir reports EEXIST for a plain file too, so the final path is checked to be a folder.
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
    return core::make_error("not a folder: " + path);
  return core::Status();
}

std::optional<std::string_view> path_fault(std::string_view path) {
  if (path.find('\0') != std::string_view::npos) return "holds a NUL character; no file has such a name";
  return std::nullopt;
}

}  // namespace tabloom::platform
