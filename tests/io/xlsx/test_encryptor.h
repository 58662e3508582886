// A test-only encryptor of OOXML packages (Standard and Agile encryption),
// written on libcrypto directly so that the decryption is checked against an
// independent producer of the format; and the compound-file wrapping.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "model/digest.h"

namespace tabloom::io::xlsx::testing {

using model::DigestAlgorithm;

// The two streams of an encrypted package.
struct EncryptedStreamsForTest {
  std::string info;     // EncryptionInfo
  std::string package;  // EncryptedPackage
};

struct AgileOptions {
  std::u16string password = u"Secret1";
  DigestAlgorithm encryptor_hash = DigestAlgorithm::Sha512;
  DigestAlgorithm data_hash = DigestAlgorithm::Sha512;
  int key_bits = 256;
  std::size_t salt_size = 16;
  std::uint32_t spin_count = 1000;
  // The HMAC key made at the salt length instead of the digest length.
  bool hmac_key_at_salt_length = false;
  // Changes the EncryptedPackage stream before its HMAC is taken.
  std::function<void(std::string&)> tamper;
};

struct StandardOptions {
  std::u16string password = u"Secret1";
  std::uint16_t major = 4;
  std::uint32_t flags = 0x24;
  std::uint32_t alg_id = 0x660E;
  std::uint32_t hash_id = 0x8004;
  std::uint32_t key_bits = 128;
  std::uint32_t salt_size = 16;
  // Changes the EncryptedPackage stream after encryption.
  std::function<void(std::string&)> tamper;
};

EncryptedStreamsForTest encrypt_agile(std::string_view plain, const AgileOptions& options = {});
EncryptedStreamsForTest encrypt_standard(std::string_view plain, const StandardOptions& options = {});

// A compound file holding the streams; an empty name leaves that stream out.
std::string encrypted_container(const EncryptedStreamsForTest& streams, const std::string& info_name = "EncryptionInfo",
                                const std::string& package_name = "EncryptedPackage");

// The digest and HMAC of libcrypto, for checking ours.
std::string libcrypto_digest(DigestAlgorithm algorithm, std::string_view data);
std::string libcrypto_hmac(DigestAlgorithm algorithm, std::string_view key, std::string_view data);

// Little-endian helpers for building streams.
void append_le32(std::string& out, std::uint32_t v);
void append_le64(std::string& out, std::uint64_t v);

}  // namespace tabloom::io::xlsx::testing
