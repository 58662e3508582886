// Field-name comparison, unique names and function captions shared by the
// PivotTable writer and reader.
#include "io/xlsx/internal/pivot_names.h"

#include <array>

#include "core/unicode.h"

namespace tabloom::io::xlsx {

bool same_field_name(std::string_view a, std::string_view b) {
  if (a == b) return true;
  // Lower-cases both names into new strings, which the byte comparison above spares identical
  // ones.
  return core::to_lower_full(a) == core::to_lower_full(b);
}

std::string UniqueFieldNames::take(std::string_view name) {
  const std::string base_key = core::to_lower_full(name);
  std::string candidate(name);
  // The insertion is both test and claim; a free name keeps its own case, only the key is
  // lower-cased.
  if (taken_.insert(base_key).second) return candidate;
  auto found = next_.find(base_key);
  std::uint32_t number = found == next_.end() ? 2 : found->second;
  for (;;) {
    candidate = std::string(name) + std::to_string(number);
    if (number != UINT32_MAX) ++number;
    // A numbered name may itself be taken: with "Sales" and "Sales2" given, another "Sales"
    // becomes "Sales3".
    if (taken_.insert(core::to_lower_full(candidate)).second) break;
    if (number == UINT32_MAX) break;  // unreachable with fewer than 4 billion names
  }
  // Remembers where to resume, so many repeats of one base don't retry every number from 2.
  next_[base_key] = number;
  return candidate;
}

void UniqueFieldNames::insert(std::string_view name) { taken_.insert(core::to_lower_full(name)); }

bool UniqueFieldNames::contains(std::string_view name) const {
  return taken_.contains(core::to_lower_full(name));
}

std::string_view pivot_func_caption(model::PivotFunc func) {
  static constexpr std::array<std::string_view, 11> kCaptions = {
      "Sum", "Count", "Average", "Max", "Min", "Product", "Count", "StdDev", "StdDevp", "Var", "Varp"};
  // The enumerator's value is the index, so the captions must follow the order of PivotFunc; a
  // value past the end gives "Sum".
  const auto index = static_cast<std::size_t>(func);
  return index < kCaptions.size() ? kCaptions[index] : kCaptions[0];
}

}  // namespace tabloom::io::xlsx
