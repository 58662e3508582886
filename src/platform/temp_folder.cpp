// Temporary folders with mkdtemp and exclusive file creation.
#include "platform/temp_folder.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace tabloom::platform {

core::Result<TempFolder> TempFolder::create(std::string_view prefix) {
  std::error_code ec;
  const std::filesystem::path base = std::filesystem::temp_directory_path(ec);
  if (ec) return core::make_error(ec.message());
  // mkdtemp requires the name to end in these six characters and overwrites them in place, so
  // after the call the same string holds the path of the folder created.
  std::string pattern = (base / (std::string(prefix) + "XXXXXX")).string();
  if (::mkdtemp(pattern.data()) == nullptr) return core::make_error(std::strerror(errno));
  return TempFolder(std::move(pattern));
}

TempFolder::~TempFolder() {
  if (path_.empty()) return;
  std::error_code ec;
  // The error_code overload reports through ec instead of throwing, which matters in a destructor.
  std::filesystem::remove_all(path_, ec);  // a failure to remove is ignored
}

core::Status write_new_file(const std::string& path, std::string_view bytes) {
  // O_EXCL makes the call fail when the name already exists, even as a symbolic link, so no
  // existing file is overwritten. Mode 0600 lets only the owner read and write it.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return core::make_error(std::strerror(errno));
  std::size_t written = 0;
  while (written < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // The text is taken before close, which may change errno.
      const std::string why = n < 0 ? std::strerror(errno) : "nothing was written";
      ::close(fd);
      return core::make_error(why);
    }
    written += static_cast<std::size_t>(n);
  }
  // Some file systems report a failed write only on closing, so this result counts as well.
  if (::close(fd) != 0) return core::make_error(std::strerror(errno));
  return {};
}

}  // namespace tabloom::platform
