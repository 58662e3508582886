// The date and time functions through formulas with the real registry, in
// the 1900 and the 1904 date systems: building and taking apart dates,
// month shifts, text dates, weekdays and week numbers, date differences,
// working days with weekends and holidays, and year fractions. Expected
// serials come from the standard library's civil calendar.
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

const Value kNum = err(CellError::Num);
const Value kValue = err(CellError::Value);

model::Workbook book(bool d1904) {
  model::Workbook wb = workbook_with_sheets({"Sheet1"});
  if (d1904) wb.date_system = core::DateSystem::D1904;
  return wb;
}

void expect_cases(bool d1904, std::initializer_list<FormulaCase> cases) {
  const model::Workbook wb = book(d1904);
  for (const FormulaCase& c : cases) {
    const Value got = evaluate_formula_text(wb, 0, 0, 25, c.formula);
    EXPECT_EQ(got, c.expected) << (d1904 ? "[1904] " : "") << c.formula << " gave " << show(got) << ", expected "
                               << show(c.expected);
  }
}

TEST(DateFunctionTest, DateBuildsSerialsByTheCarryRules) {
  expect_cases(false, {
                          {"=DATE(99,1,1)", num(serial(1999, 1, 1))},
                          {"=DATE(1899,12,31)", num(serial(3799, 12, 31))},
                          {"=DATE(10000,1,1)", kNum},
                          {"=DATE(-1,1,1)", kNum},
                          {"=DATE(2024,13,1)", num(serial(2025, 1, 1))},
                          {"=DATE(2024,0,1)", num(serial(2023, 12, 1))},
                          {"=DATE(2024,3,0)", num(serial(2024, 2, 29))},
                          {"=DATE(2024,1,-1)", num(serial(2023, 12, 30))},
                          {"=DATE(1900,1,1)", num(1)},
                          {"=DATE(1900,1,0)", num(0)},
                          {"=DATE(1900,2,29)", num(60)},
                          {"=DATE(1900,1,60)", num(60)},
                          {"=DATE(1900,3,1)", num(61)},
                          {"=DATE(1900,1,-1)", kNum},
                          {"=DATE(1900,0,1)", kNum},
                          {"=DATE(9999,12,31)", num(2958465)},
                          {"=DATE(9999,12,32)", kNum},
                          {"=DATE(2024.9,1.9,1.9)", num(serial(2024, 1, 1))},
                          {"=DATE(2024,-0.5,1)", num(serial(2023, 12, 1))},
                          {"=DATE(2024,1000001,1)", kNum},
                          {"=DATE(#N/A,1,1/0)", err(CellError::NA)},
                          {"=DATE(\"x\",1,1)", kValue},
                      });
  expect_cases(true, {
                         {"=DATE(1904,1,1)", num(0)},
                         {"=DATE(4,1,1)", num(0)},
                         {"=DATE(1903,12,31)", kNum},
                         {"=DATE(1904,1,0)", kNum},
                         {"=DATE(2024,1,15)", num(serial(2024, 1, 15, true))},
                         {"=DATE(9999,12,31)", num(2957003)},
                     });
}

TEST(DateFunctionTest, TimeAndItsParts) {
  expect_cases(false, {
                          {"=TIME(12,0,0)", num(0.5)},
                          {"=TIME(0,0,-1)", kNum},
                          {"=TIME(1,-30,0)", num(1800.0 / 86400.0)},
                          {"=TIME(0,0,-0.5)", kNum},
                          {"=TIME(32768,0,0)", kNum},
                          {"=TIME(48,0,1)", num(1.0 / 86400.0)},
                          {"=TIME(24,0,0)", num(0)},
                          {"=TIME(25,0,0)", num(1.0 / 24.0)},
                          {"=HOUR(0.75)", num(18)},
                          {"=MINUTE(TIME(13,47,59))", num(47)},
                          {"=SECOND(TIME(13,47,59))", num(59)},
                          {"=HOUR(0.9999999)", num(0)},
                          {"=SECOND(0.9999999)", num(0)},
                          {"=HOUR(-0.5)", kNum},
                          {"=HOUR(2958465.75)", num(18)},
                          {"=HOUR(2958466)", kNum},
                          {"=HOUR(\"6:30 PM\")", num(18)},
                      });
  expect_cases(true, {{"=HOUR(2958465.75)", num(18)}});
}

TEST(DateFunctionTest, YearMonthDayInBothSystems) {
  expect_cases(false, {
                          {"=YEAR(0)", num(1900)},
                          {"=MONTH(0)", num(1)},
                          {"=DAY(0)", num(0)},
                          {"=DAY(60)", num(29)},
                          {"=MONTH(60)", num(2)},
                          {"=DAY(61)", num(1)},
                          {"=DAY(45000.9999999)", num(15)},
                          {"=YEAR(2958465)", num(9999)},
                          {"=YEAR(-1)", kNum},
                          {"=YEAR(\"2024-01-15\")", num(2024)},
                          {"=MONTH(TRUE)", num(1)},
                      });
  expect_cases(true, {
                         {"=YEAR(0)", num(1904)},
                         {"=MONTH(0)", num(1)},
                         {"=DAY(0)", num(1)},
                         {"=YEAR(2958465)", kNum},
                         // Date text is read in the workbook's own date system.
                         {"=YEAR(\"2024-01-15\")", num(2024)},
                         {"=DAY(\"2024-01-15\")", num(15)},
                     });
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

TEST(DateFunctionTest, MonthShifts) {
  expect_cases(false, {
                          {"=EDATE(DATE(2024,1,31),1)", num(serial(2024, 2, 29))},
                          {"=EDATE(DATE(2023,1,31),1)", num(serial(2023, 2, 28))},
                          {"=EDATE(DATE(2024,3,15),-14)", num(serial(2023, 1, 15))},
                          {"=EOMONTH(DATE(2024,1,15),1)", num(serial(2024, 2, 29))},
                          {"=EOMONTH(DATE(1900,1,15),1)", num(59)},
                          {"=EOMONTH(DATE(2024,1,15),-13)", num(serial(2022, 12, 31))},
                          {"=EDATE(45000,200001)", kNum},
                          {"=EDATE(DATE(2024,1,10),2.9)", num(serial(2024, 3, 10))},
                          {"=EDATE(DATE(9999,12,1),1)", kNum},
                          {"=EDATE(1.75,0)", num(1)},
                          {"=EDATE(DATE(1900,1,31),-1)", kNum},
                      });
  expect_cases(true, {{"=EDATE(DATE(1904,1,15),-1)", kNum}, {"=EOMONTH(0,1)", num(serial(1904, 2, 29, true))}});
}

TEST(DateFunctionTest, DateAndTimeText) {
  expect_cases(false, {
                          {"=DATEVALUE(\"2024-01-15\")", num(45306)},
                          {"=DATEVALUE(\"1/15/2024\")", num(45306)},
                          {"=DATEVALUE(\"1/15/2024 18:00\")", num(45306)},
                          {"=DATEVALUE(\"10:30\")", kValue},
                          {"=DATEVALUE(\"45000\")", kValue},
                          {"=DATEVALUE(45000)", kValue},
                          {"=DATEVALUE(\"\")", kValue},
                          {"=DATEVALUE(\"12%\")", kValue},
                          {"=TIMEVALUE(\"18:00\")", num(0.75)},
                          {"=TIMEVALUE(\"6:00 PM\")", num(0.75)},
                          {"=TIMEVALUE(\"1/15/2024 18:00\")", num(0.75)},
                          {"=TIMEVALUE(\"1/15/2024\")", num(0)},
                          {"=TIMEVALUE(\"25:00\")", num(1.0 / 24.0)},
                          {"=TIMEVALUE(\"abc\")", kValue},
                          {"=TIMEVALUE(#DIV/0!)", err(CellError::Div0)},
                      });
  expect_cases(true, {{"=DATEVALUE(\"2024-01-15\")", num(43844)}});
}

TEST(DateFunctionTest, Days) {
  expect_cases(false, {
                          {"=DAYS(DATE(2024,3,1),DATE(2024,2,1))", num(29)},
                          {"=DAYS(10.9,1.1)", num(9)},
                          {"=DAYS(1,10)", num(-9)},
                          {"=DAYS(-1,0)", kNum},
                          {"=DAYS(\"x\",-1)", kValue},
                      });
}

TEST(DateFunctionTest, Weekdays) {
  const double monday = serial(2024, 1, 15);
  const std::string m = std::to_string(static_cast<int>(monday));
  expect_cases(false, {
                          {"=WEEKDAY(1)", num(1)},
                          {"=WEEKDAY(1,2)", num(7)},
                          {"=WEEKDAY(1,3)", num(6)},
                          {"=WEEKDAY(60)", num(4)},
                          {"=WEEKDAY(61)", num(5)},
                          {"=WEEKDAY(" + m + ")", num(2)},
                          {"=WEEKDAY(" + m + ",11)", num(1)},
                          {"=WEEKDAY(" + m + ",12)", num(7)},
                          {"=WEEKDAY(" + m + ",16)", num(3)},
                          {"=WEEKDAY(" + m + ",17)", num(2)},
                          {"=WEEKDAY(" + m + ",2.9)", num(1)},
                          {"=WEEKDAY(" + m + ",4)", kNum},
                          {"=WEEKDAY(" + m + ",0)", kNum},
                          {"=WEEKDAY(" + m + ",18)", kNum},
                          {"=WEEKDAY(" + m + ",)", kNum},
                      });
  expect_cases(true, {{"=WEEKDAY(0)", num(6)}, {"=WEEKDAY(2958465)", num(5)}});
}

TEST(DateFunctionTest, WeekNumbers) {
  expect_cases(false, {
                          {"=WEEKNUM(DATE(2024,1,1))", num(1)},
                          {"=WEEKNUM(DATE(2024,1,6))", num(1)},
                          {"=WEEKNUM(DATE(2024,1,7))", num(2)},
                          {"=WEEKNUM(DATE(2024,1,7),2)", num(1)},
                          {"=WEEKNUM(DATE(2024,1,8),2)", num(2)},
                          {"=WEEKNUM(DATE(2024,12,31),21)", num(1)},
                          {"=WEEKNUM(DATE(2024,12,31))", num(53)},
                          {"=WEEKNUM(DATE(2024,1,5),16)", num(1)},
                          {"=WEEKNUM(DATE(2024,1,6),16)", num(2)},
                          {"=WEEKNUM(45000,3)", kNum},
                          {"=WEEKNUM(45000,20)", kNum},
                          {"=WEEKNUM(0)", num(0)},
                          {"=ISOWEEKNUM(DATE(2021,1,3))", num(53)},
                          {"=ISOWEEKNUM(DATE(2021,1,4))", num(1)},
                          {"=ISOWEEKNUM(DATE(2020,12,31))", num(53)},
                          {"=ISOWEEKNUM(DATE(2026,1,1))", num(1)},
                          {"=ISOWEEKNUM(DATE(2024,12,30))", num(1)},
                          {"=ISOWEEKNUM(1)", num(52)},
                          {"=ISOWEEKNUM(2)", num(1)},
                      });
  expect_cases(true, {{"=ISOWEEKNUM(0)", num(53)}, {"=WEEKNUM(2958465)", kNum}});
}

TEST(DateFunctionTest, DateDifferences) {
  const std::string s = "DATE(2020,1,15)";
  const std::string e = "DATE(2024,3,10)";
  expect_cases(false, {
                          {"=DATEDIF(" + s + "," + e + ",\"Y\")", num(4)},
                          {"=DATEDIF(" + s + "," + e + ",\"M\")", num(49)},
                          {"=DATEDIF(" + s + "," + e + ",\"YM\")", num(1)},
                          {"=DATEDIF(" + s + "," + e + ",\"D\")", num(1516)},
                          {"=DATEDIF(" + s + "," + e + ",\"MD\")", num(24)},
                          {"=DATEDIF(" + s + "," + e + ",\"YD\")", num(55)},
                          {"=DATEDIF(" + s + "," + e + ",\"y\")", num(4)},
                          {"=DATEDIF(" + s + "," + e + ",\"Md\")", num(24)},
                          {"=DATEDIF(" + s + "," + e + ",\"yd\")", num(55)},
                          {"=DATEDIF(" + s + "," + e + ",\" D\")", kNum},
                          {"=DATEDIF(" + s + "," + e + ",1)", kNum},
                          {"=DATEDIF(" + s + "," + e + ",\"\")", kNum},
                          {"=DATEDIF(" + e + "," + s + ",\"D\")", kNum},
                          {"=DATEDIF(DATE(2023,1,31),DATE(2023,3,1),\"MD\")", num(-2)},
                          {"=DATEDIF(DATE(2020,2,29),DATE(2021,2,28),\"YD\")", num(365)},
                          {"=DATEDIF(DATE(2020,2,29),DATE(2021,3,1),\"YD\")", num(0)},
                          {"=DATEDIF(DATE(1900,2,15),DATE(1900,3,10),\"MD\")", num(24)},
                      });
  expect_cases(true, {{"=DATEDIF(DATE(1904,2,15),DATE(1904,3,10),\"MD\")", num(24)},
                      {"=DATEDIF(DATE(2020,1,15),DATE(2024,3,10),\"D\")", num(1516)}});
}

TEST(DateFunctionTest, Days360) {
  expect_cases(false, {
                          {"=DAYS360(DATE(2024,1,31),DATE(2024,3,31))", num(60)},
                          {"=DAYS360(DATE(2024,1,31),DATE(2024,3,31),TRUE)", num(60)},
                          {"=DAYS360(DATE(2024,1,29),DATE(2024,3,31))", num(62)},
                          {"=DAYS360(DATE(2024,1,29),DATE(2024,3,31),TRUE)", num(61)},
                          {"=DAYS360(DATE(2023,2,28),DATE(2023,3,31))", num(30)},
                          {"=DAYS360(DATE(2023,2,28),DATE(2023,3,31),TRUE)", num(32)},
                          {"=DAYS360(DATE(2024,2,28),DATE(2024,3,31))", num(33)},
                          {"=DAYS360(DATE(2023,2,28),DATE(2024,2,29))", num(359)},
                          {"=DAYS360(DATE(2023,3,31),DATE(2023,2,28))", num(-32)},
                          {"=DAYS360(59,61)", num(3)},
                          {"=DAYS360(60,61)", num(2)},
                          {"=DAYS360(1,2,\"yes\")", kValue},
                          {"=DAYS360(DATE(2024,1,29),DATE(2024,3,31),1)", num(61)},
                          {"=DAYS360(DATE(2024,1,29),DATE(2024,3,31),)", num(62)},
                      });
}

TEST(DateFunctionTest, NetworkDays) {
  const std::string jan = "DATE(2024,1,1),DATE(2024,1,31)";
  expect_cases(false, {
                          {"=NETWORKDAYS(" + jan + ")", num(23)},
                          {"=NETWORKDAYS(DATE(2024,1,31),DATE(2024,1,1))", num(-23)},
                          {"=NETWORKDAYS(DATE(2024,1,6),DATE(2024,1,6))", num(0)},
                          {"=NETWORKDAYS(DATE(2024,1,8),DATE(2024,1,8))", num(1)},
                          {"=NETWORKDAYS(" + jan + ",{45292,45292,45297})", num(22)},
                          {"=NETWORKDAYS(" + jan + ",{\"abc\"})", kValue},
                          {"=NETWORKDAYS(" + jan + ",{-1})", kNum},
                          {"=NETWORKDAYS(" + jan + ",{46000})", num(23)},
                          {"=NETWORKDAYS.INTL(" + jan + ",11)", num(27)},
                          {"=NETWORKDAYS.INTL(" + jan + ",\"0000011\")", num(23)},
                          {"=NETWORKDAYS.INTL(" + jan + ",\"1111111\")", num(0)},
                          {"=NETWORKDAYS.INTL(" + jan + ",\"000011\")", kValue},
                          {"=NETWORKDAYS.INTL(" + jan + ",\"0000021\")", kValue},
                          {"=NETWORKDAYS.INTL(" + jan + ",\"1\")", kValue},
                          {"=NETWORKDAYS.INTL(" + jan + ",0)", kNum},
                          {"=NETWORKDAYS.INTL(" + jan + ",8)", kNum},
                          {"=NETWORKDAYS.INTL(" + jan + ",18)", kNum},
                          {"=NETWORKDAYS.INTL(" + jan + ",1.9)", num(23)},
                          {"=NETWORKDAYS.INTL(" + jan + ",,{45292})", num(22)},
                          {"=NETWORKDAYS.INTL(1/0,DATE(2024,1,31),99)", kNum},
                          {"=NETWORKDAYS.INTL(" + jan + ",{1,11})", arr({{num(23), num(27)}})},
                      });
  // Holidays from a range with an empty cell; a weekend that refers to an empty cell.
  model::Workbook wb = book(false);
  put(wb, 0, "A1", num(serial(2024, 1, 1)));
  put(wb, 0, "A3", num(serial(2024, 1, 15)));
  expect_formula_cases(wb, {{"=NETWORKDAYS(DATE(2024,1,1),DATE(2024,1,31),A1:A3)", num(21)},
                            {"=NETWORKDAYS.INTL(DATE(2024,1,1),DATE(2024,1,31),B1)", kNum}});
}

TEST(DateFunctionTest, Workday) {
  expect_cases(false, {
                          {"=WORKDAY(DATE(2024,1,5),1)", num(serial(2024, 1, 8))},
                          {"=WORKDAY(DATE(2024,1,8),-1)", num(serial(2024, 1, 5))},
                          {"=WORKDAY(DATE(2024,1,1),10)", num(serial(2024, 1, 15))},
                          {"=WORKDAY(DATE(2024,1,6),0)", num(serial(2024, 1, 6))},
                          {"=WORKDAY(DATE(2024,1,5),1,DATE(2024,1,8))", num(serial(2024, 1, 9))},
                          {"=WORKDAY(DATE(2024,1,5),1,{45299,45300})", num(serial(2024, 1, 10))},
                          {"=WORKDAY(DATE(2024,1,10),-2,{45299,45300})", num(serial(2024, 1, 4))},
                          {"=WORKDAY(DATE(2024,1,5),1.9)", num(serial(2024, 1, 8))},
                          {"=WORKDAY(DATE(2024,1,8),-1.9)", num(serial(2024, 1, 5))},
                          {"=WORKDAY(DATE(2024,1,5),10000001)", kNum},
                          {"=WORKDAY.INTL(DATE(2024,1,5),1,7)", num(serial(2024, 1, 7))},
                          {"=WORKDAY.INTL(DATE(2024,1,5),1,\"1111111\")", kValue},
                          {"=WORKDAY.INTL(DATE(2024,1,5),1,,{45299})", num(serial(2024, 1, 9))},
                          {"=WORKDAY(1,-1)", kNum},
                          {"=WORKDAY(DATE(9999,12,31),1)", kNum},
                          {"=WORKDAY(DATE(2024,1,1),260)", num(serial(2024, 12, 30))},
                      });
  // A 1904 workbook reads the same calendar dates and answers in its own serials.
  expect_cases(true, {{"=WORKDAY(DATE(2024,1,5),1,DATE(2024,1,8))", num(serial(2024, 1, 9, true))},
                      {"=NETWORKDAYS(DATE(2024,1,1),DATE(2024,1,31),DATE(2024,1,1))", num(22)}});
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

TEST(DateFunctionTest, YearFractions) {
  const std::string h = "DATE(2024,1,1),DATE(2024,7,1)";
  expect_cases(false, {
                          {"=YEARFRAC(" + h + ")", num(0.5)},
                          {"=YEARFRAC(" + h + ",1)", num(182.0 / 366.0)},
                          {"=YEARFRAC(" + h + ",2)", num(182.0 / 360.0)},
                          {"=YEARFRAC(" + h + ",3)", num(182.0 / 365.0)},
                          {"=YEARFRAC(" + h + ",4)", num(0.5)},
                          {"=YEARFRAC(" + h + ",4.7)", num(0.5)},
                          {"=YEARFRAC(" + h + ",5)", kNum},
                          {"=YEARFRAC(" + h + ",-1)", kNum},
                          {"=YEARFRAC(DATE(2024,7,1),DATE(2024,1,1),1)", num(182.0 / 366.0)},
                          {"=YEARFRAC(DATE(2023,1,31),DATE(2023,3,1))", num(31.0 / 360.0)},
                          {"=YEARFRAC(DATE(2023,2,28),DATE(2023,3,31))", num(31.0 / 360.0)},
                          {"=YEARFRAC(DATE(2023,6,1),DATE(2024,5,31),1)", num(365.0 / 366.0)},
                          {"=YEARFRAC(DATE(2023,1,1),DATE(2023,12,31),1)", num(364.0 / 365.0)},
                          {"=YEARFRAC(DATE(2024,3,1),DATE(2025,2,28),1)", num(364.0 / 365.0)},
                          {"=YEARFRAC(DATE(2023,1,1),DATE(2024,12,31),1)", num(730.0 / 365.5)},
                          {"=YEARFRAC(DATE(2024,1,1),DATE(2024,7,1),)", num(0.5)},
                      });
  model::Workbook wb = book(false);
  expect_formula_cases(wb, {{"=YEARFRAC(DATE(2024,1,1),DATE(2024,7,1),B1)", num(0.5)}});
}

}  // namespace
}  // namespace date_fn_test
}  // namespace tabloom::calc
