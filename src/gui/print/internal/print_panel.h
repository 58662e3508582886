// The print panel's settings and status: the printer, copies, sides and
// colour of the next job, the printers found, the job being submitted, and
// the JSON form that "ui.printSettings" reads and answers.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/json.h"
#include "core/result.h"
#include "gui/i18n/language.h"
#include "gui/print/internal/print_jobs.h"

namespace tabloom::engine {
class Engine;
}  // namespace tabloom::engine

namespace tabloom::gui {

class AppCommands;
struct FrameClock;
struct HostServices;
struct UiState;
struct UserMessages;

enum class PrintStatusKind : std::uint8_t {
  FindingPrinters,
  NoPrinters,
  DiscoveryFailed,
  Submitting,
  Submitted,
  Failed,
  WorkerStopped,
  Cancelled
};

struct PrintStatus {
  PrintStatusKind kind = PrintStatusKind::FindingPrinters;
  std::string text;  // Submitted: the receipt; Failed: the error
  bool operator==(const PrintStatus&) const = default;
};

// The status line as a catalogue text and the values of its placeholders:
// "Finding printers…", "Print job submitted: {receipt}" with the receipt,
// "Print failed: {reason}" with the error ...
struct PrintStatusMessage {
  std::string_view key;
  std::vector<std::pair<std::string, std::string>> args;
};
PrintStatusMessage print_status_message(const PrintStatus& status);
// The status line in English (`ui.printSettings` reports it so), or in an
// interface language.
std::string print_status_text(const PrintStatus& status);
std::string print_status_text(const PrintStatus& status, i18n::Language language);

class PrintPanel {
 public:
  std::optional<std::string> printer;  // none: the default printer
  std::uint32_t copies = 1;
  std::optional<Duplex> duplex;
  bool grayscale = false;
  bool collate = true;
  std::vector<PrinterEntry> printers;
  std::optional<PrintStatus> status;  // none when idle
  bool discovery_started = false;  // the first showing of the Print page looks for printers once

  // What the user chose, as one value, so that a change can be checked whole
  // before the panel takes it.
  struct Choices {
    std::optional<std::string> printer;
    std::uint32_t copies = 1;
    std::optional<Duplex> duplex;
    bool grayscale = false;
    bool collate = true;
  };
  Choices choices() const { return {printer, copies, duplex, grayscale, collate}; }
  void set_choices(const Choices& c) {
    printer = c.printer;
    copies = c.copies;
    duplex = c.duplex;
    grayscale = c.grayscale;
    collate = c.collate;
  }

  bool is_submitting() const { return job_ != nullptr; }
  bool is_discovering() const { return discovery_ != nullptr; }
  // Not busy, not discovering, and a printer is chosen that was found.
  bool ready() const;
  // What a job still lacks, in English for the person at the page: no
  // printer chosen, or the chosen one no longer found. None while ready,
  // busy, or when the status line already tells it (no printers at all).
  std::optional<std::string_view> missing() const;
  // Takes what the workers have sent, without blocking.
  void poll();
  void start_discovery(const HostServices& host);
  // Refused with "A print job is already being submitted." while one is.
  core::Status begin_submission(std::shared_ptr<PrintResultChannel> job);
  // The job being submitted: the pages sent of the pages to send, none when
  // no job runs.
  std::optional<PrintResultChannel::Progress> progress() const;
  // Whether the job being submitted can still be stopped (it has sent nothing).
  bool cancellable() const;
  // Stops the job being submitted before it sends anything: the panel lets
  // it go at once (it ends on its own, sending nothing) and says so.
  // Refused once the job has begun to send, or when none runs.
  core::Status cancel_submission();
  PrintJobRequest job_request() const;

 private:
  std::shared_ptr<PrinterListChannel> discovery_;
  std::shared_ptr<PrintResultChannel> job_;
};

// Applies {printer?, copies?, duplex?, grayscale?, collate?, refresh?} and answers
// {printer, copies, duplex, grayscale, collate, printers, ready, busy, discovering, status, detail}.
core::Result<core::json::JsonValue> apply_print_settings_json(PrintPanel& panel, const core::json::JsonValue& params,
                                                              const HostServices& host);
core::json::JsonValue print_status_json(const PrintPanel& panel);

// The print settings and the job being printed; the status last told to the user.
struct PrintingState {
  PrintPanel print_panel;
  std::optional<PrintStatus> last_print_status;
};

// Each frame: the panel takes the workers' results; a new status of a
// submitted or failed job is told to the user in the interface's language
// (a toast stamped at the frame's start, or the message box).
void poll_background_jobs(PrintingState& printing, UserMessages& messages, AppCommands& commands,
                          const UiState& ui, const FrameClock& clock);

// "file.print" (run as the interface's actions are) rendered to PDF and
// handed to the print worker with the panel's settings: {printing, bytes,
// pending}.
core::Result<core::json::JsonValue> print_to_worker(PrintingState& printing, HostServices& host,
                                                    AppCommands& commands, const engine::Engine& engine,
                                                    const core::json::JsonValue& options);

}  // namespace tabloom::gui
