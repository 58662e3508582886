// The building blocks of package decryption: digests of concatenations,
// resized digests, the iterated password hash, IVs, AES in ECB and CBC
// chaining over the library's block operation, and HMAC.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <span>
#include <string_view>

#include "io/xlsx/crypto/encryption_info.h"

namespace tabloom::io::xlsx {

inline constexpr std::size_t kAesBlockSize = 16;

// An AES key schedule for decryption (128, 192 or 256 bits).
class AesCipher {
 public:
  ~AesCipher();
  AesCipher(AesCipher&&) noexcept;
  AesCipher& operator=(AesCipher&&) noexcept;
  AesCipher(const AesCipher&) = delete;
  AesCipher& operator=(const AesCipher&) = delete;

  // Decrypts each whole 16-byte block of `data` in place, on its own.
  void decrypt_blocks(std::span<std::uint8_t> data) const;

 private:
  struct Impl;
  explicit AesCipher(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
  friend DecryptResult<AesCipher> aes_cipher_for_key(CryptoSpan key);
};

// Damaged "a {n}-byte AES key" for a length other than 16, 24 or 32.
DecryptResult<AesCipher> aes_cipher_for_key(CryptoSpan key);
// CBC: each block decrypted and combined with the previous ciphertext block
// (the first with the 16-byte IV).
DecryptStatus aes_cbc_decrypt(const AesCipher& cipher, CryptoSpan iv, std::span<std::uint8_t> data);
DecryptStatus aes_ecb_decrypt(const AesCipher& cipher, std::span<std::uint8_t> data);

// The digest of the parts' concatenation.
CryptoBytes hash_parts(HashAlgorithm algorithm, std::initializer_list<CryptoSpan> parts);
// The digest of a + b cut to `n` bytes, or padded with 0x36 bytes to `n`.
CryptoBytes hash_resized(HashAlgorithm algorithm, CryptoSpan a, CryptoSpan b, std::size_t n);
// H = hash(salt + UTF-16LE password); then `rounds` times H = hash(LE32(i) + H).
CryptoBytes iterated_password_hash(HashAlgorithm algorithm, CryptoSpan salt, std::string_view password,
                                   std::uint32_t rounds);
// With a block key: hash_resized of the salt and the block key to 16 bytes;
// without: the salt cut or padded with 0x36 to 16 bytes.
std::array<std::uint8_t, kAesBlockSize> derive_iv(const KeyData& key_data, std::optional<CryptoSpan> block_key);
// RFC 2104 HMAC.
CryptoBytes hmac(HashAlgorithm algorithm, CryptoSpan key, CryptoSpan message);

}  // namespace tabloom::io::xlsx
