// The print system behind the print pipeline: printer destinations, what a
// printer reports it can do, and print jobs that send a PDF and report their
// state. CUPS over libcups serves it on the desktop; tests use fakes. Every
// request to a printer or scheduler runs under a timeout.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"

namespace tabloom::platform {

struct PrinterDestination {
  std::string name;
  std::string uri;  // set for printers addressed by URI; empty for the scheduler's queues
  bool is_default = false;
};

// One paper the printer reports, in micrometres, with its unprintable margins.
struct PrinterMedia {
  std::string keyword;  // the PWG media name, e.g. "iso_a4_210x297mm"
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::int32_t left = 0, right = 0, top = 0, bottom = 0;
};

// The IPP attributes that describe what a printer can do.
struct PrinterAttributes {
  std::vector<PrinterMedia> media;
  std::string media_default;
  std::vector<std::string> sides;  // "one-sided", "two-sided-long-edge", "two-sided-short-edge"
  std::string sides_default;
  std::vector<std::string> color_modes;  // "monochrome", "color", ...
  std::string color_default;
  std::vector<std::string> document_handling;  // multiple-document-handling
  std::int32_t copies_max = 1;
};

// What a job asks for, as IPP job attributes; empty texts are left out.
struct JobAttributes {
  std::string job_name;
  std::int32_t copies = 1;
  std::string document_handling;  // "separate-documents-collated-copies" or "...-uncollated-copies"
  std::string sides;
  std::string color_mode;
  std::string media;
  std::int32_t orientation = 0;  // 3 portrait, 4 landscape; 0 left out
  std::string print_scaling;     // "none" keeps the page's own size

  bool operator==(const JobAttributes&) const = default;
};

enum class PrintJobState : std::uint8_t { Pending, Processing, Stopped, Completed, Canceled, Aborted };

// One job on a printer. Dropped before a successful finish, it is cancelled.
class PrintJob {
 public:
  virtual ~PrintJob() = default;
  virtual std::int32_t id() const = 0;
  // Sends part of the document; the first call starts it.
  virtual core::Result<void> write(std::string_view bytes) = 0;
  // Ends the document: the printer has all of it.
  virtual core::Result<void> finish() = 0;
  virtual core::Result<PrintJobState> state() = 0;
  virtual void cancel() = 0;
};

class PrintBackend {
 public:
  virtual ~PrintBackend() = default;
  // The scheduler's queues (possibly none); an error when there is no scheduler.
  virtual core::Result<std::vector<PrinterDestination>> enumerate() = 0;
  // A printer by its exact name, also one the list does not hold.
  virtual std::optional<PrinterDestination> find(std::string_view name) = 0;
  virtual std::optional<std::string> default_printer_name() = 0;
  virtual core::Result<PrinterAttributes> attributes(const PrinterDestination& printer) = 0;
  virtual core::Result<std::unique_ptr<PrintJob>> create_job(const PrinterDestination& printer,
                                                             const JobAttributes& job) = 0;
};

// Printers reached by URI are added to the scheduler's list (tests use them
// for a printer that no scheduler knows). Making the backend opens no
// library: its first call opens libcups, unless open_print_library has.
std::shared_ptr<PrintBackend> cups_print_backend(std::vector<PrinterDestination> by_uri = {},
                                                 std::chrono::milliseconds request_timeout = std::chrono::seconds(30));

// Opens libcups now if it is not open yet, from any thread (a call made
// meanwhile waits for it), and says why printing cannot use it. Opening it
// takes some milliseconds: a program that prints opens it ahead on a worker
// so that its first printer list does not wait.
core::Status open_print_library();

}  // namespace tabloom::platform
