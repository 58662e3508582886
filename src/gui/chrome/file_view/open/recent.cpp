// The recent workbooks' ages, names and the scan of their times.
#include "gui/chrome/file_view/open/internal/recent.h"

#include <chrono>
#include <cmath>
#include <filesystem>
#include <thread>

#include "engine/document.h"
#include "engine/engine.h"
#include "gui/internal/app_commands.h"
#include "platform/thread.h"

namespace tabloom::gui {

namespace {

// The one scan the process runs at a time: its number and start. A scan
// that ends clears the flag only when it is still the current one, so a
// scan left behind past its deadline cannot clear a newer one's.
struct ScanSlot {
  // Guards the three fields below. The frame and the scanning thread each take it only briefly and
  // never while holding the lock of the times, so the two locks are never nested.
  std::mutex lock;
  bool running = false;
  // Goes up by one per scan; each thread keeps its own number to tell whether a newer scan has
  // replaced it.
  std::uint64_t generation = 0;
  double started_ms = 0;
};
ScanSlot& scan_slot() {
  static ScanSlot slot;
  return slot;
}

}  // namespace

// Each unit takes over once its count is at least 2: 13 days still read as days, 14 days (1209600
// s) become "2 weeks", 61 days "2 months" and 731 days "2 years". Counts are rounded down.
AgeText relative_age_text(double x) {
  if (!std::isfinite(x) || x < 0) x = 0;
  const auto n = [x](double unit) {
    const double q = std::floor(x / unit);
    // Converting a double of 2^64 or more to an unsigned 64-bit integer is undefined, so such a
    // count is capped at the largest value.
    return q >= 18446744073709551615.0 ? std::uint64_t{18446744073709551615u} : static_cast<std::uint64_t>(q);
  };
  if (x < 60) return {"Just now", std::nullopt};
  if (x < 3600) return {"{n} min ago", n(60)};
  if (x < 86400) return {"{n} h ago", n(3600)};
  if (x < 172800) return {"Yesterday", std::nullopt};
  if (x < 1209600) return {"{n} days ago", n(86400)};
  if (x < 5270400) return {"{n} weeks ago", n(604800)};
  if (x < 63158400) return {"{n} months ago", n(2630016)};
  return {"{n} years ago", n(31557600)};
}

std::pair<std::string, std::string> split_recent_path(std::string_view path) {
  const std::filesystem::path p{std::string(path)};
  std::string name = p.has_filename() ? p.filename().string() : std::string();
  // A path that ends in a separator has no file name, so its whole text becomes the name and the
  // row is not blank.
  if (name.empty()) return {std::string(path), std::string()};
  std::string folder = p.has_parent_path() ? p.parent_path().string() : std::string();
  return {std::move(name), std::move(folder)};
}

FileTime file_modified_time(const std::string& path) {
  std::error_code ec;
  const std::filesystem::file_time_type t = std::filesystem::last_write_time(path, ec);
  if (ec) return std::nullopt;
  // The epoch of the file clock is up to the implementation; the system clock's is 1970, which
  // gives seconds comparable with the wall clock.
  const auto sys = std::chrono::file_clock::to_sys(t);
  const double seconds = std::chrono::duration<double>(sys.time_since_epoch()).count();
  if (!std::isfinite(seconds) || seconds < 0) return std::nullopt;
  return seconds;
}

std::map<std::string, FileTime> recent_times_snapshot(RecentTimes& times, const std::vector<std::string>& recent,
                                                      double now_ms, bool& scanning, const FileTimeReader& reader) {
  ScanSlot& slot = scan_slot();
  {
    std::lock_guard<std::mutex> g(slot.lock);
    const bool stuck = slot.running && now_ms - slot.started_ms > kRecentScanDeadlineMs;
    if (times.requested != recent && (!slot.running || stuck)) {
      times.requested = recent;
      slot.running = true;
      slot.started_ms = now_ms;
      const std::uint64_t generation = ++slot.generation;
      // The detached thread holds its own reference, so the results outlive `times` if that goes
      // first.
      std::shared_ptr<RecentTimes::Shared> shared = times.shared;
      try {
        std::thread([paths = recent, shared, reader, generation] {
          platform::set_current_thread_name(kRecentScanThreadName);
          for (const std::string& path : paths) {
            // The read runs without the lock, because a hung drive would otherwise block the frame
            // that copies the times below. Each time is stored as soon as it is known, so rows
            // fill in one by one.
            const FileTime t = reader(path);
            std::lock_guard<std::mutex> m(shared->lock);
            shared->times[path] = t;
          }
          ScanSlot& s = scan_slot();
          std::lock_guard<std::mutex> done(s.lock);
          if (s.generation == generation) s.running = false;
        }).detach();
      } catch (const std::system_error&) {
        slot.running = false;  // no thread now: the next frame tries again
        times.requested.clear();
      }
    }
    scanning = slot.running;
  }
  std::lock_guard<std::mutex> m(times.shared->lock);
  return times.shared->times;
}

void open_recent_workbook(AppCommands& commands, const engine::Engine& engine, const std::string& path, FileViewNav& nav) {
  commands.open_workbook_payload(path);
  const engine::Document* doc = engine.active_document();
  if (doc != nullptr && doc->path && *doc->path == path) nav.close = true;
}

void browse_for_workbook(AppCommands& commands, const engine::Engine& engine, FileViewNav& nav) {
  // Documents are told apart by id; no document at all counts as its own.
  constexpr std::uint64_t kNone = ~std::uint64_t{0};
  const engine::Document* before = engine.active_document();
  // The id is copied now because the command may close the document, after which `before` must not
  // be read.
  const std::uint64_t was = before != nullptr ? before->id : kNone;
  commands.run_command("open", core::json::JsonValue::object());
  const engine::Document* after = engine.active_document();
  if ((after != nullptr ? after->id : kNone) != was) nav.close = true;
}

}  // namespace tabloom::gui
