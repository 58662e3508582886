// The key of what the interface remembers per sheet: one sheet of one open document.
#pragma once

#include <compare>
#include <cstdint>

namespace tabloom::gui {

// One sheet of one open document: the document's id and the sheet's identity.
struct SheetKey {
  std::uint64_t document = 0;
  std::uint64_t sheet = 0;
  auto operator<=>(const SheetKey&) const = default;
};

}  // namespace tabloom::gui
