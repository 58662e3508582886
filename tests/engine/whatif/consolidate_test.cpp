// Consolidation by position and by labels, the functions, clearing of
// positions without a result, and the limits.
#include <gtest/gtest.h>

#include "engine/whatif/consolidate.h"
#include "whatif_fixture.h"

namespace tabloom::engine::whatif_test {
namespace {

class Consolidate : public WhatIfFixture {
 protected:
  void fill(std::string_view sheet_name, const std::vector<std::vector<std::string>>& rows) {
    for (std::size_t r = 0; r < rows.size(); ++r) {
      for (std::size_t c = 0; c < rows[r].size(); ++c) {
        if (rows[r][c].empty()) continue;
        set(core::column_letters(static_cast<std::uint32_t>(c)) + std::to_string(r + 1), rows[r][c], sheet_name);
      }
    }
  }
};

TEST(ConsolidateAccumulator, Functions) {
  ConsolidateAcc texts;
  texts.add(core::Value::text("a"));
  texts.add(core::Value::text("b"));
  texts.add(core::Value());
  EXPECT_EQ(texts.finish("average"), core::Value::error(core::CellError::Div0));
  EXPECT_EQ(texts.finish("count"), core::Value::number(2));
  EXPECT_EQ(texts.finish("max"), core::Value::number(0));
  EXPECT_EQ(texts.finish("product"), core::Value::number(0));
  ConsolidateAcc mixed;
  for (double x : {3.0, -2.0, 5.0}) mixed.add(core::Value::number(x));
  mixed.add(core::Value::error(core::CellError::NA));
  struct Case {
    const char* function;
    double expected;
  };
  for (const Case c : {Case{"sum", 6}, Case{"count", 4}, Case{"countNums", 3}, Case{"countnums", 3},
                       Case{"average", 2}, Case{"max", 5}, Case{"min", -2}, Case{"product", -30}}) {
    EXPECT_EQ(mixed.finish(c.function), core::Value::number(c.expected)) << c.function;
  }
  ConsolidateAcc huge;
  huge.add(core::Value::number(1e308));
  huge.add(core::Value::number(1e308));
  EXPECT_EQ(huge.finish("sum"), core::Value::error(core::CellError::Num));
}

TEST_F(Consolidate, ByPosition) {
  add_sheet("S3");
  add_sheet("S2");
  fill("S2", {{"1", "2", "3"}, {"4", "5", "6"}, {"7", "8", "9"}});
  fill("S3", {{"10", "20", "30"}, {"1", "1", "1"}, {"", "", ""}, {"5", "'x", "5"}, {"1", "2", "3"}});
  set("E1", "stale");
  set("B4", "old");
  const JsonValue r = ok("data.consolidate", R"({"sources": ["S2!A1:C3", "S3!A1:C5"], "destination": "A1"})");
  EXPECT_EQ(core::json::to_string(r), R"({"columns":3,"range":"A1:C5","rows":5})");
  EXPECT_EQ(num("A1"), 11);
  EXPECT_EQ(num("C2"), 7);
  EXPECT_EQ(num("C3"), 9);
  EXPECT_EQ(num("B4"), 0);  // a text alone sums to 0
  EXPECT_EQ(num("A5"), 1);
  EXPECT_EQ(shown("E1"), "stale");
  // Positions with nothing to combine are emptied.
  set("A1", "9", "S2");
  set("B6", "keep");
  ok("data.consolidate", R"({"sources": "S2!A1:A1;S2!A1:A1", "destination": "A1", "function": "count"})");
  EXPECT_EQ(num("A1"), 2);
  EXPECT_EQ(shown("B6"), "keep");
}

TEST_F(Consolidate, ByLabels) {
  add_sheet("East");
  add_sheet("West");
  fill("West", {{"", "Q1", "Q2"}, {"North", "1", "2"}, {"South", "3", "4"}});
  fill("East", {{"", "q2", "Q3"}, {"north ", "10", "20"}, {"Mid", "5", ""}, {"", "7", "7"}});
  const JsonValue r = ok("data.consolidate",
                         R"({"sources": ["West!A1:C3", "East!A1:C4"], "destination": "F2", "topRow": true,
                             "leftColumn": true, "function": "max"})");
  EXPECT_EQ(core::json::to_string(r), R"({"columns":3,"range":"F2:I5","rows":3})");
  const char* expected[4][4] = {{"<empty>", "Q1", "Q2", "Q3"},
                                {"North", "1.0", "10.0", "20.0"},
                                {"South", "3.0", "4.0", "<empty>"},
                                {"Mid", "<empty>", "5.0", "<empty>"}};
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) {
      const std::string a1 = core::column_letters(5 + j) + std::to_string(2 + i);
      EXPECT_EQ(shown(a1), expected[i][j]) << a1;
    }
  }
}

TEST_F(Consolidate, RefusesAndLimits) {
  struct Case {
    const char* params;
    const char* message;
  };
  const Case cases[] = {
      {R"({"sources": ["A1:B2"], "function": "Sum"})", "unknown function `Sum`"},
      {R"({"sources": []})", "give at least one source range in `sources`"},
      {R"({"sources": [1, 2]})", "give at least one source range in `sources`"},
      {R"({"sources": "A1:B2;"})", "not a range: ``"},
      {R"({"sources": ["A1:B2"], "destination": "A1048576", "topRow": true})",
       "The consolidated data doesn't fit below and right of the destination."},
      {R"({"sources": ["A1:E1000001"]})", "the sources are too large"},
      {R"({"sources": ["A1:B1000000", "C1:E1000000", "F1"]})", "the sources are too large"},
  };
  for (const Case& c : cases) EXPECT_NE(error("data.consolidate", c.params).find(c.message), std::string::npos) << c.params;
  std::string many = "[";
  for (int i = 0; i < 256; ++i) many += std::string(i ? "," : "") + "\"A1\"";
  EXPECT_NE(error("data.consolidate", "{\"sources\": " + many + "], \"destination\": \"C1\"}").find("too many sources"),
            std::string::npos);
  many.erase(many.rfind(','));
  EXPECT_EQ(error("data.consolidate", "{\"sources\": " + many + "], \"destination\": \"C1\"}"), "<ok>");
  // 5,000,000 source cells are read.
  set("A1", "2");
  EXPECT_EQ(error("data.consolidate", R"({"sources": ["A1:E1000000"], "destination": "G1", "function": "count"})"),
            "<ok>");
  EXPECT_EQ(num("G1"), 1);
}

TEST_F(Consolidate, RefusesAResultBlockTooLarge) {
  // One source brings 2,500 row labels, another 2,500 column labels: a block
  // of 2,501 by 2,501 cells from about 10,000 source cells.
  model::Workbook wb = book();
  model::Sheet* labels = wb.sheet_mut(0);
  labels->set_cell(0, 11, model::Cell::from_value(core::Value::text("c-first")));
  labels->set_cell(3001, 13, model::Cell::from_value(core::Value::text("r-first")));
  for (std::uint32_t i = 0; i < 2500; ++i) {
    labels->set_cell(i + 1, 10, model::Cell::from_value(core::Value::text("r" + std::to_string(i))));
    labels->set_cell(3000, 14 + i, model::Cell::from_value(core::Value::text("c" + std::to_string(i))));
  }
  doc().workbook = make_workbook_ref(std::move(wb));
  const std::string second = "N3001:" + core::column_letters(14 + 2499) + "3002";
  const std::string message = error("data.consolidate", R"({"sources": ["K1:L2501", ")" + second +
                                                            R"("], "destination": "A1", "topRow": true, "leftColumn": true})");
  EXPECT_NE(message.find("at most 5,000,000"), std::string::npos) << message;
  EXPECT_TRUE(value("B2").is_empty());
}

}  // namespace
}  // namespace tabloom::engine::whatif_test
