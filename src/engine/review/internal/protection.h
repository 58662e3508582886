// The salted hashes of sheet, workbook and allow-edit-range passwords.
#pragma once

#include <string_view>

#include "engine/command_error.h"
#include "model/password.h"

namespace tabloom::engine {

// A new iterated hash of the password (taken unchanged) with a 16-byte salt
// from the operating system's random source, so no two protections share a
// salt and nothing about the salt can be predicted from the sheet, the time
// or the order of commands. Fails only when the random source fails.
CommandResult<model::PasswordHash> hash_protection_password(std::string_view password);

}  // namespace tabloom::engine
