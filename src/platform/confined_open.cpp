// Linux implementation of opens confined beneath a root folder: openat2
// with RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS when the kernel has it (5.6
// and later), else openat without following the last link, followed by a
// check of the opened file's real path against the root's.
#include "platform/confined_open.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

#if defined(__linux__) && __has_include(<linux/openat2.h>)
#include <linux/openat2.h>
#define TABLOOM_HAVE_OPENAT2_HEADER 1
#endif

namespace tabloom::platform {

namespace {

thread_local bool t_force_fallback = false;

// -1 unknown, 0 missing, 1 present.
std::atomic<int> g_openat2_state{-1};

int purpose_flags(OpenPurpose purpose) {
  switch (purpose) {
    case OpenPurpose::Inspect:
      return O_PATH | O_NOFOLLOW | O_CLOEXEC;
    case OpenPurpose::Read:
      return O_RDONLY | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW | O_CLOEXEC;
    case OpenPurpose::Folder:
      return O_PATH | O_DIRECTORY | O_CLOEXEC;
  }
  return O_PATH | O_NOFOLLOW | O_CLOEXEC;
}

std::string relative_or_dot(std::string_view relative) {
  return relative.empty() ? std::string(".") : std::string(relative);
}

#ifdef TABLOOM_HAVE_OPENAT2_HEADER
// The descriptor, or -1 with errno set (ENOSYS when the kernel lacks openat2).
int call_openat2(int dirfd, const std::string& path, int flags) {
  struct open_how how {};
  how.flags = static_cast<std::uint64_t>(flags);
  how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
  for (int attempt = 0;; ++attempt) {
    const long fd = ::syscall(SYS_openat2, dirfd, path.c_str(), &how, sizeof how);
    if (fd >= 0) return static_cast<int>(fd);
    // EAGAIN: a rename raced with the resolution; the kernel asks to retry.
    if ((errno == EAGAIN || errno == EINTR) && attempt < 16) continue;
    return -1;
  }
}

// Whether a failure with `err` means that the kernel (or a sandbox filtering
// system calls, which may answer EPERM) does not provide openat2; asked only
// before openat2 has once worked.
bool openat2_missing(int err) {
  if (err == ENOSYS) return true;
  if (err != EPERM || g_openat2_state.load(std::memory_order_relaxed) == 1) return false;
  const int root = ::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (root < 0) return false;
  const int probe = call_openat2(root, ".", O_PATH | O_CLOEXEC);
  const int probe_err = errno;
  ::close(root);
  if (probe >= 0) {
    ::close(probe);
    return false;
  }
  return probe_err == ENOSYS || probe_err == EPERM;
}
#endif

bool within(const std::string& root, const std::string& candidate) {
  if (root == "/") return !candidate.empty() && candidate.front() == '/';
  if (candidate.compare(0, root.size(), root) != 0) return false;
  return candidate.size() == root.size() || candidate[root.size()] == '/';
}

OpenOutcome fallback_open(const FileHandle& root, const std::string& relative, int flags) {
  // The last component is never followed; any link before it is caught by
  // the real-path check below.
  const int fd = ::openat(root.get(), relative.c_str(), flags | O_NOFOLLOW);
  if (fd < 0) return OpenOutcome{FileHandle(), errno};
  FileHandle handle(fd);
  const std::optional<std::string> root_path = real_path_of(root);
  const std::optional<std::string> path = real_path_of(handle);
  if (!root_path || !path) return OpenOutcome{FileHandle(), ENOTSUP};
  if (!within(*root_path, *path)) return OpenOutcome{FileHandle(), EXDEV};
  return OpenOutcome{std::move(handle), 0};
}

NodeKind kind_of(mode_t mode) {
  if (S_ISREG(mode)) return NodeKind::Regular;
  if (S_ISDIR(mode)) return NodeKind::Directory;
  if (S_ISLNK(mode)) return NodeKind::Link;
  return NodeKind::Other;
}

NodeInfo info_of(const struct stat& st) {
  return NodeInfo{kind_of(st.st_mode), static_cast<std::uint64_t>(st.st_dev),
                  static_cast<std::uint64_t>(st.st_ino), static_cast<std::uint32_t>(st.st_mode & 07777),
                  static_cast<std::uint64_t>(st.st_size),
                  FileOwner{static_cast<std::uint32_t>(st.st_uid), static_cast<std::uint32_t>(st.st_gid)}};
}

bool write_all(int fd, std::string_view bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = EIO;
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

FileHandle::~FileHandle() {
  if (fd_ >= 0) ::close(fd_);
}

FileHandle& FileHandle::operator=(FileHandle&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = other.release();
  }
  return *this;
}

OpenOutcome open_root_folder(const std::string& path) {
  const int fd = ::open(path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return OpenOutcome{FileHandle(), errno};
  return OpenOutcome{FileHandle(fd), 0};
}

OpenOutcome open_beneath(const FileHandle& root, std::string_view relative, OpenPurpose purpose) {
  const std::string path = relative_or_dot(relative);
  const int flags = purpose_flags(purpose);
#ifdef TABLOOM_HAVE_OPENAT2_HEADER
  if (!t_force_fallback && g_openat2_state.load(std::memory_order_relaxed) != 0) {
    const int fd = call_openat2(root.get(), path, flags);
    if (fd >= 0) {
      g_openat2_state.store(1, std::memory_order_relaxed);
      return OpenOutcome{FileHandle(fd), 0};
    }
    const int err = errno;
    if (!openat2_missing(err)) return OpenOutcome{FileHandle(), err};
    g_openat2_state.store(0, std::memory_order_relaxed);
  }
#endif
  return fallback_open(root, path, flags);
}

NodeStatus node_status(const FileHandle& handle) {
  struct stat st {};
  if (::fstat(handle.get(), &st) != 0) return NodeStatus{NodeInfo{}, errno};
  return NodeStatus{info_of(st), 0};
}

std::optional<NodeInfo> node_info(const FileHandle& handle) {
  NodeStatus status = node_status(handle);
  if (!status.ok()) return std::nullopt;
  return status.info;
}

std::optional<NodeInfo> node_info_at(const FileHandle& folder, std::string_view name) {
  struct stat st {};
  if (::fstatat(folder.get(), std::string(name).c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return std::nullopt;
  return info_of(st);
}

int may_replace_at(const FileHandle& folder, std::string_view name) {
  const std::string entry(name);
  if (::geteuid() == 0) {
    // The super-user passes every access check: the owner's write bit is
    // what says that the file is not to be changed.
    struct stat st {};
    if (::fstatat(folder.get(), entry.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return errno == ENOENT ? 0 : errno;
    return (st.st_mode & S_IWUSR) != 0 ? 0 : EACCES;
  }
  if (::faccessat(folder.get(), entry.c_str(), W_OK, AT_EACCESS) == 0) return 0;
  return errno == ENOENT ? 0 : errno;
}

std::optional<std::string> real_path_of(const FileHandle& handle) {
  const std::string link = "/proc/self/fd/" + std::to_string(handle.get());
  std::string buf(4096, '\0');
  const ssize_t n = ::readlink(link.c_str(), buf.data(), buf.size());
  if (n <= 0 || static_cast<std::size_t>(n) >= buf.size()) return std::nullopt;
  buf.resize(static_cast<std::size_t>(n));
  if (buf.front() != '/') return std::nullopt;  // not a path (a pipe or socket)
  return buf;
}

int write_all_to(int fd, std::string_view bytes) { return write_all(fd, bytes) ? 0 : errno; }

std::string error_text(int error) { return std::strerror(error); }

ScopedConfinedOpenFallback::ScopedConfinedOpenFallback() : previous_(t_force_fallback) {
  t_force_fallback = true;
}
ScopedConfinedOpenFallback::~ScopedConfinedOpenFallback() { t_force_fallback = previous_; }

}  // namespace tabloom::platform
