// The print-submit and print-discovery threads and the list of jobs the
// exit hook waits for.
#include <algorithm>
#include <atomic>
#include <exception>
#include <system_error>
#include <thread>

#include "gui/internal/log.h"
#include "gui/print/internal/print_jobs.h"
#include "platform/environment.h"
#include "platform/print_backend.h"
#include "print/submit.h"

namespace tabloom::gui {

namespace {

// A tracked job's thread and whether it has finished.
struct PrintWorker {
  // Must be joined or detached before the entry goes away, as destroying a joinable std::thread
  // ends the program.
  std::thread thread;
  // Shared with the thread, which may still be running its last steps after the entry has been
  // dropped from the list.
  std::shared_ptr<std::atomic<bool>> finished;
  // Set when the job threw; read in stop_print_workers().
  std::shared_ptr<std::atomic<bool>> faulted;
};

// Guards print_workers(); take it before touching the list.
std::mutex& print_workers_mutex() {
  static std::mutex m;
  return m;
}
std::vector<PrintWorker>& print_workers() {
  static std::vector<PrintWorker> list;
  return list;
}

// A printer reachable by its address that the scheduler does not list,
// given as TABLOOM_PRINTER_URI="Name=ipp://host:port/path" (an IPP
// printer on the network, or a test's own printer).
std::vector<platform::PrinterDestination> printers_by_address() {
  const std::optional<std::string> given = platform::env_var("TABLOOM_PRINTER_URI");
  if (!given) return {};
  const std::size_t eq = given->find('=');
  // An empty name, a missing '=' and an empty address are all turned down, and the desktop
  // pipeline then starts without an extra printer.
  if (eq == 0 || eq == std::string::npos || eq + 1 == given->size()) {
    log_record(LogLevel::Warn, "tabloom::print", "TABLOOM_PRINTER_URI is not Name=URI; it is left out");
    return {};
  }
  return {platform::PrinterDestination{given->substr(0, eq), given->substr(eq + 1), true}};
}

// The print pipeline over CUPS.
class DesktopPrintPipeline final : public PrintPipeline {
 public:
  core::Result<std::string> print_pdf(const std::string& pdf, const platform::PrintOptions& options,
                                      const print::ProgressCallback& progress, const print::CancelToken& cancel) override {
    return print::print_pdf_cancellable(*backend_, pdf, pipeline_options(options), progress, cancel);
  }
  std::vector<PrinterEntry> list_printers() override {
    std::vector<PrinterEntry> out;
    for (print::PrinterInfo& p : print::list_printers(*backend_)) out.push_back({std::move(p.name), p.is_default});
    return out;
  }

 private:
  // The environment variable is read once, when the pipeline is built; a later change reaches only
  // a pipeline built after it.
  std::shared_ptr<platform::PrintBackend> backend_ = platform::cups_print_backend(printers_by_address());
};

}  // namespace

// The side names must match what print_options_for() writes. Any other text, or none, leaves
// duplex at its default.
print::PrintOptions pipeline_options(const platform::PrintOptions& options) {
  print::PrintOptions o;
  o.document_name = options.document_name;
  o.printer = options.printer;
  o.copies = options.copies;
  o.collate = options.collate;
  o.fit_to_paper = options.fit_to_page;
  o.grayscale = options.grayscale;
  if (options.sides == "one-sided") o.duplex = print::Duplex::OneSided;
  if (options.sides == "two-sided-long-edge") o.duplex = print::Duplex::TwoSidedLongEdge;
  if (options.sides == "two-sided-short-edge") o.duplex = print::Duplex::TwoSidedShortEdge;
  return o;
}

platform::PrintOptions print_options_for(const PrintJobRequest& request) {
  platform::PrintOptions o;
  o.document_name = request.document_name.empty() ? std::string("YXO Sheets document") : request.document_name;
  o.printer = request.printer;
  // Zero copies become 1 and 5000 become 999, whatever the caller checked before.
  o.copies = std::clamp<std::uint32_t>(request.copies, 1, 999);
  o.grayscale = request.grayscale;
  o.collate = request.collate;
  if (request.duplex) {
    switch (*request.duplex) {
      case Duplex::OneSided:
        o.sides = "one-sided";
        break;
      case Duplex::LongEdge:
        o.sides = "two-sided-long-edge";
        break;
      case Duplex::ShortEdge:
        o.sides = "two-sided-short-edge";
        break;
    }
  }
  o.fit_to_page = true;
  return o;
}

// Returns at once; the result comes through the channel. The thread shares ownership of the
// channel and the pipeline, so the job goes on properly even if the panel lets go of its end, as
// it does on a cancel.
std::shared_ptr<PrintResultChannel> print_submit_worker(std::shared_ptr<PrintPipeline> pipeline, std::string pdf,
                                                        PrintJobRequest request) {
  auto channel = std::make_shared<PrintResultChannel>();
  auto finished = std::make_shared<std::atomic<bool>>(false);
  auto faulted = std::make_shared<std::atomic<bool>>(false);
  std::thread thread;
  try {
    thread = std::thread([pipeline = std::move(pipeline), pdf = std::move(pdf), request, channel, finished,
                          faulted]() mutable {
      set_log_thread_name("print-submit");
      try {
        PrintResultChannel& job = *channel;
        job.send(pipeline->print_pdf(pdf, print_options_for(request),
                                     [&job](const print::PrintProgress& p) { job.set_progress(p); }, job.cancel_token()));
      } catch (...) {
        // A fault ends only this job: its channel closes without a result.
        faulted->store(true);
        log_record(LogLevel::Error, "tabloom::print", "the print job stopped unexpectedly");
      }
      // send() has already closed the channel after a normal run, and closing again changes
      // nothing. After a fault this call is what tells the panel that no result will come.
      channel->close();
      // Gives the PDF's memory back before the job is marked finished; clear() could keep the
      // buffer.
      std::string().swap(pdf);
      // Comes last because it allows the next submission to drop this worker, after which
      // stop_print_workers() no longer waits for it.
      finished->store(true);
    });
  } catch (const std::system_error&) {
    channel->close();  // never started: the panel sees a closed channel
    return channel;
  }
  std::lock_guard<std::mutex> lock(print_workers_mutex());
  std::vector<PrintWorker>& list = print_workers();
  // Finished workers are cleared out when a new job is added, so the list does not grow with every
  // job printed. Detaching first is required, since erasing a joinable thread would end the
  // program.
  for (auto it = list.begin(); it != list.end();) {
    if (it->finished->load()) {
      it->thread.detach();  // ended already: dropped without looking at it
      it = list.erase(it);
    } else {
      ++it;
    }
  }
  list.push_back({std::move(thread), finished, faulted});
  return channel;
}

// This thread is detached and not tracked, so stop_print_workers() does not wait for a search. A
// fault or a thread that cannot start leaves the channel closed and empty, which the panel shows
// as a failed discovery.
std::shared_ptr<PrinterListChannel> printer_discovery_worker(std::shared_ptr<PrintPipeline> pipeline) {
  auto channel = std::make_shared<PrinterListChannel>();
  try {
    std::thread([pipeline = std::move(pipeline), channel] {
      set_log_thread_name("print-discovery");
      try {
        channel->send(pipeline->list_printers());
      } catch (...) {
        channel->close();
      }
    }).detach();
  } catch (const std::system_error&) {
    channel->close();
  }
  return channel;
}

void stop_print_workers() {
  std::vector<PrintWorker> taken;
  {
    std::lock_guard<std::mutex> lock(print_workers_mutex());
    // The list is emptied under the lock and joined outside it, so a long print does not block
    // others that need the mutex. A second call finds nothing to wait for.
    taken.swap(print_workers());
  }
  for (PrintWorker& w : taken) {
    // Waits for the job to run to its end; nothing here cancels it.
    if (w.thread.joinable()) w.thread.join();
    if (w.faulted->load()) {
      log_record(LogLevel::Error, "tabloom::print", "the print worker stopped unexpectedly during shutdown");
    }
  }
}

std::size_t tracked_print_workers() {
  std::lock_guard<std::mutex> lock(print_workers_mutex());
  return print_workers().size();
}

std::shared_ptr<PrintPipeline> desktop_print_pipeline() { return std::make_shared<DesktopPrintPipeline>(); }

std::jthread open_print_library_ahead() {
  try {
    return std::jthread([] {
      set_log_thread_name("print-library");
      (void)platform::open_print_library();  // a library that cannot be opened is told of when a printer is asked for
    });
  } catch (const std::system_error&) {
    // A default jthread has no thread, so destroying it waits for nothing.
    return {};  // the first printer list opens it then
  }
}

}  // namespace tabloom::gui
