// The control token's rule and its private per-user folder, over POSIX
// file modes in place of access-control lists.
#include "platform/control_token.h"

#include <cerrno>
#include <cstdlib>
#include <optional>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/confined_open.h"
#include "platform/files.h"

namespace tabloom::platform {

namespace {

// An unset variable and an empty one both come back as the empty string, so callers need only test
// empty().
std::string env_or_empty(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? std::string() : std::string(value);
}

}  // namespace

core::Status validate_control_token(std::string_view token) {
  // Both ends count as valid: 16 and 3000 bytes pass, 15 and 3001 do not.
  const bool size_ok = token.size() >= kMinControlTokenBytes && token.size() <= kMaxControlTokenBytes;
  // The explicit length of 3 keeps the leading NUL in the set. Without it the literal would end at
  // that NUL, the set would be empty and no character would be refused.
  if (!size_ok || token.find_first_of(std::string_view("\0\n\r", 3)) != std::string_view::npos) {
    // The literal is split after the dash's UTF-8 bytes because a hex escape takes every hex digit
    // that follows, so "\x93" would swallow the 3000.
    return core::make_error("TABLOOM_CONTROL_TOKEN must contain 16\xE2\x80\x93" "3000 bytes and no line breaks");
  }
  return core::ok_status();
}

core::Result<std::string> client_token_dir() {
  // A variable that is set but empty counts as unset. With only HOME=/home/ann the folder becomes
  // /home/ann/.local/state/YXOSheets.
  std::string base = env_or_empty("XDG_STATE_HOME");
  if (base.empty()) {
    const std::string home = env_or_empty("HOME");
    if (home.empty()) {
      return core::make_error("neither XDG_STATE_HOME nor HOME is set, so there is no folder for the control token");
    }
    base = home + "/.local/state";
  }
  const std::string folder = base + "/YXOSheets";
  YXO_TRY(create_private_dir(folder));
  YXO_TRY(secure_token_dir(folder));
  return folder;
}

core::Status secure_token_dir(const std::string& path) {
  // Reads errno when called, so it must come straight after the failing system call; refused()
  // below is for verdicts on a folder that could be examined.
  auto failed = [&](std::string_view what) {
    return core::make_error(path + ": " + std::string(what) + ": " + error_text(errno));
  };
  auto refused = [&](std::string_view what) {
    return core::make_error(path + ": the control token folder " + std::string(what));
  };
  struct stat st {};
  // lstat describes a link itself and not its target, so a link to a folder fails the S_ISDIR test
  // that follows.
  if (::lstat(path.c_str(), &st) != 0) return failed("could not check the control token folder");
  if (!S_ISDIR(st.st_mode)) return refused("is not a folder (a link or another file is in its place)");
  if (st.st_uid != ::geteuid()) return refused("belongs to another user");
  // The mask 07777 takes in the setuid, setgid and sticky bits, so 02700 is reset as well as 0755.
  // A folder that is exactly 0700 is not touched.
  if ((st.st_mode & 07777) != 0700 && ::chmod(path.c_str(), 0700) != 0) {
    return failed("could not make the control token folder private to its owner (mode 0700)");
  }
  // The folder is looked at again so that success rests on the mode it now has, not on what chmod
  // returned. A folder still at 0750 leaves 050 under the mask 077 and is refused.
  if (::lstat(path.c_str(), &st) != 0) return failed("could not check the control token folder");
  if (!S_ISDIR(st.st_mode) || st.st_uid != ::geteuid() || (st.st_mode & 077) != 0) {
    return refused("is still open to other users");
  }
  return core::ok_status();
}

std::string control_token_file_name(std::uint16_t port) { return "control-" + std::to_string(port) + ".token"; }

core::Result<std::string> read_token_file(const std::string& path, std::size_t max_bytes) {
  // O_NOFOLLOW makes the open fail on a final link, and O_NONBLOCK keeps a FIFO of that name from
  // holding the program until a writer comes.
  FileHandle file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY));
  if (!file.valid()) return core::make_error(path + ": " + error_text(errno));
  struct stat st {};
  // The type is asked of the open handle, so it describes the very file that is read below, even
  // if the name is replaced meanwhile.
  if (::fstat(file.get(), &st) != 0) return core::make_error(path + ": " + error_text(errno));
  if (!S_ISREG(st.st_mode)) return core::make_error(path + ": not a regular file");
  std::string text;
  char chunk[4096];
  for (;;) {
    const ssize_t n = ::read(file.get(), chunk, sizeof chunk);
    if (n < 0) {
      if (errno == EINTR) continue;
      return core::make_error(path + ": " + error_text(errno));
    }
    if (n == 0) break;
    text.append(chunk, static_cast<std::size_t>(n));
    // Checked after each chunk, so a file of exactly max_bytes passes, and an oversized one is
    // given up at most one chunk past the limit.
    if (text.size() > max_bytes) return core::make_error(path + ": the file is too large for a control token");
  }
  return text;
}

namespace {

// A token this program made: 64 lowercase hexadecimal digits and a line end.
bool is_made_token_line(std::string_view text) {
  // The length, 64 digits and the line end, is tested first, which makes back() and substr() valid
  // on what follows.
  return text.size() == 65 && text.back() == '\n' &&
         text.substr(0, 64).find_first_not_of("0123456789abcdef") == std::string_view::npos;
}

// Returns 0 or the errno value. A write may take only part of the text, so the loop goes on with
// the rest; one interrupted by a signal is repeated.
int write_whole(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t n = ::write(fd, text.data(), text.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    text.remove_prefix(static_cast<std::size_t>(n));
  }
  // Flushed before the caller links the file in place, so a failure to store the text is still
  // reported as an error.
  return ::fsync(fd) == 0 ? 0 : errno;
}

}  // namespace

core::Status create_token_file(const std::string& folder, const std::string& name, std::string_view text) {
  const std::string path = folder + "/" + name;
  const auto failed = [&path](const std::string& reason) { return core::make_error(path + ": " + reason); };
  OpenOutcome dir = open_root_folder(folder);
  if (!dir.ok()) return failed(error_text(dir.error));
  // The token is written whole under a name of this process first, then
  // linked in place, so that a client never reads a file still empty; the
  // link fails as the exclusive create did when the name is taken.
  const std::string part = "." + name + "." + std::to_string(::getpid()) + ".part";
  (void)::unlinkat(dir.handle.get(), part.c_str(), 0);  // a crashed run's, of the same process id
  {
    FileHandle file(::openat(dir.handle.get(), part.c_str(),
                             O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0600));
    if (!file.valid()) return failed(error_text(errno));
    // The process's umask can take bits away from the mode given to openat; fchmod sets exactly
    // 0600.
    int error = ::fchmod(file.get(), 0600) == 0 ? 0 : errno;
    if (error == 0) error = write_whole(file.get(), text);
    // The cleanup guard below does not exist yet, so the part file is removed by hand here. The
    // error was saved first because unlinkat may change errno.
    if (error != 0) {
      (void)::unlinkat(dir.handle.get(), part.c_str(), 0);
      return failed(error_text(error));
    }
  }
  // Removes the part name on every return below. After a successful link the file lives on under
  // its final name, since both names refer to the same file.
  struct PartRemoved {
    int dir;
    const std::string& part;
    ~PartRemoved() { (void)::unlinkat(dir, part.c_str(), 0); }
  } removed{dir.handle.get(), part};
  // Two rounds: the first may find and remove a crashed run's token, the second then links into
  // the free name.
  for (int attempt = 0; attempt < 2; ++attempt) {
    // linkat fails with EEXIST where a rename would silently replace the file already there.
    if (::linkat(dir.handle.get(), part.c_str(), dir.handle.get(), name.c_str(), 0) == 0) return core::ok_status();
    if (errno != EEXIST) return failed(error_text(errno));
    const std::optional<NodeInfo> existing = node_info_at(dir.handle, name);
    if (!existing) continue;  // gone meanwhile: try again
    if (existing->kind == NodeKind::Link) {
      return failed("a link stands where the control token goes, and the token is never written through a link; "
                    "remove it to start the control channel");
    }
    if (existing->kind != NodeKind::Regular) {
      return failed("not a regular file, so it is no control token of an earlier run; remove it to start the "
                    "control channel");
    }
    // A made token has 65 bytes, so 4096 is ample. A file with other text is kept even when the
    // same user owns it.
    const core::Result<std::string> old = read_token_file(path, 4096);
    if (existing->owner.user != static_cast<std::uint32_t>(::geteuid()) || !old.ok() ||
        !is_made_token_line(old.value())) {
      return failed("a file that is not a control token of this program is in the way; remove it to start the "
                    "control channel");
    }
    // The token of a run that ended without removing it.
    if (::unlinkat(dir.handle.get(), name.c_str(), 0) != 0 && errno != ENOENT) return failed(error_text(errno));
  }
  // Reached when the name was taken in both rounds, though each time the entry had vanished or was
  // removed.
  return failed("the file came back while the control token was written; try again");
}

}  // namespace tabloom::platform
