// The advanced filter: criteria operators against numbers, texts and
// blanks, wildcards, computed criteria shifted per row, unique records,
// filtering in place and copying, and the refusals.
#include <gtest/gtest.h>

#include "engine/progress.h"
#include "engine/whatif/advanced_filter.h"
#include "whatif_fixture.h"

namespace tabloom::engine::whatif_test {
namespace {

core::Value num_v(double x) { return core::Value::number(x); }
core::Value text_v(std::string_view s) { return core::Value::text(s); }

TEST(AdvancedFilterCriteria, OperatorsAgainstCells) {
  struct Case {
    core::Value cell;
    std::string shown;
    core::Value criterion;
    bool expected;
  };
  const core::Value empty;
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
        if (*rows[r][c] != 0) set(core::column_letters(c) + std::to_string(r + 1), rows[r][c]);
      }
    }
  }
  std::string hidden_rows() {
    std::string out;
    for (std::uint32_t r = 1; r <= 9; ++r) {
      if (sheet().row_hidden(r)) out += std::to_string(r + 1) + " ";
    }
    return out;
  }
};

TEST_F(AdvancedFilter, InPlaceRowsOrColumnsAnd) {
  list();
  set("H1", "Region");
  set("I1", "Sales");
  set("H2", "East");
  set("I2", ">100");
  set("H3", "West");
  const JsonValue r = ok("data.advancedFilter", R"({"range": "A1:C10", "criteria": "H1:I3"})");
  EXPECT_EQ(core::json::to_string(r), R"({"hiddenRows":4,"matched":5})");
  EXPECT_EQ(hidden_rows(), "3 6 8 10 ");
  // A second run with other criteria shows rows the first one hid.
  set("H2", "North");
  set("I2", "");
  set("H3", "");
  ok("data.advancedFilter", R"({"range": "A1:C10", "criteria": "H1:I2"})");
  EXPECT_EQ(hidden_rows(), "2 3 4 5 7 8 9 ");
  // Labels only: every row is kept.
  ok("data.advancedFilter", R"({"range": "A1:C10", "criteria": "H1:I1"})");
  EXPECT_EQ(hidden_rows(), "");
}

TEST_F(AdvancedFilter, ComputedCriteriaShiftPerRow) {
  list();
  set("H2", "=B2>AVERAGE($B$2:$B$10)");  // written for the first data row
  const JsonValue r = ok("data.advancedFilter", R"({"criteria": "H1:H2", "copyTo": "K1"})");
  // Average of 150, 90, 20, 300, 500, 101, 150, 5 (the blank is skipped) = 164.5.
  EXPECT_EQ(core::json::to_string(r), R"({"matched":2,"range":"K1:M3"})");
  EXPECT_EQ(shown("K1"), "Region");
  EXPECT_EQ(shown("K2"), "east");
  EXPECT_EQ(shown("K3"), "North");
  EXPECT_EQ(num("L3"), 500);
  EXPECT_EQ(hidden_rows(), "");
}

TEST_F(AdvancedFilter, UniqueRecords) {
  set("A1", "Fruit");
  set("A2", "Apple");
  set("A3", "APPLE");
  set("A4", "'Apple ");
  set("A5", "Pear");
  set("A6", "apple");
  set("E1", "Fruit");
  const JsonValue r = ok("data.advancedFilter", R"({"range": "A1:A6", "criteria": "E1", "unique": true, "copyTo": "G1"})");
  EXPECT_EQ(core::json::to_string(r), R"({"matched":3,"range":"G1:G4"})");
  EXPECT_EQ(shown("G2"), "Apple");
  EXPECT_EQ(shown("G3"), "Apple ");
  EXPECT_EQ(shown("G4"), "Pear");
}

TEST_F(AdvancedFilter, CopyClearsOnlyWithOverwrite) {
  list();
  set("H1", "Sales");
  set("H2", ">100");
  set("M9", "precious");
  EXPECT_EQ(error("data.advancedFilter", R"({"range": "A1:C10", "criteria": "H1:H2", "copyTo": "K1"})"),
            "The extract range K1:M10 already holds data; pass overwrite: true to replace it.");
  EXPECT_EQ(shown("M9"), "precious");
  const JsonValue r =
      ok("data.advancedFilter", R"({"range": "A1:C10", "criteria": "H1:H2", "copyTo": "K1", "overwrite": true})");
  EXPECT_EQ(core::json::to_string(r), R"({"matched":5,"range":"K1:M6"})");
  EXPECT_TRUE(value("M9").is_empty());
  EXPECT_EQ(num("L6"), 150);
  EXPECT_FALSE(has_formula("L6"));
}

TEST_F(AdvancedFilter, Refusals) {
  list();
  add_sheet("Other");
  set("H1", "Regoin");
  set("H2", "East");
  set("J1", "Region");
  set("J2", "East");
  struct Case {
    const char* params;
    const char* message;
  };
  const Case cases[] = {
      {R"({"range": "A1:C10", "criteria": "H1:H2"})", "The criteria label `regoin` doesn't match a column of the list."},
      {R"({"range": "A1:C10"})", "missing `criteria`"},
      {R"({"range": "A1:C10", "criteria": "J1:J2", "copyTo": "B5"})", "The extract range can't overlap the list range."},
      {R"({"range": "A1:C10", "criteria": "J1:J2", "copyTo": "I1"})",
       "The extract range can't overlap the criteria range."},
      {R"({"range": "A1:C10", "criteria": "A1:AMK2"})", "the criteria range is too large"},
      {R"({"range": "A1:C10", "criteria": "J1:J10001"})", "the criteria range is too large"},
      {R"({"range": "A1:Z2000000", "criteria": "J1:J2"})", "not a range"},
      {R"({"range": "A1:ZZ1000000", "criteria": "J1:J2"})", "the list range is too large"},
  };
  for (const Case& c : cases) {
    EXPECT_NE(error("data.advancedFilter", c.params).find(c.message), std::string::npos) << c.params;
  }
  // The same address on another sheet is accepted; 1,024 × 10,000 criteria are read.
  EXPECT_EQ(error("data.advancedFilter", R"({"range": "A1:C10", "criteria": "J1:J2", "copyTo": "Other!B5"})"), "<ok>");
  EXPECT_EQ(error("data.advancedFilter", R"({"range": "A1:C10", "criteria": "J1:AMM10000"})"), "<ok>");
}

TEST_F(AdvancedFilter, ProtectionAndStopping) {
  list();
  set("H1", "Region");
  set("H2", "East");
  ASSERT_TRUE(run("review.protectSheet", "{}").ok());
  EXPECT_NE(error("data.advancedFilter", R"({"range": "A1:C10", "criteria": "H1:H2"})").find("protected"),
            std::string::npos);
  ASSERT_TRUE(run("review.unprotectSheet", "{}").ok());
  ASSERT_TRUE(run("review.protectSheet", R"({"autofilter": true})").ok());
  EXPECT_EQ(error("data.advancedFilter", R"({"range": "A1:C10", "criteria": "H1:H2"})"), "<ok>");
  ASSERT_TRUE(run("review.unprotectSheet", "{}").ok());
  auto sink = std::make_shared<StopFlagSink>();
  sink->request_stop();
  engine.progress = sink;
  const std::uint64_t revision = doc().revision;
  EXPECT_NE(error("data.advancedFilter", R"({"range": "A1:C10", "criteria": "H1:H2", "copyTo": "K1"})").find("stopped"),
            std::string::npos);
  EXPECT_EQ(doc().revision, revision);
}

}  // namespace
}  // namespace tabloom::engine::whatif_test
