// The digest interface (FIPS 180 test vectors), hexadecimal text, the
// constant-time comparison and the OS random source.
#include "model/digest.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "platform/random.h"

namespace tabloom::model {
namespace digest_test {
namespace {

// Digest of the whole text in one call, as lower-case hex, so that results can be compared with
// printed test vectors.
std::string hex_digest(DigestAlgorithm a, std::string_view text) {
  return to_lower_hex(digest_bytes(a, text));
}

TEST(Digest, KnownAnswers) {
  EXPECT_EQ(hex_digest(DigestAlgorithm::Sha1, "abc"), "a9993e364706816aba3e25717850c26c9cd0d89d");
  EXPECT_EQ(hex_digest(DigestAlgorithm::Sha256, "abc"),
            "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  EXPECT_EQ(hex_digest(DigestAlgorithm::Sha256, ""),
            "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  EXPECT_EQ(
      hex_digest(DigestAlgorithm::Sha384, "abc"),
      "cb00753f45a35e8bb5a03d699ac65007272c32ab0eded1631a8b605a43ff5bed8086072ba1e7cc2358baeca134c825a7");
  EXPECT_EQ(hex_digest(DigestAlgorithm::Sha512, "abc"),
            "ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a2192992a274fc1a836ba3c23a3feebbd"
            "454d4423643ce80e2a9ac94fa54ca49f");
  // Callers may size buffers from digest_size(), so it has to agree with the bytes each algorithm
  // really returns.
  for (DigestAlgorithm a :
       {DigestAlgorithm::Sha1, DigestAlgorithm::Sha256, DigestAlgorithm::Sha384, DigestAlgorithm::Sha512})
    EXPECT_EQ(digest_bytes(a, "x").size(), digest_size(a));
}

TEST(Digest, IncrementalUpdatesAndReuseAfterFinish) {
  // Splitting the input must not matter: "a", an empty piece and "bc" give the digest of "abc".
  Digest d(DigestAlgorithm::Sha256);
  d.update("a");
  d.update("");
  d.update("bc");
  EXPECT_EQ(to_lower_hex(d.finish()), hex_digest(DigestAlgorithm::Sha256, "abc"));
  // finish starts the digest again, empty.
  d.update("abc");
  // Had the earlier input survived finish(), this would be the digest of "abcabc".
  EXPECT_EQ(to_lower_hex(d.finish()), hex_digest(DigestAlgorithm::Sha256, "abc"));
}

TEST(Digest, HexAndConstantTimeEqual) {
  const std::uint8_t bytes[] = {0x00, 0x0F, 0xA0, 0xFF};
  // Each byte gives two digits, so the leading zeros of 0x00 and 0x0F are kept.
  EXPECT_EQ(to_lower_hex(bytes), "000fa0ff");
  const std::uint8_t same[] = {0x00, 0x0F, 0xA0, 0xFF};
  const std::uint8_t other[] = {0x00, 0x0F, 0xA0, 0xFE};
  EXPECT_TRUE(constant_time_equal(bytes, same));
  EXPECT_FALSE(constant_time_equal(bytes, other));
  // The three bytes match the start of the longer input; a difference in length alone makes the
  // result false.
  EXPECT_FALSE(constant_time_equal(bytes, std::span<const std::uint8_t>(same, 3)));
  EXPECT_TRUE(constant_time_equal({}, {}));
}

TEST(OsRandom, FillsTheWholeBuffer) {
  // Both arrays start as zeros, so a call that reports success without writing leaves them equal
  // and fails the comparison.
  std::array<std::uint8_t, 64> a{};
  std::array<std::uint8_t, 64> b{};
  ASSERT_TRUE(platform::os_random_bytes(a));
  ASSERT_TRUE(platform::os_random_bytes(b));
  EXPECT_NE(a, b);
  // A request for no bytes succeeds.
  EXPECT_TRUE(platform::os_random_bytes(std::span<std::uint8_t>()));
  // A large request is completed across short reads.
  std::vector<std::uint8_t> big(1 << 20);
  ASSERT_TRUE(platform::os_random_bytes(big));
  // About one byte in 256 is zero in random data, some 4096 here. The bound is twice that, 8192,
  // so an unfilled stretch of that many bytes fails while chance does not.
  std::size_t zeros = 0;
  for (std::uint8_t x : big) zeros += x == 0;
  EXPECT_LT(zeros, big.size() / 128);
}

}  // namespace
}  // namespace digest_test
}  // namespace tabloom::model
