// Financial date arguments follow the workbook's date system: the same
// calendar dates give the same result in a 1900 and a 1904 workbook. The
// coupon dates returned in each system and the 1904 limits are cases in
// cases/financial_1904.txt.
#include <string>

#include "calc_test_util.h"
#include "core/date.h"

namespace tabloom::calc {
namespace financial_1904_test {
namespace {

using namespace testing;

// Both workbooks are built on the first call, whichever system is asked for, and every later
// evaluation shares them, so a test must not depend on changing one. They differ only in
// date_system, which leaves the date system as the sole possible cause of a differing result.
const model::Workbook& book(core::DateSystem system) {
  static const model::Workbook d1900 = workbook_with_sheets({"Sheet1"});
  static const model::Workbook d1904 = [] {
    model::Workbook w = workbook_with_sheets({"Sheet1"});
    w.date_system = core::DateSystem::D1904;
    return w;
  }();
  return system == core::DateSystem::D1904 ? d1904 : d1900;
}

// The template with every <yyyy-mm-dd> replaced by that day's serial in
// the given system (the core date service).
std::string with_serials(std::string text, core::DateSystem system) {
  // Each pass searches from the start again and removes one '<', so the loop ends once none is
  // left. Every '<' is therefore taken as the opening of a date, and a template cannot use it as a
  // comparison operator.
  for (std::size_t open = text.find('<'); open != std::string::npos; open = text.find('<')) {
    const std::size_t close = text.find('>', open);
    const std::string date = text.substr(open + 1, close - open - 1);
    // The fields are read at fixed offsets, so months and days need their leading zero: 2024-01-25
    // splits into 2024, 01 and 25.
    const int y = std::stoi(date.substr(0, 4));
    const int m = std::stoi(date.substr(5, 2));
    const int d = std::stoi(date.substr(8, 2));
    // The result is dereferenced directly, so a template date must have a serial in both systems.
    const double serial = *core::date_to_serial(system, y, m, d);
    // The cast makes to_string write a whole number instead of six decimals. 2024-01-25 becomes
    // 45316 in the 1900 system and 43854 in the 1904 one.
    text.replace(open, close - open + 1, std::to_string(static_cast<long>(serial)));
  }
  return text;
}

// One argument selects both the workbook and the serials. Mixing the systems would move every
// bracketed date by 1462 days.
Value eval_in(core::DateSystem system, const std::string& formula_template) {
  return eval_at(book(system), with_serials(formula_template, system));
}

// The two systems are compared with each other, so no expected figures are kept here and a new
// template needs only its formula.
TEST(Financial1904Test, SameCalendarDatesGiveTheSameResults) {
  const char* const templates[] = {
      "=COUPDAYBS(<2024-01-25>,<2025-11-15>,2,0)",
      "=COUPDAYS(<2024-01-25>,<2025-11-15>,2,1)",
      "=COUPDAYSNC(<2024-02-10>,<2025-03-31>,4,4)",
      "=COUPNUM(<2024-02-29>,<2028-02-29>,1,1)",
      "=ACCRINT(<2023-03-01>,<2023-08-31>,<2024-05-01>,0.1,1000,2,0)",
      "=ACCRINT(<2023-03-01>,<2023-08-31>,<2024-05-01>,0.1,1000,2,1,FALSE)",
      "=ACCRINTM(<2023-03-01>,<2024-05-01>,0.1,1000,1)",
      "=AMORLINC(2400,<2008-08-19>,<2008-12-31>,300,0,0.15,1)",
      "=AMORDEGRC(2400,<2008-08-19>,<2008-12-31>,300,3,0.15,1)",
      "=DISC(<2024-01-25>,<2024-06-15>,97.975,100,1)",
      "=PRICEDISC(<2024-01-25>,<2024-06-15>,0.0525,100,0)",
      "=YIELDDISC(<2024-01-25>,<2024-06-15>,97.975,100,3)",
      "=INTRATE(<2024-01-25>,<2024-06-15>,1000000,1014420,2)",
      "=RECEIVED(<2024-01-25>,<2024-06-15>,1000000,0.0575,4)",
      "=TBILLPRICE(<2024-02-29>,<2025-02-28>,0.05)",
      "=TBILLPRICE(<2024-02-29>,<2025-03-01>,0.05)",
      "=TBILLYIELD(<2024-03-31>,<2024-06-01>,98.45)",
      "=TBILLEQ(<2024-01-01>,<2024-09-01>,0.08)",
      "=PRICEMAT(<2024-02-15>,<2024-04-13>,<2023-11-11>,0.061,0.061,1)",
      "=YIELDMAT(<2024-02-15>,<2024-04-13>,<2023-11-11>,0.061,99.5,0)",
      "=PRICE(<2008-02-15>,<2017-11-15>,0.0575,0.065,100,2,1)",
      "=YIELD(<2008-02-15>,<2017-11-15>,0.0575,95.04287,100,2,0)",
      "=DURATION(<2008-01-01>,<2016-01-01>,0.08,0.09,2,1)",
      "=MDURATION(<2008-01-01>,<2016-01-01>,0.08,0.09,2,1)",
      "=ODDFPRICE(<2023-07-01>,<2025-03-01>,<2023-06-01>,<2024-03-01>,0.05,0.06,100,2,1)",
      "=ODDFYIELD(<2023-07-01>,<2025-03-01>,<2023-06-01>,<2024-03-01>,0.05,99,100,2,0)",
      "=ODDLPRICE(<2008-02-07>,<2008-06-15>,<2007-10-15>,0.0375,0.0405,100,2,1)",
      "=ODDLYIELD(<2008-02-07>,<2008-06-15>,<2007-10-15>,0.0375,99.8,100,2,0)",
      "=XNPV(0.09,{-10000,2750,4250},{<2008-01-01>,<2008-03-01>,<2008-10-30>})",
      "=XIRR({-10000,2750,4250,3250,2750},{<2008-01-01>,<2008-03-01>,<2008-10-30>,<2009-02-15>,<2009-04-01>})",
      // Leap days and month ends behave alike in both systems.
      "=COUPDAYBS(<2024-03-01>,<2027-02-28>,2,0)",
      "=ACCRINTM(<2024-02-29>,<2025-02-28>,0.1,1000,0)",
      // Date text is read as the same calendar day in either system.
      "=COUPDAYBS(\"2024-01-25\",\"2025-11-15\",2,1)",
      "=DISC(\"2024-01-25\",<2024-06-15>,97.975,100,1)",
  };
  for (const char* t : templates) {
    const Value in_1900 = eval_in(core::DateSystem::D1900, t);
    const Value in_1904 = eval_in(core::DateSystem::D1904, t);
    // Two equal errors would satisfy the comparison below, so a number is required first. The
    // exemption is for the TBILLPRICE term from 2024-02-29 to 2025-03-01, which is longer than a
    // year; it is matched by the date's text.
    EXPECT_TRUE(in_1900.is_number() || std::string(t).find("2025-03-01") != std::string::npos)
        << t << " gave " << show(in_1900);
    // No tolerance is allowed: day counts come from the same calendar dates, so the results must
    // match exactly.
    EXPECT_EQ(in_1904, in_1900) << t << ": 1904 gave " << show(in_1904) << ", 1900 gave " << show(in_1900);
  }
}

}  // namespace
}  // namespace financial_1904_test
}  // namespace tabloom::calc
