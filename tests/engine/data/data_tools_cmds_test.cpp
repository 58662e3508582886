// Text to Columns' splitting of a text into parts. The commands' cases,
// Remove Duplicates' refused key columns among them, are in
// data_tools.cases.
#include <gtest/gtest.h>

#include <string>

#include "engine/data/internal/text_split.h"

namespace tabloom::engine::data_test {
namespace {

TEST(TextSplitTest, DelimitedParts) {
  // Brackets around each part make empty parts visible.
  auto split = [](std::string_view text, std::u32string delims, bool consecutive, char32_t q = U'"') {
    std::string out;
    for (const std::string& part : split_delimited(text, DelimitedSplit{std::move(delims), consecutive, q}))
      out += "[" + part + "]";
    return out;
  };
  EXPECT_EQ(split("a,b,,c", U",", false), "[a][b][][c]");
  EXPECT_EQ(split("a,b,,c", U",", true), "[a][b][c]");
  // Merging a run of delimiters does not swallow a leading one: the text before it is still an
  // empty part.
  EXPECT_EQ(split(",a", U",", true), "[][a]");
  EXPECT_EQ(split("a,", U",", false), "[a][]");
  EXPECT_EQ(split("x,'y,z',w", U",", false, U'\''), "[x][y,z][w]");
  EXPECT_EQ(split("'it''s'", U",", false, U'\''), "[it's]");
  // The bullet is one delimiter of three bytes, and the two-byte letter before it must come out
  // whole. The literal is broken before b, which would otherwise be read as a hex digit.
  EXPECT_EQ(split("\xC3\xA9\xE2\x80\xA2"
                  "b",
                  U"\u2022", false),
            "[\xC3\xA9][b]");
  EXPECT_EQ(split("", U",", false), "[]");
}

TEST(TextSplitTest, FixedPositions) {
  auto split = [](std::vector<std::uint32_t> breaks) {
    std::string out;
    for (const std::string& part : split_fixed("abcdefghij", breaks)) out += "[" + part + "]";
    return out;
  };
  EXPECT_EQ(split({3, 7}), "[abc][defg][hij]");
  // A break past the ten characters adds no part, while a repeated one, as below, yields an empty
  // part.
  EXPECT_EQ(split({3, 20}), "[abc][defghij]");
  EXPECT_EQ(split({0}), "[][abcdefghij]");
  EXPECT_EQ(split({5, 5}), "[abcde][][fghij]");
  EXPECT_EQ(split({}), "[abcdefghij]");
  // Breaks count characters, not bytes: 1 falls after the two-byte letter.
  EXPECT_EQ(split_fixed("\xC3\xA9t\xC3\xA9", {1}), (std::vector<std::string>{"\xC3\xA9", "t\xC3\xA9"}));
}

}  // namespace
}  // namespace tabloom::engine::data_test
