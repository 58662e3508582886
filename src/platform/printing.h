// The desktop program's records of a print request and of one printer, as
// its print workers hand them to the print pipeline (src/print), which
// prints through CUPS.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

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

}  // namespace tabloom::platform
