// The text reader's eight-bytes-at-a-time scans: a byte that ends a plain
// run of a string (quote, backslash, control), a non-ASCII byte, or the end
// of a run of spaces is found at every offset within a word, as the
// byte-by-byte reading would find it.
#include <gtest/gtest.h>

#include <string>

#include "core/json.h"

namespace tabloom::core::json {
namespace json_text_scan_test {
namespace {

TEST(JsonTextScan, SpecialBytesAreFoundAtEveryOffset) {
  for (std::size_t before = 0; before < 20; ++before) {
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

}  // namespace
}  // namespace json_text_scan_test
}  // namespace tabloom::core::json
