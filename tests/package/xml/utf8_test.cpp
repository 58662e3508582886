// The UTF-8 check and the lossy copy: one U+FFFD per invalid sequence, as
// the WHATWG decoder counts them, and the UTF-16 decoders in both byte orders.
#include "package/xml/utf8.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "package/text_decode.h"

namespace tabloom::package {
namespace utf8_test {
namespace {

const std::string kFffd = "\xEF\xBF\xBD";

TEST(Utf8Lossy, ReplacesEachMaximalInvalidSequenceOnce) {
  struct Case {
    std::string bytes;
    std::string text;
  };
  const std::vector<Case> cases = {
      {"plain", "plain"},
      {"a\xFF" "b", "a" + kFffd + "b"},
      {"\xE2\x82" "A", kFffd + "A"},                        // a cut three-byte sequence
      {"\xF0\x9F\x98", kFffd},                              // a cut four-byte sequence at the end
      {"\xF0\x80\x80", kFffd + kFffd + kFffd},              // overlong: the second byte does not fit
      {"\xED\xA0\x80", kFffd + kFffd + kFffd},              // a surrogate
      {"\xC0\xAF", kFffd + kFffd},                          // never a lead byte
      {"\xF4\x90\x80\x80", kFffd + kFffd + kFffd + kFffd},  // above U+10FFFF
      {"\xE2\x82\xAC\xE2\x82", "\xE2\x82\xAC" + kFffd},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(utf8_lossy(c.bytes), c.text) << c.bytes;
    EXPECT_EQ(find_invalid_utf8(c.text), std::string::npos) << c.bytes;
  }
}

TEST(Utf16Lenient, ReadsEitherByteOrder) {
  const std::vector<std::uint8_t> le = {'a', 0, 0x3D, 0xD8, 0x00, 0xDE, 0x00, 0xDC, 'z'};
  const std::vector<std::uint8_t> be = {0, 'a', 0xD8, 0x3D, 0xDE, 0x00, 0xDC, 0x00, 'z'};
  const std::string want = "a\xF0\x9F\x98\x80" + kFffd;
  EXPECT_EQ(decode_utf16_lenient(le, true), want);
  EXPECT_EQ(decode_utf16_lenient(be, false), want);
  EXPECT_EQ(decode_utf16le_lenient(le), want);
}

// A text checked in pieces is judged as the whole text is, wherever the
// cuts fall: inside sequences of every length, in truncated, overlong,
// surrogate and out-of-range forms, and in runs of continuation bytes.
TEST(Utf8StreamCheck, PiecesAreJudgedAsTheWholeText) {
  const std::string texts[] = {
      "plain ASCII",      "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80", "\xC3",         "a\xE2\x82",
      "\xF0\x9F\x98",      "\xC0\xAF",                           "\xE0\x80\xAF",  "\xED\xA0\x80",
      "\xF4\x90\x80\x80", "\x80\x80\x80x",                       "\xC3\xA9\xA9", "\xFF",
      "\xE2\x82\xACx\xC3", "\xC3x",                               "",
  };
  for (const std::string& text : texts) {
    const bool valid = find_invalid_utf8(text) == std::string_view::npos;
    for (std::size_t a = 0; a <= text.size(); ++a) {
      for (std::size_t b = a; b <= text.size(); ++b) {
        Utf8StreamCheck check;
        const std::string_view t(text);
        // Every piece is handed over, even after one was refused.
        const bool first = check.take(t.substr(0, a));
        const bool second = check.take(t.substr(a, b - a));
        const bool third = check.take(t.substr(b));
        const bool taken = first && second && third;
        EXPECT_EQ(taken && check.finish(), valid) << "cut at " << a << " and " << b << " of " << ::testing::PrintToString(text);
      }
    }
  }
}

}  // namespace
}  // namespace utf8_test
}  // namespace tabloom::package
