// One printer as the print system lists it: its name for people and
// comparisons, and the destination that names it back to the print system.
#pragma once

#include <string>
#include <vector>

#include "core/result.h"
#include "platform/print_backend.h"
#include "print/failure.h"

namespace tabloom::print {

struct PrinterDevice {
  std::string name;
  std::string server_name;  // empty for queues of the local scheduler
  platform::PrinterDestination destination;
  bool operator==(const PrinterDevice& other) const { return name == other.name; }

  const platform::PrinterDestination& os_name() const { return destination; }

  // The printers in the order the print system reports them (possibly none);
  // "Failed to enum printer device" with the print system's text as the cause
  // when there is no scheduler to ask.
  static core::Outcome<std::vector<PrinterDevice>, PrintFailure> enumerate(platform::PrintBackend& backend);
  static PrinterDevice from(const platform::PrinterDestination& d);
};

}  // namespace tabloom::print
