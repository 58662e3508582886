// Hashing of protection passwords with salts from the OS random source.
#include "engine/review/internal/protection.h"

#include <string>

namespace tabloom::engine {

CommandResult<model::PasswordHash> hash_protection_password(std::string_view password) {
  core::Result<model::PasswordHash> hash = model::PasswordHash::create(password);
  if (!hash.ok()) return CommandError::failed("The password could not be protected: " + hash.error());
  return std::move(hash).value();
}

}  // namespace tabloom::engine
