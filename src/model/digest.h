// Message digests (SHA-1, SHA-256, SHA-384, SHA-512) behind a small interface,
// so that the crypto library stays out of the model's headers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tabloom::model {

enum class DigestAlgorithm : std::uint8_t { Sha1, Sha256, Sha384, Sha512 };

// Digest length in bytes: 20, 32, 48 or 64.
std::size_t digest_size(DigestAlgorithm algorithm);

// An incremental digest. Library failures (allocation inside the crypto
// library) are not recoverable and abort the process.
class Digest {
 public:
  explicit Digest(DigestAlgorithm algorithm);
  ~Digest();
  Digest(Digest&&) noexcept;
  Digest& operator=(Digest&&) noexcept;
  Digest(const Digest&) = delete;
  Digest& operator=(const Digest&) = delete;

  void update(std::span<const std::uint8_t> bytes);
  void update(std::string_view bytes);
  // Writes the digest into `out` (at least digest_size bytes) and starts the
  // digest again, empty, so that one object serves many rounds.
  void finish_into(std::span<std::uint8_t> out);
  std::vector<std::uint8_t> finish();
  std::size_t size() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

std::vector<std::uint8_t> digest_bytes(DigestAlgorithm algorithm, std::span<const std::uint8_t> bytes);
std::vector<std::uint8_t> digest_bytes(DigestAlgorithm algorithm, std::string_view bytes);

// Lowercase hexadecimal, two digits per byte, high nibble first.
std::string to_lower_hex(std::span<const std::uint8_t> bytes);

// Lowercase hexadecimal SHA-256 of the bytes: 64 characters.
std::string sha256_hex(std::span<const std::uint8_t> bytes);

// Compares two byte strings in time that depends only on their lengths.
bool constant_time_equal(std::span<const std::uint8_t> a, std::span<const std::uint8_t> b);

}  // namespace tabloom::model
