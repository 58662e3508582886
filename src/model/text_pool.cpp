// TextPool: one shared text block per recently met text of a reader.
#include "model/text_pool.h"

#include <functional>
#include <string_view>
#include <utility>

namespace tabloom::model {

core::Value TextPool::share(core::Value value) {
  if (!value.is_text()) return value;
  const std::string_view text = value.text_value();
  const std::size_t hash = std::hash<std::string_view>{}(text);
  if (sets_.empty()) sets_.resize(kSets);
  Set& set = sets_[hash % kSets];
  for (const Slot& slot : set.slots) {
    // A free slot has hash 0, which a real text can have too, so is_text() must be tested before
    // the text is read.
    if (slot.hash == hash && slot.value.is_text() && slot.value.text_value() == text) return slot.value;
  }
  Slot& slot = set.slots[set.next];
  // Round robin: 0, 1, 2, 3, then 0 again. A hit does not move the turn, so the text stored
  // longest ago is replaced.
  set.next = static_cast<std::uint8_t>((set.next + 1) % kWays);
  slot.hash = hash;
  slot.value = value;
  return value;
}

}  // namespace tabloom::model
