// Consolidation: the functions, and the limits that need sources built by
// count or directly. By position, by labels and clearing of positions
// without a result are in consolidate.cases.
#include <gtest/gtest.h>

#include "engine/whatif/consolidate.h"
#include "whatif_fixture.h"

namespace tabloom::engine::whatif_test {
namespace {

// Feeds the accumulator values directly to check each function's result, then runs the command
// against its limits on source count, source cells and result size. Large sources are mostly blank
// ranges, and the widest result block comes from labels written straight into a copy of the
// workbook, which is then swapped in. Refusals are recognised by a part of the error text.
class Consolidate : public WhatIfFixture {};

TEST(ConsolidateAccumulator, Functions) {
  // Two texts and a blank: the count is 2 because the blank is not counted. With no numbers the
  // average has nothing to divide by and gives #DIV/0!, while max and product fall back to 0.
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
  // The error value raises the count to 4 but leaves the number count at 3, and it does not spoil
  // the sum: 3 - 2 + 5 = 6, average 6 / 3 = 2.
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
  // The sum of 2e308 is beyond the largest double, about 1.8e308, so it must become #NUM! and not
  // an infinite number.
  huge.add(core::Value::number(1e308));
  huge.add(core::Value::number(1e308));
  EXPECT_EQ(huge.finish("sum"), core::Value::error(core::CellError::Num));
}

TEST_F(Consolidate, RefusesAndLimits) {
  struct Case {
    const char* params;
    const char* message;
  };
  // The cell limit is 5,000,000 over all sources together: A1:E1000001 has 5,000,005 cells, and
  // the last case adds 2,000,000 + 3,000,000 + 1. The trailing semicolon leaves an empty second
  // range, hence the empty name in the message.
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
  // Cuts the last `,"A1"`, leaving 255 sources, the most that are accepted.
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
  // L1 and N3002 complete the two small blocks: the first source has one column label, the second
  // one row label. Each axis so gets 2,500 + 1 labels, and 2,501 × 2,501 = 6,255,001 cells exceed
  // the limit.
  labels->set_cell(0, 11, model::Cell::from_value(core::Value::text("c-first")));
  labels->set_cell(3001, 13, model::Cell::from_value(core::Value::text("r-first")));
  for (std::uint32_t i = 0; i < 2500; ++i) {
    labels->set_cell(i + 1, 10, model::Cell::from_value(core::Value::text("r" + std::to_string(i))));
    labels->set_cell(3000, 14 + i, model::Cell::from_value(core::Value::text("c" + std::to_string(i))));
  }
  doc().workbook = make_workbook_ref(std::move(wb));
  // Row 3001 holds the column labels from column index 14 to 14 + 2499 = 2513; row 3002 is the
  // single data row.
  const std::string second = "N3001:" + core::column_letters(14 + 2499) + "3002";
  const std::string message = error("data.consolidate", R"({"sources": ["K1:L2501", ")" + second +
                                                            R"("], "destination": "A1", "topRow": true, "leftColumn": true})");
  EXPECT_NE(message.find("at most 5,000,000"), std::string::npos) << message;
  // The refusal comes before any cell of the destination is written.
  EXPECT_TRUE(value("B2").is_empty());
}

}  // namespace
}  // namespace tabloom::engine::whatif_test
