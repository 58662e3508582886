// The outcome of opening a password-encrypted package: why it could not be
// decrypted, or the plain package bytes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

namespace tabloom::io {

// Why an encrypted package could not be decrypted.
struct DecryptError {
  enum class Kind : std::uint8_t { WrongPassword, Unsupported, Damaged };
  Kind kind = Kind::Damaged;
  std::string detail;  // Unsupported: the encryption's description; Damaged: what is wrong

  static DecryptError wrong_password() { return {Kind::WrongPassword, {}}; }
  static DecryptError unsupported(std::string what) { return {Kind::Unsupported, std::move(what)}; }
  static DecryptError damaged(std::string what) { return {Kind::Damaged, std::move(what)}; }
  bool operator==(const DecryptError&) const = default;
};

// A decrypted package or the reason it is not one.
struct DecryptOutcome {
  std::string plain;
  std::optional<DecryptError> error;
};

}  // namespace tabloom::io
