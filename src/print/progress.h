// Print progress and cancellation: the job runs on a thread named "print
// job" and its progress events come back, in order, to the submitting
// thread through a queue with room for one; a token stops a job that has
// not yet sent anything.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>
#include <thread>

#include "core/result.h"
#include "platform/thread.h"

namespace tabloom::print {

struct PrintProgress {
  std::uint64_t sent = 0;
  std::uint64_t total = 0;
  bool operator==(const PrintProgress&) const = default;
};

using ProgressCallback = std::function<void(const PrintProgress&)>;

inline constexpr std::string_view kCancelledText = "the print job was cancelled before anything was sent to the printer";

// 0 pending, 1 cancelled, 2 committed; shared between the caller and the job.
class CancelToken {
 public:
  CancelToken() : state_(std::make_shared<std::atomic<std::uint8_t>>(0)) {}
  // Asks a pending job to stop; no effect once the job has committed.
  void cancel() const {
    std::uint8_t expected = 0;
    state_->compare_exchange_strong(expected, 1);
  }
  std::uint8_t value() const { return state_->load(); }
  std::atomic<std::uint8_t>& byte() const { return *state_; }

 private:
  std::shared_ptr<std::atomic<std::uint8_t>> state_;
};

core::Status commit_job(const CancelToken& token);

// The job's end of the progress queue; a send waits while an event is still queued.
class ProgressChannel {
 public:
  void send(PrintProgress p);
  // The next event, or none once the channel is closed and empty.
  std::optional<PrintProgress> receive();
  void close();

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::optional<PrintProgress> slot_;
  bool closed_ = false;
};

inline constexpr std::string_view kJobStoppedText =
    "the print job stopped unexpectedly; check the printer's queue before printing again";

// Runs `work` on the job thread and relays its events to `callback` here.
template <class T>
core::Result<T> run_with_progress(const ProgressCallback& callback,
                                  const std::function<core::Result<T>(ProgressChannel&)>& work) {
  ProgressChannel channel;
  std::optional<core::Result<T>> result;
  bool faulted = false;
  std::thread job;
  try {
    job = std::thread([&] {
      platform::set_current_thread_name("print job");
      try {
        result.emplace(work(channel));
      } catch (...) {
        faulted = true;
      }
      channel.close();
    });
  } catch (const std::system_error& e) {
    return core::make_error(std::string("the print job could not be started: ") + e.what());
  }
  while (std::optional<PrintProgress> p = channel.receive()) {
    if (callback) callback(*p);
  }
  job.join();
  if (faulted || !result) return core::make_error(std::string(kJobStoppedText));
  return std::move(*result);
}

}  // namespace tabloom::print
