// Submission on the caller's thread, the job on its own thread, and the
// printer list.
#include "print/submit.h"

#include <algorithm>
#include <mutex>

#include "core/unicode.h"
#include "platform/temp_folder.h"
#include "print/builder.h"
#include "print/capabilities.h"
#include "print/job_ticket.h"
#include "print/placement.h"

namespace tabloom::print {

namespace {

// Prints one PDF in two stages. submit_pdf_print parses the document, settles the printer and
// fills a JobContext with borrowed pointers; run_print_job then validates a ticket, places the
// pages, writes the spool file and prints it once per pass. The JobOutcome it returns says how the
// copies were made, which decides the text the caller gets. The capability queries and the
// printing share the mutex from print_ticket_lock, which is not recursive, so the queries must be
// over before run_print_job takes it. Cancellation is settled at commit_job, just before the spool
// file is written.
core::Error written_error(std::string_view why) {
  return core::make_error("the print job could not be written: " + std::string(why));
}

}  // namespace

// A failed enumeration gives an empty list, the same as having no printers. The names are sorted
// first because std::unique drops only neighbouring duplicates.
std::vector<PrinterInfo> list_printers(platform::PrintBackend& backend) {
  core::Outcome<std::vector<PrinterDevice>, PrintFailure> devices = PrinterDevice::enumerate(backend);
  if (!devices.ok()) return {};
  std::vector<std::string> names;
  for (const PrinterDevice& d : *devices) names.push_back(d.name);
  std::stable_sort(names.begin(), names.end());
  names.erase(std::unique(names.begin(), names.end()), names.end());
  const std::optional<std::string> default_name = backend.default_printer_name();
  std::vector<PrinterInfo> out;
  for (std::string& n : names) {
    // Compared before the name is moved out on the next line. With no default printer, no entry is
    // marked.
    const bool is_default = default_name && *default_name == n;
    out.push_back({std::move(n), is_default});
  }
  return out;
}

// Asks about the device without a ticket. If the query fails or its text is not UTF-8, every
// ability stays unset, which means unknown rather than unsupported.
DeviceAbilities device_abilities(platform::PrintBackend& backend, const PrinterDevice& device) {
  std::unique_lock<std::mutex> lock(print_ticket_lock());
  CapabilitiesResult xml = fetch_capabilities_xml(backend, device, nullptr);
  // Only the query needs the lock; the text is our own by now and is read without holding up other
  // jobs.
  lock.unlock();
  if (!xml.ok() || !core::is_valid_utf8(*xml)) return {};
  return read_device_abilities(*xml);
}

// The margin depends on the ticket, so the query carries it. A failed query or a missing margin
// counts as 0, and the pages are then fitted with no margin instead of the job failing.
double printable_margin(platform::PrintBackend& backend, const PrinterDevice& device, const PrintTicket& ticket) {
  std::unique_lock<std::mutex> lock(print_ticket_lock());
  CapabilitiesResult xml = fetch_capabilities_xml(backend, device, &ticket);
  lock.unlock();
  if (!xml.ok() || !core::is_valid_utf8(*xml)) return 0;
  const std::optional<std::uint32_t> margin = unprintable_margin(*xml);
  return margin ? microns_to_points(*margin) : 0;
}

// pass is the zero-based index of the pass that failed, so it is also the number of passes that
// succeeded: pass 2 of 5 reads "2 of 5 copies were sent". When the first pass fails nothing was
// sent, and the plain error is enough.
std::string format_native_print_error(std::uint64_t pass, std::uint64_t passes, const PrintFailure& error) {
  const std::string text = error.joined();
  if (pass == 0) return text;
  return std::to_string(pass) + " of " + std::to_string(passes) +
         " copies were sent, each as a job of its own, and the next was not: " + text;
}

core::Result<JobOutcome> run_print_job(platform::PrintBackend& backend, const JobContext& job,
                                       ProgressChannel& progress) {
  const PrintOptions& options = *job.options;
  core::Result<JobTicket> ticket =
      build_job_ticket(backend, job.device, options, job.page_width, job.page_height, job.landscape);
  if (!ticket.ok()) return std::move(ticket).take_error();
  std::string xml = ticket->ticket.as_bytes();
  if (!core::is_valid_utf8(xml)) return core::make_error("the print ticket is not valid UTF-8");
  JobOutcome outcome;
  DeviceAbilities abilities;
  // The first check runs with all abilities unknown, so a job that passes it and needs no collated
  // copies skips the device query.
  const core::Status check = check_job_settings(xml, options, job.sheets, abilities);
  if (!check.ok() || needs_collated_copies(options, job.sheets)) {
    abilities = device_abilities(backend, job.device);
    // The job makes the copies itself: the ticket is rebuilt for one copy, so that the printer
    // does not multiply them again, and the new ticket must pass the check too.
    if (collate_by_copying(options, job.sheets, abilities)) {
      PrintOptions single = options;
      single.copies = 1;
      ticket = build_job_ticket(backend, job.device, single, job.page_width, job.page_height, job.landscape);
      if (!ticket.ok()) return std::move(ticket).take_error();
      xml = ticket->ticket.as_bytes();
      if (core::Status again = check_job_settings(xml, single, job.sheets, abilities); !again.ok()) {
        return std::move(again).take_error();
      }
      const std::uint32_t copies = clamped_copies(options.copies);
      // Laying the copies out in one file requires knowing whether the ticket prints two-sided. If
      // it does not say, each copy becomes a pass of its own.
      if (const std::optional<bool> two_sided = ticket_two_sided(xml)) {
        outcome.copy_layout = pdf::CopyLayout{copies, *two_sided};
      } else {
        outcome.passes = copies;
      }
    } else if (!check.ok()) {
      // The same ticket is checked a second time, now with the device's real abilities, and only
      // this verdict can fail the job.
      if (core::Status again = check_job_settings(xml, options, job.sheets, abilities); !again.ok()) {
        return std::move(again).take_error();
      }
    }
  }

  // A placeholder; both branches below replace it before it is read.
  core::Result<std::vector<pdf::PageFit>> fits = core::make_error("");
  if (options.fit_to_paper) {
    // The paper's sides are ordered by length, then turned to match the document: 210000 by 297000
    // microns gives a landscape job the 297000 side as its width.
    const double a = microns_to_points(std::min(ticket->paper_width, ticket->paper_height));
    const double b = microns_to_points(std::max(ticket->paper_width, ticket->paper_height));
    const double margin = printable_margin(backend, job.device, ticket->ticket);
    fits = fit_pages_to_paper(job.document->pages, job.landscape ? b : a, job.landscape ? a : b, true, margin);
  } else {
    fits = fit_pages_to_paper(job.document->pages, job.page_width, job.page_height, false, 0);
  }
  if (!fits.ok()) return std::move(fits).take_error();

  std::optional<std::string> bytes;
  // An empty optional from rewrite_with_copies is not an error. The layout is dropped and the
  // copies become separate passes, so a later reader of outcome sees just one of the two methods
  // in use.
  if (outcome.copy_layout) {
    core::Result<std::optional<std::string>> laid = pdf::rewrite_with_copies(*job.document, *fits, *outcome.copy_layout);
    if (!laid.ok()) return std::move(laid).take_error();
    if (*laid) {
      bytes = std::move(**laid);
    } else {
      outcome.passes = outcome.copy_layout->copies;
      outcome.copy_layout.reset();
    }
  }
  // Reached with bytes still empty when there is no copy layout or it was given up. An empty list
  // of fits leaves bytes unset, and the caller's PDF is spooled as it came.
  if (!bytes && !fits->empty()) {
    core::Result<std::string> placed = pdf::rewrite_for_paper(*job.document, *fits);
    if (!placed.ok()) return std::move(placed).take_error();
    bytes = std::move(*placed);
  }

  // Taken only now, because printable_margin above locks the same mutex and would deadlock. It
  // stays held through the conversion, the commit and the file write, into the first pass.
  std::unique_lock<std::mutex> pass_lock(print_ticket_lock());
  core::Outcome<platform::JobAttributes, PrintFailure> device_mode =
      ticket_to_job_attributes(backend, ticket->ticket, job.device);
  if (!device_mode.ok()) return core::make_error(device_mode.error().joined());
  // The ticket conversion comes first so that its failure leaves the job uncommitted. A job
  // cancelled by this point ends here with no spool file written.
  if (core::Status committed = commit_job(*job.cancel); !committed.ok()) return std::move(committed).take_error();
  if (core::Status w = platform::write_new_file(job.spool_path, bytes ? std::string_view(*bytes) : job.pdf); !w.ok()) {
    return written_error(w.error());
  }
  for (std::uint64_t pass = 0; pass < outcome.passes; ++pass) {
    // The first pass still holds the lock from the conversion; each later pass takes it again.
    if (pass > 0) pass_lock = std::unique_lock<std::mutex>(print_ticket_lock());
    // The first progress report of a pass releases the lock. Later reports must test owns_lock,
    // since unlocking a lock that is not held throws.
    const PageProgress relay = [&](std::uint32_t done, std::uint32_t count) {
      if (pass_lock.owns_lock()) pass_lock.unlock();
      // Progress runs across all passes: with 3 passes of 4 pages, page 2 of the second pass is
      // sent as 1 * 4 + 2 = 6 of 12.
      progress.send({pass * count + done, std::uint64_t{count} * outcome.passes});
    };
    std::optional<PrintFailure> failed = print_pdf_with_ticket(
        backend, job.device, job.spool_path, PrintTicket::from_xml(ticket->ticket.as_bytes()), relay, job.timing);
    // Covers a pass that ended without reporting any progress, so that the next pass can lock
    // again.
    if (pass_lock.owns_lock()) pass_lock.unlock();
    if (failed) return core::make_error(format_native_print_error(pass, outcome.passes, *failed));
  }
  return outcome;
}

core::Result<std::string> submit_pdf_print(platform::PrintBackend& backend, std::string_view pdf,
                                           const PrintOptions& options, const ProgressCallback& progress,
                                           const CancelToken& cancel, NativePrintTiming timing) {
  core::Result<pdf::PrintReadyPdf> document = pdf::parse_print_pdf(pdf);
  if (!document.ok()) return std::move(document).take_error();
  if (core::Status a = check_annotations_printable(*document); !a.ok()) return std::move(a).take_error();
  // Must precede the call to front() below, which needs at least one page.
  if (document->pages.empty()) return core::make_error(std::string(pdf::kPdfNoPages));
  const std::uint64_t sheets = document->pages.size();
  const auto [page_width, page_height] = displayed_page_size(document->pages.front());
  // The half point of slack keeps nearly square pages upright: 600.4 by 600 is portrait, 601 by
  // 600 is landscape.
  const bool landscape = page_width > page_height + 0.5;
  // The result is discarded, as run_print_job computes it again. Doing it here reports pages that
  // cannot be placed before any printer is contacted.
  if (!options.fit_to_paper) {
    core::Result<std::vector<pdf::PageFit>> pre = fit_pages_to_paper(document->pages, page_width, page_height, false, 0);
    if (!pre.ok()) return std::move(pre).take_error();
  }
  core::Outcome<std::vector<PrinterDevice>, PrintFailure> devices = PrinterDevice::enumerate(backend);
  if (!devices.ok()) return core::make_error(devices.error().joined());
  const std::optional<std::string> default_name = backend.default_printer_name();
  core::Result<PrinterDevice> device = select_printer_device(*devices, options.printer, default_name);
  if (!device.ok()) {
    // A printer the scheduler does not list (a network printer found by
    // name) can still be printed on.
    const std::optional<std::string>& wanted = options.printer ? options.printer : default_name;
    std::optional<platform::PrinterDestination> found = wanted ? backend.find(*wanted) : std::nullopt;
    // The name found must match exactly; otherwise the error of the first selection is returned,
    // not one about this second lookup.
    if (!found || found->name != *wanted) return std::move(device).take_error();
    device = PrinterDevice::from(*found);
  }
  core::Result<platform::TempFolder> folder = platform::TempFolder::create("loom-print-");
  if (!folder.ok()) return written_error(folder.error());
  JobContext job;
  job.device = std::move(*device);
  job.spool_path = folder->path() + "/" + job_file_name(options.document_name);
  // The job borrows these locals and arguments by address. They outlive it because this function
  // waits for the outcome from run_with_progress.
  job.options = &options;
  job.document = &*document;
  job.cancel = &cancel;
  job.pdf = pdf;
  job.page_width = page_width;
  job.page_height = page_height;
  job.sheets = sheets;
  job.landscape = landscape;
  job.timing = timing;
  core::Result<JobOutcome> outcome = run_with_progress<JobOutcome>(
      progress, [&](ProgressChannel& channel) { return run_print_job(backend, job, channel); });
  if (!outcome.ok()) return std::move(outcome).take_error();
  // Copies laid out in one file leave passes at 1, so they are tested for first: 3 pages copied
  // twice read "spooled 3 sheet(s) 2 times, collated".
  if (outcome->copy_layout) {
    return "spooled " + std::to_string(sheets) + " sheet(s) " + std::to_string(outcome->copy_layout->copies) +
           " times, collated";
  }
  if (outcome->passes > 1) {
    return "spooled " + std::to_string(sheets) + " sheet(s) as " + std::to_string(outcome->passes) +
           " jobs, one per collated copy";
  }
  return "spooled " + std::to_string(sheets) + " sheet(s)";
}

core::Result<std::string> print_pdf_cancellable(platform::PrintBackend& backend, std::string_view pdf,
                                                const PrintOptions& options, const ProgressCallback& progress,
                                                const CancelToken& cancel, NativePrintTiming timing) {
  return submit_pdf_print(backend, pdf, options, progress, cancel, timing);
}

core::Result<std::string> print_pdf_with_progress(platform::PrintBackend& backend, std::string_view pdf,
                                                  const PrintOptions& options, const ProgressCallback& progress) {
  // Nobody else can reach this token, so a caller of this overload has no way to cancel.
  const CancelToken own;
  return print_pdf_cancellable(backend, pdf, options, progress, own);
}

core::Result<std::string> print_pdf_file(platform::PrintBackend& backend, std::string_view pdf,
                                         const PrintOptions& options) {
  return print_pdf_with_progress(backend, pdf, options, [](const PrintProgress&) {});
}

}  // namespace tabloom::print
