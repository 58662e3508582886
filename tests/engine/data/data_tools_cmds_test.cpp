// Remove Duplicates and Text to Columns through the executor: which rows
// count as repeats, rows moved up with their formulas, refused arguments
// that leave the data alone, and the parts entered into cells.
#include <gtest/gtest.h>

#include <string>

#include "data_test_util.h"
#include "engine/data/internal/text_split.h"
#include "engine/engine.h"

namespace tabloom::engine::data_test {
namespace {

class RemoveDuplicatesTest : public DataTest {};

TEST_F(RemoveDuplicatesTest, RepeatsGoAndKeptRowsCloseUpInsideTheBlock) {
  column("A2", {"a", "b", "a", "c", "b"});
  column("C2", {"keep1", "keep2", "keep3", "keep4", "keep5"});
  EXPECT_EQ(run("data.removeDuplicates", R"({"range":"A2:A6","header":false})"),
            R"({"remaining":3,"removed":2})");
  EXPECT_EQ(inputs("A2:A6"), "a|b|c|-|-");
  EXPECT_EQ(shown("C2:C6"), "keep1|keep2|keep3|keep4|keep5");
}

TEST_F(RemoveDuplicatesTest, ShownTextDecidesIgnoringCase) {
  column("A1", {"Apple", "apple", "1", "'1", "", "x"});
  EXPECT_EQ(run("data.removeDuplicates", R"({"range":"A1:A6","header":false})"),
            R"({"remaining":4,"removed":2})");
  EXPECT_EQ(shown("A1:A6"), "Apple|1||x||");
}

TEST_F(RemoveDuplicatesTest, KeyColumnsChooseWhatMustRepeat) {
  column("A1", {"k", "k", "j"});
  column("B1", {"1", "2", "3"});
  column("C1", {"z", "z", "z"});
  EXPECT_EQ(run("data.removeDuplicates", R"({"range":"A1:C3","header":false,"columns":["A",2]})"),
            R"({"remaining":2,"removed":1})");
  EXPECT_EQ(shown("A1:C3"), "k|1|z|j|3|z|||");
}

TEST_F(RemoveDuplicatesTest, FormulasOfRowsMovedUpStillReadTheirOwnRow) {
  column("A1", {"x", "x", "y"});
  column("B1", {"=ROW()&A1", "=ROW()&A2", "=ROW()&A3"});
  EXPECT_EQ(run("data.removeDuplicates", R"({"range":"A1:B3","header":false,"columns":["A"]})"),
            R"({"remaining":2,"removed":1})");
  EXPECT_EQ(inputs("B1:B3"), "=ROW()&A1|=ROW()&A2|-");
  EXPECT_EQ(shown("B1:B2"), "1x|2y");
}

TEST_F(RemoveDuplicatesTest, UnreadableColumnsAreRefusedAndNothingIsDeleted) {
  column("A1", {"a", "b", "c"});
  for (const std::string_view columns : {"[true]", "[]", R"(["A","ABCD"])", "[-1]"}) {
    const std::string params = R"({"range":"A1:A3","header":false,"columns":)" + std::string(columns) + "}";
    EXPECT_EQ(run("data.removeDuplicates", params)
                  .rfind("error: invalid parameters for `data.removeDuplicates`: ", 0),
              0u)
        << columns;
    EXPECT_EQ(shown("A1:A3"), "a|b|c") << columns;
  }
}

TEST_F(RemoveDuplicatesTest, HeaderOnlyBlockRemovesNothing) {
  column("A1", {"Name"});
  EXPECT_EQ(run("data.removeDuplicates", R"({"range":"A1","header":true})"),
            R"({"remaining":0,"removed":0})");
}

TEST(TextSplitTest, DelimitedParts) {
  auto split = [](std::string_view text, std::u32string delims, bool consecutive, char32_t q = U'"') {
    std::string out;
    for (const std::string& part : split_delimited(text, DelimitedSplit{std::move(delims), consecutive, q}))
      out += "[" + part + "]";
    return out;
  };
  EXPECT_EQ(split("a,b,,c", U",", false), "[a][b][][c]");
  EXPECT_EQ(split("a,b,,c", U",", true), "[a][b][c]");
  EXPECT_EQ(split(",a", U",", true), "[][a]");
  EXPECT_EQ(split("a,", U",", false), "[a][]");
  EXPECT_EQ(split("x,'y,z',w", U",", false, U'\''), "[x][y,z][w]");
  EXPECT_EQ(split("'it''s'", U",", false, U'\''), "[it's]");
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
  EXPECT_EQ(split({3, 20}), "[abc][defghij]");
  EXPECT_EQ(split({0}), "[][abcdefghij]");
  EXPECT_EQ(split({5, 5}), "[abcde][][fghij]");
  EXPECT_EQ(split({}), "[abcdefghij]");
  EXPECT_EQ(split_fixed("\xC3\xA9t\xC3\xA9", {1}), (std::vector<std::string>{"\xC3\xA9", "t\xC3\xA9"}));
}

class TextToColumnsTest : public DataTest {};

TEST_F(TextToColumnsTest, PartsAreTypedButNeverBecomeFormulas) {
  ASSERT_EQ(set("A1", "'12,TRUE,=1+1,=SUM(,x"), "ok");
  EXPECT_EQ(run("data.textToColumns", R"({"range":"A1","delimiters":[","]})"), "null");
  EXPECT_EQ(inputs("A1:E1"), "12|TRUE|=1+1|=SUM(|x");
  EXPECT_TRUE(sheet().value_at(0, 0).is_number());
  EXPECT_TRUE(sheet().value_at(0, 1).is_bool());
  EXPECT_FALSE(sheet().cell(0, 2)->has_formula());
  EXPECT_EQ(shown("C1:D1"), "=1+1|=SUM(");
}

TEST_F(TextToColumnsTest, DestinationTakesThePartsAndTheSourceStays) {
  column("A1", {"a|b|c", "d|e|f"});
  EXPECT_EQ(run("data.textToColumns", R"({"range":"A1:A2","delimiters":[],"other":"|","destination":"D1"})"),
            "null");
  EXPECT_EQ(shown("A1:A2"), "a|b|c|d|e|f");
  EXPECT_EQ(shown("D1:F2"), "a|b|c|d|e|f");
}

TEST_F(TextToColumnsTest, TabIsTheDefaultAndABlankSourceEmptiesItsDestination) {
  ASSERT_EQ(set("A1", "a b\tc"), "ok");
  ASSERT_EQ(set("C2", "old"), "ok");
  EXPECT_EQ(run("data.textToColumns", R"({"range":"A1:A2","destination":"C1"})"), "null");
  EXPECT_EQ(inputs("C1:D2"), "a b|c|-|-");
}

TEST_F(TextToColumnsTest, BadPositionsAndPartsPastTheSheetEdgeAreRefused) {
  ASSERT_EQ(set("A1", "abcdefghij"), "ok");
  ASSERT_EQ(set("XFC1", "keep"), "ok");
  EXPECT_EQ(run("data.textToColumns", R"({"range":"A1","fixedWidths":[7,3]})"),
            "error: invalid parameters for `data.textToColumns`: fixedWidths must be break positions in "
            "ascending order");
  EXPECT_EQ(run("data.textToColumns", R"({"range":"A1","fixedWidths":[3],"destination":"XFD1"})"),
            "error: invalid parameters for `data.textToColumns`: the parts of row 1 would reach past the "
            "sheet's last column");
  EXPECT_EQ(
      run("data.textToColumns", R"({"range":"A1:A2","destination":"A1048576"})"),
      "error: invalid parameters for `data.textToColumns`: the parts would reach past the sheet's last row");
  EXPECT_EQ(inputs("A1"), "abcdefghij");
  EXPECT_EQ(run("data.textToColumns", R"({"range":"A1","fixedWidths":[3,7]})"), "null");
  EXPECT_EQ(shown("A1:C1"), "abc|defg|hij");
}

}  // namespace
}  // namespace tabloom::engine::data_test
