// MDETERM and MINVERSE beyond the cases of cases/math2_matrix.txt: a tiny
// determinant left unrounded, and inverses compared member by member within
// a tolerance.
#include <cmath>

#include "calc_test_util.h"
#include "case_workbooks.h"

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

TEST(Math2MatrixTest, TinyDeterminantsAreNotRounded) {
  const model::Workbook wb = *case_workbook("matrix_cells");
  const Value tiny = eval_at(wb, "=MDETERM({1E-160,0;0,1E-160})");
  ASSERT_TRUE(tiny.is_number());
  EXPECT_EQ(tiny.number_value(), 1e-160 * 1e-160);
}

TEST(Math2MatrixTest, InversesWithinRounding) {
  const model::Workbook wb = *case_workbook("matrix_cells");
  expect_near_array(eval_at(wb, "=MINVERSE({4,7;2,6})"), {{0.6, -0.7}, {-0.2, 0.4}});
  expect_near_array(eval_at(wb, "=MINVERSE({1,2,3;0,1,4;5,6,0})"), {{-24, 18, 5}, {20, -15, -4}, {-5, 4, 1}});
  // The entry that should be 0 comes out near 7e-18 and is cleaned to 0.
  const Value cleaned = eval_at(wb, "=MINVERSE({1.3,0.6,1.3;0.2,3,0.6;0.2,0.3,0.6})");
  ASSERT_TRUE(cleaned.is_array());
  EXPECT_EQ(*cleaned.array_value().get(1, 0), num(0));
  expect_near_array(cleaned, {{1.1538461538461537, 0.021367521367521347, -2.5213675213675217},
                              {0, 0.3703703703703704, -0.3703703703703704},
                              {-0.3846153846153847, -0.19230769230769232, 2.6923076923076925}});
}

}  // namespace
}  // namespace math2_matrix_test
}  // namespace tabloom::calc
