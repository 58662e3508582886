// The records a caller of the print pipeline fills in or gets back: the
// options of one job, the two-sided request, one installed printer, and the
// process-wide lock that serialises ticket work and the start of every job.
#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

namespace tabloom::print {

enum class Duplex : std::uint8_t { OneSided, TwoSidedLongEdge, TwoSidedShortEdge };

// The Print Schema option keyword of a duplex request.
const char* duplex_keyword(Duplex d);

struct PrintOptions {
  std::string document_name = "Loom";
  std::optional<std::string> printer;  // absent: the system's default printer
  std::uint32_t copies = 1;            // read clamped to 1..999
  bool collate = true;
  bool fit_to_paper = false;
  bool grayscale = false;
  std::optional<Duplex> duplex;  // absent: the printer's default
  bool operator==(const PrintOptions&) const = default;
};

struct PrinterInfo {
  std::string name;
  bool is_default = false;
  bool operator==(const PrinterInfo&) const = default;
};

inline std::uint32_t clamped_copies(std::uint32_t copies) { return copies < 1 ? 1 : copies > 999 ? 999 : copies; }

// Taken around every ticket operation and every start of a job; a holder
// that ended abnormally cannot leave it poisoned (unlocking is RAII).
std::mutex& print_ticket_lock();

}  // namespace tabloom::print
