// The date functions beyond the formula cases of cases/date_fn.txt: NOW and
// TODAY in the 1900 and the 1904 date systems, and working-day counts
// against a day-by-day walk. Expected serials come from the standard
// library's civil calendar.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>

#include "calc/once.h"
#include "calc_test_util.h"

namespace tabloom::calc {
namespace date_fn_test {
namespace {

using namespace testing;

// The serial of a Gregorian date in the 1900 system (after February 1900)
// or the 1904 system, counted with the standard library's calendar.
double serial(int y, unsigned m, unsigned d, bool d1904 = false) {
  using namespace std::chrono;
  const sys_days day = year_month_day{year{y}, month{m}, std::chrono::day{d}};
  const sys_days origin = d1904 ? sys_days{year{1904} / January / 1} : sys_days{year{1899} / December / 30};
  return static_cast<double>((day - origin).count());
}

model::Workbook book(bool d1904) {
  model::Workbook wb = workbook_with_sheets({"Sheet1"});
  if (d1904) wb.date_system = core::DateSystem::D1904;
  return wb;
}

TEST(DateFunctionTest, NowAndTodayFollowTheDateSystem) {
  const double now = serial(2026, 12, 17) + 0.25;
  for (bool d1904 : {false, true}) {
    const model::Workbook wb = book(d1904);
    std::uint64_t state = kOneOffRandomState;
    RecalcContext context(wb, state, now);
    for (const auto& [text, expected] :
         {std::pair{"=NOW()", now - (d1904 ? 1462 : 0)}, std::pair{"=TODAY()", std::floor(now) - (d1904 ? 1462 : 0)}}) {
      Evaluator ev(context, 0, 0, 25);
      EXPECT_EQ(ev.evaluate_value(formula::parse_formula(text).value()), num(expected)) << text << " " << d1904;
    }
  }
  const functions::CatalogRow* now_row = functions::find_catalog_row("NOW");
  ASSERT_NE(now_row, nullptr);
  EXPECT_TRUE(now_row->is_volatile);
  EXPECT_FALSE(functions::find_catalog_row("DATE")->is_volatile);
}

// A reference count of working days, walking day by day.
TEST(DateFunctionTest, WorkingDayCountsAgreeWithADayByDayWalk) {
  const model::Workbook wb = book(false);
  const double start = serial(2023, 12, 28);
  for (int span = 0; span < 40; span += 3) {
    for (int code : {1, 2, 7, 11, 17}) {
      int expected = 0;
      for (int d = 0; d <= span; ++d) {
        const int wd = static_cast<int>(static_cast<long>(start + d + 6) % 7);  // Sunday 0
        const bool weekend = code <= 7 ? (wd == (code + 5) % 7 || wd == (code + 6) % 7) : wd == code - 11;
        if (!weekend) ++expected;
      }
      const std::string f = "=NETWORKDAYS.INTL(" + std::to_string(start) + "," + std::to_string(start + span) + "," +
                            std::to_string(code) + ")";
      EXPECT_EQ(evaluate_formula_text(wb, 0, 0, 25, f), num(expected)) << f;
    }
  }
}

}  // namespace
}  // namespace date_fn_test
}  // namespace tabloom::calc
