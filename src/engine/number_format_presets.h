// The named number formats `home.numberFormat {"format"}` takes and the
// codes it gives them, in the order the ribbon's list shows them.
#pragma once

#include <span>
#include <string_view>

namespace tabloom::engine {

struct NumberFormatPreset {
  std::string_view name;
  std::string_view code;
};

// General, Number, Currency, Accounting, Short Date, Long Date, Time,
// Percentage, Fraction, Scientific, Text, then Comma (the Comma Style
// button's, which the list leaves out).
std::span<const NumberFormatPreset> number_format_presets();

}  // namespace tabloom::engine
