// The plain-text clipboard reader: when a double quote opens a field, CR
// and a final LF, and the size check of outside text with its messages.
#include "io/tsv/clipboard_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tabloom::io {
namespace clipboard_text_test {
namespace {

struct ReadCase {
  const char* text;
  TextGrid grid;
};

TEST(ParseClipboardText, ReadsQuotingAsTheWriterWritesIt) {
  // A quote opens a field only if its closing quote is followed by a tab, a line end or the end of
  // the text; otherwise the quotes are ordinary characters, as in "a"b. A final line feed ends the
  // last row without starting another, so two of them give two rows.
  const std::vector<ReadCase> cases = {
      {"a\"b\n", {{"a\"b"}}},
      {"\"x\ny\"\n", {{"x\ny"}}},
      {"mid\"dle\tq\n", {{"mid\"dle", "q"}}},
      {"\"abc", {{"\"abc"}}},
      {"\"a\"b\tc", {{"\"a\"b", "c"}}},
      {"\"a\"\tc", {{"a", "c"}}},
      {"\"word\"\n", {{"word"}}},
      {"\"x\"\"y\"\tz\n", {{"x\"y", "z"}}},
      {"\"a\"\"\tb", {{"\"a\"\"", "b"}}},
      {"\"x\ty\"\tz\r\n", {{"x\ty", "z"}}},
      {"a\tb\n", {{"a", "b"}}},
      {"a\t\n", {{"a", ""}}},
      {"a\r\nb\r\n", {{"a"}, {"b"}}},
      {"\n\n", {{""}, {""}}},
      {"last", {{"last"}}},
      {"", {}},
      {"\xC3\xA9\t\xE6\x97\xA5\xE6\x9C\xAC\n", {{"\xC3\xA9", "\xE6\x97\xA5\xE6\x9C\xAC"}}},
      {"\"cr\rin\"\n", {{"cr\rin"}}},
  };
  for (const ReadCase& c : cases) EXPECT_EQ(parse_clipboard_text(c.text), c.grid) << c.text;
}

TEST(CheckExternalText, NamesWhatIsTooLarge) {
  struct Case {
    std::string text;
    std::string error;  // empty: accepted
  };
  // Two bytes a line make 2 MiB, below the byte limit, so the row count is what gets refused.
  std::string lines;
  for (int i = 0; i < 1'048'576; ++i) lines += "a\n";
  // The third text has 16,384 columns in its first row and 611 rows. The product, 10,010,624, is
  // what counts, although the other rows are empty.
  const std::vector<Case> cases = {
      {std::string(kMaxExternalTextBytes + 1, 'a'), "external clipboard text exceeds the 4 MiB limit"},
      {lines, "external clipboard dimensions exceed the worksheet limits"},
      {std::string(16'383, '\t') + std::string(611, '\n'),
       "external clipboard exceeds the 10,000,000-cell write limit"},
      {"a\tb\r\n\"x\ty\"\tz", ""},
  };
  for (const Case& c : cases) {
    core::Result<TextGrid> r = check_external_text(c.text);
    // An accepted text compares as an empty message.
    EXPECT_EQ(r.ok() ? std::string() : r.error(), c.error) << c.text.size();
  }
}

}  // namespace
}  // namespace clipboard_text_test
}  // namespace tabloom::io
