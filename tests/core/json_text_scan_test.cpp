// The text reader's word- and vector-at-a-time scans: a byte that ends a
// plain run of a string (quote, backslash, control), a non-ASCII byte, or the
// end of a run of whitespace is found at every offset within one or two
// blocks, as the byte-by-byte reading would find it.
#include <gtest/gtest.h>

#include <string>

#include "core/json.h"

namespace tabloom::core::json {
namespace json_text_scan_test {
namespace {

TEST(JsonTextScan, SpecialBytesAreFoundAtEveryOffset) {
  for (std::size_t before = 0; before < 40; ++before) {
    const std::string lead(before, 'a');
    const std::string tail(11, 'z');
    // An escape: decoded wherever it falls.
    Result<JsonValue> escaped = parse("\"" + lead + "\\n" + tail + "\"");
    ASSERT_TRUE(escaped.ok()) << before;
    EXPECT_EQ(escaped->as_string(), lead + "\n" + tail);
    // The closing quote: nothing after it is taken into the string.
    Result<JsonValue> closed = parse("[\"" + lead + "\"," + "\"" + tail + "\"]");
    ASSERT_TRUE(closed.ok()) << before;
    EXPECT_EQ(closed->items()[0].as_string(), lead);
    // A raw control byte and a raw DEL (allowed) inside the string.
    EXPECT_FALSE(parse("\"" + lead + "\x1f" + tail + "\"").ok()) << before;
    EXPECT_FALSE(parse("\"" + lead + std::string(1, '\0') + tail + "\"").ok()) << before;
    EXPECT_TRUE(parse("\"" + lead + "\x7f" + tail + "\"").ok()) << before;
    // Bytes at and above 0x80 never end a run; valid ones are kept, invalid refused.
    Result<JsonValue> accented = parse("\"" + lead + "\xC3\xA9" + tail + "\"");
    ASSERT_TRUE(accented.ok()) << before;
    EXPECT_EQ(accented->as_string(), lead + "\xC3\xA9" + tail);
    EXPECT_FALSE(parse("\"" + lead + "\xC3" + tail + "\"").ok()) << before;
    EXPECT_FALSE(parse("\"" + lead + "\xED\xA0\x80" + tail + "\"").ok()) << before;
  }
}

TEST(JsonTextScan, RunsOfWhitespaceOfEveryLengthAreSkipped) {
  for (std::size_t spaces = 0; spaces < 40; ++spaces) {
    const std::string run(spaces, ' ');
    Result<JsonValue> v = parse(run + "{" + run + "\"k\"" + run + ":" + run + "[" + run + "1" + run + ",\n" + run +
                                "\t2" + run + "]" + run + "}" + run);
    ASSERT_TRUE(v.ok()) << spaces << ": " << v.error();
    EXPECT_EQ(v->find("k")->items().size(), 2u);
    // A stray character right after the run is still seen, with its position.
    Result<JsonValue> bad = parse("[1," + run + "x]");
    ASSERT_FALSE(bad.ok());
    EXPECT_EQ(bad.error(), "expected value at line 1 column " + std::to_string(4 + spaces));
  }
}

// Runs mixing spaces, tabs, carriage returns and line feeds, as pretty text
// has them before each token: skipped whole, and the position of a stray
// character after one counts its lines.
TEST(JsonTextScan, MixedWhitespaceRunsKeepLinesAndColumns) {
  constexpr char kWhite[] = {' ', '\n', ' ', ' ', '\t', '\r', ' '};
  for (std::size_t length = 0; length < 48; ++length) {
    std::string run;
    for (std::size_t i = 0; i < length; ++i) run += kWhite[(i * 5 + length) % sizeof kWhite];
    Result<JsonValue> v = parse("{" + run + "\"key\"" + run + ":" + run + "[" + run + "1" + run + "," + run + "2" +
                                run + "]" + run + "}" + run);
    ASSERT_TRUE(v.ok()) << length << ": " << v.error();
    EXPECT_EQ(v->find("key")->items().size(), 2u);
    const std::string text = "[1," + run + "x]";
    std::size_t line = 1;
    std::size_t line_start = 0;
    const std::size_t stray = text.find('x');
    for (std::size_t i = 0; i < stray; ++i) {
      if (text[i] == '\n') {
        ++line;
        line_start = i + 1;
      }
    }
    Result<JsonValue> bad = parse(text);
    ASSERT_FALSE(bad.ok());
    EXPECT_EQ(bad.error(), "expected value at line " + std::to_string(line) + " column " +
                               std::to_string(stray + 1 - line_start))
        << length;
  }
}

}  // namespace
}  // namespace json_text_scan_test
}  // namespace tabloom::core::json
