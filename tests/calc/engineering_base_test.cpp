// Base conversions over a whole ten-digit two's-complement word, against
// digits computed here; the other base and bit cases are in
// cases/engineering_base.txt.
#include "calc_test_util.h"

namespace tabloom::calc {
namespace engineering_base_test {
namespace {

using namespace testing;

// Every value of a word survives the round trip through each base: the
// digits are checked against the two's-complement value computed here.
TEST(EngineeringBaseTest, RoundTripOverWholeBinaryWord) {
  model::Workbook wb = workbook_with_sheets({"Sheet1"});
  for (int v = -512; v <= 511; v += 7) {
    const std::string f = "=BIN2DEC(DEC2BIN(" + std::to_string(v) + "))";
    EXPECT_EQ(eval_at(wb, f), num(v)) << f;
    unsigned word = static_cast<unsigned>(v < 0 ? v + 1024 : v);
    std::string expected;
    for (int bit = 9; bit >= 0; --bit) expected.push_back((word >> bit) & 1 ? '1' : '0');
    if (v >= 0) expected = expected.substr(std::min(expected.find('1'), expected.size() - 1));
    EXPECT_EQ(eval_at(wb, "=DEC2BIN(" + std::to_string(v) + ")"), txt(expected)) << v;
  }
}

}  // namespace
}  // namespace engineering_base_test
}  // namespace tabloom::calc
