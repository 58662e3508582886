// One PDF file printed as one job: the file is read and checked first, then
// the job is created under the ticket's IPP attributes, the PDF sent with a
// report of (0, n) and then (k, n) as page k's share of the bytes goes out,
// and the call waits for the job's final state. A job that does not end in
// success is cancelled.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "platform/print_backend.h"
#include "print/device.h"
#include "print/failure.h"
#include "print/schema/model.h"

namespace tabloom::print {

using PageProgress = std::function<void(std::uint32_t done, std::uint32_t count)>;

struct NativePrintTiming {
  std::chrono::milliseconds total{120'000};  // the wait for the final state
  std::chrono::milliseconds poll{250};
};

// The job's name in the queue: the last normal component of the path, or
// the whole path when it has none.
std::string job_name_for_path(const std::string& path);

std::optional<PrintFailure> print_pdf_with_ticket(platform::PrintBackend& backend, const PrinterDevice& device,
                                                  const std::string& path, PrintTicket ticket,
                                                  const PageProgress& progress, NativePrintTiming timing = {});

}  // namespace tabloom::print
