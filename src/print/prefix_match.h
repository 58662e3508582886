// A validated job ticket completed with the printer's own prefixes for its
// private namespaces, as byte-range edits of the text; when anything is
// doubtful the validated ticket is used unchanged, so this never fails a job.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/print_backend.h"
#include "print/device.h"
#include "print/schema/model.h"

namespace tabloom::print {

std::string empty_ticket_xml();
// (offset of the prefix, prefix) of every xmlns:prefix declaration in the
// start tag at `offset`, in text order.
std::vector<std::pair<std::size_t, std::string>> xmlns_declarations(std::string_view text, std::size_t offset);
// The job ticket rewritten to the default ticket's prefixes, or none to keep it.
std::optional<std::string> match_driver_prefixes(std::string_view job, std::string_view driver_default);
PrintTicket complete_with_driver_prefixes(platform::PrintBackend& backend, const PrinterDevice& device,
                                          PrintTicket validated);

}  // namespace tabloom::print
