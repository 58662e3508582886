// Job tickets merged and validated against what the printer reports, the way
// a printer driver would: the printer's defaults, then the base ticket, then
// the requested changes, with every option the printer lacks put back to its
// default. A ticket becomes the IPP attributes of a job.
#pragma once

#include <optional>
#include <string>

#include "platform/print_backend.h"
#include "print/device.h"
#include "print/failure.h"
#include "print/schema/model.h"

namespace tabloom::print {

// The empty base ticket a builder starts from (319 bytes).
std::string empty_base_ticket();

class PrintTicketBuilder {
 public:
  // Fails with "Failed to open print ticket provider" when the printer cannot be asked.
  static core::Outcome<PrintTicketBuilder, PrintFailure> create(platform::PrintBackend& backend,
                                                                const PrinterDevice& device);
  // Merges `delta` into the current ticket; on failure the ticket is unchanged.
  std::optional<PrintFailure> merge_and_validate_ticket(PrintTicket delta);
  PrintTicket build() &&;
  const std::string& base() const { return base_; }

  // The merge itself, for a printer's attributes (no print system involved).
  static core::Outcome<std::string, PrintFailure> merge(const platform::PrinterAttributes& attributes,
                                                        std::string_view base, std::string_view delta);

 private:
  PrintTicketBuilder(platform::PrinterAttributes attributes) : attributes_(std::move(attributes)) {}
  platform::PrinterAttributes attributes_;
  std::string base_ = empty_base_ticket();
};

// The IPP job attributes a ticket asks of this printer.
core::Outcome<platform::JobAttributes, PrintFailure> job_attributes_for(const PrintTicket& ticket,
                                                                        const platform::PrinterAttributes& attributes);
// The same after asking the printer for its attributes.
core::Outcome<platform::JobAttributes, PrintFailure> ticket_to_job_attributes(platform::PrintBackend& backend,
                                                                              const PrintTicket& ticket,
                                                                              const PrinterDevice& device);

}  // namespace tabloom::print
