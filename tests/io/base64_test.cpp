// Base64 (padding, whitespace, data URIs, limits).
#include "io/base64.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace tabloom::io {
namespace base64_test {
namespace {

TEST(EncodeBase64, PadsTheLastGroup) {
  // Three bytes fill a group of four characters; two leave one padding sign and one leaves two.
  EXPECT_EQ(encode_base64(std::string_view("abc")), "YWJj");
  EXPECT_EQ(encode_base64(std::string_view("ab")), "YWI=");
  EXPECT_EQ(encode_base64(std::string_view("a")), "YQ==");
  EXPECT_EQ(encode_base64(std::string_view("")), "");
  // The explicit length of 3 keeps the trailing zero byte. FF FE 00 splits into the six-bit values
  // 63, 63, 56 and 0, which are written "//4A".
  EXPECT_EQ(encode_base64(std::string_view("\xFF\xFE\x00", 3)), "//4A");
  // 100 bytes give 34 groups, 136 characters, long enough for an encoder that wraps its lines to
  // show a line feed.
  EXPECT_EQ(encode_base64(std::string(100, 'x')).find('\n'), std::string::npos);
}

TEST(DecodeBase64, AcceptsWhitespacePaddingAnywhereAndDataUris) {
  struct Case {
    std::string text;
    std::optional<std::string> want;
  };
  // The prefix must stand at the very start and in lower case, and the URL-safe letters "-" and
  // "_" are refused.
  const std::vector<Case> cases = {
      {"YWJj", "abc"},
      {"YW Jj", "abc"},
      {"YW\r\nJj", "abc"},
      {"YWJj==", "abc"},
      {"YW=Jj", "abc"},
      {"YQ", "a"},
      {"YWJ", "ab"},
      {"", ""},
      {"data:text/plain;base64,YWJj", "abc"},
      {"data:,YWJj", "abc"},
      {"text/plain;base64,YWJj", std::nullopt},
      {" data:text/plain;base64,YWJj", std::nullopt},
      {"Data:text/plain;base64,YWJj", std::nullopt},
      {"YW-j", std::nullopt},
      {"YW_j", std::nullopt},
      {"YW\vJj", std::nullopt},
      {"YWJj\x80", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(decode_base64(c.text), c.want) << c.text;
}

TEST(DecodeBase64Limited, RefusesAnOversizedResultBeforeDecoding) {
  EXPECT_EQ(decode_base64_limited("YWJj", 2), std::nullopt);
  // The limit counts decoded bytes: both four-character texts differ only in padding, yet "YWI="
  // yields two.
  EXPECT_EQ(decode_base64_limited("YWI=", 2), "ab");
  EXPECT_EQ(decode_base64_limited("YWJj", 3), "abc");
  EXPECT_EQ(decode_base64_limited("", 0), "");
  const std::string big = encode_base64(std::string(3000, 'z'));
  EXPECT_EQ(decode_base64_limited(big, 2999), std::nullopt);
  EXPECT_EQ(decode_base64_limited(big, 3000), std::string(3000, 'z'));
}

}  // namespace
}  // namespace base64_test
}  // namespace tabloom::io
