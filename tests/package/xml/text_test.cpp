// Tests of the XML text writing helpers: escapes, number text, cell
// positions, OOXML escapes and the string element.
#include "package/xml/text.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace tabloom::package {
namespace text_test {
namespace {

// Compares the output of the XML writing helpers with literal text. Some helpers return a new
// string and others append to a buffer, and for those the tests start from a buffer with content
// to show that it is kept. Numbers are also checked in bulk against std::to_chars, and the OOXML
// escapes are run through both directions, since text has to come back unchanged. The string
// element at the end combines the OOXML escapes with the XML ones.
struct Case {
  std::string in;
  std::string out;
};

TEST(XmlText, IsXmlChar) {
  for (char32_t ok : {U'\t', U'\n', U'\r', U' ', U'\uD7FF', U'\uE000', U'\uFFFD', U'\U00010000', U'\U0010FFFF'}) {
    EXPECT_TRUE(is_xml_char(ok)) << static_cast<unsigned>(ok);
  }
  for (char32_t bad : {U'\0', U'\x01', U'\x1F', char32_t{0xFFFE}, char32_t{0xFFFF}, char32_t{0x110000}}) {
    EXPECT_FALSE(is_xml_char(bad)) << static_cast<unsigned>(bad);
  }
}

TEST(XmlText, AttributeEscape) {
  // Tabs and line breaks are written as references because an XML reader turns raw ones in an
  // attribute into spaces. Characters XML does not allow, here \x01 and U+FFFF, are dropped.
  const Case cases[] = {
      {"a\"b'c\td\x01", "a&quot;b'c&#9;d"},
      {"<&>\n\r", "&lt;&amp;&gt;&#10;&#13;"},
      {"caf\xC3\xA9 \xEF\xBF\xBF!", "caf\xC3\xA9 !"},
      {"plain", "plain"},
  };
  for (const Case& c : cases) EXPECT_EQ(xml_escape_attr(c.in), c.out) << c.in;
}

TEST(XmlText, CharacterDataEscape) {
  // Between tags the quotes, tabs and line breaks need no escape and stay as they are.
  const Case cases[] = {
      {"plain ASCII text\twith tab\n", "plain ASCII text\twith tab\n"},
      {"\"quoted\" 'and' \r", "\"quoted\" 'and' \r"},
      {"a<b && c>d", "a&lt;b &amp;&amp; c&gt;d"},
      {"x\xEF\xBF\xBFy\x02z", "xyz"},
      {"\xE2\x82\xAC 5", "\xE2\x82\xAC 5"},
  };
  for (const Case& c : cases) EXPECT_EQ(xml_escape_text(c.in), c.out) << c.in;
  std::string buffer = "<v>";
  push_xml_escaped_text(buffer, "1<2");
  EXPECT_EQ(buffer, "<v>1&lt;2");
}

TEST(XmlText, NumberText) {
  // A whole number below 10^15 has no point, one from there up to 10^16 ends in ".0", and from
  // 10^16 on, as below 10^-4, the form is scientific with a capital E and no plus sign. Negative
  // zero, NaN and the infinities are all written as 0.
  const struct {
    double value;
    const char* text;
  } cases[] = {
      {0.5, "0.5"},
      {-2.25, "-2.25"},
      {42, "42"},
      {-7, "-7"},
      {999'999'999'999'999.0, "999999999999999"},
      {1e15, "1000000000000000.0"},
      {123'456'789'012'345.6, "123456789012345.6"},
      {1e16, "1E16"},
      {0.0001, "0.0001"},
      {0.00001, "1E-5"},
      {1.5e-5, "1.5E-5"},
      {2.5e300, "2.5E300"},
      {-1.25e-100, "-1.25E-100"},
      {0.1 + 0.2, "0.30000000000000004"},
      {-0.0, "0"},
      {std::numeric_limits<double>::quiet_NaN(), "0"},
      {std::numeric_limits<double>::infinity(), "0"},
      {-std::numeric_limits<double>::infinity(), "0"},
  };
  for (const auto& c : cases) EXPECT_EQ(format_xml_number(c.value), c.text) << c.text;
  std::string buffer = "v=";
  format_xml_number_into(buffer, 3.5);
  EXPECT_EQ(buffer, "v=3.5");
}

// Numbers written in fixed form (not whole, or whole from 10^15, with a
// magnitude from 10^-4 up to 10^16) give to_chars' fixed text, with ".0"
// after a whole number, whether found by the short-decimal search or not.
TEST(XmlText, FixedFormNumbersAreToCharsFixedText) {
  // The fixed seed gives the same numbers on every run, so a failure can be repeated.
  std::mt19937_64 random(1604);
  std::vector<double> numbers = {0.5, -0.5, 1e-4, 0.00012345, 1e15 + 0.5, 1e15, 9.999999999999998e15, 2.675,
                                 0.1 + 0.2, 1234567.891, -98765.4321, 1125899906842623.5};
  for (int i = 0; i < 30000; ++i) {
    numbers.push_back(static_cast<double>(random() % 2000000) * 0.5);
    numbers.push_back(static_cast<double>(random() % 100000) / static_cast<double>(1 + random() % 1000));
    // Random bits read as a double reach every exponent, NaN and infinity included; the filters
    // below drop what is not written in fixed form.
    std::uint64_t bits = random();
    double any;
    std::memcpy(&any, &bits, sizeof any);
    numbers.push_back(any);
    // Shifting by 11 leaves 53 bits, which a double holds exactly, so these numbers use its full
    // precision at many scales.
    numbers.push_back(std::ldexp(static_cast<double>(random() >> 11), -static_cast<int>(random() % 70)));
  }
  std::size_t checked = 0;
  for (const double x : numbers) {
    const double magnitude = std::fabs(x);
    if (!std::isfinite(x) || !(magnitude >= 1e-4 && magnitude < 1e16)) continue;
    // These are written as plain integers without ".0", so the expectation built below would not
    // fit them.
    if (x == std::trunc(x) && magnitude < 1e15) continue;
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::fixed);
    std::string expected(buf, r.ptr);
    // to_chars writes 10^15 without a point, and the ".0" has to be added to match.
    if (expected.find('.') == std::string::npos) expected += ".0";
    ASSERT_EQ(format_xml_number(x), expected) << std::hexfloat << x;
    ++checked;
  }
  // Guards against filters that drop so much that the loop passes while comparing little.
  EXPECT_GT(checked, numbers.size() / 2);
}

// Floats are written as the shortest decimal that reads back to them, so a
// margin of 0.7 says "0.7" rather than the digits of its double.
TEST(XmlText, FloatsAsTheirShortestDecimal) {
  const struct {
    float value;
    const char* text;
  } cases[] = {{0.7f, "0.7"}, {0.3f, "0.3"}, {0.75f, "0.75"}, {1.0f, "1"}, {-2.1f, "-2.1"},
               {1e-7f, "1E-7"}, {std::numeric_limits<float>::infinity(), "0"}};
  for (const auto& c : cases) {
    std::string out;
    format_xml_float_into(out, c.value);
    EXPECT_EQ(out, c.text) << c.text;
  }
  // Nine values from 0.01 to about 2.97 are read back, and each must give the very same float.
  for (float value = 0.01f; value < 3.0f; value += 0.37f) {
    std::string out;
    format_xml_float_into(out, value);
    EXPECT_EQ(std::stof(out), value) << out;
  }
}

TEST(XmlText, DecimalsAndCellReferences) {
  std::string s;
  push_decimal_u64(s, 0);
  s += ' ';
  push_decimal_u64(s, UINT64_MAX);
  EXPECT_EQ(s, "0 18446744073709551615");

  const struct {
    std::uint32_t row, column;
    const char* text;
  } cases[] = {
      {0, 0, "A1"}, {0, 25, "Z1"}, {9, 26, "AA10"}, {0, 701, "ZZ1"}, {0, 702, "AAA1"},
      {1'048'575, 16'383, "XFD1048576"}, {UINT32_MAX, 0, "A4294967296"},
  };
  // Rows and columns count from 0. Columns 0 to 25 take one letter and the next 26 * 26 = 676 take
  // two, so 701 is ZZ and 702 is AAA. The largest row shows that adding 1 must not wrap in 32
  // bits.
  for (const auto& c : cases) {
    std::string ref;
    push_cell_ref_a1(ref, c.row, c.column);
    EXPECT_EQ(ref, c.text);
  }
}

TEST(XmlText, OoxmlEscapes) {
  // Text that already looks like an escape gets its first underscore escaped, so that it is not
  // decoded on reading. The escape of a following character can complete such a pattern too: after
  // _x000D, the underscore that opens _x0001_ would make _x000D_, so the first underscore is
  // escaped there as well. With a z in between nothing is completed, and the text stays.
  const Case escapes[] = {
      {std::string("a\0b", 3), "a_x0000_b"},
      {"\t\n\r", "\t\n\r"},
      {"\x7F", "_x007F_"},
      {"\x01", "_x0001_"},
      {"\xC2\x85", "_x0085_"},
      {"\xEF\xBF\xBE\xEF\xBF\xBF", "_xFFFE__xFFFF_"},
      {"_x0041_", "_x005F_x0041_"},
      {"_x004_ _x", "_x004_ _x"},
      {"snake_case", "snake_case"},
      {"_x000D\x01", "_x005F_x000D_x0001_"},
      {"_x000D\x01\x01", "_x005F_x000D_x0001__x0001_"},
      {"_x000Dz\x01", "_x000Dz_x0001_"},
  };
  for (const Case& c : escapes) EXPECT_EQ(escape_ooxml_text(c.in), c.out) << c.in;

  // Decoding goes through the text once: the underscore that comes out of _x005F_ does not start a
  // new escape, so the first case gives _x0041_ and not A. An escape needs a small x, exactly four
  // hex digits and the closing underscore, and half of a surrogate pair is left as written.
  const Case unescapes[] = {
      {"_x005F_x0041_", "_x0041_"},
      {"_x000A_", "\n"},
      {"_x0041_B", "AB"},
      {"_xD83D_", "_xD83D_"},
      {"_x41_", "_x41_"},
      {"_X0041_", "_X0041_"},
      {"_x004g_", "_x004g_"},
      {"ends in _x004", "ends in _x004"},
      {"_x20AC_", "\xE2\x82\xAC"},
      {"no escapes", "no escapes"},
  };
  for (const Case& c : unescapes) EXPECT_EQ(unescape_ooxml_text(c.in), c.out) << c.in;

  for (const std::string text : {"_x0041_ and \x01 and _x005F_", "plain", "\x7F_x12AB__", "_x000D\x01_x0041\x7F"}) {
    EXPECT_EQ(unescape_ooxml_text(escape_ooxml_text(text)), text);
  }
  // The position must be that of the opening underscore, and hex digits may be of either case.
  EXPECT_TRUE(is_ooxml_escape_at("a_x00aF_", 1));
  EXPECT_FALSE(is_ooxml_escape_at("a_x00aF_", 0));
  EXPECT_FALSE(is_ooxml_escape_at("_x00aF", 0));
}

TEST(XmlText, StringElement) {
  // The xml:space attribute is added for white space at either end or a line break inside, and a
  // single space between words does not need it.
  const Case cases[] = {
      {" lead", "<t xml:space=\"preserve\"> lead</t>"},
      {"trail\t", "<t xml:space=\"preserve\">trail\t</t>"},
      {"two\nlines", "<t xml:space=\"preserve\">two\nlines</t>"},
      {"mid space", "<t>mid space</t>"},
      {"a<b", "<t>a&lt;b</t>"},
      {"\x01", "<t>_x0001_</t>"},
      {"", "<t></t>"},
  };
  for (const Case& c : cases) EXPECT_EQ(xml_text_element(c.in), c.out) << c.in;
}

}  // namespace
}  // namespace text_test
}  // namespace tabloom::package
