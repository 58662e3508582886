// Printing through the system's spooler (CUPS): a PDF handed to `lp` from a
// private temporary file, printers listed by `lpstat`; both run with an
// argument vector, never through a shell.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/result.h"

namespace tabloom::platform {

struct PrintOptions {
  std::string document_name;
  std::optional<std::string> printer;  // none: the default printer
  std::uint32_t copies = 1;
  bool grayscale = false;
  // "one-sided", "two-sided-long-edge" or "two-sided-short-edge"; none: the printer's default.
  std::optional<std::string> sides;
  bool fit_to_page = true;
  bool collate = true;
};

struct PrinterInfo {
  std::string name;
  bool is_default = false;
  bool operator==(const PrinterInfo&) const = default;
};

// The arguments of `lp` for the options and the file.
std::vector<std::string> lp_arguments(const PrintOptions& options, const std::string& file);
// The printers in `lpstat -p -d` output, in its order.
std::vector<PrinterInfo> parse_lpstat(std::string_view output);

// Sends the PDF; the spooler's receipt ("request id is ...") or the failure.
core::Result<std::string> print_pdf_file(const std::string& pdf, const PrintOptions& options);
// The system's printers; empty when there are none or no spooler.
std::vector<PrinterInfo> list_printers();

}  // namespace tabloom::platform
