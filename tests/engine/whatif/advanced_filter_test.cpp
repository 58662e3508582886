// The advanced filter: criteria operators against numbers, texts and
// blanks, wildcards, and protection and stopping. Filtering in place and
// copying, computed criteria, unique records and the refusals are in
// advanced_filter.cases.
#include <gtest/gtest.h>

#include "engine/progress.h"
#include "engine/whatif/advanced_filter.h"
#include "whatif_fixture.h"

namespace tabloom::engine::whatif_test {
namespace {

// Checks the advanced filter on two levels. The matcher and the operator splitter are called
// directly with a cell value, its displayed text and a criterion, with no workbook involved. The
// command is then run on a small list under sheet protection and with a stop already requested,
// where the error text and the document's revision tell whether it was refused.
core::Value num_v(double x) { return core::Value::number(x); }
core::Value text_v(std::string_view s) { return core::Value::text(s); }

TEST(AdvancedFilterCriteria, OperatorsAgainstCells) {
  struct Case {
    core::Value cell;
    std::string shown;
    core::Value criterion;
    bool expected;
  };
  // A default value stands for a blank, both as a cell and as a criterion; a blank criterion
  // matches anything.
  const core::Value empty;
  // With no operator a text criterion matches beginnings and ignores case, so "east" takes
  // "Eastern" while "=East" needs the whole text. A numeric criterion takes only numbers, yet
  // "=100" takes the number and the text. Under ">" a text ranks above a number: the text "20"
  // passes ">100", the number 20 fails. Date operands are compared as serial numbers: 1/1/2024 is
  // 45292, so 45306 passes and 45000 fails. A blank passes "=" and "<>100" but fails "<>" and
  // ">100".
  const std::vector<Case> cases = {
      {text_v("East"), "East", text_v("=East"), true},
      {text_v("Eastern"), "Eastern", text_v("=East"), false},
      {text_v("Eastern"), "Eastern", text_v("east"), true},
      {text_v("abc"), "abc", text_v("a*"), true},
      {text_v("abc"), "abc", text_v("=a*"), true},
      {text_v("xabc"), "xabc", text_v("a*"), false},
      {text_v("abc"), "abc", text_v("=a?c"), true},
      {text_v("abcd"), "abcd", text_v("=a?c"), false},
      {text_v("a*c"), "a*c", text_v("=a~*c"), true},
      {text_v("abc"), "abc", text_v("=a~*c"), false},
      {num_v(100), "100", num_v(100), true},
      {num_v(100.0000000000001), "100", num_v(100), true},
      {text_v("100"), "100", num_v(100), false},
      {num_v(100), "100", text_v("=100"), true},
      {text_v("100"), "100", text_v("=100"), true},
      {empty, "", text_v(">100"), false},
      {text_v("abc"), "abc", text_v(">100"), true},
      {text_v("20"), "20", text_v(">100"), true},
      {num_v(20), "20", text_v(">100"), false},
      {num_v(150), "150", text_v(">100"), true},
      {num_v(100), "100", text_v(">=100"), true},
      {num_v(100), "100", text_v("<100"), false},
      {num_v(99), "99", text_v("<=100"), true},
      {empty, "", text_v("<>100"), true},
      {num_v(100), "100", text_v("<>100"), false},
      {text_v("x"), "x", text_v("<>"), true},
      {empty, "", text_v("<>"), false},
      {empty, "", text_v("="), true},
      {text_v("x"), "x", text_v("="), false},
      {num_v(5), "5", text_v("5"), true},  // begins, with a number
      {empty, "", text_v("5"), false},
      {text_v("5a"), "5a", text_v("5"), true},  // a text that begins with the operand
      {core::Value::boolean(true), "TRUE", core::Value::boolean(true), true},
      {text_v("TRUE"), "TRUE", core::Value::boolean(true), false},
      {core::Value::error(core::CellError::NA), "#N/A", core::Value::error(core::CellError::NA), true},
      {text_v("anything"), "anything", empty, true},
      {text_v("1/15/2024"), "1/15/2024", text_v(">1/1/2024"), true},
      {num_v(45306), "1/15/2024", text_v(">1/1/2024"), true},
      {num_v(45000), "3/15/2023", text_v(">1/1/2024"), false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(filter_criterion_matches(c.cell, c.shown, c.criterion), c.expected)
        << c.shown << " against " << (c.criterion.is_text() ? std::string(c.criterion.text_value()) : "a value");
  }
  // The two-character operator has to win over a bare "<", which would leave ">x" as the operand.
  // A blank after the operator belongs to the operand, and a text with no operator comes back
  // under the word "begins".
  EXPECT_EQ(split_criterion_operator("<>x"), (std::pair<std::string_view, std::string_view>{"<>", "x"}));
  EXPECT_EQ(split_criterion_operator("= a"), (std::pair<std::string_view, std::string_view>{"=", " a"}));
  EXPECT_EQ(split_criterion_operator("abc"), (std::pair<std::string_view, std::string_view>{"begins", "abc"}));
}

class AdvancedFilter : public WhatIfFixture {
 protected:
  // A1:C10: Region, Sales, Rep.
  void list() {
    const char* rows[][3] = {{"Region", "Sales", "Rep"},   {"East", "150", "Ann"},  {"Eastern", "90", "Bob"},
                             {"West", "20", "Cy"},         {"east", "300", "Di"},   {"North", "500", "Ed"},
                             {"West", "", "Flo"},          {"South", "101", "Gus"}, {"EAST", "150", "ann"},
                             {"Northwest", "5", "Hal"}};
    for (int r = 0; r < 10; ++r) {
      for (int c = 0; c < 3; ++c) {
        // Empty strings are skipped, so B7, the sales of the second West row, is never set. Row
        // and column become an address this way: r = 1, c = 1 gives B2, which receives "150".
        if (*rows[r][c] != 0) set(core::column_letters(c) + std::to_string(r + 1), rows[r][c]);
      }
    }
  }
};

TEST_F(AdvancedFilter, ProtectionAndStopping) {
  list();
  set("H1", "Region");
  set("H2", "East");
  // Plain protection refuses filtering in place; protection that grants autofilter lets the same
  // call through. The sheet is unprotected in between so that the second protection starts from a
  // clean state.
  ASSERT_TRUE(run("review.protectSheet", "{}").ok());
  EXPECT_NE(error("data.advancedFilter", R"({"range": "A1:C10", "criteria": "H1:H2"})").find("protected"),
            std::string::npos);
  ASSERT_TRUE(run("review.unprotectSheet", "{}").ok());
  ASSERT_TRUE(run("review.protectSheet", R"({"autofilter": true})").ok());
  EXPECT_EQ(error("data.advancedFilter", R"({"range": "A1:C10", "criteria": "H1:H2"})"), "<ok>");
  ASSERT_TRUE(run("review.unprotectSheet", "{}").ok());
  auto sink = std::make_shared<StopFlagSink>();
  // The stop is requested before the command starts, so the outcome does not depend on timing.
  sink->request_stop();
  engine.progress = sink;
  const std::uint64_t revision = doc().revision;
  EXPECT_NE(error("data.advancedFilter", R"({"range": "A1:C10", "criteria": "H1:H2", "copyTo": "K1"})").find("stopped"),
            std::string::npos);
  // Copying to K1 would write cells; an unchanged revision shows that nothing was committed before
  // the stop.
  EXPECT_EQ(doc().revision, revision);
}

}  // namespace
}  // namespace tabloom::engine::whatif_test
