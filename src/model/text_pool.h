// TextPool: the texts a reader has met, so that a text repeated in many
// cells is held once and shared by all of them, as a workbook file's
// shared-strings table shares it.
#pragma once

#include <cstddef>
#include <string_view>
#include <unordered_map>

#include "core/value.h"

namespace tabloom::model {

class TextPool {
 public:
  // The pooled value with the same text when there is one, else the value
  // itself (pooled while the pool has room). Values other than texts pass
  // through unchanged.
  core::Value share(core::Value value);

  // Past this many distinct texts the pool stops growing (a column of
  // unique texts gains nothing from it), so a read never holds more.
  static constexpr std::size_t kMaxPooled = std::size_t{1} << 16;

 private:
  // Keys view the text block of the value each entry holds.
  std::unordered_map<std::string_view, core::Value> pool_;
};

}  // namespace tabloom::model
