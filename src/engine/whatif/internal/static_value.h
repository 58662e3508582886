// Writing a what-if result into a cell: the value with no formula and the
// style in force at the position; an empty value on an unstyled position
// leaves no cell behind.
#pragma once

#include <cstdint>

#include "core/value.h"
#include "model/sheet.h"

namespace tabloom::engine {

inline void write_static_value(model::Sheet& sheet, std::uint32_t row, std::uint32_t col, core::Value value) {
  const model::StyleId style = sheet.style_at(row, col);
  if (value.is_empty() && style == 0) {
    sheet.remove_cell(row, col);
  } else {
    sheet.set_cell(row, col, model::Cell{std::move(value), nullptr, style});
  }
}

}  // namespace tabloom::engine
