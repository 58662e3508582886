// Trimming Unicode white space from both ends of a text: ASCII and other
// white space, inner spaces kept, malformed bytes at the ends kept.
#include <gtest/gtest.h>

#include <string_view>

#include "core/unicode.h"

namespace tabloom::core {
namespace unicode_trim_test {
namespace {

TEST(TrimWhiteSpace, BothEndsOnly) {
  const struct Case {
    std::string_view text;
    std::string_view expected;
  } cases[] = {
      {"", ""},
      {"a", "a"},
      {"A1", "A1"},
      {"a b", "a b"},
      {" a ", "a"},
      {"\t\r\n a\v\f", "a"},
      {"   ", ""},
      {"\xC2\xA0" "x" "\xC2\xA0", "x"},                  // no-break space
      {"x\xE3\x80\x80", "x"},                            // ideographic space
      {"\xE2\x80\xA8" "1.5", "1.5"},                     // line separator
      {"\xC3\xA9", "\xC3\xA9"},                          // a letter, not white space
      {" \xE2\x80", "\xE2\x80"},                         // a cut sequence at the end stays
      {"\xFF ", "\xFF"},                                 // an invalid byte at the start stays
      {"\x1F" "a" "\x1C", "\x1F" "a" "\x1C"},            // separators that are not white space
  };
  for (const Case& c : cases) EXPECT_EQ(trim_white_space(c.text), c.expected) << c.text;
}

}  // namespace
}  // namespace unicode_trim_test
}  // namespace tabloom::core
