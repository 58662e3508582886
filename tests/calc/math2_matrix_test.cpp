// MMULT, MDETERM, MINVERSE and MUNIT through formulas with the real
// function registry.
#include <cmath>

#include "calc_test_util.h"

namespace tabloom::calc {
namespace math2_matrix_test {
namespace {

using namespace testing;

// Every member of `got` within a relative 1e-15 (absolute near 0) of `want`.
void expect_near_array(const Value& got, std::initializer_list<std::initializer_list<double>> want) {
  ASSERT_TRUE(got.is_array()) << show(got);
  const core::Array& a = got.array_value();
  ASSERT_EQ(a.rows(), want.size());
  std::size_t r = 0;
  for (const auto& row : want) {
    ASSERT_EQ(a.cols(), row.size());
    std::size_t c = 0;
    for (double x : row) {
      const Value* v = a.get(r, c);
      ASSERT_TRUE(v->is_number()) << show(got);
      EXPECT_NEAR(v->number_value(), x, 1e-15 * std::max(1.0, std::fabs(x))) << r << "," << c;
      ++c;
    }
    ++r;
  }
}

const Value kNum = err(CellError::Num);
const Value kVal = err(CellError::Value);

model::Workbook sheet_with_blank_and_error() {
  model::Workbook wb = workbook_with_sheets({"Sheet1"});
  put(wb, 0, "A1", num(1));
  put(wb, 0, "B1", num(2));
  put(wb, 0, "A2", num(3));  // B2 blank
  put(wb, 0, "C1", num(1));
  put(wb, 0, "C2", err(CellError::Ref));
  put(wb, 0, "D1", txt("1"));
  return wb;
}

TEST(Math2MatrixTest, Mmult) {
  const model::Workbook wb = sheet_with_blank_and_error();
  expect_formula_cases(wb, {
                       {"=MMULT({1,2;3,4},{5;6})", arr({{num(17)}, {num(39)}})},
                       {"=MMULT({1,2;3,4},{1,0;0,1})", arr({{num(1), num(2)}, {num(3), num(4)}})},
                       {"=MMULT({1;2},{3,4})", arr({{num(3), num(4)}, {num(6), num(8)}})},
                       {"=MMULT(2,3)", arr({{num(6)}})},
                       {"=MMULT({1,2},{1,2})", kVal},
                       {"=MMULT(A1:B2,{1;1})", kVal},  // a blank member
                       {"=MMULT(C1:C2,1)", err(CellError::Ref)},
                       {"=MMULT(D1,1)", kVal},  // text, even numeric text
                       {"=MMULT({TRUE},1)", kVal},
                       {"=MMULT(A1:B2,C1:C2)", kVal},  // the first argument's failure wins
                       {"=MMULT({1,2},C1:C2)", err(CellError::Ref)},
                       // An overflowing entry is #NUM! in its own cell only.
                       {"=MMULT({1E308,1;1,1},{10;1})", arr({{kNum}, {num(11)}})},
                   });
}

TEST(Math2MatrixTest, Mdeterm) {
  const model::Workbook wb = sheet_with_blank_and_error();
  expect_formula_cases(wb, {
                       {"=MDETERM({1,2;3,4})", num(-2)},
                       {"=MDETERM({1,2;2,4})", num(0)},
                       {"=MDETERM({0,1;1,0})", num(-1)},
                       {"=MDETERM({5})", num(5)},
                       {"=MDETERM(7)", num(7)},
                       {"=MDETERM({6,1,1;4,-2,5;2,8,7})", num(-306)},
                       // Elimination leaves binary noise that the 15-digit rounding removes.
                       {"=MDETERM({1,3,8,5;1,3,6,1;1,1,1,0;7,3,10,2})", num(88)},
                       {"=MDETERM({0.1,0.2;0.3,0.4})", num(-0.02)},
                       {"=MDETERM({1,2})", kVal},
                       {"=MDETERM(A1:B2)", kVal},
                       {"=MDETERM(C1:C2)", err(CellError::Ref)},  // members are read before the shape
                       {"=MDETERM({1E200,0;0,1E200})", kNum},
                   });
  // Tiny determinants are not rounded.
  const Value tiny = eval_at(wb, "=MDETERM({1E-160,0;0,1E-160})");
  ASSERT_TRUE(tiny.is_number());
  EXPECT_EQ(tiny.number_value(), 1e-160 * 1e-160);
}

TEST(Math2MatrixTest, Minverse) {
  const model::Workbook wb = sheet_with_blank_and_error();
  expect_near_array(eval_at(wb, "=MINVERSE({4,7;2,6})"), {{0.6, -0.7}, {-0.2, 0.4}});
  expect_near_array(eval_at(wb, "=MINVERSE({1,2,3;0,1,4;5,6,0})"), {{-24, 18, 5}, {20, -15, -4}, {-5, 4, 1}});
  // The entry that should be 0 comes out near 7e-18 and is cleaned to 0.
  const Value cleaned = eval_at(wb, "=MINVERSE({1.3,0.6,1.3;0.2,3,0.6;0.2,0.3,0.6})");
  ASSERT_TRUE(cleaned.is_array());
  EXPECT_EQ(*cleaned.array_value().get(1, 0), num(0));
  expect_near_array(cleaned, {{1.1538461538461537, 0.021367521367521347, -2.5213675213675217},
                              {0, 0.3703703703703704, -0.3703703703703704},
                              {-0.3846153846153847, -0.19230769230769232, 2.6923076923076925}});
  expect_formula_cases(wb, {
                       {"=MINVERSE({0,1;1,0})", arr({{num(0), num(1)}, {num(1), num(0)}})},
                       {"=MINVERSE(4)", arr({{num(0.25)}})},
                       {"=MINVERSE({1,2;2,4})", kNum},
                       {"=MINVERSE({1,1;1,1.0000000000000002})", kNum},  // a pivot within 1e-15 of the scale
                       {"=MINVERSE(0)", kNum},
                       {"=MINVERSE({1,2,3})", kVal},
                       {"=MINVERSE(A1:B2)", kVal},
                       {"=MINVERSE(C1:C2)", err(CellError::Ref)},
                   });
}

TEST(Math2MatrixTest, Munit) {
  const model::Workbook wb = workbook_with_sheets({"Sheet1"});
  expect_formula_cases(wb, {
                       {"=MUNIT(3)",
                        arr({{num(1), num(0), num(0)}, {num(0), num(1), num(0)}, {num(0), num(0), num(1)}})},
                       {"=MUNIT(2.9)", arr({{num(1), num(0)}, {num(0), num(1)}})},
                       {"=MUNIT(1)", arr({{num(1)}})},
                       {"=MUNIT(0)", kVal},
                       {"=MUNIT(-2)", kVal},
                       {"=MUNIT(3163)", kNum},
                       {"=MUNIT(\"x\")", kVal},
                   });
}

}  // namespace
}  // namespace math2_matrix_test
}  // namespace tabloom::calc
