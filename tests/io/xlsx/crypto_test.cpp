// Password-encrypted packages: descriptors, Standard and Agile decryption,
// wrong passwords, damaged and unsupported files, and the building blocks.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "io/codecs.h"
#include "io/xlsx/crypto/decrypt.h"
#include "io/xlsx/crypto/encryption_info.h"
#include "io/xlsx/crypto/internal/crypto_steps.h"
#include "package/xml/element.h"
#include "test_encryptor.h"

namespace tabloom::io::xlsx {
namespace crypto_test {
namespace {

using testing::AgileOptions;
using testing::encrypt_agile;
using testing::encrypt_standard;
using testing::encrypted_container;
using testing::EncryptedStreamsForTest;
using testing::StandardOptions;
using Kind = DecryptError::Kind;

// Plain bytes that look like nothing in particular, of any length.
std::string plain_bytes(std::size_t n) {
  std::string out(n, '\0');
  // The i / 251 term shifts the pattern, since i * 7 alone would repeat after 256 bytes. Index 0
  // gives 0 while index 256 gives 1, so blocks or segments put back in the wrong order show up in
  // a comparison.
  for (std::size_t i = 0; i < n; ++i) out[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
  return out;
}

CryptoSpan span_of(const std::string& s) {
  // The span points into the string and owns nothing, so the string must outlive it.
  return CryptoSpan(reinterpret_cast<const std::uint8_t*>(s.data()), s.size());
}

// Wraps the streams in a compound file and opens it. The default password is the one the test
// encryptor uses unless its options name another.
DecryptOutcome decrypt(const EncryptedStreamsForTest& streams, std::string_view password = "Secret1") {
  return decrypt_ooxml_package(encrypted_container(streams), password);
}

void expect_error(const std::optional<DecryptError>& got, Kind kind, const std::string& detail) {
  // A failed ASSERT leaves only this helper, which keeps the dereferences below from touching an
  // empty optional. The calling test goes on.
  ASSERT_TRUE(got.has_value()) << "expected: " << detail;
  EXPECT_EQ(got->kind, kind) << got->detail;
  EXPECT_EQ(got->detail, detail);
}

void replace_once(std::string& text, const std::string& from, const std::string& to) {
  // Only the first match is changed. The ASSERT catches a search text that no longer occurs in the
  // descriptor, which would otherwise leave the input undamaged and make the test check nothing.
  const std::size_t at = text.find(from);
  ASSERT_NE(at, std::string::npos) << from;
  text.replace(at, from.size(), to);
}

// ---- Agile ----

struct AgileCase {
  const char* name;
  // Hash of the password key encryptor. It is independent of the hash that keyData names for the
  // package itself, so a reader that mixes up the two fails on the mixed cases.
  HashAlgorithm encryptor_hash;
  HashAlgorithm data_hash;
  int key_bits;
  std::size_t salt_size;
  std::size_t plain_size;
};

TEST(AgileDecryption, RoundTripsEveryHashKeySizeAndSegmentBoundary) {
  // The sizes sit around the 4096-byte segment: none, one byte, exactly one, one byte over,
  // exactly two, and 10,000, which is two segments and 1808 bytes. Salts of 1 and 64 bytes are the
  // two ends of the accepted range.
  const AgileCase cases[] = {
      {"sha512 aes256 empty", HashAlgorithm::Sha512, HashAlgorithm::Sha512, 256, 16, 0},
      {"sha512 aes256 one byte", HashAlgorithm::Sha512, HashAlgorithm::Sha512, 256, 16, 1},
      {"sha1 aes128 one segment", HashAlgorithm::Sha1, HashAlgorithm::Sha1, 128, 16, 4096},
      {"sha256 aes192 segment and a byte", HashAlgorithm::Sha256, HashAlgorithm::Sha256, 192, 32, 4097},
      {"sha384 and sha256 mixed", HashAlgorithm::Sha384, HashAlgorithm::Sha256, 256, 20, 10'000},
      {"one-byte salts", HashAlgorithm::Sha1, HashAlgorithm::Sha512, 128, 1, 333},
      {"64-byte salts", HashAlgorithm::Sha512, HashAlgorithm::Sha384, 256, 64, 8192},
  };
  for (const AgileCase& c : cases) {
    SCOPED_TRACE(c.name);
    AgileOptions options;
    options.encryptor_hash = c.encryptor_hash;
    options.data_hash = c.data_hash;
    options.key_bits = c.key_bits;
    options.salt_size = c.salt_size;
    const std::string plain = plain_bytes(c.plain_size);
    const std::string file = encrypted_container(encrypt_agile(plain, options));
    // An empty optional is the success value here: the descriptor was read and nothing stands in
    // the way of decryption.
    EXPECT_EQ(read_encryption_info(file), std::nullopt);
    DecryptOutcome out = decrypt_ooxml_package(file, "Secret1");
    ASSERT_FALSE(out.error.has_value()) << out.error->detail;
    EXPECT_EQ(out.plain, plain);
  }
}

TEST(AgileDecryption, WrongPasswordIsFoundAtTheVerifierEvenWhenThePackageIsDamaged) {
  const std::string plain = plain_bytes(5000);
  // Passwords are compared exactly, so a different case of the first letter is wrong, and an empty
  // password is treated like any other wrong one.
  expect_error(decrypt(encrypt_agile(plain), "secret1").error, Kind::WrongPassword, "");
  expect_error(decrypt(encrypt_agile(plain), "").error, Kind::WrongPassword, "");
  AgileOptions cut;
  // Five bytes can't even hold the 8-byte size field. The wrong password must still be the error
  // reported, which holds only if the verifier is checked before the package is looked at.
  cut.tamper = [](std::string& package) { package.resize(5); };
  expect_error(decrypt(encrypt_agile(plain, cut), "wrong").error, Kind::WrongPassword, "");
}

TEST(AgileDecryption, ChangedPackageByteFailsTheIntegrityCheck) {
  EncryptedStreamsForTest streams = encrypt_agile(plain_bytes(5000));
  // The three positions are the first byte of the size field, the first byte of ciphertext and the
  // last byte of the stream. The check value therefore has to cover the size prefix as well as the
  // data. The bytes are changed after encryption, so the stored HMAC no longer fits.
  for (std::size_t at : {std::size_t{0}, std::size_t{8}, streams.package.size() - 1}) {
    EncryptedStreamsForTest changed = streams;
    changed.package[at] = static_cast<char>(changed.package[at] ^ 0x01);
    expect_error(decrypt(changed).error, Kind::Damaged, "encrypted package integrity verification failed");
  }
}

TEST(AgileDecryption, AcceptsAnHmacKeyMadeAtTheSaltLength) {
  AgileOptions options;
  // Both lengths have to open. A reader that insisted on a key as long as the digest would refuse
  // this file, although its password and data are right.
  options.hmac_key_at_salt_length = true;  // 16 bytes, while SHA-512 gives 64
  const std::string plain = plain_bytes(700);
  DecryptOutcome out = decrypt(encrypt_agile(plain, options));
  ASSERT_FALSE(out.error.has_value()) << out.error->detail;
  EXPECT_EQ(out.plain, plain);
}

TEST(AgileDecryption, HashesThePasswordAsUtf16WithSurrogatePairs) {
  AgileOptions options;
  // The password is given to the encryptor as UTF-16 and to the decryptor as UTF-8. The third
  // character lies outside the Basic Multilingual Plane and becomes two code units, so the ten
  // UTF-8 bytes turn into five units before hashing.
  options.password = u"p\u00e4\U0001F600\u4e2d";
  const std::string plain = plain_bytes(64);
  EncryptedStreamsForTest streams = encrypt_agile(plain, options);
  DecryptOutcome out = decrypt(streams, "p\xC3\xA4\xF0\x9F\x98\x80\xE4\xB8\xAD");
  ASSERT_FALSE(out.error.has_value()) << out.error->detail;
  EXPECT_EQ(out.plain, plain);
  // The same text without the character outside the Basic Multilingual Plane.
  expect_error(decrypt(streams, "p\xC3\xA4\xE4\xB8\xAD").error, Kind::WrongPassword, "");
}

// The damage is done before the HMAC is computed, so the integrity check passes and the later
// checks on size and block length are the ones that must answer.
TEST(AgileDecryption, DamagedPackageStreamsWithAMatchingHmac) {
  struct Case {
    const char* name;
    std::function<void(std::string&)> tamper;
    const char* detail;
  };
  const Case cases[] = {
      {"size field cut", [](std::string& p) { p.resize(7); }, "truncated EncryptedPackage"},
      {"declared size past the data",
       [](std::string& p) {
         // The whole stream length is stated as the plain size, which is 8 more than the bytes
         // that follow the size field.
         std::string size;
         testing::append_le64(size, p.size());
         p.replace(0, 8, size);
       },
       "the package is shorter than its stated size"},
      {"last segment cut mid-block",
       [](std::string& p) {
         // Taking 8 bytes off leaves 5000 bytes of ciphertext, and the size field is set to match,
         // so the stated size raises no error. The last segment then has 904 bytes, which is 56
         // and a half AES blocks.
         p.resize(p.size() - 8);
         std::string size;
         testing::append_le64(size, p.size() - 8);
         p.replace(0, 8, size);
       },
       "ciphertext isn't whole AES blocks"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AgileOptions options;
    options.tamper = c.tamper;
    expect_error(decrypt(encrypt_agile(plain_bytes(5000), options)).error, Kind::Damaged, c.detail);
  }
}

TEST(AgileDecryption, DeclaredSizeZeroGivesAnEmptyPackageWhateverFollows) {
  AgileOptions options;
  // Only the size field is zeroed and the ciphertext stays. The stated size decides how much is
  // returned, so the bytes that follow are neither an error nor output.
  options.tamper = [](std::string& p) { p.replace(0, 8, std::string(8, '\0')); };
  DecryptOutcome out = decrypt(encrypt_agile(plain_bytes(100), options));
  ASSERT_FALSE(out.error.has_value()) << out.error->detail;
  EXPECT_EQ(out.plain, "");
}

TEST(AgileDescriptor, SpinCountCapIsInclusiveAndNamedInTheError) {
  EncryptedStreamsForTest streams = encrypt_agile("x");
  EncryptedStreamsForTest at_cap = streams;
  replace_once(at_cap.info, "spinCount=\"1000\"", "spinCount=\"10000000\"");
  // At the cap only the descriptor is read. Decrypting this file would run ten million hash rounds
  // and slow the test down.
  EXPECT_EQ(read_encryption_info(encrypted_container(at_cap)), std::nullopt);
  EncryptedStreamsForTest above = streams;
  replace_once(above.info, "spinCount=\"1000\"", "spinCount=\"10000001\"");
  const std::string file = encrypted_container(above);
  expect_error(read_encryption_info(file), Kind::Damaged,
               "a spin count of 10000001, more than the 10000000 allowed");
  // Decryption gives the same error as reading the descriptor, so an excessive count is refused
  // before the rounds it asks for are run.
  expect_error(decrypt_ooxml_package(file, "Secret1").error, Kind::Damaged,
               "a spin count of 10000001, more than the 10000000 allowed");
  EncryptedStreamsForTest huge = streams;
  // The largest 32-bit count must still be parsed as a number and named in full, not wrapped to a
  // small one that would pass the cap.
  replace_once(huge.info, "spinCount=\"1000\"", "spinCount=\"4294967295\"");
  expect_error(read_encryption_info(encrypted_container(huge)), Kind::Damaged,
               "a spin count of 4294967295, more than the 10000000 allowed");
}

TEST(AgileDescriptor, LowerCapFromTheLimits) {
  const std::string file = encrypted_container(encrypt_agile("x"));
  // The test encryptor's default is 1000 rounds. A limit of 999 refuses it and a limit of 1000
  // accepts it, so a limit given by the caller is inclusive as well.
  expect_error(read_encryption_info(file, DecryptLimits{999}), Kind::Damaged,
               "a spin count of 1000, more than the 999 allowed");
  EXPECT_EQ(read_encryption_info(file, DecryptLimits{1000}), std::nullopt);
}

struct XmlEdit {
  const char* name;
  // Text to look for in the descriptor. Its first occurrence is replaced by the text in the next
  // field, so a longer search string is needed to reach one particular element.
  std::string from;
  std::string to;
  Kind kind;
  // The exact message expected. Empty means that some message is required but its wording is left
  // to the XML parser.
  std::string detail;
};

TEST(AgileDescriptor, RefusesDamagedAndUnsupportedDescriptors) {
  const EncryptedStreamsForTest streams = encrypt_agile("package");
  const std::string password_uri = "uri=\"http://schemas.microsoft.com/office/2006/keyEncryptor/password\"";
  const std::string salt_b64 = "saltValue=\"";
  // The salt cases fix the order of the checks: first the length of the base64 text, then the
  // decoded length, then saltSize. With 68 more characters the 16-byte salt decodes to 67 bytes,
  // and the complaint is the 64-byte limit and not the saltSize mismatch. In the same way, AAAA
  // before the 64-byte HMAC key adds 3 bytes, and 67 isn't a multiple of 16. Numbers that can't be
  // parsed count as absent or zero: spinCount -1 gives "no spinCount", and keyBits "many" gives 0.
  const XmlEdit edits[] = {
      {"not XML", "<encryption ", "<encryption <", Kind::Damaged, ""},
      {"no keyData", "<keyData ", "<keyDatum ", Kind::Damaged, "no keyData"},
      {"certificate encryptor only", password_uri,
       "uri=\"http://schemas.microsoft.com/office/2006/keyEncryptor/certificate\"", Kind::Unsupported,
       "certificate"},
      {"no encryptedKey", "<p:encryptedKey ", "<p:encryptedKeys ", Kind::Damaged, "no encryptedKey"},
      {"no spinCount", "spinCount=", "spinCounts=", Kind::Damaged, "no spinCount"},
      {"negative spinCount", "spinCount=\"1000\"", "spinCount=\"-1\"", Kind::Damaged, "no spinCount"},
      {"no dataIntegrity", "<dataIntegrity ", "<dataIntegrality ", Kind::Damaged,
       "missing dataIntegrity; encrypted workbook integrity cannot be verified"},
      {"DES",
       "<keyData saltSize=\"16\" blockSize=\"16\" keyBits=\"256\" hashSize=\"64\" cipherAlgorithm=\"AES\"",
       "<keyData saltSize=\"16\" blockSize=\"16\" keyBits=\"256\" hashSize=\"64\" cipherAlgorithm=\"DES\"",
       Kind::Unsupported, "DES"},
      {"empty cipher name", "cipherAlgorithm=\"AES\"", "cipherAlgorithm=\"\"", Kind::Unsupported,
       "an unnamed cipher"},
      {"empty chaining name", "cipherChaining=\"ChainingModeCBC\"", "cipherChaining=\"\"", Kind::Unsupported,
       "AES with an unnamed chaining"},
      {"empty hash name", "hashAlgorithm=\"SHA512\"", "hashAlgorithm=\"\"", Kind::Unsupported,
       "an unnamed hash"},
      {"CFB chaining", "cipherChaining=\"ChainingModeCBC\"", "cipherChaining=\"ChainingModeCFB\"",
       Kind::Unsupported, "AES ChainingModeCFB"},
      {"no blockSize", "<keyData saltSize=\"16\" blockSize=\"16\"", "<keyData saltSize=\"16\"", Kind::Damaged,
       "an AES block size that isn't 16"},
      {"blockSize 8", "<keyData saltSize=\"16\" blockSize=\"16\"", "<keyData saltSize=\"16\" blockSize=\"8\"",
       Kind::Damaged, "an AES block size that isn't 16"},
      {"keyBits 100", "keyBits=\"256\"", "keyBits=\"100\"", Kind::Damaged, "AES with keyBits 100"},
      {"keyBits not a number", "keyBits=\"256\"", "keyBits=\"many\"", Kind::Damaged, "AES with keyBits 0"},
      {"lower-case hash", "hashAlgorithm=\"SHA512\"", "hashAlgorithm=\"sha512\"", Kind::Unsupported,
       "sha512 hash"},
      {"MD5", "hashAlgorithm=\"SHA512\"", "hashAlgorithm=\"MD5\"", Kind::Unsupported, "MD5 hash"},
      {"hashSize mismatch", "hashSize=\"64\"", "hashSize=\"20\"", Kind::Damaged,
       "hashSize does not match hashAlgorithm"},
      {"no saltValue", salt_b64, "saltValu=\"", Kind::Damaged, "no saltValue"},
      {"oversized saltValue", salt_b64, salt_b64 + std::string(250, 'A'), Kind::Damaged,
       "oversized saltValue"},
      {"65-byte salt", salt_b64, salt_b64 + std::string(68, 'A'), Kind::Damaged,
       "a salt that isn't 1 to 64 bytes"},
      {"empty salt",
       "saltSize=\"16\" blockSize=\"16\" keyBits=\"256\" hashSize=\"64\" cipherAlgorithm=\"AES\" "
       "cipherChaining=\"ChainingModeCBC\" hashAlgorithm=\"SHA512\" saltValue=\"",
       "saltSize=\"16\" blockSize=\"16\" keyBits=\"256\" hashSize=\"64\" cipherAlgorithm=\"AES\" "
       "cipherChaining=\"ChainingModeCBC\" hashAlgorithm=\"SHA512\" saltValue=\"==\" x=\"",
       Kind::Damaged, "a salt that isn't 1 to 64 bytes"},
      {"saltSize mismatch", "saltSize=\"16\"", "saltSize=\"17\"", Kind::Damaged,
       "saltSize does not match saltValue"},
      {"invalid base64 salt", salt_b64, salt_b64 + "*", Kind::Damaged, "invalid base64"},
      {"no encryptedKeyValue", "encryptedKeyValue=", "encryptedKeyValu=", Kind::Damaged,
       "no encryptedKeyValue"},
      {"oversized key field", "encryptedKeyValue=\"", "encryptedKeyValue=\"" + std::string(500, 'A'),
       Kind::Damaged, "oversized encrypted key field"},
      {"no encryptedHmacKey", "encryptedHmacKey=", "encryptedHmacKe=", Kind::Damaged, "no encryptedHmacKey"},
      {"oversized integrity field", "encryptedHmacValue=\"", "encryptedHmacValue=\"" + std::string(200, 'A'),
       Kind::Damaged, "oversized integrity field"},
      {"integrity field not whole blocks", "encryptedHmacKey=\"", "encryptedHmacKey=\"AAAA", Kind::Damaged,
       "invalid integrity field size"},
  };
  for (const XmlEdit& e : edits) {
    SCOPED_TRACE(e.name);
    // Each case edits a new copy, so the changes don't add up and each error comes from one edit.
    EncryptedStreamsForTest edited = streams;
    replace_once(edited.info, e.from, e.to);
    const std::optional<DecryptError> got = read_encryption_info(encrypted_container(edited));
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(got->kind, e.kind) << got->detail;
    if (e.detail.empty()) {
      EXPECT_FALSE(got->detail.empty());
    } else {
      EXPECT_EQ(got->detail, e.detail);
    }
    // Decryption stops at the same descriptor error, before any hashing.
    EXPECT_EQ(decrypt(edited).error, got);
  }
}

TEST(AgileDescriptor, NoKeyEncryptorsCountsAsCertificateEncryption) {
  EncryptedStreamsForTest streams = encrypt_agile("package");
  // Both tags are renamed so that the XML stays well formed. Otherwise the parser would report
  // damage before the missing element could be noticed.
  replace_once(streams.info, "<keyEncryptors>", "<other>");
  replace_once(streams.info, "</keyEncryptors>", "</other>");
  expect_error(read_encryption_info(encrypted_container(streams)), Kind::Unsupported, "certificate");
}

TEST(AgileDescriptor, ReadsTheFieldsOfTheDescriptor) {
  AgileOptions options;
  options.encryptor_hash = HashAlgorithm::Sha256;
  options.data_hash = HashAlgorithm::Sha384;
  options.key_bits = 192;
  options.salt_size = 24;
  options.spin_count = 7;
  const EncryptedStreamsForTest streams = encrypt_agile("abc", options);
  // The XML starts after 8 bytes, the four of the version and the four reserved ones, and the
  // descriptor reader expects only the XML.
  DecryptResult<AgileInfo> info = read_agile_encryption_info(span_of(streams.info).subspan(8));
  ASSERT_TRUE(info.ok()) << info.error().detail;
  EXPECT_EQ(info->spin_count, 7u);
  // The two hashes differ on purpose, so a reader that takes both from the same element fails
  // here.
  EXPECT_EQ(info->key_data.hash, HashAlgorithm::Sha384);
  EXPECT_EQ(info->key_encryptor.hash, HashAlgorithm::Sha256);
  // The key length is kept in bytes: 192 bits are 24. The salt length of 24 is a separate option
  // that happens to have the same value.
  EXPECT_EQ(info->key_data.key_len, 24u);
  EXPECT_EQ(info->key_encryptor.salt.size(), 24u);
  EXPECT_EQ(info->encrypted_hmac_value.size(), 48u);  // a SHA-384 digest in whole blocks
  // A SHA-256 digest is 32 bytes, two whole AES blocks, so encryption adds no padding to it.
  EXPECT_EQ(info->encrypted_verifier_hash_value.size(), 32u);
}

TEST(AgileDescriptor, DefaultsAndSpellingsOfKeyDataAttributes) {
  // Parses a lone keyData element, so these attribute rules can be tested without a complete
  // descriptor around it.
  auto key_data = [](const std::string& attrs) {
    auto root = package::XmlElement::parse("<keyData " + attrs + "/>");
    EXPECT_TRUE(root.ok());
    return read_key_data(*root);
  };
  // Absent cipher, chaining and hash name mean AES, CBC and SHA-1.
  DecryptResult<KeyData> defaults =
      key_data(R"(blockSize="16" keyBits="128" hashSize="20" saltSize="3" saltValue="AQID")");
  ASSERT_TRUE(defaults.ok()) << defaults.error().detail;
  EXPECT_EQ(defaults->hash, HashAlgorithm::Sha1);
  EXPECT_EQ(defaults->salt, (CryptoBytes{1, 2, 3}));
  // The spelling with a dash is accepted as the same algorithm, while the lower-case sha512 is
  // refused in the edits above.
  DecryptResult<KeyData> dashed = key_data(
      R"(blockSize="16" keyBits="256" hashAlgorithm="SHA-512" hashSize="64" saltSize="3" saltValue="AQID")");
  ASSERT_TRUE(dashed.ok()) << dashed.error().detail;
  EXPECT_EQ(dashed->hash, HashAlgorithm::Sha512);
  EXPECT_EQ(dashed->key_len, 32u);
}

// ---- Standard ----

TEST(StandardDecryption, RoundTripsEveryKeySizeAndVersion) {
  struct Case {
    std::uint16_t major;
    std::uint32_t alg_id;
    std::uint32_t key_bits;
    std::size_t plain_size;
  };
  // Versions 2, 3 and 4 share one format. An algorithm id of 0 with a 128-bit key opens as AES
  // too. The sizes cover an empty package, part of a block, exactly one block, and 4099, which is
  // 256 blocks and 3 bytes, so padding has to be cut off at the stated size.
  const Case cases[] = {{4, 0x660E, 128, 0},
                        {3, 0x660E, 128, 5},
                        {2, 0, 128, 4099},
                        {4, 0x660F, 192, 16},
                        {4, 0x6610, 256, 5000}};
  for (const Case& c : cases) {
    SCOPED_TRACE("version " + std::to_string(c.major) + ".2, " + std::to_string(c.key_bits) + "-bit key");
    StandardOptions options;
    options.major = c.major;
    options.alg_id = c.alg_id;
    options.key_bits = c.key_bits;
    const std::string plain = plain_bytes(c.plain_size);
    const std::string file = encrypted_container(encrypt_standard(plain, options));
    EXPECT_EQ(read_encryption_info(file), std::nullopt);
    DecryptOutcome out = decrypt_ooxml_package(file, "Secret1");
    ASSERT_FALSE(out.error.has_value()) << out.error->detail;
    EXPECT_EQ(out.plain, plain);
  }
}

TEST(StandardDecryption, WrongPasswordAndDamagedPackages) {
  const std::string plain = plain_bytes(40);
  expect_error(decrypt(encrypt_standard(plain), "Secret2").error, Kind::WrongPassword, "");
  StandardOptions cut_header;
  // Three bytes are too few for the size field. With a wrong password the verifier still answers
  // first, and only the right password gets as far as the truncated package.
  cut_header.tamper = [](std::string& p) { p.resize(3); };
  expect_error(decrypt(encrypt_standard(plain, cut_header), "Secret2").error, Kind::WrongPassword, "");
  expect_error(decrypt(encrypt_standard(plain, cut_header)).error, Kind::Damaged,
               "truncated EncryptedPackage");

  // 40 bytes take three blocks; 8 bytes short of the third one.
  StandardOptions short_block;
  // The remaining ciphertext is 40 bytes, just as many as the stated size, but that is two and a
  // half blocks. The block check has to catch it, since the size check would not.
  short_block.tamper = [](std::string& p) { p.resize(p.size() - 8); };
  expect_error(decrypt(encrypt_standard(plain, short_block)).error, Kind::Damaged,
               "the package isn't whole AES blocks");
  StandardOptions short_data;
  // Removing a full block leaves 32 bytes, which are whole blocks but fewer than the 40 stated, so
  // this time the size check answers.
  short_data.tamper = [](std::string& p) { p.resize(p.size() - 16); };
  expect_error(decrypt(encrypt_standard(plain, short_data)).error, Kind::Damaged,
               "the package is shorter than its stated size");
}

TEST(StandardDescriptor, RefusesUnsupportedAndDamagedHeaders) {
  struct Case {
    const char* name;
    // Comparing the cases shows the bits in play: 0x20 marks AES and 0x10 an external provider.
    // The flags are judged before the algorithm id, so without the AES bit even an AES id is
    // reported as RC4.
    std::uint32_t flags;
    std::uint32_t alg_id;
    std::uint32_t hash_id;
    std::uint32_t key_bits;
    // The Standard form has a fixed salt length of 16 bytes, unlike the Agile one, which accepts 1
    // to 64.
    std::uint32_t salt_size;
    Kind kind;
    const char* detail;
  };
  const Case cases[] = {
      {"RC4 CryptoAPI", 0x04, 0x6801, 0x8004, 128, 16, Kind::Unsupported, "RC4"},
      {"no AES flag whatever the id", 0x04, 0x660E, 0x8004, 128, 16, Kind::Unsupported, "RC4"},
      {"external", 0x34, 0x660E, 0x8004, 128, 16, Kind::Unsupported, "external"},
      {"RC4 id with AES flags", 0x24, 0x6801, 0x8004, 128, 16, Kind::Unsupported, "cipher 0x6801"},
      {"AES-128 id with a 256-bit key", 0x24, 0x660E, 0x8004, 256, 16, Kind::Damaged,
       "AES with a 256-bit key"},
      {"hash MD5", 0x24, 0x660E, 0x8003, 128, 16, Kind::Unsupported, "hash 0x8003"},
      {"salt of 15", 0x24, 0x660E, 0x8004, 128, 15, Kind::Damaged, "a Standard salt that isn't 16 bytes"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StandardOptions options;
    options.flags = c.flags;
    options.alg_id = c.alg_id;
    options.hash_id = c.hash_id;
    options.key_bits = c.key_bits;
    options.salt_size = c.salt_size;
    const std::string file = encrypted_container(encrypt_standard("abc", options));
    // Both entry points must give the same kind and message, so a caller can check a file first
    // and get the answer that decryption would give.
    expect_error(read_encryption_info(file), c.kind, c.detail);
    expect_error(decrypt_ooxml_package(file, "Secret1").error, c.kind, c.detail);
  }
}

TEST(StandardDescriptor, EveryCutOfTheHeaderIsTruncated) {
  const std::string info = encrypt_standard("abc").info;
  // The four version bytes are left out, because the header reader is given the data that follows
  // them.
  const std::size_t body = info.size() - 4;
  for (std::size_t keep = 0; keep < body; ++keep) {
    // Each shorter prefix, from nothing up to one byte less than the full body, must give this one
    // error. A cut in the middle of a field may not be reported as an unsupported cipher or a bad
    // salt, so lengths have to be checked before the values are judged.
    DecryptResult<StandardInfo> got = read_standard_encryption_info(span_of(info).subspan(4, keep));
    ASSERT_FALSE(got.ok()) << keep;
    EXPECT_EQ(got.error(), DecryptError::damaged("truncated Standard encryption header")) << keep;
  }
  // The full body is accepted, which shows that the failures above come from the cuts and not from
  // the header itself.
  EXPECT_TRUE(read_standard_encryption_info(span_of(info).subspan(4)).ok());
}

// ---- Container and version ----

TEST(EncryptedContainer, RefusesMissingStreamsAndOtherFiles) {
  const EncryptedStreamsForTest streams = encrypt_agile("x");
  // The two results differ in kind. A file with no EncryptedPackage stream is damaged, while the
  // other container is taken for rights-management protection, which is unsupported and not
  // broken.
  expect_error(read_encryption_info(encrypted_container(streams, "EncryptionInfo", "")), Kind::Damaged,
               "no EncryptedPackage stream");
  expect_error(read_encryption_info(encrypted_container(streams, "", "EncryptedPackage")), Kind::Unsupported,
               "rights-management");
  const std::optional<DecryptError> not_cfb = read_encryption_info("PK\x03\x04 not a compound file");
  ASSERT_TRUE(not_cfb.has_value());
  EXPECT_EQ(not_cfb->kind, Kind::Damaged);
  // Comparing rfind from position 0 with 0 tests for a prefix. The rest of the message describes
  // what was wrong with the container and isn't fixed here.
  EXPECT_EQ(not_cfb->detail.rfind("damaged compound file", 0), 0u) << not_cfb->detail;
}

TEST(EncryptedContainer, EveryTruncationOfAFileFailsCleanlyOrLosesNothing) {
  const std::string plain = plain_bytes(5000);
  for (const std::string& file :
       {encrypted_container(encrypt_agile(plain)), encrypted_container(encrypt_standard(plain))}) {
    std::size_t failures = 0;
    // The step of 97 is prime and does not divide the sector size, so the cuts fall at changing
    // places inside sectors and not only on their borders, without trying each length.
    for (std::size_t keep = 0; keep < file.size(); keep += 97) {
      const std::string cut = file.substr(0, keep);
      const std::optional<DecryptError> info = read_encryption_info(cut);
      const DecryptOutcome out = decrypt_ooxml_package(cut, "Secret1");
      // A cut in the unused tail of the last sector loses nothing.
      if (!out.error) {
        EXPECT_EQ(out.plain, plain) << keep;
        EXPECT_EQ(info, std::nullopt) << keep;
        continue;
      }
      ++failures;
      // A failed decryption hands out no partial plaintext, so a caller who overlooks the error
      // can't take a fragment for the whole package.
      EXPECT_TRUE(out.plain.empty()) << keep;
      EXPECT_FALSE(out.error->detail.empty()) << keep;
    }
    // At least about half of the cuts have to fail. Without this bound the loop would also pass if
    // truncated files were somehow accepted throughout.
    EXPECT_GT(failures, file.size() / 97 / 2);
  }
}

TEST(EncryptionVersion, KindsByMajorAndMinor) {
  struct Case {
    std::string header;
    // Empty when the version must be refused. The error field is then the one that is compared.
    std::optional<EncryptionBody::Kind> kind;
    DecryptError error;
  };
  // The length is passed explicitly because the bytes contain zeros, at which a string built from
  // the bare literal would stop.
  const std::string reserved = std::string("\x40\0\0\0", 4);
  // Major and minor are 16-bit little-endian numbers, so the bytes 04 00 02 00 mean 4.2. Minor 2
  // is Standard for majors 2 to 4, and minor 3 is Extensible for 3 and 4. Version 4.4 needs four
  // more reserved bytes, so its six-byte header is truncated, although the version itself can be
  // read.
  const Case cases[] = {
      {std::string("\x04\0\x04\0", 4) + reserved + "<x/>", EncryptionBody::Kind::Agile, {}},
      {std::string("\x02\0\x02\0", 4), EncryptionBody::Kind::Standard, {}},
      {std::string("\x03\0\x02\0", 4), EncryptionBody::Kind::Standard, {}},
      {std::string("\x04\0\x02\0", 4), EncryptionBody::Kind::Standard, {}},
      {std::string("\x03\0\x03\0", 4), std::nullopt, DecryptError::unsupported("Extensible")},
      {std::string("\x04\0\x03\0", 4), std::nullopt, DecryptError::unsupported("Extensible")},
      {std::string("\x01\0\x01\0", 4), std::nullopt, DecryptError::unsupported("version 1.1")},
      {std::string("\x05\0\x02\0", 4), std::nullopt, DecryptError::unsupported("version 5.2")},
      {std::string("\x04\0\x04\0\x40\0", 6), std::nullopt, DecryptError::damaged("truncated EncryptionInfo")},
      {std::string("\x04\0\x04", 3), std::nullopt, DecryptError::damaged("truncated EncryptionInfo")},
  };
  for (const Case& c : cases) {
    DecryptResult<EncryptionBody> got = read_encryption_version(span_of(c.header));
    if (c.kind) {
      ASSERT_TRUE(got.ok()) << got.error().detail;
      EXPECT_EQ(got->kind, *c.kind);
      // The body starts after the reserved bytes for Agile and right after the version for
      // Standard. The 12-byte Agile header leaves the 4 bytes of "<x/>", and the 4-byte Standard
      // ones leave an empty body, which is not yet an error at this step.
      EXPECT_EQ(got->bytes.size(), c.header.size() - (*c.kind == EncryptionBody::Kind::Agile ? 8 : 4));
    } else {
      ASSERT_FALSE(got.ok());
      EXPECT_EQ(got.error(), c.error);
    }
  }
}

TEST(EncryptedContainer, FunctionsFitTheCodecSlots) {
  FormatCodecs codecs;
  // Assigning the functions makes a signature that no longer fits the slot a compile error, and
  // the calls below go through the slots instead of the functions.
  codecs.read_encryption_info = &read_encryption_info;
  codecs.decrypt_ooxml_package = &decrypt_ooxml_package;
  const std::string plain = plain_bytes(300);
  const std::string file = encrypted_container(encrypt_agile(plain));
  EXPECT_EQ(codecs.read_encryption_info(file), std::nullopt);
  const DecryptOutcome right = codecs.decrypt_ooxml_package(file, "Secret1");
  EXPECT_EQ(right.error, std::nullopt);
  EXPECT_EQ(right.plain, plain);
  // A password that is only the beginning of the right one is refused like any other, and the
  // result carries no plaintext.
  const DecryptOutcome wrong = codecs.decrypt_ooxml_package(file, "Secret");
  expect_error(wrong.error, Kind::WrongPassword, "");
  EXPECT_TRUE(wrong.plain.empty());
}

// ---- Building blocks ----

TEST(DecodeBase64Lenient, SkipsWhiteSpaceAndPaddingAnywhere) {
  // The letters A to H stand for 0 to 7 at six bits each. ABCD is 000000 000001 000010 000011,
  // which regroups into the bytes 00, 10 and 83.
  const CryptoBytes expected = {0x00, 0x10, 0x83, 0x10, 0x51, 0x87};
  for (const char* text : {"ABCDEFGH", "ABCD\r\nEFGH", " AB=CD EF\tGH==", "ABCDEFGH="}) {
    DecryptResult<CryptoBytes> got = decode_base64_lenient(text);
    ASSERT_TRUE(got.ok()) << text;
    EXPECT_EQ(*got, expected) << text;
  }
  // Missing padding: the leftover bits are dropped.
  EXPECT_EQ(*decode_base64_lenient("AQI"), (CryptoBytes{1, 2}));
  // Leniency covers white space and padding only. A character outside the standard alphabet, such
  // as the dash, is an error and is not skipped.
  EXPECT_EQ(decode_base64_lenient("AB-C").error(), DecryptError::damaged("invalid base64"));
}

TEST(CryptoSteps, HmacMatchesTheLibraryForEveryHashAndKeyLength) {
  const std::string message = plain_bytes(1000);
  for (HashAlgorithm hash :
       {HashAlgorithm::Sha1, HashAlgorithm::Sha256, HashAlgorithm::Sha384, HashAlgorithm::Sha512}) {
    // HMAC hashes a key longer than the hash's block and pads a shorter one. The block is 64 bytes
    // for SHA-1 and SHA-256 and 128 for the other two, so 64, 128 and 129 test both sides of the
    // limit, and 0 tests an empty key.
    for (std::size_t key_len : {0, 16, 64, 128, 129, 300}) {
      // Dropping the first three bytes makes the key start differently from the message, so
      // swapped arguments can't go unnoticed. With a length of 0 the key is empty.
      const std::string key = plain_bytes(key_len + 3).substr(3);
      const CryptoBytes ours = hmac(hash, span_of(key), span_of(message));
      EXPECT_EQ(std::string(ours.begin(), ours.end()), testing::libcrypto_hmac(hash, key, message))
          << static_cast<int>(hash) << " " << key_len;
    }
  }
}

TEST(CryptoSteps, HashResizedCutsOrPadsWith0x36) {
  const std::string a = "ab";
  const std::string b = "cd";
  // The two inputs are hashed as one run, so the reference is the digest of "abcd". SHA-1 gives 20
  // bytes, which lies between the two lengths asked for below.
  const std::string digest = testing::libcrypto_digest(HashAlgorithm::Sha1, "abcd");
  const CryptoBytes cut = hash_resized(HashAlgorithm::Sha1, span_of(a), span_of(b), 16);
  EXPECT_EQ(std::string(cut.begin(), cut.end()), digest.substr(0, 16));
  const CryptoBytes long_key = hash_resized(HashAlgorithm::Sha1, span_of(a), span_of(b), 32);
  // The missing 12 bytes, 32 less 20, are filled with 0x36 and not with zeros. Keys longer than
  // the digest depend on this exact byte, and with another filler they would not open real files.
  EXPECT_EQ(std::string(long_key.begin(), long_key.end()), digest + std::string(12, '\x36'));
}

TEST(CryptoSteps, AesKeyAndBlockChecks) {
  const CryptoBytes bad_key(15, 1);
  // AES takes keys of 16, 24 or 32 bytes. Another length comes back as an error that names it and
  // makes no cipher.
  EXPECT_EQ(aes_cipher_for_key(bad_key).error(), DecryptError::damaged("a 15-byte AES key"));
  const CryptoBytes key(16, 1);
  DecryptResult<AesCipher> cipher = aes_cipher_for_key(key);
  ASSERT_TRUE(cipher.ok());
  // Two whole blocks, so with the short IV below the IV is the only thing that can be refused.
  CryptoBytes data(32, 0);
  const CryptoBytes short_iv(8, 0);
  EXPECT_EQ(aes_cbc_decrypt(*cipher, short_iv, data).error(),
            DecryptError::damaged("an IV that isn't one AES block"));
  // Twenty bytes are one block and four bytes. Here the IV has the right length, so the error
  // comes from the data, and ECB, which has no IV, must give the same one.
  CryptoBytes odd(20, 0);
  const CryptoBytes iv(16, 0);
  EXPECT_EQ(aes_cbc_decrypt(*cipher, iv, odd).error(),
            DecryptError::damaged("ciphertext isn't whole AES blocks"));
  EXPECT_EQ(aes_ecb_decrypt(*cipher, odd).error(),
            DecryptError::damaged("ciphertext isn't whole AES blocks"));
}

}  // namespace
}  // namespace crypto_test
}  // namespace tabloom::io::xlsx
