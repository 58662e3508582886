// Protection password hashes: the legacy 16-bit verifier found in older files
// and the iterated, salted SHA-2 digest of new hashes; hashing, verification,
// salts and the JSON form.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/result.h"

namespace tabloom::core::json {
class Writer;
class Source;
}  // namespace tabloom::core::json

namespace tabloom::model {

inline constexpr std::uint32_t kNewHashSpinCount = 100'000;
inline constexpr std::uint32_t kMaxVerifySpinCount = 10'000'000;
inline constexpr std::size_t kPasswordSaltSize = 16;

using PasswordSalt = std::array<std::uint8_t, kPasswordSaltSize>;

// The 16-bit verifier of the legacy protection scheme. Kept only so that
// files carrying one can still be unprotected: it is not a security measure
// (65,536 values, trivially searched), and new hashes never use it.
struct LegacyPasswordHash {
  std::uint16_t verifier = 0;
  bool operator==(const LegacyPasswordHash&) const = default;
};

// The iterated scheme; hash and salt are Base64 texts kept exactly as
// written or read, decoded again at every verification.
struct IteratedPasswordHash {
  std::string algorithm;  // "SHA-512" in every new record
  std::string hash;
  std::string salt;
  std::uint32_t spin_count = 0;
  bool operator==(const IteratedPasswordHash&) const = default;
};

class PasswordHash {
 public:
  PasswordHash(LegacyPasswordHash h) : v_(h) {}
  PasswordHash(IteratedPasswordHash h) : v_(std::move(h)) {}

  // SHA-512, 100,000 rounds, the salt as given (any length). Deterministic:
  // new protections use `create`, which draws the salt from the OS.
  static PasswordHash new_iterated(std::string_view password, std::span<const std::uint8_t> salt);
  // A new hash with a fresh 16-byte salt from the OS random source; fails
  // only when that source fails.
  static core::Result<PasswordHash> create(std::string_view password);

  // Yes or no for the password, or an error text when the stored record is
  // unusable ("the stored password hash is damaged", the spin-count limit,
  // an unsupported algorithm). A wrong password is a plain no. The digests
  // are compared in constant time.
  core::Result<bool> verify(std::string_view password) const;

  bool is_legacy() const { return std::holds_alternative<LegacyPasswordHash>(v_); }
  const LegacyPasswordHash* legacy() const { return std::get_if<LegacyPasswordHash>(&v_); }
  const IteratedPasswordHash* iterated() const { return std::get_if<IteratedPasswordHash>(&v_); }

  bool operator==(const PasswordHash&) const = default;

  // {"Legacy": n} or {"Iterated": {"algorithm", "hash", "salt", "spin_count"}}.
  void write_json(core::json::Writer& w) const;
  // Neither decodes the Base64 texts nor checks the spin count.
  static core::Result<PasswordHash> read_json(core::json::Source& src);

 private:
  std::variant<LegacyPasswordHash, IteratedPasswordHash> v_;
};

// The legacy verifier of a password (see LegacyPasswordHash: not security).
std::uint16_t legacy_password_hash(std::string_view password);

// The UTF-8 text as UTF-16LE bytes without terminator (characters outside
// the Basic Multilingual Plane as surrogate pairs), as password hashes take it.
std::vector<std::uint8_t> utf16le_bytes(std::string_view text);

// A deterministic salt: the first 16 bytes of the SHA-512 digest of the
// seed's UTF-8 bytes. Equal seeds give equal salts, so it serves tests and
// reproducible fixtures only; new hashes take os_password_salt.
PasswordSalt derive_password_salt(std::string_view seed);

// 16 bytes from the OS random source; fails when the source fails.
core::Result<PasswordSalt> os_password_salt();

}  // namespace tabloom::model
