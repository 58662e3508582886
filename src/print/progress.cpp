// The commit of a job against cancellation and the one-slot progress queue.
#include "print/progress.h"

namespace tabloom::print {

// Lets a job commit unless it was cancelled first, and passes progress events one at a time
// between threads. The commit swaps 0 for 2 atomically, so it and a cancel cannot both win;
// committing again succeeds. send() and receive() share one condition variable, and close()
// releases both.
core::Status commit_job(const CancelToken& token) {
  std::uint8_t expected = 0;
  if (token.byte().compare_exchange_strong(expected, 2, std::memory_order_acq_rel, std::memory_order_acquire) ||
      expected == 2) {
    return {};
  }
  return core::make_error(std::string(kCancelledText));
}

void ProgressChannel::send(PrintProgress p) {
  std::unique_lock<std::mutex> lock(mutex_);
  changed_.wait(lock, [&] { return !slot_ || closed_; });
  if (closed_) return;
  slot_ = p;
  changed_.notify_all();
}

std::optional<PrintProgress> ProgressChannel::receive() {
  std::unique_lock<std::mutex> lock(mutex_);
  changed_.wait(lock, [&] { return slot_ || closed_; });
  std::optional<PrintProgress> out = slot_;
  slot_.reset();
  changed_.notify_all();
  return out;
}

void ProgressChannel::close() {
  std::lock_guard<std::mutex> lock(mutex_);
  // The slot is left alone, so receive() still hands out a queued event before it gives none.
  closed_ = true;
  changed_.notify_all();
}

}  // namespace tabloom::print
