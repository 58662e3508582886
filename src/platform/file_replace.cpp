// POSIX implementation of the one file replacement: the destination looked
// at in its opened folder without following a final link, a temporary file
// "{name}.{process id}.{random}.zqtmp" created exclusively there (the name
// shortened so that the whole fits a file name), guarded against ending
// signals, and renamed onto the destination.
#include "platform/file_replace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <system_error>

#include "platform/files.h"
#include "platform/process.h"
#include "platform/random.h"
#include "platform/save_temporaries.h"

namespace tabloom::platform {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kTemporarySuffix = ".zqtmp";

std::atomic<std::uint64_t> g_replace_counter{1};

// The longest file name a folder takes on the systems the program runs on.
constexpr std::size_t kMaxFileName = 255;

// The destination's name cut (at a character's start) so that the name of
// its temporary file, `tail` more bytes, fits a file name.
std::string temporary_stem(std::string_view name, std::size_t tail) {
  if (name.size() + tail <= kMaxFileName) return std::string(name);
  std::size_t keep = kMaxFileName > tail ? kMaxFileName - tail : 0;
  while (keep > 0 && (static_cast<unsigned char>(name[keep]) & 0xC0) == 0x80) --keep;
  return std::string(name.substr(0, keep));
}

// Sixteen hexadecimal digits nobody can foretell (the counter mixed in, so
// that two names differ even where the system gives no random bytes).
std::string unpredictable_token() {
  std::array<std::uint8_t, 8> bytes{};
  const bool random = os_random_bytes(bytes);
  std::uint64_t value = g_replace_counter.fetch_add(1, std::memory_order_relaxed);
  if (!random) value *= 0x9E3779B97F4A7C15ULL;
  for (std::uint8_t b : bytes) value = (value << 8 | value >> 56) ^ b;
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out(16, '0');
  for (std::size_t i = 0; i < out.size(); ++i) out[i] = kDigits[(value >> (60 - 4 * i)) & 0xF];
  return out;
}

// Makes the rename itself durable: the folder's entries are flushed too.
// The new file is in place already, so a folder that cannot be flushed
// (some file systems refuse) does not turn the replacement into a failure.
void sync_folder(const FileHandle& folder) {
  const int fd = ::openat(folder.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

std::optional<FileOwner> owner_of(int fd) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return std::nullopt;
  return FileOwner{static_cast<std::uint32_t>(st.st_uid), static_cast<std::uint32_t>(st.st_gid)};
}

// Gives the new file the wanted owner and group, else the group alone
// (which a member of the group may give); what it has then when that
// differs from what was wanted.
std::optional<OwnerChange> give_owner(int fd, const FileOwner& wanted) {
  const std::optional<FileOwner> current = owner_of(fd);
  if (!current || *current == wanted) return std::nullopt;
  if (::fchown(fd, static_cast<uid_t>(wanted.user), static_cast<gid_t>(wanted.group)) != 0 &&
      current->group != wanted.group)
    ::fchown(fd, static_cast<uid_t>(-1), static_cast<gid_t>(wanted.group));
  const std::optional<FileOwner> after = owner_of(fd);
  if (!after || *after == wanted) return std::nullopt;
  return OwnerChange{wanted, *after};
}

// What the new file is given: the permission bits (none: what the umask
// allows) and the owner to keep (none for a new file).
struct NewFile {
  std::optional<std::uint32_t> mode;
  std::optional<FileOwner> owner;
};

// The destination as found in the folder, a final link not followed: only
// a regular file, which the user may write, is replaced.
ReplaceOutcome check_destination(const FileHandle& folder, std::string_view name, const ReplaceOptions& options,
                                 NewFile& made) {
  ReplaceOutcome outcome;
  made.mode = options.private_always ? std::optional<std::uint32_t>(0600) : options.new_mode;
  const std::optional<NodeInfo> existing = node_info_at(folder, name);
  if (!existing) return outcome;
  if (existing->kind == NodeKind::Link) {
    outcome.refusal = options.refuse_links ? ReplaceRefusal::Link : ReplaceRefusal::DanglingLink;
    return outcome;
  }
  if (existing->kind != NodeKind::Regular) {
    outcome.refusal = ReplaceRefusal::NotRegular;
    return outcome;
  }
  // A file the user protected (or may not write) is never replaced, though
  // the folder would allow the rename.
  if ((outcome.error = may_replace_at(folder, name)) != 0) return outcome;
  // The new file is the writer's: it keeps the permission bits, never the
  // set-user-ID and set-group-ID bits of a file that may have had another owner.
  if (!options.private_always) made.mode = existing->mode & ~std::uint32_t{06000};
  made.owner = existing->owner;
  return outcome;
}

}  // namespace

namespace {

// The path made absolute, or why it cannot name a file.
core::Result<fs::path> absolute_path(std::string_view path) {
  if (path.empty()) return core::make_error("cannot make an empty path absolute");
  if (std::optional<std::string_view> fault = path_fault(path)) return core::make_error(std::string(*fault));
  std::error_code ec;
  fs::path absolute = fs::absolute(fs::path(std::string(path)), ec);
  if (ec) return core::make_error(ec.message());
  return absolute;
}

// The path with its folder resolved and its last name as given, so that a
// link of that name is seen as a link rather than followed.
core::Result<fs::path> resolve_folder_of_path(std::string_view path) {
  YXO_ASSIGN_OR_RETURN(const fs::path absolute, absolute_path(path));
  const fs::path name = absolute.filename();
  if (name.empty() || name == "." || name == "..") return core::make_error("not a file name");
  std::error_code ec;
  const fs::path folder = fs::canonical(absolute.parent_path(), ec);
  if (ec) return core::make_error(ec.message());
  return folder / name;
}

}  // namespace

core::Result<fs::path> resolve_destination_path(std::string_view path) {
  YXO_ASSIGN_OR_RETURN(const fs::path absolute, absolute_path(path));
  std::error_code ec;
  const PathLookup lookup = look_up_path(absolute.string());
  if (lookup.kind == PathLookup::Kind::Present) {
    fs::path canonical = fs::canonical(absolute, ec);
    if (ec) return core::make_error(ec.message());
    return canonical;
  }
  if (lookup.kind == PathLookup::Kind::Failed) return core::make_error(error_text(lookup.error));
  const fs::path name = absolute.filename();
  if (name.empty() || name == "." || name == "..") return core::make_error("not a file name");
  const fs::path folder = absolute.parent_path();
  if (folder.empty()) return core::make_error("no folder");
  fs::path canonical_folder = fs::canonical(folder, ec);
  if (ec) return core::make_error(ec.message());
  return canonical_folder / name;
}

std::string_view replace_refusal_text(ReplaceRefusal refusal) {
  switch (refusal) {
    case ReplaceRefusal::None:
      break;
    case ReplaceRefusal::NotRegular:
      return "not a regular file";
    case ReplaceRefusal::DanglingLink:
      return "a link that leads nowhere";
    case ReplaceRefusal::Link:
      return "a link, which the program's own files never are";
  }
  return "";
}

std::string replace_refusal_message(std::string_view path, ReplaceRefusal refusal) {
  return std::string(path) + ": " + std::string(replace_refusal_text(refusal)) +
         "; only a regular file can be replaced by a save";
}

ReplaceOutcome replace_file_at(const FileHandle& folder, std::string_view name, const ContentWriter& write_content,
                               const ReplaceOptions& options) {
  NewFile made;
  ReplaceOutcome outcome = check_destination(folder, name, options, made);
  if (!outcome.ok()) return outcome;
  const std::string target(name);
  const std::string pid = "." + std::to_string(process_id()) + ".";
  constexpr std::size_t kTokenSize = 16;
  const std::string prefix = temporary_stem(target, pid.size() + kTokenSize + kTemporarySuffix.size());
  // What a replacement that ended without its clean-up (a kill -9) left behind.
  remove_stale_temporaries(folder, prefix + ".", kTemporarySuffix);
  // A name nobody can make beforehand; should one exist all the same, the
  // next is tried rather than the save refused.
  constexpr int kAttempts = 8;
  std::string temp;
  std::optional<TemporaryFileGuard> guard;
  int fd = -1;
  for (int attempt = 0; attempt < kAttempts && fd < 0; ++attempt) {
    temp = prefix + pid + unpredictable_token() + std::string(kTemporarySuffix);
    // Guarded before it exists: a signal before the file is made removes
    // nothing of anyone else's (the name holds this process's id).
    guard.reset();
    guard.emplace(folder.get(), temp);
    // Created owner-only when the bits to give are known (fchmod sets them
    // before any byte is written); else as every new file of the user.
    fd = ::openat(folder.get(), temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY,
                  made.mode ? 0600 : 0666);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) {
    outcome.error = errno;
    // The guard may not remove a file of that name: it is not ours.
    guard.reset();
    return outcome;
  }
  FileHandle file(fd);
  mark_in_use(file.get());
  int err = 0;
  // The owner first: a change of owner may clear permission bits.
  if (made.owner) outcome.owner_change = give_owner(file.get(), *made.owner);
  if (made.mode && ::fchmod(file.get(), static_cast<mode_t>(*made.mode & 07777)) != 0) err = errno;
  if (err == 0) err = write_content(file.get());
  if (err == 0 && ::fsync(file.get()) != 0) err = errno;
  if (err == 0 && ::close(file.release()) != 0) err = errno;
  if (err == 0 && ::renameat(folder.get(), temp.c_str(), folder.get(), target.c_str()) != 0) err = errno;
  if (err != 0) {
    file = FileHandle();  // closed before the name goes
    ::unlinkat(folder.get(), temp.c_str(), 0);
    outcome.error = err;
    outcome.owner_change.reset();
    return outcome;
  }
  sync_folder(folder);
  return outcome;
}

core::Status replace_file(const std::string& path, std::string_view bytes, const ReplaceOptions& options) {
  const auto failed = [&path](std::string_view reason) { return core::make_error(path + ": " + std::string(reason)); };
  core::Result<fs::path> resolved =
      options.refuse_links ? resolve_folder_of_path(path) : resolve_destination_path(path);
  if (!resolved.ok()) return failed(resolved.error());
  const fs::path& dest = resolved.value();
  OpenOutcome folder = open_root_folder(dest.parent_path().string());
  if (!folder.ok()) return failed(error_text(folder.error));
  const ReplaceOutcome replaced = replace_file_at(
      folder.handle, dest.filename().string(), [bytes](int fd) { return write_all_to(fd, bytes); }, options);
  if (replaced.refusal != ReplaceRefusal::None) return core::make_error(replace_refusal_message(path, replaced.refusal));
  if (replaced.error != 0) return failed(error_text(replaced.error));
  return core::ok_status();
}

}  // namespace tabloom::platform
