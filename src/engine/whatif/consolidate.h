// Consolidation: the accumulator that combines the source values falling on
// one result cell.
#pragma once

#include <cstdint>
#include <string_view>

#include "core/value.h"

namespace tabloom::engine {

struct ConsolidateAcc {
  std::uint64_t count = 0;
  std::uint64_t count_nums = 0;
  double sum = 0;
  double product = 0;
  double min = 0;
  double max = 0;

  // Empty is ignored; every other value counts; numbers also add up.
  void add(const core::Value& value);
  // sum, count, countNums/countnums, average, max, min or product.
  core::Value finish(std::string_view function) const;
};

// The function names data.consolidate accepts, compared exactly.
bool is_consolidate_function(std::string_view name);

}  // namespace tabloom::engine
