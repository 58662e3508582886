// Decryption of a password-encrypted OOXML package (Standard and Agile
// encryption) into the plain ZIP package.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "io/xlsx/crypto/encryption_info.h"

namespace tabloom::io::xlsx {

// The declared plain size and the ciphertext of an EncryptedPackage stream.
struct SplitPackage {
  std::uint64_t declared_size = 0;
  CryptoSpan ciphertext;
};

// The file's bytes and the caller's password to the ZIP bytes. A wrong
// password is found at the verifier, before the package is touched. Fits the
// codec slot.
DecryptOutcome decrypt_ooxml_package(std::string_view bytes, std::string_view password);
DecryptResult<std::string> decrypt_ooxml_package(std::string_view bytes, std::string_view password,
                                                 const DecryptLimits& limits);

// The descriptor body (from read_encryption_version), the EncryptedPackage
// stream and the password to the ZIP bytes.
DecryptResult<std::string> decrypt_standard_package(CryptoSpan body, CryptoSpan encrypted_package,
                                                    std::string_view password);
DecryptResult<std::string> decrypt_agile_package(CryptoSpan body, CryptoSpan encrypted_package,
                                                 std::string_view password, const DecryptLimits& limits = {});

// The Standard encryption key: 50,000 SHA-1 rounds, then the 0x36/0x5C
// expansion cut to `key_len` bytes.
CryptoBytes derive_standard_key(CryptoSpan salt, std::string_view password, std::size_t key_len);
DecryptResult<SplitPackage> split_encrypted_package(CryptoSpan encrypted_package);

}  // namespace tabloom::io::xlsx
