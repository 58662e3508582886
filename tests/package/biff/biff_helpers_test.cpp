// BIFF error codes, future-function prefixes and the field tests.
#include "package/biff/biff_helpers.h"

#include <gtest/gtest.h>

#include <vector>

namespace tabloom::package {
namespace biff_helpers_test {
namespace {

using core::CellError;

// Checks small BIFF helpers against fixed inputs: error bytes mapped to cell errors, prefixes
// stripped from function names, and field tests for positions, bytes, counts and flags. The
// helpers are independent of each other, and no state is shared between the tests.
TEST(BiffHelpers, ErrorCodes) {
  struct Case {
    std::uint8_t code;
    std::optional<CellError> error;
    CellError or_na;
  };
  // The last two rows hold unknown codes: one helper reports no error value for them, the other
  // falls back to NA.
  const Case cases[] = {
      {0x00, CellError::Null, CellError::Null},   {0x07, CellError::Div0, CellError::Div0},
      {0x0F, CellError::Value, CellError::Value}, {0x17, CellError::Ref, CellError::Ref},
      {0x1D, CellError::Name, CellError::Name},   {0x24, CellError::Num, CellError::Num},
      {0x2A, CellError::NA, CellError::NA},       {0x2B, CellError::GettingData, CellError::GettingData},
      {0x08, std::nullopt, CellError::NA},        {0xFF, std::nullopt, CellError::NA},
  };
  for (const Case& c : cases) {
    // The cast to int makes the failure message show a number, since a uint8_t would be streamed
    // as a character.
    EXPECT_EQ(biff_cell_error(c.code), c.error) << int(c.code);
    EXPECT_EQ(biff_cell_error_or_na(c.code), c.or_na) << int(c.code);
  }
}

TEST(BiffHelpers, FutureFunctionPrefixes) {
  // One prefix at most is removed, and the match is case-sensitive: "_xlfn._xlws.X" keeps its
  // second prefix.
  const std::pair<const char*, const char*> cases[] = {
      {"_xlfn.IFERROR", "IFERROR"}, {"_xlws.FILTER", "FILTER"}, {"_XLFN.X", "_XLFN.X"},
      {"_xlfn._xlws.X", "_xlws.X"}, {"SUM", "SUM"},            {"_xlfn.", ""},
  };
  for (const auto& [name, stripped] : cases) EXPECT_EQ(strip_future_function_prefix(name), stripped) << name;
}

TEST(BiffHelpers, FieldTests) {
  EXPECT_EQ(biff_name_position(0), std::nullopt);  // a missing name, never the first
  // Stored positions count from 1, results from 0.
  EXPECT_EQ(biff_name_position(1), 0u);
  EXPECT_EQ(biff_name_position(7), 6u);

  const std::vector<std::uint8_t> formula = {0x01, 0x02, 0x00, 0x03, 0x00};
  EXPECT_EQ(formula_byte(formula, 1), 0x02);
  // Index 5 is one past the five bytes; such reads give 0 instead of failing.
  EXPECT_EQ(formula_byte(formula, 5), 0);
  EXPECT_EQ(formula_byte({}, 0), 0);

  EXPECT_FALSE(count_present(std::nullopt));
  EXPECT_FALSE(count_present(0u));
  EXPECT_TRUE(count_present(3u));

  for (std::uint16_t bit : {1, 2, 4, 16, 64}) {
    EXPECT_TRUE(window_flag(bit, bit));
    // Every bit but the tested one is set, so a neighbouring flag must not count. The cast brings
    // the int result of ~ back to 16 bits.
    EXPECT_FALSE(window_flag(static_cast<std::uint16_t>(~bit), bit));
  }
}

}  // namespace
}  // namespace biff_helpers_test
}  // namespace tabloom::package
