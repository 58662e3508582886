// The test-only encryptor: builds EncryptionInfo and EncryptedPackage
// streams as an Office writer would, with fixed salts and keys.
#include "test_encryptor.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <stdexcept>
#include <vector>

#include "io/base64.h"
#include "package/cfb/cfb_builder.h"

namespace tabloom::io::xlsx::testing {
namespace {

// The descriptor's names, which libcrypto also knows the digests by.
const char* xml_hash_name(DigestAlgorithm algorithm) {
  // Indexed by the enumerator's value, so the order must match DigestAlgorithm and a new algorithm
  // needs its name here.
  static constexpr const char* kNames[] = {"SHA1", "SHA256", "SHA384", "SHA512"};
  return kNames[static_cast<int>(algorithm)];
}

const EVP_MD* encryptor_md(DigestAlgorithm algorithm) { return EVP_get_digestbyname(xml_hash_name(algorithm)); }

// Lengths other than 16 and 24 bytes get AES-256, which takes a 32-byte key.
const EVP_CIPHER* encryptor_cipher(std::size_t key_len, bool cbc) {
  if (key_len == 16) return cbc ? EVP_aes_128_cbc() : EVP_aes_128_ecb();
  if (key_len == 24) return cbc ? EVP_aes_192_cbc() : EVP_aes_192_ecb();
  return cbc ? EVP_aes_256_cbc() : EVP_aes_256_ecb();
}

// Bytes of a fixed pattern, so that runs are reproducible.
std::string pattern(std::size_t n, unsigned seed) {
  std::string out(n, '\0');
  // Each seed gives a different run of bytes, so salts, keys and verifiers cannot be mixed up
  // unnoticed. Seed 1 starts with 131 (0x83) and then 160 (0xA0).
  for (std::size_t i = 0; i < n; ++i) out[i] = static_cast<char>((seed * 131u + i * 29u + (i >> 3)) & 0xFF);
  return out;
}

std::string padded(std::string data, std::size_t block, char fill = '\0') {
  // Rounds up to whole blocks: 20 bytes become 32 with a block of 16. Data that already fits, or
  // is empty, gains nothing.
  data.resize((data.size() + block - 1) / block * block, fill);
  return data;
}

std::string resized(std::string data, std::size_t n) {
  // Cuts what is too long and extends what is too short with 0x36. A 20-byte SHA-1 digest
  // stretched to a 32-byte key ends in twelve such bytes.
  data.resize(n, '\x36');
  return data;
}

std::string le32_text(std::uint32_t v) {
  std::string out;
  append_le32(out, v);
  return out;
}

// UTF-16 with the low byte first and no terminator, so "A" gives 41 00.
std::string password_bytes(const std::u16string& password) {
  std::string out;
  for (char16_t u : password) {
    out += static_cast<char>(u & 0xFF);
    out += static_cast<char>(u >> 8);
  }
  return out;
}

// Whole blocks through the library's AES, in CBC or ECB mode, no padding.
std::string aes_encrypt(const std::string& key, const std::string& iv, const std::string& data, bool cbc) {
  EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
  std::string out(data.size(), '\0');
  int n = 0;
  // Padding is off, so the update call returns all output and no final call is needed. In ECB mode
  // the IV is not used and callers pass an empty one.
  const bool ok =
      EVP_EncryptInit_ex(ctx, encryptor_cipher(key.size(), cbc), nullptr,
                         reinterpret_cast<const unsigned char*>(key.data()),
                         cbc ? reinterpret_cast<const unsigned char*>(iv.data()) : nullptr) == 1 &&
      EVP_CIPHER_CTX_set_padding(ctx, 0) == 1 &&
      EVP_EncryptUpdate(ctx, reinterpret_cast<unsigned char*>(out.data()), &n,
                        reinterpret_cast<const unsigned char*>(data.data()), static_cast<int>(data.size())) == 1;
  // Freed before the result is checked, so that the throw below does not leak the context.
  EVP_CIPHER_CTX_free(ctx);
  // Data that is not a whole number of blocks yields fewer bytes than it has and ends here.
  if (!ok || static_cast<std::size_t>(n) != data.size()) throw std::runtime_error("test AES failed");
  return out;
}

std::string b64(const std::string& bytes) { return encode_base64(std::string_view(bytes)); }

// Used for both keyData and the encrypted key, which differ in hash and salt. Sizes come from the
// real salt and digest, so the attributes agree with the data.
std::string key_data_attrs(DigestAlgorithm hash, int key_bits, const std::string& salt) {
  const std::size_t hash_size = model::digest_size(hash);
  return "saltSize=\"" + std::to_string(salt.size()) + "\" blockSize=\"16\" keyBits=\"" + std::to_string(key_bits) +
         "\" hashSize=\"" + std::to_string(hash_size) +
         "\" cipherAlgorithm=\"AES\" cipherChaining=\"ChainingModeCBC\" hashAlgorithm=\"" + xml_hash_name(hash) +
         "\" saltValue=\"" + b64(salt) + "\"";
}

}  // namespace

void append_le32(std::string& out, std::uint32_t v) {
  // Lowest byte first: 20 is written as 14 00 00 00.
  for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

void append_le64(std::string& out, std::uint64_t v) {
  for (int i = 0; i < 8; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

std::string libcrypto_digest(DigestAlgorithm algorithm, std::string_view data) {
  // Big enough for the largest digest; n then gives the real length, as digest bytes may include
  // zeros.
  unsigned char out[EVP_MAX_MD_SIZE];
  unsigned int n = 0;
  if (EVP_Digest(data.data(), data.size(), out, &n, encryptor_md(algorithm), nullptr) != 1)
    throw std::runtime_error("test digest failed");
  return std::string(reinterpret_cast<const char*>(out), n);
}

std::string libcrypto_hmac(DigestAlgorithm algorithm, std::string_view key, std::string_view data) {
  unsigned char out[EVP_MAX_MD_SIZE];
  unsigned int n = 0;
  if (HMAC(encryptor_md(algorithm), key.data(), static_cast<int>(key.size()),
           reinterpret_cast<const unsigned char*>(data.data()), data.size(), out, &n) == nullptr)
    throw std::runtime_error("test HMAC failed");
  return std::string(reinterpret_cast<const char*>(out), n);
}

// Works in two layers: the password hash yields keys that encrypt the package key and the
// verifier, and the package key encrypts the data and the HMAC fields.
EncryptedStreamsForTest encrypt_agile(std::string_view plain, const AgileOptions& o) {
  const std::size_t key_len = static_cast<std::size_t>(o.key_bits / 8);
  // The data and the encryptor have separate salts, so a reader that confuses them fails.
  const std::string data_salt = pattern(o.salt_size, 1);
  const std::string encryptor_salt = pattern(o.salt_size, 2);
  const std::string package_key = pattern(key_len, 3);

  // The password hash and the keys of the three encrypted key fields.
  std::string h = libcrypto_digest(o.encryptor_hash, encryptor_salt + password_bytes(o.password));
  // The counter goes in front of the previous hash and starts at 0. A spin count of zero leaves
  // the first hash as it is.
  for (std::uint32_t i = 0; i < o.spin_count; ++i) h = libcrypto_digest(o.encryptor_hash, le32_text(i) + h);
  // Takes h as it stands after the loop. A different block for each field turns that one hash into
  // three keys. The blocks contain no zero byte, so string_view keeps all eight bytes of each
  // literal.
  auto field_key = [&](std::string_view block) {
    return resized(libcrypto_digest(o.encryptor_hash, h + std::string(block)), key_len);
  };
  const std::string encryptor_iv = resized(encryptor_salt, 16);
  const std::string verifier_input = pattern(o.salt_size, 4);
  // Hashes the input before padding. A reader checks the password by decrypting the input, hashing
  // it and comparing the result with the decrypted value.
  const std::string verifier_hash = libcrypto_digest(o.encryptor_hash, verifier_input);
  const std::string enc_input = aes_encrypt(field_key("\xFE\xA7\xD2\x76\x3B\x4B\x9E\x79"), encryptor_iv,
                                            padded(verifier_input, 16), true);
  const std::string enc_value = aes_encrypt(field_key("\xD7\xAA\x0F\x6D\x30\x61\x34\x4E"), encryptor_iv,
                                            padded(verifier_hash, 16), true);
  const std::string enc_key = aes_encrypt(field_key("\x14\x6E\x0B\xE7\xAB\xAC\xD0\xD6"), encryptor_iv,
                                          padded(package_key, 16), true);

  // The package in 4,096-byte segments, each with its own IV.
  EncryptedStreamsForTest out;
  // The plain length stays unencrypted in front; a reader needs it to cut the padding off the last
  // segment.
  append_le64(out.package, plain.size());
  // The segment number goes into the IV hash. A package of 5,000 bytes gives segments of 4,096 and
  // 904, the second padded to 912. An empty package leaves only the length.
  for (std::size_t at = 0, i = 0; at < plain.size(); at += 4096, ++i) {
    const std::string segment(plain.substr(at, 4096));
    const std::string iv = resized(libcrypto_digest(o.data_hash, data_salt + le32_text(static_cast<std::uint32_t>(i))), 16);
    out.package += aes_encrypt(package_key, iv, padded(segment, 16), true);
  }
  // Runs before the HMAC is computed, so the HMAC matches the altered bytes and a reader gets past
  // the integrity check to whatever the change affects.
  if (o.tamper) o.tamper(out.package);

  const std::size_t hmac_key_len = o.hmac_key_at_salt_length ? o.salt_size : model::digest_size(o.data_hash);
  const std::string hmac_key = pattern(hmac_key_len, 5);
  // Covers the whole stream, including the eight length bytes.
  const std::string hmac_value = libcrypto_hmac(o.data_hash, hmac_key, out.package);
  // Built like a segment's IV, but with a fixed block in place of the segment number.
  auto data_iv = [&](std::string_view block) {
    return resized(libcrypto_digest(o.data_hash, data_salt + std::string(block)), 16);
  };
  const std::string enc_hmac_key =
      aes_encrypt(package_key, data_iv("\x5F\xB2\xAD\x01\x0C\xB9\xE1\xF6"), padded(hmac_key, 16), true);
  const std::string enc_hmac_value =
      aes_encrypt(package_key, data_iv("\xA0\x67\x7F\x02\xB2\x2C\x84\x33"), padded(hmac_value, 16), true);

  const std::string xml =
      "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
      "<encryption xmlns=\"http://schemas.microsoft.com/office/2006/encryption\" "
      "xmlns:p=\"http://schemas.microsoft.com/office/2006/keyEncryptor/password\" "
      "xmlns:c=\"http://schemas.microsoft.com/office/2006/keyEncryptor/certificate\">"
      "<keyData " + key_data_attrs(o.data_hash, o.key_bits, data_salt) + "/>"
      "<dataIntegrity encryptedHmacKey=\"" + b64(enc_hmac_key) + "\" encryptedHmacValue=\"" + b64(enc_hmac_value) +
      "\"/><keyEncryptors><keyEncryptor uri=\"http://schemas.microsoft.com/office/2006/keyEncryptor/password\">"
      "<p:encryptedKey spinCount=\"" + std::to_string(o.spin_count) + "\" " +
      key_data_attrs(o.encryptor_hash, o.key_bits, encryptor_salt) + " encryptedVerifierHashInput=\"" +
      b64(enc_input) + "\" encryptedVerifierHashValue=\"" + b64(enc_value) + "\" encryptedKeyValue=\"" +
      b64(enc_key) + "\"/></keyEncryptor></keyEncryptors></encryption>";
  // The explicit length is needed because the prefix contains zero bytes, at which a plain literal
  // would end.
  out.info = std::string("\x04\x00\x04\x00\x40\x00\x00\x00", 8) + xml;
  return out;
}

EncryptedStreamsForTest encrypt_standard(std::string_view plain, const StandardOptions& o) {
  const std::size_t key_len = o.key_bits / 8;
  const std::string salt = pattern(16, 6);

  std::string h = libcrypto_digest(DigestAlgorithm::Sha1, salt + password_bytes(o.password));
  // The round count is fixed here and the hash is always SHA-1, whatever hash_id says in the
  // header.
  for (std::uint32_t i = 0; i < 50'000; ++i) h = libcrypto_digest(DigestAlgorithm::Sha1, le32_text(i) + h);
  const std::string final_hash = libcrypto_digest(DigestAlgorithm::Sha1, h + le32_text(0));
  std::string x1(64, '\x36');
  std::string x2(64, '\x5C');
  // Only the first 20 bytes of each 64-byte block mix with the hash; the rest keep their fill
  // value.
  for (std::size_t i = 0; i < final_hash.size(); ++i) {
    x1[i] = static_cast<char>(x1[i] ^ final_hash[i]);
    x2[i] = static_cast<char>(x2[i] ^ final_hash[i]);
  }
  // The two digests give 40 bytes. A 128-bit key needs only the first 16, while a 256-bit key
  // takes all 20 of the first digest and 12 of the second.
  const std::string key = (libcrypto_digest(DigestAlgorithm::Sha1, x1) + libcrypto_digest(DigestAlgorithm::Sha1, x2))
                              .substr(0, key_len);

  const std::string verifier = pattern(16, 7);
  // The provider name is UTF-16 and, unlike the password, ends with a two-byte terminator.
  const std::string csp = password_bytes(u"Enhanced RSA and AES Cryptographic Provider") + std::string(2, '\0');
  std::string header;
  // Eight 32-bit fields in fixed order. alg_id and hash_id are only recorded and do not change how
  // the data is encrypted, so a test can make the header disagree with it.
  for (std::uint32_t v : {o.flags, 0u, o.alg_id, o.hash_id, o.key_bits, 0x18u, 0u, 0u}) append_le32(header, v);
  header += csp;

  EncryptedStreamsForTest out;
  out.info = std::string(1, static_cast<char>(o.major)) + std::string("\x00\x02\x00", 3);
  append_le32(out.info, o.flags);
  append_le32(out.info, static_cast<std::uint32_t>(header.size()));
  out.info += header;
  // Only the recorded size follows the option; the salt itself stays 16 bytes.
  append_le32(out.info, o.salt_size);
  out.info += salt;
  out.info += aes_encrypt(key, {}, verifier, false);
  // The real length of the SHA-1 digest, although its encrypted form after it takes 32 bytes.
  append_le32(out.info, 20);
  out.info += aes_encrypt(key, {}, padded(libcrypto_digest(DigestAlgorithm::Sha1, verifier), 32), false);

  append_le64(out.package, plain.size());
  // One run in ECB mode under the same key, without segments or IVs. This format writes no HMAC,
  // so changes made by tamper are not covered by one.
  out.package += aes_encrypt(key, {}, padded(std::string(plain), 16), false);
  if (o.tamper) o.tamper(out.package);
  return out;
}

std::string encrypted_container(const EncryptedStreamsForTest& streams, const std::string& info_name,
                                const std::string& package_name) {
  package::testing::CfbBuilder builder;
  // An empty name leaves the stream out, which gives a container that lacks one of the two.
  if (!info_name.empty()) builder.stream({info_name}, streams.info);
  if (!package_name.empty()) builder.stream({package_name}, streams.package);
  const package::testing::TestBytes bytes = builder.build().bytes;
  return std::string(bytes.begin(), bytes.end());
}

}  // namespace tabloom::io::xlsx::testing
