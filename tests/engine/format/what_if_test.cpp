// What-if evaluation: answers for given inputs on copies, the document left
// as it was, formulas replaced only in the copy, missing sheets, spills,
// and questions that stay independent of each other.
#include "engine/format/what_if.h"

#include <gtest/gtest.h>

#include "engine/document.h"
#include "format_fixture.h"

namespace tabloom::engine::format_test {
namespace {

using core::Value;

class WhatIfTest : public FormatFixture {
 protected:
  void set(std::string_view cell, std::string_view input) {
    ASSERT_TRUE(
        run("cell.set", R"({"cell":")" + std::string(cell) + R"(","input":")" + std::string(input) + "\"}")
            .ok());
  }
  double num(const Value& v) { return v.is_number() ? v.number_value() : -1e300; }
};

TEST_F(WhatIfTest, AnswersWithoutChangingTheDocument) {
  set("A1", "2");
  set("B1", "=A1*10");
  set("C1", "=B1+1");
  set("D1", "=SEQUENCE(A1)");
  const WorkbookRef before = doc().workbook;
  const WhatIfContext ctx = WhatIfContext::from_document(doc());
  const WhatIfInput in[] = {{0, 0, 0, Value::number(3)}};
  const WhatIfOutput out[] = {{0, 0, 2}, {0, 0, 0}, {0, 2, 3}, {9, 0, 0}};
  const std::vector<Value> v = evaluate_with_inputs(ctx, in, out);
  ASSERT_EQ(v.size(), 4u);
  EXPECT_EQ(num(v[0]), 31);
  EXPECT_EQ(num(v[1]), 3);
  EXPECT_EQ(num(v[2]), 3);  // spilled into D3
  EXPECT_TRUE(v[3].is_empty());
  EXPECT_EQ(doc().workbook, before);
  EXPECT_EQ(num(sheet().value_at(0, 2)), 21);
  EXPECT_TRUE(sheet().value_at(2, 3).is_empty());
}

TEST_F(WhatIfTest, ReplacedFormulaIsAConstantOnlyInItsOwnQuestion) {
  set("A1", "2");
  set("B1", "=A1*10");
  set("C1", "=B1+1");
  const WhatIfContext ctx = WhatIfContext::from_document(doc());
  // First question: B1's formula replaced by a constant.
  const WhatIfInput replace[] = {{0, 0, 1, Value::number(100)}};
  const WhatIfOutput out[] = {{0, 0, 2}, {0, 0, 1}};
  std::vector<Value> v = evaluate_with_inputs(ctx, replace, out);
  EXPECT_EQ(num(v[0]), 101);
  // Second question: B1 still follows A1.
  const WhatIfInput change_a[] = {{0, 0, 0, Value::number(5)}};
  v = evaluate_with_inputs(ctx, change_a, out);
  EXPECT_EQ(num(v[0]), 51);
  EXPECT_EQ(num(v[1]), 50);
  // A missing sheet's input is skipped.
  const WhatIfInput missing[] = {{4, 0, 0, Value::number(9)}};
  v = evaluate_with_inputs(ctx, missing, out);
  EXPECT_EQ(num(v[0]), 21);
  ASSERT_TRUE(sheet().cell(at("B1"))->has_formula());
}

}  // namespace
}  // namespace tabloom::engine::format_test
