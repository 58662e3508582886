// The final outcome of a print job: the job's state is polled and each
// final state offered here; the first one wins, and a waiter blocks until
// it arrives or the total time is spent.
#pragma once

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "platform/print_backend.h"

namespace tabloom::print {

enum class CompletionKind : std::uint8_t { Succeeded, Failed };

struct CompletionState {
  CompletionKind kind = CompletionKind::Succeeded;
  std::string reason;  // for a failure: what the print system reported
};

class PrintCompletionSource {
 public:
  PrintCompletionSource() : shared_(std::make_shared<Shared>()) {}
  // A job state: a final one is recorded once; others record nothing.
  void update_from_state(platform::PrintJobState state);
  void record(CompletionState state);
  // The outcome, or none when `timeout` passed first (a total, measured from the call).
  std::optional<CompletionState> wait_timeout(std::chrono::milliseconds timeout) const;
  std::optional<CompletionState> current() const;

 private:
  struct Shared {
    std::mutex mutex;
    std::condition_variable changed;
    std::optional<CompletionState> state;
  };
  std::shared_ptr<Shared> shared_;
};

// Polls the job every `interval` into the source until a final state or
// the end of `total`; the outcome, or none on timeout.
std::optional<CompletionState> await_job(platform::PrintJob& job, PrintCompletionSource& source,
                                         std::chrono::milliseconds total, std::chrono::milliseconds interval);

}  // namespace tabloom::print
