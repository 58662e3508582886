// TextPool: the texts a reader has met lately, so that a text repeated in
// many cells (a column of categories, a label on every row) is held once
// and shared by all of them, as a workbook file's shared-strings table
// shares it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/value.h"

namespace tabloom::model {

// A fixed table of recent texts in sets of four slots chosen by the text's
// hash: a lookup costs one hash and a comparison per slot whose hash
// matches, and the table never grows, whatever the number of distinct texts.
class TextPool {
 public:
  // The pooled value with the same text when there is one, else the value
  // itself, which then takes its slot. Values other than texts pass through.
  core::Value share(core::Value value);

  static constexpr std::size_t kSets = 1024;
  static constexpr std::size_t kWays = 4;

 private:
  struct Slot {
    std::size_t hash = 0;
    core::Value value;  // Empty while the slot is free
  };
  struct Set {
    std::array<Slot, kWays> slots{};
    std::uint8_t next = 0;  // the slot a new text takes, in turn
  };
  // Made at the first text (about 100 KB, kept off the stack).
  std::vector<Set> sets_;
};

}  // namespace tabloom::model
