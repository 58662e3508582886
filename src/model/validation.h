// Data-validation rules: what an entry in the covered ranges must be, the
// input message and the error alert; the rule that governs a cell; the OOXML
// names of the kinds and alert styles; and the JSON form.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/addr.h"
#include "core/result.h"
#include "model/cond_format.h"

namespace tabloom::core::json {
class Writer;
class Source;
}  // namespace tabloom::core::json

namespace tabloom::model {

enum class ValidationKind : std::uint8_t { Any, Whole, Decimal, List, Date, Time, TextLength, Custom };
enum class ErrorStyle : std::uint8_t { Stop, Warning, Information };

// Variant names as the JSON form writes them.
std::string_view as_str(ValidationKind kind);
std::string_view as_str(ErrorStyle style);
// OOXML type names ("whole" ... "custom"); none for Any, which OOXML leaves out.
std::optional<std::string_view> ooxml_name(ValidationKind kind);
// OOXML errorStyle: none for Stop (left out), "warning" or "information".
std::optional<std::string_view> ooxml_name(ErrorStyle style);

// The alert text shown when a rule's error_message is empty.
inline constexpr std::string_view kDefaultValidationErrorMessage =
    "This value doesn't match the data validation restrictions defined for this cell.";

struct Validation {
  std::vector<core::RangeRef> ranges;
  ValidationKind kind = ValidationKind::Any;
  CfOperator op = CfOperator::Between;
  std::string f1;                 // formula text without "="; List: the source or a quoted item list
  std::optional<std::string> f2;  // Between and NotBetween only
  bool allow_blank = true;
  bool in_cell_dropdown = true;
  std::string input_title;
  std::string input_message;
  bool show_input = true;
  std::string error_title;
  std::string error_message;
  ErrorStyle error_style = ErrorStyle::Stop;
  bool show_error = true;

  bool operator==(const Validation&) const = default;

  bool covers(std::uint32_t row, std::uint32_t col) const;
  // error_message, or the default text when it is empty.
  std::string_view shown_error_message() const;

  // All fourteen keys, f2 as null when absent.
  void write_json(core::json::Writer& w) const;
  // Every key required but f2; object or array of fourteen values.
  static core::Result<Validation> read_json(core::json::Source& src);
};

// The rule that governs a cell: the first in list order whose ranges contain it.
const Validation* validation_at(std::span<const Validation> rules, std::uint32_t row, std::uint32_t col);

}  // namespace tabloom::model
