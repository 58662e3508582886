// Creating and renaming files over POSIX calls.
#include "platform/file_ops.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace tabloom::platform {

OpenOutcome create_truncated(const std::string& path) {
  OpenOutcome out;
  // O_NOFOLLOW makes a final link fail the open instead of emptying its target. The mode counts
  // only for a file created here; an existing one keeps its permission bits.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) {
    out.error = errno;
    return out;
  }
  out.handle = FileHandle(fd);
  return out;
}

int rename_path(const std::string& from, const std::string& to) {
  // errno is read only after a failure, since success does not reset it.
  return std::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

int no_such_file_error() { return ENOENT; }

}  // namespace tabloom::platform
