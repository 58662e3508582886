// Opening files beneath a root folder so that the resolution itself cannot
// leave it: `..`, symbolic links (also ones swapped in after a check) and
// the kernel's magic links are kept inside the root in the same step that
// opens the file. Uses openat2 where the kernel has it, else opens without
// following the last link and verifies where the opened file really is.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace tabloom::platform {

// An owned file descriptor (move-only; closed when dropped).
class FileHandle {
 public:
  FileHandle() = default;
  explicit FileHandle(int fd) : fd_(fd) {}
  ~FileHandle();
  FileHandle(FileHandle&& other) noexcept : fd_(other.release()) {}
  FileHandle& operator=(FileHandle&& other) noexcept;
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;

  bool valid() const { return fd_ >= 0; }
  int get() const { return fd_; }
  // Gives up ownership; the handle is empty afterwards.
  int release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
  }

 private:
  int fd_ = -1;
};

// What a confined open is for.
enum class OpenPurpose : std::uint8_t {
  Inspect,  // a handle for metadata only: opens nothing for I/O (no FIFO or device side effects)
  Read,     // read-only, non-blocking, never the controlling terminal
  Folder,   // a folder, as an anchor for creating and renaming files in it
};

// A handle or the system error number (EXDEV: the resolution left the root).
struct OpenOutcome {
  FileHandle handle;
  int error = 0;
  bool ok() const { return error == 0; }
};

// The folder at the path (links followed), as an anchor for open_beneath.
OpenOutcome open_root_folder(const std::string& path);
// Opens `relative` (no leading "/"; "" or "." is the root itself) beneath
// the root: a resolution that leaves the root fails with EXDEV, a magic
// link with ELOOP.
OpenOutcome open_beneath(const FileHandle& root, std::string_view relative, OpenPurpose purpose);

enum class NodeKind : std::uint8_t { Regular, Directory, Link, Other };
// A file's owner and group, by number.
struct FileOwner {
  std::uint32_t user = 0;
  std::uint32_t group = 0;
  bool operator==(const FileOwner&) const = default;
};
struct NodeInfo {
  NodeKind kind = NodeKind::Other;
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::uint32_t mode = 0;  // permission bits
  std::uint64_t size = 0;  // bytes
  FileOwner owner;
};
// The metadata of an open handle, or the system error number.
struct NodeStatus {
  NodeInfo info;
  int error = 0;
  bool ok() const { return error == 0; }
};
NodeStatus node_status(const FileHandle& handle);
// The metadata of an open handle; none when it cannot be read.
std::optional<NodeInfo> node_info(const FileHandle& handle);
// The metadata of `name` in the folder without following a final link;
// none when nothing is there (or it cannot be read).
std::optional<NodeInfo> node_info_at(const FileHandle& folder, std::string_view name);
// 0 when the user may replace `name` in the folder (or nothing is there),
// else the system error number (EACCES for a file the user may not write).
// The super-user may replace only a file whose owner may write it.
int may_replace_at(const FileHandle& folder, std::string_view name);
// Where the handle's file really is, from the kernel's view of the descriptor.
std::optional<std::string> real_path_of(const FileHandle& handle);

// Writes a new file's content to its open descriptor (which stays the
// caller's): 0 or the error number. Files are replaced through
// replace_file_at (platform/file_replace.h).
using ContentWriter = std::function<int(int fd)>;
// Writes all the bytes to the descriptor, again after a partial write or
// an interruption: 0 or the error number.
int write_all_to(int fd, std::string_view bytes);

// The system's text for an error number.
std::string error_text(int error);

// While one lives on this thread, open_beneath takes its fallback path
// (open without following the last link, then verify): for tests of a
// kernel without openat2.
class ScopedConfinedOpenFallback {
 public:
  ScopedConfinedOpenFallback();
  ~ScopedConfinedOpenFallback();
  ScopedConfinedOpenFallback(const ScopedConfinedOpenFallback&) = delete;
  ScopedConfinedOpenFallback& operator=(const ScopedConfinedOpenFallback&) = delete;

 private:
  bool previous_;
};

}  // namespace tabloom::platform
