// Progress of long commands and the request to stop them. A host (the CLI,
// the desktop program, an agent session) installs a sink on the engine;
// long commands report through a tracker and poll it, and a stopped command
// changes nothing.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace tabloom::engine {

class Engine;

class ProgressSink {
 public:
  virtual ~ProgressSink() = default;
  // Called on the thread that runs the command; `total` 0 means unknown.
  virtual void report(std::uint64_t done, std::uint64_t total, std::string_view text) = 0;
  // Polled by long commands; any thread may make it true.
  virtual bool stop_requested() const = 0;
  // True when report may be called from a thread other than the command's
  // (nothing in it is bound to that thread); a long command may then do
  // its work on a helper thread while the command's thread waits.
  virtual bool reports_on_any_thread() const { return false; }
};

// A sink whose stop flag any thread (or a signal handler) may raise; reports
// go to an optional callback.
class StopFlagSink final : public ProgressSink {
 public:
  using ReportFn = std::function<void(std::uint64_t done, std::uint64_t total, std::string_view text)>;

  StopFlagSink() = default;
  explicit StopFlagSink(ReportFn on_report) : on_report_(std::move(on_report)) {}

  void report(std::uint64_t done, std::uint64_t total, std::string_view text) override;
  bool stop_requested() const override { return stop_.load(std::memory_order_relaxed); }
  // Without a callback a report does nothing, on whatever thread.
  bool reports_on_any_thread() const override { return !on_report_; }
  // Lock-free, so it may be called from a signal handler.
  void request_stop() { stop_.store(true, std::memory_order_relaxed); }
  void clear_stop() { stop_.store(false, std::memory_order_relaxed); }

 private:
  ReportFn on_report_;
  std::atomic<bool> stop_{false};
  static_assert(std::atomic<bool>::is_always_lock_free);
};

// Held by a long command while it runs. Reports reach the sink when the
// whole percentage changes (and at the start and end), so a tight loop may
// call update on every step; without a sink it costs a branch.
class ProgressTracker {
 public:
  ProgressTracker(const Engine& engine, std::string_view text, std::uint64_t total);

  // Records that `done` of `total` units are finished; false when the host
  // asked to stop, so the caller abandons its work without writing.
  bool update(std::uint64_t done);
  // Whether the host asked to stop (without recording progress).
  bool stop_requested() const;
  void set_text(std::string_view text);
  void set_total(std::uint64_t total);

 private:
  ProgressSink* sink_;
  std::string text_;
  std::uint64_t total_;
  std::uint64_t last_permille_ = UINT64_MAX;
};

}  // namespace tabloom::engine
