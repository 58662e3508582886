// Standard and Agile package decryption: the password is checked against
// the descriptor's verifier first, then (Agile) the package's integrity HMAC,
// then the package is decrypted into the output buffer in place.
#include "io/xlsx/crypto/decrypt.h"

#include <array>
#include <limits>

#include "io/xlsx/crypto/internal/crypto_steps.h"
#include "package/cfb/compound_file.h"

namespace tabloom::io::xlsx {

namespace {

using BlockKey = std::array<std::uint8_t, 8>;
// These three blocks go into the hash that makes the key in decrypt_with_block_key, so the same
// password hash gives a different key for each encrypted field.
constexpr BlockKey kVerifierHashInputBlock = {0xFE, 0xA7, 0xD2, 0x76, 0x3B, 0x4B, 0x9E, 0x79};
constexpr BlockKey kVerifierHashValueBlock = {0xD7, 0xAA, 0x0F, 0x6D, 0x30, 0x61, 0x34, 0x4E};
constexpr BlockKey kEncryptedKeyValueBlock = {0x14, 0x6E, 0x0B, 0xE7, 0xAB, 0xAC, 0xD0, 0xD6};
// The two HMAC blocks go into the IV instead: both fields are decrypted under the one package key
// in decrypt_with_package_key.
constexpr BlockKey kHmacKeyBlock = {0x5F, 0xB2, 0xAD, 0x01, 0x0C, 0xB9, 0xE1, 0xF6};
constexpr BlockKey kHmacValueBlock = {0xA0, 0x67, 0x7F, 0x02, 0xB2, 0x2C, 0x84, 0x33};

constexpr std::uint32_t kStandardRounds = 50'000;
constexpr std::size_t kAgileSegment = 4096;

// Lowest byte first whatever the machine's byte order: segment 1 gives 01 00 00 00. The bytes feed
// a hash or an IV, so their order changes the result.
std::array<std::uint8_t, 4> le32(std::uint32_t v) {
  return {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v >> 16),
          static_cast<std::uint8_t>(v >> 24)};
}

// The span points into the string's own buffer, so it must be taken after the last append and
// dropped before the next, which may move that buffer.
std::span<std::uint8_t> writable(std::string& text, std::size_t at, std::size_t size) {
  return std::span<std::uint8_t>(reinterpret_cast<std::uint8_t*>(text.data()) + at, size);
}

// An encrypted key field decrypted with the key made from the password hash
// and the field's block key, chained from the key encryptor's IV.
DecryptResult<CryptoBytes> decrypt_with_block_key(const KeyData& encryptor, CryptoSpan password_hash,
                                                  const BlockKey& block_key, CryptoSpan field) {
  // The key has the encryptor's length, which need not be that of the package key.
  const CryptoBytes key = hash_resized(encryptor.hash, password_hash, block_key, encryptor.key_len);
  YXO_ASSIGN_OR_RETURN(const AesCipher cipher, aes_cipher_for_key(key));
  CryptoBytes data(field.begin(), field.end());
  YXO_TRY(aes_cbc_decrypt(cipher, derive_iv(encryptor, std::nullopt), data));
  return data;
}

// Decrypts a field under the package key with the IV of its block key.
DecryptResult<CryptoBytes> decrypt_with_package_key(const AesCipher& cipher, const KeyData& key_data,
                                                    const BlockKey& block_key, CryptoSpan field) {
  CryptoBytes data(field.begin(), field.end());
  YXO_TRY(aes_cbc_decrypt(cipher, derive_iv(key_data, CryptoSpan(block_key)), data));
  return data;
}

// Decrypts the verifier input and its stored digest, hashes the input and compares. A wrong
// password still decrypts, but to other bytes, so the mismatch here is what reveals it.
DecryptStatus check_agile_password(const AgileInfo& info, CryptoSpan password_hash) {
  const KeyData& ke = info.key_encryptor;
  YXO_ASSIGN_OR_RETURN(
      const CryptoBytes input,
      decrypt_with_block_key(ke, password_hash, kVerifierHashInputBlock, info.encrypted_verifier_hash_input));
  YXO_ASSIGN_OR_RETURN(
      const CryptoBytes value,
      decrypt_with_block_key(ke, password_hash, kVerifierHashValueBlock, info.encrypted_verifier_hash_value));
  const std::size_t digest_len = model::digest_size(ke.hash);
  if (value.size() < digest_len) return DecryptError::wrong_password();
  // Decrypted fields are whole AES blocks and can be longer than their content. The input is cut
  // to the salt's length and the stored value to the digest's, for instance 20 bytes of 32 for
  // SHA-1.
  const CryptoSpan verifier = CryptoSpan(input).first(std::min(input.size(), ke.salt.size()));
  const CryptoBytes expected = hash_parts(ke.hash, {verifier});
  if (!model::constant_time_equal(expected, CryptoSpan(value).first(digest_len)))
    return DecryptError::wrong_password();
  return {};
}

// The package's HMAC, under a key cut to the digest length or (as some
// writers make it) to the salt length, must match the stored value.
DecryptStatus check_agile_integrity(const AgileInfo& info, const AesCipher& package_cipher,
                                    CryptoSpan encrypted_package) {
  const KeyData& kd = info.key_data;
  YXO_ASSIGN_OR_RETURN(const CryptoBytes key,
                       decrypt_with_package_key(package_cipher, kd, kHmacKeyBlock, info.encrypted_hmac_key));
  YXO_ASSIGN_OR_RETURN(const CryptoBytes value, decrypt_with_package_key(package_cipher, kd, kHmacValueBlock,
                                                                         info.encrypted_hmac_value));
  const std::size_t digest_len = model::digest_size(kd.hash);
  if (value.size() < digest_len) return DecryptError::damaged("short integrity digest");
  const CryptoSpan expected = CryptoSpan(value).first(digest_len);
  // With SHA-512 and a 16-byte salt the key is tried at 64 bytes and then at 16; one match is
  // enough.
  const std::size_t lengths[] = {digest_len, kd.salt.size()};
  for (std::size_t i = 0; i < 2; ++i) {
    const std::size_t n = lengths[i];
    // Equal lengths would only repeat the first attempt. The next line passes over a length that
    // the decrypted key can't fill, since first(n) needs n bytes.
    if (i == 1 && n == lengths[0]) break;
    if (key.size() < n) continue;
    if (model::constant_time_equal(hmac(kd.hash, CryptoSpan(key).first(n), encrypted_package), expected))
      return {};
  }
  return DecryptError::damaged("encrypted package integrity verification failed");
}

// Expects a `split` from split_encrypted_package, whose ciphertext is at least as long as the
// declared size. The final resize then only cuts. A declared size of 5000 in 5008 bytes of
// ciphertext is decrypted as 4096 + 912 bytes and trimmed by 8.
DecryptResult<std::string> decrypt_agile_segments(const AesCipher& cipher, const KeyData& key_data,
                                                  const SplitPackage& split) {
  std::string out;
  out.reserve(static_cast<std::size_t>(split.declared_size));
  std::uint64_t index = 0;
  for (std::size_t at = 0; at < split.ciphertext.size(); at += kAgileSegment, ++index) {
    // Segments that start past the declared size are not decrypted: a size of 4096 in 8192 bytes
    // of ciphertext takes one pass.
    if (out.size() >= split.declared_size) break;
    // Keeps the cast to 32 bits below exact, so no two segments share an index.
    if (index > std::numeric_limits<std::uint32_t>::max()) return DecryptError::damaged("too many segments");
    const CryptoSpan segment =
        split.ciphertext.subspan(at, std::min(kAgileSegment, split.ciphertext.size() - at));
    const std::size_t start = out.size();
    out.append(reinterpret_cast<const char*>(segment.data()), segment.size());
    // The IV comes from the segment's index, so the chaining starts anew every 4096 bytes and a
    // segment doesn't depend on the one before it.
    const std::array<std::uint8_t, 4> block_key = le32(static_cast<std::uint32_t>(index));
    YXO_TRY(aes_cbc_decrypt(cipher, derive_iv(key_data, CryptoSpan(block_key)),
                            writable(out, start, segment.size())));
  }
  out.resize(static_cast<std::size_t>(split.declared_size));
  return out;
}

}  // namespace

// Runs the other overload with default limits and turns its result into either bytes with no error
// or empty bytes with one.
DecryptOutcome decrypt_ooxml_package(std::string_view bytes, std::string_view password) {
  DecryptResult<std::string> plain = decrypt_ooxml_package(bytes, password, DecryptLimits{});
  if (!plain.ok()) return DecryptOutcome{{}, std::move(plain).take_error()};
  return DecryptOutcome{std::move(plain).value(), std::nullopt};
}

DecryptResult<std::string> decrypt_ooxml_package(std::string_view bytes, std::string_view password,
                                                 const DecryptLimits& limits) {
  const CryptoSpan file(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
  // `streams` owns the buffers that body.bytes and the package span point into, so it has to live
  // until the decryption returns.
  YXO_ASSIGN_OR_RETURN(const EncryptedStreams streams, read_encrypted_streams(file));
  YXO_ASSIGN_OR_RETURN(const EncryptionBody body, read_encryption_version(streams.encryption_info));
  if (body.kind == EncryptionBody::Kind::Standard)
    return decrypt_standard_package(body.bytes, streams.encrypted_package, password);
  return decrypt_agile_package(body.bytes, streams.encrypted_package, password, limits);
}

CryptoBytes derive_standard_key(CryptoSpan salt, std::string_view password, std::size_t key_len) {
  const CryptoBytes h = iterated_password_hash(HashAlgorithm::Sha1, salt, password, kStandardRounds);
  const std::array<std::uint8_t, 4> block = le32(0);
  const CryptoBytes final_hash = hash_parts(HashAlgorithm::Sha1, {h, block});
  CryptoBytes key;
  for (const std::uint8_t pad : {std::uint8_t{0x36}, std::uint8_t{0x5C}}) {
    CryptoBytes buffer(64, pad);
    // The digest has 20 bytes, so the other 44 of the buffer keep the plain pad value.
    for (std::size_t i = 0; i < final_hash.size(); ++i) buffer[i] ^= final_hash[i];
    const CryptoBytes x = hash_parts(HashAlgorithm::Sha1, {buffer});
    key.insert(key.end(), x.begin(), x.end());
  }
  // Two SHA-1 digests give 40 bytes, enough for the key lengths of 16, 24 and 32. A 32-byte key
  // takes the whole first digest and 12 bytes of the second.
  key.resize(key_len);
  return key;
}

// The first eight bytes are the plain size, low half first: low 0 and high 1 mean 4,294,967,296.
// Refusing a size larger than the ciphertext also lets the callers cast it to size_t without loss.
DecryptResult<SplitPackage> split_encrypted_package(CryptoSpan encrypted_package) {
  std::optional<std::uint32_t> low = package::read_u32_at(encrypted_package, 0);
  std::optional<std::uint32_t> high = package::read_u32_at(encrypted_package, 4);
  if (!low || !high) return DecryptError::damaged("truncated EncryptedPackage");
  SplitPackage split{(std::uint64_t{*high} << 32) | *low, encrypted_package.subspan(8)};
  if (split.ciphertext.size() < split.declared_size)
    return DecryptError::damaged("the package is shorter than its stated size");
  return split;
}

DecryptResult<std::string> decrypt_standard_package(CryptoSpan body, CryptoSpan encrypted_package,
                                                    std::string_view password) {
  YXO_ASSIGN_OR_RETURN(const StandardInfo info, read_standard_encryption_info(body));
  const CryptoBytes key = derive_standard_key(info.salt, password, info.key_len);
  YXO_ASSIGN_OR_RETURN(const AesCipher cipher, aes_cipher_for_key(key));
  // Copies, because the ECB decryption works in place and `info` is const.
  CryptoBytes verifier = info.encrypted_verifier;
  CryptoBytes verifier_hash = info.encrypted_verifier_hash;
  YXO_TRY(aes_ecb_decrypt(cipher, verifier));
  YXO_TRY(aes_ecb_decrypt(cipher, verifier_hash));
  const CryptoBytes expected = hash_parts(HashAlgorithm::Sha1, {verifier});
  // The stored hash fills two AES blocks, 32 bytes, of which the first 20 are the SHA-1 digest.
  if (!model::constant_time_equal(expected, CryptoSpan(verifier_hash).first(expected.size())))
    return DecryptError::wrong_password();

  YXO_ASSIGN_OR_RETURN(const SplitPackage split, split_encrypted_package(encrypted_package));
  // Rounds up to whole blocks, since ECB decrypts nothing smaller: 100 bytes need 112. The extra
  // 12 are cut off after decryption.
  const std::uint64_t whole = (split.declared_size + kAesBlockSize - 1) / kAesBlockSize * kAesBlockSize;
  if (split.ciphertext.size() < whole) return DecryptError::damaged("the package isn't whole AES blocks");
  std::string out(reinterpret_cast<const char*>(split.ciphertext.data()), static_cast<std::size_t>(whole));
  YXO_TRY(aes_ecb_decrypt(cipher, writable(out, 0, out.size())));
  out.resize(static_cast<std::size_t>(split.declared_size));
  return out;
}

DecryptResult<std::string> decrypt_agile_package(CryptoSpan body, CryptoSpan encrypted_package,
                                                 std::string_view password, const DecryptLimits& limits) {
  YXO_ASSIGN_OR_RETURN(const AgileInfo info, read_agile_encryption_info(body, limits));
  const KeyData& ke = info.key_encryptor;
  const KeyData& kd = info.key_data;
  const CryptoBytes password_hash = iterated_password_hash(ke.hash, ke.salt, password, info.spin_count);
  // Has to precede the key decryption below, so that a wrong password is reported as such and not
  // as a damaged package.
  YXO_TRY(check_agile_password(info, password_hash));

  YXO_ASSIGN_OR_RETURN(
      const CryptoBytes key_value,
      decrypt_with_block_key(ke, password_hash, kEncryptedKeyValueBlock, info.encrypted_key_value));
  // The decrypted value may carry block padding, as a 24-byte key takes 32 bytes; only the first
  // key_len bytes make the cipher.
  if (key_value.size() < kd.key_len) return DecryptError::damaged("a short encryptedKeyValue");
  YXO_ASSIGN_OR_RETURN(const AesCipher cipher, aes_cipher_for_key(CryptoSpan(key_value).first(kd.key_len)));

  // The HMAC covers the whole stream, including the eight size bytes, so it is given the stream
  // before the split. No segment is decrypted until it matches.
  YXO_TRY(check_agile_integrity(info, cipher, encrypted_package));
  YXO_ASSIGN_OR_RETURN(const SplitPackage split, split_encrypted_package(encrypted_package));
  return decrypt_agile_segments(cipher, kd, split);
}

}  // namespace tabloom::io::xlsx
