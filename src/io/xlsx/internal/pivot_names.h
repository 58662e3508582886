// PivotTable field names as the OOXML writer and reader both treat them:
// compared ignoring case, made unique with a number, and the function words
// of default data-field captions.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "model/pivot_table.h"

namespace tabloom::io::xlsx {

// Equal after full Unicode lower-casing of both sides; no trimming.
bool same_field_name(std::string_view a, std::string_view b);

// The names given so far, so that a new name never repeats one ignoring case.
class UniqueFieldNames {
 public:
  // `name` when free, else `name` followed by the first of 2, 3, ... that is
  // free; the result counts as given.
  std::string take(std::string_view name);
  // Marks a name as given, as it is.
  void insert(std::string_view name);
  bool contains(std::string_view name) const;

 private:
  std::unordered_set<std::string> taken_;                 // lower-cased
  std::unordered_map<std::string, std::uint32_t> next_;   // lower-cased base -> next number
};

// "Sum", "Count", "Average" ... as default captions use them ("Sum of Sales").
std::string_view pivot_func_caption(model::PivotFunc func);

}  // namespace tabloom::io::xlsx
