// POSIX implementation of the save temporaries' clean-up: a fixed table of
// guarded names that the signal handler walks without locks or
// allocation, and a scan of the folder that removes only files nobody
// holds.
#include "platform/save_temporaries.h"

#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <optional>
#include <string_view>
#include <vector>

namespace tabloom::platform {

namespace {

// Every signal whose default action ends the process and that arrives from
// outside the program's own instructions (faults such as SIGSEGV are left
// to the handlers of debuggers and sanitizers). A file grown past the size
// limit (SIGXFSZ) ends a save midway too.
constexpr std::array<int, 15> kEndingSignals = {SIGINT,  SIGTERM, SIGHUP,    SIGQUIT, SIGUSR1,
                                                SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU,
                                                SIGXFSZ, SIGPIPE, SIGIO,     SIGPWR,  SIGABRT};

// One guarded temporary file. `folder` is -1 while the slot is free or
// being filled; the handler reads `name` only after seeing a folder.
struct Slot {
  std::atomic<bool> taken{false};
  std::atomic<int> folder{-1};
  char name[256] = {};
};
static_assert(std::atomic<int>::is_always_lock_free);
static_assert(std::atomic<bool>::is_always_lock_free);

constexpr std::size_t kSlots = 64;
Slot g_slots[kSlots];

std::mutex g_install_mutex;
int g_guards = 0;  // guards alive, under g_install_mutex
struct sigaction g_previous[kEndingSignals.size()];

int signal_index(int sig) {
  for (std::size_t i = 0; i < kEndingSignals.size(); ++i) {
    if (kEndingSignals[i] == sig) return static_cast<int>(i);
  }
  return -1;
}

void remove_guarded_files() {
  for (Slot& slot : g_slots) {
    const int folder = slot.folder.load(std::memory_order_acquire);
    if (folder >= 0) ::unlinkat(folder, slot.name, 0);
  }
}

extern "C" void on_ending_signal(int sig, siginfo_t* info, void* context) {
  const int saved_errno = errno;
  const int index = signal_index(sig);
  if (index < 0) return;
  const struct sigaction& previous = g_previous[index];
  if ((previous.sa_flags & SA_SIGINFO) != 0) {
    previous.sa_sigaction(sig, info, context);
  } else if (previous.sa_handler == SIG_DFL) {
    // The process ends: its temporary files go first, then the signal is
    // delivered again with its default action once this handler returns.
    remove_guarded_files();
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    ::sigaction(sig, &fallback, nullptr);
    ::raise(sig);
  } else if (previous.sa_handler != SIG_IGN) {
    previous.sa_handler(sig);
  }
  errno = saved_errno;
}

bool is_ours(const struct sigaction& action) {
  return (action.sa_flags & SA_SIGINFO) != 0 && action.sa_sigaction == on_ending_signal;
}

void install_handlers() {
  const std::lock_guard<std::mutex> lock(g_install_mutex);
  if (g_guards++ > 0) return;
  struct sigaction ours {};
  ours.sa_sigaction = on_ending_signal;
  ours.sa_flags = SA_SIGINFO | SA_RESTART;
  sigemptyset(&ours.sa_mask);
  for (std::size_t i = 0; i < kEndingSignals.size(); ++i) {
    struct sigaction current {};
    ::sigaction(kEndingSignals[i], nullptr, &current);
    if (is_ours(current)) continue;  // still there from an earlier save
    // An ignored signal ends nothing, and stays ignored.
    if ((current.sa_flags & SA_SIGINFO) == 0 && current.sa_handler == SIG_IGN) continue;
    g_previous[i] = current;
    ::sigaction(kEndingSignals[i], &ours, nullptr);
  }
}

void remove_handlers() {
  const std::lock_guard<std::mutex> lock(g_install_mutex);
  if (--g_guards > 0) return;
  for (std::size_t i = 0; i < kEndingSignals.size(); ++i) {
    struct sigaction current {};
    ::sigaction(kEndingSignals[i], nullptr, &current);
    // A handler installed by someone else meanwhile stays.
    if (is_ours(current)) ::sigaction(kEndingSignals[i], &g_previous[i], nullptr);
  }
}

// "{digits}.{digits}" as the process id, or none.
std::optional<std::uint64_t> temporary_process(std::string_view middle) {
  const std::size_t dot = middle.find('.');
  if (dot == 0 || dot == std::string_view::npos || dot + 1 == middle.size()) return std::nullopt;
  const std::string_view pid = middle.substr(0, dot);
  const std::string_view counter = middle.substr(dot + 1);
  if (pid.find_first_not_of("0123456789") != std::string_view::npos) return std::nullopt;
  if (counter.find_first_not_of("0123456789abcdef") != std::string_view::npos) return std::nullopt;
  std::uint64_t value = 0;
  const auto [end, ec] = std::from_chars(pid.data(), pid.data() + pid.size(), value);
  if (ec != std::errc() || end != pid.data() + pid.size()) return std::nullopt;
  return value;
}

bool process_is_gone(std::uint64_t pid) {
  if (pid == 0 || pid > static_cast<std::uint64_t>(INT32_MAX)) return true;  // never a process's id
  return ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}

// Removes the entry when it is a regular file that nobody holds, the lock
// taken while the name goes so that no other save can take it meanwhile.
bool remove_if_unheld(int folder, const std::string& name) {
  const int fd = ::openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return false;
  FileHandle file(fd);
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return false;
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) return false;
  return ::unlinkat(folder, name.c_str(), 0) == 0;
}

}  // namespace

TemporaryFileGuard::TemporaryFileGuard(int folder_fd, std::string_view name) {
  if (folder_fd < 0 || name.empty() || name.size() >= sizeof(Slot::name)) return;
  for (std::size_t i = 0; i < kSlots; ++i) {
    Slot& slot = g_slots[i];
    if (slot.taken.exchange(true, std::memory_order_acq_rel)) continue;
    std::memcpy(slot.name, name.data(), name.size());
    slot.name[name.size()] = '\0';
    slot.folder.store(folder_fd, std::memory_order_release);
    slot_ = static_cast<int>(i);
    install_handlers();
    return;
  }
}

TemporaryFileGuard::~TemporaryFileGuard() {
  if (slot_ < 0) return;
  remove_handlers();
  Slot& slot = g_slots[slot_];
  slot.folder.store(-1, std::memory_order_release);
  slot.taken.store(false, std::memory_order_release);
}

void mark_in_use(int fd) {
  // Advisory: a file system without locks only loses the protection.
  ::flock(fd, LOCK_EX | LOCK_NB);
}

std::size_t remove_stale_temporaries(const FileHandle& folder, std::string_view prefix, std::string_view suffix) {
  const int listing = ::openat(folder.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listing < 0) return 0;
  DIR* dir = ::fdopendir(listing);
  if (dir == nullptr) {
    ::close(listing);
    return 0;
  }
  std::vector<std::string> stale;
  const std::uint64_t self = static_cast<std::uint64_t>(::getpid());
  while (const struct dirent* entry = ::readdir(dir)) {
    const std::string_view name(entry->d_name);
    if (name.size() <= prefix.size() + suffix.size() || name.substr(0, prefix.size()) != prefix ||
        name.substr(name.size() - suffix.size()) != suffix)
      continue;
    const std::optional<std::uint64_t> pid =
        temporary_process(name.substr(prefix.size(), name.size() - prefix.size() - suffix.size()));
    if (pid && (*pid == self || process_is_gone(*pid))) stale.emplace_back(name);
  }
  ::closedir(dir);
  std::size_t removed = 0;
  for (const std::string& name : stale) removed += remove_if_unheld(folder.get(), name) ? 1 : 0;
  return removed;
}

std::string user_name(std::uint32_t user) {
  std::vector<char> buffer(16384);
  struct passwd entry {};
  struct passwd* found = nullptr;
  if (::getpwuid_r(static_cast<uid_t>(user), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr)
    return found->pw_name;
  return std::to_string(user);
}

std::string group_name(std::uint32_t group) {
  std::vector<char> buffer(16384);
  struct group entry {};
  struct group* found = nullptr;
  if (::getgrgid_r(static_cast<gid_t>(group), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr)
    return found->gr_name;
  return std::to_string(group);
}

}  // namespace tabloom::platform
