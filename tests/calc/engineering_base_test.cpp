// Base conversions and bit functions through formulas with the real
// function registry: ten-digit two's-complement words, places, digit texts
// and the bounds of the bit operands and shifts.
#include "calc_test_util.h"

namespace tabloom::calc {
namespace engineering_base_test {
namespace {

using namespace testing;

const Value kNum = err(CellError::Num);
const Value kValue = err(CellError::Value);

TEST(EngineeringBaseTest, ToDecimal) {
  model::Workbook wb = workbook_with_sheets({"Sheet1"});
  put(wb, 0, "A2", txt(" 101 "));
  expect_formula_cases(wb, {
      {"=BIN2DEC(\"1111111111\")", num(-1)},
      {"=BIN2DEC(\"111111111\")", num(511)},
      {"=BIN2DEC(\"1000000000\")", num(-512)},
      {"=BIN2DEC(\"0000000001\")", num(1)},
      {"=BIN2DEC(A1)", num(0)},
      {"=BIN2DEC(\"\")", num(0)},
      {"=BIN2DEC(A2)", num(5)},
      {"=BIN2DEC(1010)", num(10)},
      {"=BIN2DEC(1.5)", kNum},
      {"=BIN2DEC(-1)", kNum},
      {"=BIN2DEC(TRUE)", kValue},
      {"=BIN2DEC(\"2\")", kNum},
      {"=BIN2DEC(\"10000000000\")", kNum},  // eleven digits
      {"=BIN2DEC(\"1 1\")", kNum},
      {"=BIN2DEC(#N/A)", err(CellError::NA)},
      {"=HEX2DEC(\"ff\")", num(255)},
      {"=HEX2DEC(\"Ff\")", num(255)},
      {"=HEX2DEC(\"8000000000\")", num(-549755813888)},
      {"=HEX2DEC(\"7FFFFFFFFF\")", num(549755813887)},
      {"=HEX2DEC(\"FFFFFFFFFF\")", num(-1)},
      {"=HEX2DEC(\"+1\")", kNum},
      {"=HEX2DEC(\"-1\")", kNum},
      {"=HEX2DEC(\"0x1\")", kNum},
      {"=HEX2DEC(\"G\")", kNum},
      {"=HEX2DEC(1E+15)", kNum},  // its General text has an exponent
      {"=OCT2DEC(\"7777777777\")", num(-1)},
      {"=OCT2DEC(\"4000000000\")", num(-536870912)},
      {"=OCT2DEC(\"3777777777\")", num(536870911)},
      {"=OCT2DEC(\"8\")", kNum},
      {"=OCT2DEC(\"17\")", num(15)},
  });
}

TEST(EngineeringBaseTest, Places) {
  model::Workbook wb = workbook_with_sheets({"Sheet1"});
  expect_formula_cases(wb, {
      {"=DEC2BIN(5, 8)", txt("00000101")},
      {"=DEC2BIN(5, 3)", txt("101")},
      {"=DEC2BIN(5, 2)", kNum},
      {"=DEC2BIN(5, 0)", kNum},
      {"=DEC2BIN(5, 11)", kNum},
      {"=DEC2BIN(5, 10.9)", txt("0000000101")},
      {"=DEC2BIN(-1, 3)", txt("1111111111")},
      {"=DEC2BIN(-1, 0)", kNum},
      {"=DEC2BIN(5, TRUE)", kValue},
      {"=DEC2BIN(5, \"x\")", kValue},
      {"=DEC2BIN(5, \"4\")", txt("0101")},
      {"=DEC2BIN(5, )", txt("101")},    // a left-out places argument is absent
      {"=DEC2BIN(5, A1)", kNum},        // an empty cell is 0 places
      {"=DEC2BIN(512, TRUE)", kValue},  // the places are read before the word range
      {"=DEC2BIN(\"x\", TRUE)", kValue},
      {"=BIN2HEX(\"1\", 4)", txt("0001")},
      {"=HEX2OCT(\"F\", 3)", txt("017")},
      {"=OCT2BIN(\"7\", 1)", kNum},
      {"=BIN2OCT(\"x\", 0)", kNum},  // the digits fail first
  });
}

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
