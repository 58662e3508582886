// The number formats that web-style functions imply for their results; the
// functions' formula cases are in cases/web_formula.txt.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>

#include "calc_test_util.h"

namespace tabloom::calc {
namespace web_formula_test {
namespace {

using namespace testing;

TEST(WebFormulaTest, ImpliedFormats) {
  const std::pair<const char*, const char*> cases[] = {
      {"=EPOCHTODATE(0)", "m/d/yyyy h:mm:ss"},
      {"=TO_DATE(5)", "m/d/yyyy"},
      {"=TO_PERCENT(5)", "0%"},
      {"=TO_PURE_NUMBER(5)", "General"},
  };
  for (const auto& [text, format] : cases) {
    auto parsed = formula::parse_formula(text);
    ASSERT_TRUE(parsed.ok()) << text;
    EXPECT_EQ(implied_number_format(parsed.value()), std::optional<std::string>(format)) << text;
  }
}

}  // namespace
}  // namespace web_formula_test
}  // namespace tabloom::calc
