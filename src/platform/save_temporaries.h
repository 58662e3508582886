// The temporary files of saves: removed when a signal ends the process
// while one is being written, and
// left-overs of saves that ended another way (a kill -9, a power cut)
// removed by a later save of the same file. Owner and group names for the
// messages of a save that could not keep them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/confined_open.h"

namespace tabloom::platform {

// While one lives, the file `name` in the folder (a descriptor that stays
// open as long as the guard) is removed when a signal ends the process
// (SIGINT, SIGTERM, SIGHUP, SIGXFSZ, SIGUSR1, SIGALRM and the others whose
// default action ends it, faults aside), which then ends by that signal as it would have. A signal
// that the process handles or ignores is passed on and removes nothing.
// The handlers are installed while at least one guard lives and chain to
// those that were there before. Names longer than a file name can be are
// not guarded (no such file can be created anyway).
class TemporaryFileGuard {
 public:
  TemporaryFileGuard(int folder_fd, std::string_view name);
  ~TemporaryFileGuard();
  TemporaryFileGuard(const TemporaryFileGuard&) = delete;
  TemporaryFileGuard& operator=(const TemporaryFileGuard&) = delete;

  bool guarded() const { return slot_ >= 0; }

 private:
  int slot_ = -1;
};

// Marks the open file as in use by this process (an advisory lock that
// other processes see and that ends with the process).
void mark_in_use(int fd);

// Removes the entries "{prefix}{process id}.{token}{suffix}" of the folder
// (the id decimal, the token hexadecimal digits) that are regular files no
// process has marked in use and whose process is gone or is this one (a save of this process
// marks its file for as long as it is written). A file of a live process
// that did not mark it is left alone. Gives how many were removed.
std::size_t remove_stale_temporaries(const FileHandle& folder, std::string_view prefix, std::string_view suffix);

// The user's login name for the number, else the number in decimal.
std::string user_name(std::uint32_t user);
// The group's name for the number, else the number in decimal.
std::string group_name(std::uint32_t group);

}  // namespace tabloom::platform
