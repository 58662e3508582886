// The print pipeline's entry points: the printer list, and one print-ready
// PDF printed as a job with its ticket validated, its pages placed on the
// paper the printer confirmed, progress relayed and cancellation honoured
// until the job commits. Every failure is one English text.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"
#include "pdf/print_ready.h"
#include "pdf/rewrite.h"
#include "platform/print_backend.h"
#include "print/device.h"
#include "print/native_print.h"
#include "print/options.h"
#include "print/progress.h"
#include "print/schema/model.h"
#include "print/settings_check.h"

namespace tabloom::print {

// Declares the calls that list printers and print a PDF, and the two records passed between the
// print stages. print_pdf_file, print_pdf_with_progress and print_pdf_cancellable each fill in one
// default and lead to submit_pdf_print, which builds a JobContext and gets a JobOutcome back from
// run_print_job. The context owns its device and spool path but only borrows the rest of its
// input, so the options, document, token and PDF bytes must outlive the job.
struct JobContext {
  PrinterDevice device;
  std::string spool_path;
  // The three pointers are null until filled in, and run_print_job dereferences them without a
  // test.
  const PrintOptions* options = nullptr;
  const pdf::PrintReadyPdf* document = nullptr;
  const CancelToken* cancel = nullptr;
  // The caller's bytes, spooled unchanged when no page needs to be rewritten.
  std::string_view pdf;
  double page_width = 0;
  double page_height = 0;
  // The number of pages in the document, before copies.
  std::uint64_t sheets = 0;
  bool landscape = false;
  NativePrintTiming timing;
};

// Copies are made either inside one file or by repeated passes, never both.
struct JobOutcome {
  // Set only when the spooled file itself holds the copies; passes is then 1.
  std::optional<pdf::CopyLayout> copy_layout;
  std::uint64_t passes = 1;
};

std::vector<PrinterInfo> list_printers(platform::PrintBackend& backend);
core::Result<std::string> print_pdf_file(platform::PrintBackend& backend, std::string_view pdf,
                                         const PrintOptions& options);
core::Result<std::string> print_pdf_with_progress(platform::PrintBackend& backend, std::string_view pdf,
                                                  const PrintOptions& options, const ProgressCallback& progress);
core::Result<std::string> print_pdf_cancellable(platform::PrintBackend& backend, std::string_view pdf,
                                                const PrintOptions& options, const ProgressCallback& progress,
                                                const CancelToken& cancel, NativePrintTiming timing = {});

core::Result<std::string> submit_pdf_print(platform::PrintBackend& backend, std::string_view pdf,
                                           const PrintOptions& options, const ProgressCallback& progress,
                                           const CancelToken& cancel, NativePrintTiming timing = {});
core::Result<JobOutcome> run_print_job(platform::PrintBackend& backend, const JobContext& job,
                                       ProgressChannel& progress);

DeviceAbilities device_abilities(platform::PrintBackend& backend, const PrinterDevice& device);
// In points; 0 also when the margin could not be learned.
double printable_margin(platform::PrintBackend& backend, const PrinterDevice& device, const PrintTicket& ticket);
std::string format_native_print_error(std::uint64_t pass, std::uint64_t passes, const PrintFailure& error);

}  // namespace tabloom::print
