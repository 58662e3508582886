// The budget of one .xls import (records, cells, text, validations) and the
// constructors of the reader's errors, whose texts start with "XLS: ".
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "package/xlsx_error.h"

namespace tabloom::io::xls {

using package::XlsxError;
using package::XlsxResult;

// An Invalid error whose text is "XLS: " and the message.
XlsxError xls_error_str(std::string_view message);
XlsxError xls_error(std::string message);

inline constexpr std::uint64_t kMaxXlsCells = 4'000'000;
inline constexpr std::uint64_t kMaxXlsValidations = 4'096;
inline constexpr std::uint64_t kMaxXlsValidationRanges = 16'384;

// Counts what one import has taken so that a small or hostile file cannot
// make it grow without bound. Every counter saturates.
class ImportBudget {
 public:
  std::uint64_t cells = 0;
  std::uint64_t text_bytes = 0;
  std::uint64_t records = 0;
  std::uint64_t validations = 0;
  std::uint64_t validation_ranges = 0;
  std::uint64_t max_records = 40'000'000;
  std::uint64_t max_text_bytes = 268'435'456;

  XlsxResult<void> count_record();
  XlsxResult<void> count_cell();
  XlsxResult<void> charge_text(std::uint64_t bytes);
  // Charges only when the total stays within the limit.
  bool try_charge_text(std::uint64_t bytes);
  bool can_add_validation(std::uint64_t ranges) const;
  bool add_validation(std::uint64_t ranges);
};

}  // namespace tabloom::io::xls
