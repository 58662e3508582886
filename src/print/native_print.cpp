// The native job: file check, job creation, the document sent in page
// shares, and the wait for completion.
#include "print/native_print.h"

#include <filesystem>
#include <vector>

#include "pdf/print_ready.h"
#include "platform/files.h"
#include "print/builder.h"
#include "print/completion.h"

namespace tabloom::print {

namespace {

// A failure of the job itself; its cause is the failing CUPS step's text.
PrintFailure context_error(std::string variant, std::string display, std::vector<std::string> causes) {
  return PrintFailure::make(std::move(variant), std::move(display), std::move(causes));
}

}  // namespace

// Walks the components and keeps the last that is neither empty nor ".", so "/a/b/" and "/a/b/."
// both give "b". A path that ends in ".." is returned whole.
std::string job_name_for_path(const std::string& path) {
  const std::filesystem::path p(path);
  std::string last;
  for (const std::filesystem::path& part : p) {
    const std::string s = part.string();
    if (s.empty() || s == ".") continue;
    last = s;
  }
  // For "/" the last component is the root itself, which names no document, so the path is
  // returned as it stands.
  const bool root = !last.empty() && std::filesystem::path(last) == p.root_name() / p.root_directory();
  if (last.empty() || last == ".." || root || last == "/") return path;
  return last;
}

// Returns nothing on success and a failure otherwise. It blocks the caller until the job ends or
// timing.total runs out, and progress must hold a callable, as it is called without a test.
std::optional<PrintFailure> print_pdf_with_ticket(platform::PrintBackend& backend, const PrinterDevice& device,
                                                  const std::string& path, PrintTicket ticket,
                                                  const PageProgress& progress, NativePrintTiming timing) {
  const std::string name = job_name_for_path(path);
  // The file is read and checked before any job exists, so a bad file never
  // leaves a job behind on the printer.
  if (path.empty()) {
    return PrintFailure::make("InvalidPath", "Invalid path", {"cannot make an empty path absolute"});
  }
  core::Result<std::string> bytes = platform::read_file(path);
  if (!bytes.ok()) return PrintFailure::make("FailedToOpenDocument", "Failed to open the document", {bytes.error()});
  core::Result<pdf::PrintReadyPdf> doc = pdf::parse_print_pdf(*bytes);
  if (!doc.ok()) return PrintFailure::make("FailedToOpenDocument", "Failed to open the document", {doc.error()});
  const auto count = static_cast<std::uint32_t>(doc->pages.size());

  core::Outcome<platform::JobAttributes, PrintFailure> attributes = ticket_to_job_attributes(backend, ticket, device);
  // The ticket failure becomes the cause of a "Print Ticket Error", with its own causes kept below
  // it.
  if (!attributes.ok()) return attributes.error().wrapped("PrintTicketError", "Print Ticket Error");
  attributes->job_name = name;
  core::Result<std::unique_ptr<platform::PrintJob>> job = backend.create_job(device.destination, *attributes);
  if (!job.ok()) return context_error("FailedToStartJob", "Failed to start job", {job.error()});

  progress(0, count);
  const std::string& data = *bytes;
  std::size_t sent = 0;
  for (std::uint32_t k = 1; k <= count; ++k) {
    // Shares are equal slices of the file, not real page boundaries. With 1000 bytes and 3 pages
    // the ends are 333, 666 and 1000: the last slice takes the remainder, so every byte is sent. A
    // file with fewer bytes than pages gives empty slices until the last.
    const std::size_t end = k == count ? data.size() : data.size() / count * k;
    if (core::Result<void> w = (*job)->write(std::string_view(data).substr(sent, end - sent)); !w.ok()) {
      return PrintFailure::make("RenderError", "Render error", {w.error()});
    }
    sent = end;
    progress(k, count);
  }
  // With no pages the loop above sends nothing, so the whole file goes out in one write.
  if (count == 0) {
    if (core::Result<void> w = (*job)->write(data); !w.ok()) {
      return PrintFailure::make("RenderError", "Render error", {w.error()});
    }
  }
  if (core::Result<void> f = (*job)->finish(); !f.ok()) {
    return context_error("FailedToClosePrintControl", "Failed to close print control", {f.error()});
  }
  PrintCompletionSource source;
  const std::optional<CompletionState> outcome = await_job(**job, source, timing.total, timing.poll);
  // No outcome means the wait ended without a final state, so the job is cancelled here rather
  // than left in the queue.
  if (!outcome) {
    (*job)->cancel();
    return context_error("CompletionFailed", "Print job failed, was canceled, or timed out",
                         {"no final state within " + std::to_string(timing.total.count() / 1000) + " seconds"});
  }
  // A failed state passes its reason on as the cause.
  if (outcome->kind == CompletionKind::Failed) {
    return context_error("CompletionFailed", "Print job failed, was canceled, or timed out", {outcome->reason});
  }
  return std::nullopt;
}

}  // namespace tabloom::print
