// The descriptors of a password-encrypted OOXML package: the compound-file
// container with its two streams, the version header, and the Standard
// (binary) and Agile (XML) descriptors read into plain records.
#pragma once

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/result.h"
#include "io/decrypt_error.h"
#include "model/digest.h"

namespace tabloom::package {
struct XmlElement;
}  // namespace tabloom::package

namespace tabloom::io::xlsx {

using CryptoBytes = std::vector<std::uint8_t>;
using CryptoSpan = std::span<const std::uint8_t>;

// A value or the DecryptError that stopped it.
template <class T>
using DecryptResult = core::Outcome<T, DecryptError>;

// A step that yields nothing but may fail.
class [[nodiscard]] DecryptStatus {
 public:
  DecryptStatus() = default;
  DecryptStatus(DecryptError error) : error_(std::move(error)) {}
  bool ok() const { return !error_.has_value(); }
  const DecryptError& error() const {
    assert(!ok());
    return *error_;
  }
  DecryptError take_error() && {
    assert(!ok());
    return std::move(*error_);
  }

 private:
  std::optional<DecryptError> error_;
};

using HashAlgorithm = model::DigestAlgorithm;

// The most hash rounds an Agile descriptor may ask for: 10,000,000 rounds of
// SHA-512 take about 3 s here, which bounds what a crafted file can cost.
inline constexpr std::uint32_t kMaxSpinCount = 10'000'000;

// Bounds of one descriptor read or decryption; tests and fuzzing lower them.
struct DecryptLimits {
  std::uint32_t max_spin_count = kMaxSpinCount;
};

struct StandardInfo {
  CryptoBytes salt;                     // 16 bytes
  CryptoBytes encrypted_verifier;       // 16 bytes
  CryptoBytes encrypted_verifier_hash;  // 32 bytes
  std::size_t key_len = 16;             // 16, 24 or 32
};

struct KeyData {
  CryptoBytes salt;  // 1 to 64 bytes
  HashAlgorithm hash = HashAlgorithm::Sha1;
  std::size_t key_len = 16;  // 16, 24 or 32
};

struct AgileInfo {
  KeyData key_data;       // of the package key (keyData)
  KeyData key_encryptor;  // of the password key encryptor (encryptedKey)
  std::uint32_t spin_count = 0;
  CryptoBytes encrypted_hmac_key;
  CryptoBytes encrypted_hmac_value;
  CryptoBytes encrypted_verifier_hash_input;
  CryptoBytes encrypted_verifier_hash_value;
  CryptoBytes encrypted_key_value;
};

// The two streams of the container, read whole.
struct EncryptedStreams {
  CryptoBytes encryption_info;
  CryptoBytes encrypted_package;
};

// The descriptor kind with its body: Standard from offset 4 of the
// EncryptionInfo stream, Agile (the XML) from offset 8. Borrows the stream.
struct EncryptionBody {
  enum class Kind : std::uint8_t { Standard, Agile };
  Kind kind = Kind::Standard;
  CryptoSpan bytes;
};

// None when the file is an encrypted package this reader can decrypt once a
// password is given; otherwise why it cannot be opened. Fits the codec slot.
std::optional<DecryptError> read_encryption_info(std::string_view bytes);
std::optional<DecryptError> read_encryption_info(std::string_view bytes, const DecryptLimits& limits);

DecryptResult<EncryptedStreams> read_encrypted_streams(CryptoSpan file);
DecryptResult<EncryptionBody> read_encryption_version(CryptoSpan encryption_info);
DecryptResult<StandardInfo> read_standard_encryption_info(CryptoSpan body);
DecryptResult<AgileInfo> read_agile_encryption_info(CryptoSpan xml, const DecryptLimits& limits = {});
DecryptResult<KeyData> read_key_data(const package::XmlElement& element);

// "SHA1"/"SHA-1", "SHA256"/"SHA-256", "SHA384"/"SHA-384", "SHA512"/"SHA-512"
// (case-sensitive); none for anything else.
std::optional<HashAlgorithm> parse_hash_algorithm(std::string_view text);

// Base64 that skips ASCII white space and "=" anywhere and drops leftover
// bits; Damaged "invalid base64" for any other character outside the alphabet.
DecryptResult<CryptoBytes> decode_base64_lenient(std::string_view text);

}  // namespace tabloom::io::xlsx
