// The allow-edit ranges a document has unlocked with their passwords. An
// entry is tied to the range record it unlocked: the sheet name, the title
// and the record's password hash (a fresh salt each time a password is
// set), so a changed password, a range deleted and made again under the
// same title, or a rename no longer match it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "model/password.h"
#include "model/sheet_protection.h"

namespace tabloom::engine {

struct UnlockedEditRange {
  std::string sheet;
  std::string title;
  model::PasswordHash password;
  bool operator==(const UnlockedEditRange&) const = default;
};

using UnlockedEditRanges = std::vector<UnlockedEditRange>;

// True when the record has a password and the document unlocked exactly that record.
bool is_unlocked_edit_range(const UnlockedEditRanges& unlocked, std::string_view sheet,
                            const model::EditRange& range);
// Forgets every range of the sheet unlocked before (the sheet is protected again).
void forget_unlocked_edit_ranges(UnlockedEditRanges& unlocked, std::string_view sheet);

}  // namespace tabloom::engine
