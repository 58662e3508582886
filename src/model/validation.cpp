// Data-validation rules: coverage of a cell, the governing rule and the
// names of kinds and alert styles.
#include "model/validation.h"

#include <array>

namespace tabloom::model {

namespace {

// Indexed by ValidationKind, so the order must follow the enum. The empty first entry only holds
// the place of Any, for which ooxml_name returns none.
constexpr std::array<std::string_view, 8> kKindOoxml = {"",     "whole", "decimal",    "list",
                                                        "date", "time",  "textLength", "custom"};
constexpr std::array<std::string_view, 3> kErrorStyleOoxml = {"", "warning", "information"};

}  // namespace

std::optional<std::string_view> ooxml_name(ValidationKind kind) {
  const auto i = static_cast<std::size_t>(kind);
  if (i == 0 || i >= kKindOoxml.size()) return std::nullopt;
  return kKindOoxml[i];
}

std::optional<std::string_view> ooxml_name(ErrorStyle style) {
  const auto i = static_cast<std::size_t>(style);
  if (i == 0 || i >= kErrorStyleOoxml.size()) return std::nullopt;
  return kErrorStyleOoxml[i];
}

// A rule with no ranges covers no cell.
bool Validation::covers(std::uint32_t row, std::uint32_t col) const {
  for (const core::RangeRef& r : ranges)
    if (r.contains(row, col)) return true;
  return false;
}

// The view may point into error_message, so it must not outlive the rule or a change to that
// string.
std::string_view Validation::shown_error_message() const {
  return error_message.empty() ? kDefaultValidationErrorMessage : std::string_view(error_message);
}

// The result points into the caller's rules and is null when no rule covers the cell. Where two
// rules overlap, moving one ahead of the other changes which governs.
const Validation* validation_at(std::span<const Validation> rules, std::uint32_t row, std::uint32_t col) {
  for (const Validation& v : rules)
    if (v.covers(row, col)) return &v;
  return nullptr;
}

}  // namespace tabloom::model
