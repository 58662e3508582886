// POSIX implementation of the session's files and folders.
#include "platform/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

namespace tabloom::platform {

namespace {

core::Error system_error(std::string_view what, const std::string& path) {
  return core::make_error(std::string(what) + " " + path + ": " + std::strerror(errno));
}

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

bool settings_enabled() { return std::getenv("TABLOOM_NO_PREFS") == nullptr; }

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
  if (errno == ENOENT) return PathLookup{PathLookup::Kind::Missing, ENOENT};
  return PathLookup{PathLookup::Kind::Failed, errno};
}

core::Result<std::string> read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return system_error("cannot open", path);
  std::ostringstream out;
  out << in.rdbuf();
  if (in.bad()) return system_error("cannot read", path);
  return out.str();
}

core::Status create_private_dir(const std::string& path) {
  if (path.empty()) return core::make_error("cannot create a folder with an empty path");
  for (std::size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
    const std::string part = slash == std::string::npos ? path : path.substr(0, slash);
    if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST)
      return system_error("cannot create folder", part);
    if (slash == std::string::npos) break;
  }
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
    return core::make_error("not a folder: " + path);
  return core::Status();
}

core::Status write_file_atomic(const std::string& path, std::string_view bytes) {
  std::string temp = path + ".tmp-XXXXXX";
  const int fd = ::mkstemp(temp.data());
  if (fd < 0) return system_error("cannot create a temporary file for", path);
  bool ok = ::fchmod(fd, 0600) == 0;
  std::size_t done = 0;
  while (ok && done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ok = false;
      break;
    }
    done += static_cast<std::size_t>(n);
  }
  ok = ok && ::fsync(fd) == 0;
  const int saved_errno = errno;
  ok = (::close(fd) == 0) && ok;
  if (ok && ::rename(temp.c_str(), path.c_str()) == 0) return core::Status();
  errno = errno != 0 ? errno : saved_errno;
  core::Error error = system_error("cannot write", path);
  ::unlink(temp.c_str());
  return error;
}

}  // namespace tabloom::platform
