// The completion source and the polling of a job's state.
#include "print/completion.h"

namespace tabloom::print {

// Turns polled job states into one final outcome, shared by all copies of a source. await_job
// passes each state it reads to update_from_state, which hands final ones to record; record keeps
// the first and wakes the waiters. Reads and writes of the outcome hold the same mutex.
void PrintCompletionSource::update_from_state(platform::PrintJobState state) {
  switch (state) {
    case platform::PrintJobState::Completed:
      record({CompletionKind::Succeeded, {}});
      return;
    case platform::PrintJobState::Canceled:
      record({CompletionKind::Failed, "the job was cancelled"});
      return;
    case platform::PrintJobState::Aborted:
      record({CompletionKind::Failed, "the printer aborted the job"});
      return;
    default:
      return;
  }
}

void PrintCompletionSource::record(CompletionState state) {
  std::lock_guard<std::mutex> lock(shared_->mutex);
  // A cancellation that arrives after success changes nothing.
  if (shared_->state) return;
  shared_->state = std::move(state);
  shared_->changed.notify_all();
}

std::optional<CompletionState> PrintCompletionSource::wait_timeout(std::chrono::milliseconds timeout) const {
  std::unique_lock<std::mutex> lock(shared_->mutex);
  // The condition is tested before sleeping, so an outcome already recorded returns at once.
  shared_->changed.wait_for(lock, timeout, [&] { return shared_->state.has_value(); });
  return shared_->state;
}

std::optional<CompletionState> PrintCompletionSource::current() const {
  std::lock_guard<std::mutex> lock(shared_->mutex);
  return shared_->state;
}

std::optional<CompletionState> await_job(platform::PrintJob& job, PrintCompletionSource& source,
                                         std::chrono::milliseconds total, std::chrono::milliseconds interval) {
  const auto deadline = std::chrono::steady_clock::now() + total;
  while (true) {
    core::Result<platform::PrintJobState> state = job.state();
    // A failed query is skipped and tried again in the next round.
    if (state.ok()) source.update_from_state(*state);
    const auto now = std::chrono::steady_clock::now();
    // Tested after the poll, so even a total of zero asks the job once.
    if (now >= deadline) return source.current();
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now);
    // The wait doubles as the pause between polls: with an interval of 500 ms and 200 ms left, it
    // lasts at most 200.
    if (std::optional<CompletionState> done = source.wait_timeout(std::min(interval, left))) return done;
  }
}

}  // namespace tabloom::print
