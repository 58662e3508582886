// The writer never produces a document its own reader refuses.
#include <gtest/gtest.h>

#include <string>

#include "core/json.h"

namespace tabloom::core::json {
namespace json_writer_utf8_test {
namespace {

TEST(JsonWriterUtf8, MalformedSequencesAreWrittenAsReplacementCharacters) {
  const struct {
    std::string input;
    std::string written;
  } cases[] = {
      {"ok \xC3\xA9", "\"ok \xC3\xA9\""},                        // valid two-byte sequence kept
      {"a\xFF" "b", "\"a\xEF\xBF\xBD" "b\""},                     // stray byte
      {"\xC3", "\"\xEF\xBF\xBD\""},                               // truncated sequence
      {"\xED\xA0\x80", "\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\""},  // encoded surrogate
      {"\xEF\xBF\xBD", "\"\xEF\xBF\xBD\""},                       // a real U+FFFD stays one
      {"\xF0\x9F\x98\x80", "\"\xF0\x9F\x98\x80\""},               // outside the BMP
  };
  for (const auto& c : cases) {
    Writer w;
    w.string(c.input);
    EXPECT_EQ(w.str(), c.written);
    Result<JsonValue> back = parse(w.str());
    ASSERT_TRUE(back.ok()) << back.error();
  }
}

}  // namespace
}  // namespace json_writer_utf8_test
}  // namespace tabloom::core::json
