// Membership in a document's set of unlocked allow-edit ranges.
#include "engine/unlocked_ranges.h"

#include <algorithm>

namespace tabloom::engine {

// Matches unlock records by exact sheet name, title and password hash in a linear scan of the
// caller's vector, which the second function prunes by sheet name.
bool is_unlocked_edit_range(const UnlockedEditRanges& unlocked, std::string_view sheet,
                            const model::EditRange& range) {
  // Returning here also guards the dereference of `range.password` in the scan.
  if (!range.password) return false;
  return std::any_of(unlocked.begin(), unlocked.end(), [&](const UnlockedEditRange& u) {
    return u.sheet == sheet && u.title == range.title && u.password == *range.password;
  });
}

void forget_unlocked_edit_ranges(UnlockedEditRanges& unlocked, std::string_view sheet) {
  std::erase_if(unlocked, [&](const UnlockedEditRange& u) { return u.sheet == sheet; });
}

}  // namespace tabloom::engine
