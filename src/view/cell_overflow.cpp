// The overflow test of cell text.
#include "view/cell_overflow.h"

#include <algorithm>

#include "model/sheet.h"

namespace tabloom::view {
namespace {

// Decides whether a neighbouring cell can be run over. The value is looked up first, so the ranges
// are scanned only for a cell that has none or an empty one, and the scan stops at the first range
// containing it.
bool shows_no_value(const model::Sheet& sheet, std::uint32_t row, std::uint32_t column) {
  const core::Value* v = sheet.value_ref(row, column);
  return v == nullptr || v->is_empty();
}

}  // namespace

// The pointers must not be null; an empty span leaves just the value test.
bool cell_free_for_overflow(const model::Sheet& sheet, std::uint32_t row, std::uint32_t column,
                            std::span<const core::RangeRef* const> ranges) {
  return shows_no_value(sheet, row, column) &&
         std::none_of(ranges.begin(), ranges.end(), [&](const core::RangeRef* r) { return r->contains(row, column); });
}

bool cell_free_for_overflow(const model::Sheet& sheet, std::uint32_t row, std::uint32_t column,
                            std::span<const core::RangeRef> ranges) {
  return shows_no_value(sheet, row, column) &&
         std::none_of(ranges.begin(), ranges.end(), [&](const core::RangeRef& r) { return r.contains(row, column); });
}

}  // namespace tabloom::view
