// The duplex keywords and the print-ticket lock.
#include "print/options.h"

namespace tabloom::print {

const char* duplex_keyword(Duplex d) {
  switch (d) {
    case Duplex::OneSided:
      return "OneSided";
    case Duplex::TwoSidedLongEdge:
      return "TwoSidedLongEdge";
    case Duplex::TwoSidedShortEdge:
      return "TwoSidedShortEdge";
  }
  return "OneSided";
}

std::mutex& print_ticket_lock() {
  static std::mutex lock;
  return lock;
}

}  // namespace tabloom::print
