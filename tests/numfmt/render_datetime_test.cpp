// Date, time and text sections: (code, serial, region) -> text, the Hijri calendar and text limits.
#include <gtest/gtest.h>

#include <string>

#include "core/date.h"
#include "numfmt/internal/section_render.h"
#include "numfmt/number_format.h"

namespace tabloom::numfmt {
namespace render_datetime_test {
namespace {

using core::DateSystem;
using core::Region;

// Stands for a value that cannot be shown. The helper below derives the expected overflow flag
// from it, so no row may use this text for a normal result.
constexpr const char* kMark = "########";

// The last two fields have defaults, so most rows give three values. A row that needs the 1904
// system must state its region too, because the fields are filled in order.
struct Case {
  const char* code;
  double x;
  const char* text;
  Region region = Region::EnUS;
  DateSystem ds = DateSystem::D1900;
};

// Calls render_number directly, without the regional short-date patterns of format_value. That is
// why DeDE gives 5/3/2024 here. Results stay numeric even when they overflow.
void check_cases(std::initializer_list<Case> cases) {
  for (const Case& c : cases) {
    const RenderedNumber r = render_number(NumberFormat::compile(c.code), c.x, c.ds, c.region);
    EXPECT_EQ(r.formatted.text, c.text)
        << "code " << c.code << " value " << c.x << " region " << core::tag(c.region);
    EXPECT_EQ(r.overflow, std::string(c.text) == kMark) << c.code << " " << c.x;
    EXPECT_TRUE(r.formatted.numeric);
  }
}

TEST(RenderDate, GregorianFieldsAndNames) {
  // Serial 45356 is 5 March 2024. In the 1900 system serial 60 is 29 February 1900 and serial 0 is
  // day 0 of January. The 1904 system starts 1462 days later, so its last day, 9999-12-31, is
  // 2957003, which is 2958465 - 1462.
  check_cases({
      {"m/d/yyyy", 45356, "3/5/2024"},
      {"m/d/yyyy", 45356, "5/3/2024", Region::DeDE},
      {"m/d/yyyy", 45356, "3/5/2024", Region::JaJP},
      {"mm/dd/yy", 45356, "05/03/24", Region::EnGB},
      {"d-mmm-yy", 45356, "5-Mar-24"},
      {"dddd", 45356, "Tuesday"},
      {"ddd", 45356, "Tue"},
      {"mmmmm", 45356, "M"},
      {"mmmm", 45356, "March"},
      {"mmmmmm", 45356, "March"},
      {"y", 45356, "24"},
      {"yyy", 45356, "2024"},
      {"e", 45356, "2024"},
      {"d-mmm-yyyy", 60, "29-Feb-1900"},
      {"d-mmm-yyyy", 0, "0-Jan-1900"},
      {"dddd", 0, "Saturday"},
      {"yyyy-mm-dd", 0, "1904-01-01", Region::EnUS, DateSystem::D1904},
      {"yyyy-mm-dd", 2957003, "9999-12-31", Region::EnUS, DateSystem::D1904},
      {"yyyy-mm-dd", 2957004, kMark, Region::EnUS, DateSystem::D1904},
      {"yyyy-mm-dd", 2958465, "9999-12-31"},
      {"yyyy-mm-dd", -1, kMark},
      {"\"Date: \"yyyy", 45356, "Date: 2024"},
  });
}

// The regional day-first order applies to numeric month and day fields only;
// names stay names and keep their place.
TEST(RenderDate, RegionalOrderNeverTurnsNamesIntoNumbers) {
  // The day-first swap needs both fields to be numeric: "mm/dd/yy" becomes 05/03/24 for DeDE,
  // while "mmm/d/yyyy" keeps its order. Swapping there would move a name or replace it with a
  // number.
  check_cases({
      {"mmm/d/yyyy", 45356, "Mar/5/2024", Region::DeDE},
      {"mmmm/d/yyyy", 45356, "March/5/2024", Region::EnGB},
      {"m/dddd/yyyy", 45356, "3/Tuesday/2024", Region::FrFR},
      {"mm/dd/yy", 45356, "05/03/24", Region::DeDE},
      {"mmm/d/yyyy", 45356, "Mar/5/2024"},
  });
}

TEST(RenderTime, ClockRoundingAndElapsed) {
  const double half_second = 0.5 / 86400;
  // Times round to the smallest unit that the rules allow, and the carry moves up. 0.99999999 of a
  // day is 86399.999 seconds, so "h:mm:ss" wraps to 0:00:00, while three decimals keep
  // 23:59:59.999. With a day field, 86399.6 seconds on day 1 becomes day 2. At the last valid date
  // that carry leaves the calendar, so a date code shows marks but a clock alone shows 0:00.
  check_cases({
      {"h:mm AM/PM", 0.75, "6:00 PM"},
      {"h:mm AM/PM", 0, "12:00 AM"},
      {"h:mm am/pm", 0.5, "12:00 PM"},
      {"h:mm a/p", 0.75, "6:00 p"},
      {"hh:mm A/P", 0.25, "06:00 A"},
      {"[h]:mm", 1.5, "36:00"},
      {"[s]", 0.01, "864"},
      {"[mm]:ss", 0.5, "720:00"},
      {"[h]", 2958465.5, "71003172"},
      {"h:mm:ss", 0.99999999, "0:00:00"},
      {"d h:mm:ss", 1 + 86399.6 / 86400, "2 0:00:00"},
      {"h:mm:ss.000", 0.99999999, "23:59:59.999"},
      {"ss.00", half_second, "00.50"},
      {"ss.00", half_second, "00,50", Region::DeDE},
      {"s.0000", half_second, "0.5000"},
      {"s.0", 1.26 / 86400, "1.3"},
      {"hhh", 0.375, "009"},
      {"yyyy-mm-dd hh:mm", 2958465.999999, kMark},
      {"h:mm", 2958465.999999, "0:00"},
      {"h:mm", 2958466, kMark},
      {"yyyy-mm-dd", -5, kMark},
      {"[h]:mm;-[h]:mm", -1.5, "-36:00"},
      {"mm:ss", 0.5 + 90.0 / 86400, "01:30"},
  });
}

TEST(RenderDate, HijriCalendar) {
  // Serial 45292 is 1 January 2024. Hijri month and weekday names have one form, so "mmm" and
  // "mmmmm" give the full name. Serial 60 is a day that never existed, so it has no Hijri date;
  // "[h]" needs none and shows 60 * 24 = 1440.
  check_cases({
      {"B2dd/mm/yyyy", 45292, "20/06/1445"},
      {"B2mmmm", 45292, "جمادى\u00A0الآخرة"},
      {"B2mmm", 45292, "جمادى\u00A0الآخرة"},
      {"B2mmmmm", 45292, "جمادى\u00A0الآخرة"},
      {"B2dddd", 45292, "الإثنين"},
      {"B2ddd", 45292, "الإثنين"},
      {"B2d-mmm-yyyy", 60, kMark},
      {"B2h:mm", 60, kMark},
      {"B2[h]:mm", 60, kMark},  // minutes need the calendar date
      {"B2[h]", 60, "1440"},
      {"B1dd/mm/yyyy", 45292, "01/01/2024"},
      {"[$-409]B2dd/mm/yyyy", 45292, "01/01/2024"},
  });
}

TEST(HijriCalendar, KnownDates) {
  // Dereferences the optional directly, so the dates passed in must be valid.
  const auto serial = [](int y, int m, int d) { return *core::date_to_serial(DateSystem::D1900, y, m, d); };
  EXPECT_EQ(calendar_date_of_serial(DateSystem::D1900, serial(2024, 1, 1)), (HijriDate{1445, 6, 20}));
  EXPECT_EQ(calendar_date_of_serial(DateSystem::D1900, serial(2025, 6, 26)), (HijriDate{1447, 1, 1}));
  EXPECT_EQ(calendar_date_of_serial(DateSystem::D1900, 1), (HijriDate{1317, 8, 29}));
  // Serials 0 and 1 share one Hijri date, since day 0 of January 1900 is not a real day.
  EXPECT_EQ(calendar_date_of_serial(DateSystem::D1900, 0), (HijriDate{1317, 8, 29}));
  EXPECT_EQ(calendar_date_of_serial(DateSystem::D1900, 2958465), (HijriDate{9666, 4, 3}));
  EXPECT_EQ(calendar_date_of_serial(DateSystem::D1900, 60), std::nullopt);
  EXPECT_EQ(calendar_date_of_serial(DateSystem::D1900, 2958466), std::nullopt);
  EXPECT_EQ(calendar_date_of_serial(DateSystem::D1900, -1), std::nullopt);
  EXPECT_EQ(calendar_date_of_serial(DateSystem::D1904, 2957004), std::nullopt);
  // Subtracting 1462 converts a 1900 serial to the 1904 system, so both must name the same day.
  EXPECT_EQ(calendar_date_of_serial(DateSystem::D1904, serial(2024, 1, 1) - 1462), (HijriDate{1445, 6, 20}));

  // A cycle of 30 years has 11 leap years. Checking 15 and 16 pins down which variant of the cycle
  // is used, and -1 checks that years below 1 wrap correctly.
  int leap = 0;
  for (int y = 1; y <= 30; ++y) leap += is_hijri_leap_year(y);
  EXPECT_EQ(leap, 11);
  EXPECT_TRUE(is_hijri_leap_year(15));
  EXPECT_FALSE(is_hijri_leap_year(16));
  EXPECT_TRUE(is_hijri_leap_year(-1));
  EXPECT_EQ(hijri_year_length(2), 355);
  EXPECT_EQ(hijri_year_length(3), 354);
  // The extra day of a leap year goes to month 12, which then has 30 days instead of 29; 354 + 1 =
  // 355.
  EXPECT_EQ(hijri_month_length(2, 12), 30);
  EXPECT_EQ(hijri_month_length(3, 12), 29);
  EXPECT_EQ(hijri_month_length(3, 1), 30);
}

TEST(PadNumber, Widths) {
  EXPECT_EQ(pad_number(5, 0), "5");
  EXPECT_EQ(pad_number(5, 1), "5");
  EXPECT_EQ(pad_number(5, 2), "05");
  EXPECT_EQ(pad_number(123, 2), "123");
  // The width is a minimum, so longer numbers are not cut, but it is capped at 20 characters: 19
  // zeros and the 7.
  EXPECT_EQ(pad_number(7, 255), std::string(19, '0') + "7");
}

TEST(RenderTextSection, PlaceholderAndLimit) {
  const NumberFormat f = NumberFormat::compile("\"Name: \"@");
  EXPECT_EQ(render_text_section(f, "Ann").text, "Name: Ann");
  EXPECT_FALSE(render_text_section(f, "Ann").numeric);

  // The literal uses 10 units of the limit. 32757 + 10 = 32767 just fits, and 32760 + 10 does not.
  const NumberFormat ten = NumberFormat::compile("\"0123456789\"@");
  const FormatSection& section = *ten.text_section();
  SectionText out;
  EXPECT_FALSE(render_text_limited(section, std::string(32760, 'a'), 32767, out));
  EXPECT_TRUE(render_text_limited(section, std::string(32757, 'a'), 32767, out));
  EXPECT_EQ(out.text.size(), 32767u);
  // Characters above U+FFFF count two units.
  EXPECT_FALSE(render_text_limited(section, "\U0001F600", 11, out));
  EXPECT_TRUE(render_text_limited(section, "\U0001F600", 12, out));

  const RenderedNumber twice = render_number(NumberFormat::compile("@@"), 1, DateSystem::D1900, Region::EnUS);
  EXPECT_EQ(twice.formatted.text, "1");  // "@" alone has no numeric section: General
  EXPECT_EQ(render_text_section(NumberFormat::compile("@*x@"), "ab").text, "abab");
  // The position is an offset into the output: the first "@" wrote two characters before the fill.
  // The fill character itself is not in the text.
  EXPECT_EQ(render_text_section(NumberFormat::compile("@*x@"), "ab").fill_position, 2u);
}

}  // namespace
}  // namespace render_datetime_test
}  // namespace tabloom::numfmt
