// Protection password hashes: known answers for the iterated and legacy
// schemes, the verification order of errors, salts and the JSON form.
#include "model/password.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "model/b64.h"
#include "style_test_util.h"

namespace tabloom::model {
namespace password_test {
namespace {

using style_testing::expect_read_error;
using style_testing::read_ok;
using style_testing::to_json;

// Salt 00 01 .. 0F; the password mixes ASCII, U+20AC and U+1F600 (a
// surrogate pair). Expected digests computed independently of this code.
constexpr char kPassword[] = "Secret\u20ac\U0001F600";
// The raw form of the salt, as new_iterated takes it. kSaltText is the same salt in Base64, as a
// stored hash holds it, so the two must change together.
const std::array<std::uint8_t, 16> kSalt = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
constexpr char kSaltText[] = "AAECAwQFBgcICQoLDA0ODw==";

// The texts are taken as they stand and nothing is checked here, which lets the tests build hashes
// with damaged Base64, unknown algorithms or excessive spin counts.
PasswordHash iterated(std::string algorithm, std::string hash, std::string salt, std::uint32_t spins) {
  return PasswordHash(IteratedPasswordHash{std::move(algorithm), std::move(hash), std::move(salt), spins});
}

// Brings the three outcomes of verify into one string: a match, a mismatch, or the error text when
// the stored hash can't be checked.
std::string verify_text(const PasswordHash& h, std::string_view password) {
  core::Result<bool> r = h.verify(password);
  if (!r.ok()) return r.error();
  return *r ? "yes" : "no";
}

TEST(PasswordHash, IteratedKnownAnswers) {
  struct Case {
    std::uint32_t spins;
    const char* hash;
  };
  // A spin count of 0 is valid and leaves just the first digest over salt and password. The last
  // row is used again below by its index, so the order of the rows matters.
  const Case cases[] = {
      {0, "jLd/b4j48vlh7RdqRUiI/C4x8u9JGsDv6/fU8Mc2wyGnmMe3b0/FptQGCCpCwTO5FSJaf0vXKGIxJ/TP7nOBLQ=="},
      {1, "PrLhAV8fOxYe/UmikZzzZpic+1yr2wETTzUn9WVXOWvJGW+z/JFuiS9Nb67gxJ/k/Pg8iZg2ekOnhfsZX7gitw=="},
      {100000, "hQcpgw/ZQMQRFGnpRQq6Bz72NbOvezBBHDB7DiOYp2slDQFqK9r/SnDH34am1SB0QWgsTUJR4pOv2tmE3e1l2A=="},
  };
  for (const Case& c : cases) {
    PasswordHash h = iterated("SHA-512", c.hash, kSaltText, c.spins);
    EXPECT_EQ(verify_text(h, kPassword), "yes") << c.spins;
    // Leaving out the last character must fail, which shows that the surrogate pair takes part in
    // the digest.
    EXPECT_EQ(verify_text(h, "Secret\u20ac"), "no") << c.spins;
  }
  // new_iterated takes no algorithm or spin count. The comparison below fixes them at SHA-512 and
  // 100000, and also fixes the stored spelling of the algorithm name.
  PasswordHash made = PasswordHash::new_iterated(kPassword, kSalt);
  ASSERT_NE(made.iterated(), nullptr);
  EXPECT_EQ(*made.iterated(), (IteratedPasswordHash{"SHA-512", cases[2].hash, kSaltText, 100000}));
  // The other digests, and the empty password whose first digest covers the salt alone.
  EXPECT_EQ(
      verify_text(iterated("SHA-256", "GxB1pmOPCrlfRw/pFsmB6aD8ooAydyd+xyK+4r92fv0=", kSaltText, 3), ""),
      "yes");
  EXPECT_EQ(verify_text(iterated("sha_384",
                                 "uDiiSSjZb8BRpuSkGEEHDYapr3TvSWlSznA3BoQCZCpU95YKZ+zjMkJ7lpQK5Zmc", "", 2),
                        "pw"),
            "yes");
}

TEST(PasswordHash, NewHashesHaveTheDocumentedShape) {
  core::Result<PasswordHash> a = PasswordHash::create("hunter2");
  core::Result<PasswordHash> b = PasswordHash::create("hunter2");
  // Both results must hold a value before the arrows below may be used; a fatal check stops the
  // test here instead.
  ASSERT_TRUE(a.ok());
  ASSERT_TRUE(b.ok());
  const IteratedPasswordHash* ia = a->iterated();
  ASSERT_NE(ia, nullptr);
  EXPECT_EQ(ia->algorithm, "SHA-512");
  EXPECT_EQ(ia->spin_count, 100000u);
  // Base64 writes 4 characters for each 3 bytes begun: a 64-byte SHA-512 digest takes 22 groups or
  // 88 characters, and a 16-byte salt takes 6 groups or 24.
  EXPECT_EQ(ia->hash.size(), 88u);
  EXPECT_EQ(ia->salt.size(), 24u);
  // Text of 24 characters could also hold 17 or 18 bytes, so the salt is decoded to check its
  // exact size.
  EXPECT_EQ(base64_decode(ia->salt, kBase64NoLimit)->size(), 16u);
  // Fresh salts: the same password hashes differently each time.
  EXPECT_NE(ia->salt, b->iterated()->salt);
  EXPECT_NE(ia->hash, b->iterated()->hash);
  EXPECT_EQ(verify_text(*a, "hunter2"), "yes");
  EXPECT_EQ(verify_text(*a, "hunter3"), "no");
}

TEST(PasswordHash, DeterministicSaltDerivation) {
  // Unlike the salts made by create, this one depends on the seed alone. Its bytes are pinned, so
  // a change to the derivation shows up here even if equal seeds still agree with each other.
  PasswordSalt s = derive_password_salt("seed");
  const std::array<std::uint8_t, 16> expected = {0x7c, 0xf2, 0xe5, 0x73, 0x0c, 0xde, 0xa2, 0x2f,
                                                 0x7c, 0x2f, 0x6e, 0x8f, 0xb9, 0x26, 0xff, 0x73};
  EXPECT_EQ(s, expected);
  EXPECT_EQ(derive_password_salt("seed"), s);
  EXPECT_NE(derive_password_salt("seed2"), s);
}

TEST(PasswordHash, VerificationErrorsInOrder) {
  // The zero-spin digest of kPassword from the known answers. With it, the rows that get past the
  // checks cost a single digest each.
  const std::string good =
      "jLd/b4j48vlh7RdqRUiI/C4x8u9JGsDv6/fU8Mc2wyGnmMe3b0/FptQGCCpCwTO5FSJaf0vXKGIxJ/TP7nOBLQ==";
  struct Case {
    PasswordHash hash;
    const char* expected;
  };
  // The rows fix the order of the checks: an empty algorithm name first, then the spin count, the
  // Base64 texts, the algorithm name, and last the digest. With an empty name, even 4294967295
  // spins give the damaged message. Names ignore case and accept an underscore for the hyphen, but
  // SHA512 without a separator and a leading space are refused, and the message repeats the name
  // as stored.
  const Case cases[] = {
      {iterated("", good, kSaltText, 0), "the stored password hash is damaged"},
      // The spin count is checked before the Base64 texts are decoded.
      {iterated("SHA-512", "!!", "!!", 10000001),
       "the password uses a spin count of 10000001, more than the 10000000 allowed"},
      {iterated("", "x", "x", 4294967295u), "the stored password hash is damaged"},
      {iterated("SHA-512", "Q-==", kSaltText, 0), "the stored password hash is damaged"},
      {iterated("SHA-512", good, "AA_=", 0), "the stored password hash is damaged"},
      // Decoding comes before the algorithm name.
      {iterated("MD5", "%%", kSaltText, 0), "the stored password hash is damaged"},
      {iterated("MD5", good, kSaltText, 0), "passwords hashed with MD5 aren't supported"},
      {iterated("SHA512", good, kSaltText, 0), "passwords hashed with SHA512 aren't supported"},
      {iterated(" SHA-512", good, kSaltText, 0), "passwords hashed with  SHA-512 aren't supported"},
      {iterated("sha_512", good, kSaltText, 0), "yes"},
      {iterated("Sha-512", good, kSaltText, 0), "yes"},
      // A stored hash of another length is a plain no.
      {iterated("SHA-512", "QUJD", kSaltText, 0), "no"},
  };
  for (const Case& c : cases) EXPECT_EQ(verify_text(c.hash, kPassword), c.expected);
}

TEST(PasswordHash, SpinCountAtTheLimitPassesTheLimitCheck) {
  // Damaged Base64 shows which check stopped the verification without
  // computing ten million digests: 10,000,000 itself is not refused.
  EXPECT_EQ(verify_text(iterated("SHA-512", "!!", kSaltText, 10000000), "x"),
            "the stored password hash is damaged");
  // The hash text is damaged here too, yet the spin count is what gets reported, so one more than
  // the limit is caught before decoding.
  EXPECT_EQ(verify_text(iterated("SHA-512", "!!", kSaltText, 10000001), "x"),
            "the password uses a spin count of 10000001, more than the 10000000 allowed");
}

TEST(LegacyPasswordHash, KnownVerifiers) {
  // The empty password has a verifier of its own, so a stored 0xCE4B matches an empty entry, as
  // the last check of this test shows.
  EXPECT_EQ(legacy_password_hash(""), 0xCE4B);
  EXPECT_EQ(legacy_password_hash("test"), 0xCBEB);
  EXPECT_EQ(legacy_password_hash("password"), 0x83AF);
  // Worked by hand: 0x41 rotated left by one bit is 0x82, XOR with the length 1 gives 0x83, and
  // XOR with 0xCE4B gives 0xCEC8.
  EXPECT_EQ(legacy_password_hash("A"), 0xCEC8);
  // Characters reduce to one byte: U+0141 like "A", U+0100 like U+0001.
  EXPECT_EQ(legacy_password_hash("x\u0141y"), legacy_password_hash("xAy"));
  EXPECT_EQ(legacy_password_hash("\u0100"), legacy_password_hash("\x01"));
  // No truncation: a long password differs from its prefix.
  EXPECT_NE(legacy_password_hash("abcdefghijklmnopqrstuvwxyz"), legacy_password_hash("abcdefghijklmnop"));
  // A character outside the BMP counts as two units.
  // U+1F600 is D83D DE00: the byte values 3D and DE, as "=" and U+00DE give.
  EXPECT_EQ(legacy_password_hash("\U0001F600"), legacy_password_hash("=\u00DE"));

  PasswordHash h(LegacyPasswordHash{0xCBEB});
  EXPECT_EQ(verify_text(h, "test"), "yes");
  // Letter case counts, although the verifier has only 16 bits.
  EXPECT_EQ(verify_text(h, "tesT"), "no");
  EXPECT_EQ(verify_text(PasswordHash(LegacyPasswordHash{0xCE4B}), ""), "yes");
}

TEST(LegacyPasswordHash, SameVerifierDifferentIteratedDigest) {
  // U+0141 and "A" share the low byte 0x41, so the legacy scheme can't tell them apart. The
  // iterated scheme can: both hashes below use the same salt, so the digest is what differs.
  EXPECT_EQ(legacy_password_hash("\u0141"), legacy_password_hash("A"));
  EXPECT_NE(PasswordHash::new_iterated("\u0141", kSalt), PasswordHash::new_iterated("A", kSalt));
}

TEST(PasswordHashJson, Forms) {
  // 52811 is 0xCE4B, the verifier of the empty password; JSON holds it as a decimal number.
  PasswordHash legacy(LegacyPasswordHash{52811});
  EXPECT_EQ(to_json(legacy), R"({"Legacy":52811})");
  EXPECT_EQ(read_ok<PasswordHash>(to_json(legacy), PasswordHash::read_json), legacy);
  // Damaged texts load and save unchanged.
  PasswordHash damaged = iterated("SHA-512", "not base64!", "%", 20000000);
  std::string json = to_json(damaged);
  EXPECT_EQ(json,
            R"({"Iterated":{"algorithm":"SHA-512","hash":"not base64!","salt":"%","spin_count":20000000}})");
  // Reading checks neither the Base64 nor the spin limit. Those errors wait until verify, so a
  // file with a damaged hash can still be loaded and saved without loss.
  EXPECT_EQ(read_ok<PasswordHash>(json, PasswordHash::read_json), damaged);
  // The array form lists algorithm, hash, salt and spin count in that order, and needs all four.
  EXPECT_EQ(read_ok<PasswordHash>(R"({"Iterated":["a","b","c",4]})", PasswordHash::read_json),
            iterated("a", "b", "c", 4));
  // Keys may come in any order, and the unknown key note is skipped along with its array value.
  EXPECT_EQ(read_ok<PasswordHash>(
                R"({"Iterated":{"spin_count":4,"note":[1],"salt":"c","hash":"b","algorithm":"a"}})",
                PasswordHash::read_json),
            iterated("a", "b", "c", 4));
}

TEST(PasswordHashJson, Errors) {
  expect_read_error<PasswordHash>(R"({"Sha":1})", PasswordHash::read_json,
                                  "unknown variant `Sha`, expected `Legacy` or `Iterated`");
  // 65536 is one more than a 16-bit verifier can hold; it is refused and not wrapped to 0.
  expect_read_error<PasswordHash>(R"({"Legacy":65536})", PasswordHash::read_json,
                                  "invalid value: integer `65536`, expected u16");
  expect_read_error<PasswordHash>(R"({"Iterated":{"algorithm":"a","hash":"b","salt":"c"}})",
                                  PasswordHash::read_json, "missing field `spin_count`");
  // A repeated key is an error here even when both values agree, and it is reported ahead of the
  // fields that are still absent.
  expect_read_error<PasswordHash>(R"({"Iterated":{"hash":"b","hash":"b"}})", PasswordHash::read_json,
                                  "duplicate field `hash`");
  expect_read_error<PasswordHash>(
      R"({"Iterated":["a","b","c"]})", PasswordHash::read_json,
      "invalid length 3, expected struct variant PasswordHash::Iterated with 4 elements");
  expect_read_error<PasswordHash>(R"({"Iterated":{"algorithm":"a","hash":"b","salt":"c","spin_count":-1}})",
                                  PasswordHash::read_json, "invalid value: integer `-1`, expected u32");
  expect_read_error<PasswordHash>(
      R"({"Iterated":7})", PasswordHash::read_json,
      "invalid type: integer `7`, expected struct variant PasswordHash::Iterated");
  // The variant name alone carries no verifier, so a bare string is refused even though the name
  // is known.
  expect_read_error<PasswordHash>(R"("Legacy")", PasswordHash::read_json,
                                  "invalid type: unit variant, expected newtype variant");
}

}  // namespace
}  // namespace password_test
}  // namespace tabloom::model
