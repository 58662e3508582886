// Print jobs and printer discovery off the UI thread: each call runs on a
// thread of its own and hands back a one-shot channel that the frame polls
// without blocking; the exit hook waits for unfinished jobs.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/result.h"
#include "platform/printing.h"
#include "print/options.h"
#include "print/progress.h"

namespace tabloom::gui {

enum class Duplex : std::uint8_t { OneSided, LongEdge, ShortEdge };

struct PrintJobRequest {
  std::optional<std::string> printer;  // none: the system's default printer
  std::uint32_t copies = 1;
  bool grayscale = false;
  std::optional<Duplex> duplex;  // none: the printer's default
  bool collate = true;           // several copies come out as whole sets
  std::string document_name;     // the workbook's name, which names the job; empty: a generic name
};

using PrintJobResult = core::Result<std::string>;  // the spooler's receipt, or the failure
using PrinterEntry = platform::PrinterInfo;

// One message from a worker to the UI thread. `closed` without a message:
// the worker never started or ended without sending.
template <typename T>
class OneShotChannel {
 public:
  void send(T value) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!value_ && !closed_) value_ = std::move(value);
    closed_ = true;
    ready_.notify_all();
  }
  void close() {
    std::lock_guard<std::mutex> lock(mutex_);
    closed_ = true;
    ready_.notify_all();
  }
  // The message once it has arrived (taken out), else none; never blocks.
  std::optional<T> try_take() {
    std::lock_guard<std::mutex> lock(mutex_);
    std::optional<T> out = std::move(value_);
    value_.reset();
    return out;
  }
  bool closed() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return closed_;
  }
  // For tests and the exit path: waits until the channel closes.
  void wait_closed() {
    std::unique_lock<std::mutex> lock(mutex_);
    ready_.wait(lock, [this] { return closed_; });
  }

 private:
  mutable std::mutex mutex_;
  std::condition_variable ready_;
  std::optional<T> value_;
  bool closed_ = false;
};

// A print job's result, and what the frame reads while the job runs: the
// pages sent of the pages to send, and the token that stops the job
// before anything reaches the printer.
class PrintResultChannel : public OneShotChannel<PrintJobResult> {
 public:
  struct Progress {
    std::uint64_t sent = 0;
    std::uint64_t total = 0;
  };
  // Called on the job's thread for each page sent.
  void set_progress(const print::PrintProgress& p) {
    total_.store(p.total, std::memory_order_relaxed);
    sent_.store(p.sent, std::memory_order_release);
  }
  Progress progress() const {
    const std::uint64_t sent = sent_.load(std::memory_order_acquire);
    return Progress{sent, total_.load(std::memory_order_relaxed)};
  }
  const print::CancelToken& cancel_token() const { return cancel_; }
  // Stops a job that has sent nothing yet, which then sends nothing; false
  // once the job has begun to send (it runs to its end).
  bool cancel() {
    cancel_.cancel();
    return cancel_.value() == 1;
  }
  // Whether the job has begun to send to the printer.
  bool committed() const { return cancel_.value() == 2; }

 private:
  std::atomic<std::uint64_t> sent_{0};
  std::atomic<std::uint64_t> total_{0};
  print::CancelToken cancel_;
};
using PrinterListChannel = OneShotChannel<std::vector<PrinterEntry>>;

// The spooler's side: the desktop's (CUPS), or a fake in tests.
class PrintPipeline {
 public:
  virtual ~PrintPipeline() = default;
  // Prints the PDF, telling `progress` of each page sent; a `cancel` token
  // cancelled before the job sends anything stops it.
  virtual core::Result<std::string> print_pdf(const std::string& pdf, const platform::PrintOptions& options,
                                              const print::ProgressCallback& progress,
                                              const print::CancelToken& cancel) = 0;
  virtual std::vector<PrinterEntry> list_printers() = 0;
};

// The options of every job: its document name, copies held in 1..999, pages fitted to the paper.
platform::PrintOptions print_options_for(const PrintJobRequest& request);

std::shared_ptr<PrintResultChannel> print_submit_worker(std::shared_ptr<PrintPipeline> pipeline, std::string pdf,
                                                        PrintJobRequest request);
std::shared_ptr<PrinterListChannel> printer_discovery_worker(std::shared_ptr<PrintPipeline> pipeline);
// Waits for every print job still tracked; called once at exit.
void stop_print_workers();
// Print jobs tracked and not yet pruned (for tests).
std::size_t tracked_print_workers();

// The print pipeline's options for a job of the panel.
print::PrintOptions pipeline_options(const platform::PrintOptions& options);

// The desktop's print pipeline over CUPS.
std::shared_ptr<PrintPipeline> desktop_print_pipeline();
// Opens the desktop pipeline's library (CUPS's) on a thread of its own,
// so that the first printer list or job does not wait for it; returns that
// thread, joined when it is destroyed.
std::jthread open_print_library_ahead();

}  // namespace tabloom::gui
