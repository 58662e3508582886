// The .xls import budget and error constructors.
#include "io/xls/budget.h"

#include <limits>

namespace tabloom::io::xls {

namespace {

// Keeps the running totals of one import and turns a passed limit into an error, or into false
// where the caller may go on without the item. Sums stop at the largest value instead of wrapping,
// so a huge charge cannot bring a total back under its limit.
std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b) {
  return a > std::numeric_limits<std::uint64_t>::max() - b ? std::numeric_limits<std::uint64_t>::max() : a + b;
}

}  // namespace

XlsxError xls_error_str(std::string_view message) { return XlsxError::invalid("XLS: " + std::string(message)); }

XlsxError xls_error(std::string message) { return XlsxError::invalid("XLS: " + message); }

XlsxResult<void> ImportBudget::count_record() {
  records = saturating_add(records, 1);
  if (records > max_records) return XlsxError::too_large("XLS: too many records");
  return {};
}

XlsxResult<void> ImportBudget::count_cell() {
  cells = saturating_add(cells, 1);
  if (cells > kMaxXlsCells) return XlsxError::too_large("XLS: more than 4 million cells");
  return {};
}

// The total keeps the refused charge, so later charges fail as well.
XlsxResult<void> ImportBudget::charge_text(std::uint64_t bytes) {
  text_bytes = saturating_add(text_bytes, bytes);
  if (text_bytes > max_text_bytes) return XlsxError::too_large("XLS: more than 256 MB of text");
  return {};
}

// A refusal leaves the total as it was, so a smaller text can still fit afterwards.
bool ImportBudget::try_charge_text(std::uint64_t bytes) {
  const std::uint64_t sum = saturating_add(text_bytes, bytes);
  if (sum > max_text_bytes) return false;
  text_bytes = sum;
  return true;
}

bool ImportBudget::can_add_validation(std::uint64_t ranges) const {
  return validations < kMaxXlsValidations && saturating_add(validation_ranges, ranges) <= kMaxXlsValidationRanges;
}

bool ImportBudget::add_validation(std::uint64_t ranges) {
  if (!can_add_validation(ranges)) return false;
  ++validations;
  // A plain addition is enough, as the check above has held this sum to the limit.
  validation_ranges += ranges;
  return true;
}

}  // namespace tabloom::io::xls
