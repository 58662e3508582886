// The recent workbooks of the Open and Home pages: how long ago a file was
// modified in words, a path split into name and folder, and the scan that
// reads the files' times on a thread of its own, so the window never waits
// on a slow or missing drive. Toolkit-free.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "gui/state/internal/file_view_state.h"

namespace tabloom::engine {
class Engine;
}  // namespace tabloom::engine

namespace tabloom::gui {

class AppCommands;

// "Just now", "{n} min ago", "{n} h ago", "Yesterday", "{n} days ago",
// "{n} weeks ago", "{n} months ago" or "{n} years ago" (the English key,
// translated where shown) with its count. A negative or not finite age is 0.
struct AgeText {
  std::string_view text;
  std::optional<std::uint64_t> n;
};
AgeText relative_age_text(double age_seconds);

// (file name, folder): the last component and what comes before it; a
// path without a separator is all name.
std::pair<std::string, std::string> split_recent_path(std::string_view path);

// Reads one file's modification time; the scan's own reads the file system.
using FileTimeReader = std::function<FileTime(const std::string& path)>;
FileTime file_modified_time(const std::string& path);

// A scan that has not finished after this long (a hung network mount) no
// longer holds back a scan of a changed list.
inline constexpr double kRecentScanDeadlineMs = 3000.0;
// The scanning thread's name, as the system's tools list it (Linux keeps
// its first 15 bytes).
inline constexpr const char* kRecentScanThreadName = "tabloom-recent-files";

// This frame's copy of the times: starts a scan of `recent` when it is not
// the list last scanned and no scan runs (or the running one is past its
// deadline). `now_ms` is the frame's clock. True in `scanning` while one runs.
std::map<std::string, FileTime> recent_times_snapshot(RecentTimes& times, const std::vector<std::string>& recent,
                                                      double now_ms, bool& scanning,
                                                      const FileTimeReader& reader = file_modified_time);

// A click on a recent row: the workbook is opened; the view closes when it
// is then the active one (a failed open is reported and keeps the view).
void open_recent_workbook(AppCommands& commands, const engine::Engine& engine, const std::string& path, FileViewNav& nav);
// "Browse…": the open flow; the view closes when another workbook became active.
void browse_for_workbook(AppCommands& commands, const engine::Engine& engine, FileViewNav& nav);

}  // namespace tabloom::gui
