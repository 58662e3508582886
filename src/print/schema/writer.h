// The Print Schema writer: a PrintTicket document tree as the exact UTF-8
// bytes the printing layer takes (declaration, root namespace declarations in
// prefix order, no whitespace, self-closed empty elements).
#pragma once

#include <string>

#include "print/schema/model.h"

namespace tabloom::print {

std::string write_ticket_document(const PrintTicketDocument& document);

}  // namespace tabloom::print
