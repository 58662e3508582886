// The first N characters of UTF-8 text never end inside a multi-byte
// character, whatever the byte lengths of the characters before the cut;
// which characters count as controls.
#include <gtest/gtest.h>

#include <cstddef>
#include <string_view>

#include "core/unicode.h"

namespace tabloom::core {
namespace utf8_prefix_test {
namespace {

TEST(Utf8Prefix, CutsAtCharacterBoundaries) {
  const struct Case {
    std::string_view text;
    std::size_t count;
    std::string_view expected;
  } cases[] = {
      {"", 3, ""},
      {"abc", 0, ""},
      {"abc", 2, "ab"},
      {"abc", 9, "abc"},
      {"\xC3\xA9t\xC3\xA9", 1, "\xC3\xA9"},               // é (2 bytes)
      {"\xE2\x82\xAC\xE2\x82\xAC", 1, "\xE2\x82\xAC"},    // € (3 bytes)
      {"a\xF0\x9F\x98\x80\x62", 2, "a\xF0\x9F\x98\x80"},  // emoji (4 bytes), then "b"
      {"\xFF\x61\x62", 2, "\xFF\x61"},                    // a malformed byte is one character
  };
  for (const Case& c : cases) {
    EXPECT_EQ(utf8_prefix(c.text, c.count), c.expected) << c.text << " / " << c.count;
  }
}

TEST(ControlCharacters, C0DelAndC1CountOthersDoNot) {
  const struct Case {
    std::string_view text;
    bool control;
  } cases[] = {
      {"plain text", false}, {"tab\there", true},     {"\x7F", true}, {"\xC2\x85", true},
      {"\xC2\xA0", false},   {"\xE2\x80\xA8", false},  // NEL; NBSP and LS are not controls
      {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(has_control_character(c.text), c.control) << c.text;
}

}  // namespace
}  // namespace utf8_prefix_test
}  // namespace tabloom::core
