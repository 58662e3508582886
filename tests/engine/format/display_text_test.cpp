// Display text and the shared number-format cache: long codes, the cache
// bound, regions, fill characters, the editor's starting text (dates, large
// integers, formulas) and the plain decimal text.
#include <gtest/gtest.h>

#include <string>

#include "core/date.h"
#include "model/display.h"
#include "model/sheet.h"
#include "model/workbook.h"
#include "numfmt/format_cache.h"

namespace tabloom::engine::format_test {
namespace {

using core::Value;

TEST(SharedFormatCache, LongCodesRenderAsGeneralAndNeverEnter) {
  // Four characters of code and 1,017 trailing spaces make a code one byte too long to be stored.
  const std::string long_code = "0.00" + std::string(1017, ' ');  // 1,021 bytes
  ASSERT_EQ(long_code.size(), 1021u);
  EXPECT_TRUE(numfmt::cached_number_format(long_code).is_general());
  EXPECT_FALSE(numfmt::shared_format_cache_contains(long_code));
  // One byte shorter, 1,020, is stored, so the two lengths pin the limit from both sides. The
  // format returned by the next call is dropped, because the call is made only to fill the cache.
  const std::string edge = long_code.substr(0, 1020);
  numfmt::cached_number_format(edge);
  EXPECT_TRUE(numfmt::shared_format_cache_contains(edge));
}

TEST(SharedFormatCache, EmptiedPastItsBoundWithEarlierFormatsStillValid) {
  // Held by value and taken before the loop, so the later check uses this object and not whatever
  // the cache holds by then.
  const numfmt::NumberFormat kept = numfmt::cached_number_format("0.000\"kept\"");
  // The counter inside the quoted literal makes 4,200 different codes, from 0.0"0" to 0.0"4199".
  // Repeating one code would not put pressure on the bound.
  for (int i = 0; i < 4200; ++i) numfmt::cached_number_format("0.0\"" + std::to_string(i) + "\"");
  // An upper bound and not an exact count, because the cache is shared and other tests in the same
  // process may have added entries.
  EXPECT_LE(numfmt::shared_format_cache_size(), numfmt::kMaxSharedCacheEntries + 1);
  model::Workbook wb = model::Workbook();
  EXPECT_EQ(numfmt::format_value(Value::number(1.5), kept, wb.date_system, core::Region::EnUS).text, "1.500kept");
  // The same code later compiles to an equal format.
  EXPECT_EQ(model::format_cell_value(wb, Value::number(1.5), "0.000\"kept\""), "1.500kept");
}

class DisplayTextTest : public ::testing::Test {
 protected:
  model::Workbook wb = model::Workbook();
  model::Sheet& sheet() { return *wb.sheet_mut(0); }
  // Stores a value under a style that differs from the default only in its number format. The
  // address must parse, since the result is dereferenced at once.
  void put(std::string_view a1, Value v, std::string_view code = "General") {
    const core::CellRef c = *core::CellRef::parse_a1(a1);
    model::Style s;
    s.num_fmt = model::NumFmt(code);
    sheet().set_cell(c.row, c.col, model::Cell{std::move(v), nullptr, wb.styles.intern(s)});
  }
  std::string edit(std::string_view a1, core::Region region = core::Region::EnUS) {
    const core::CellRef c = *core::CellRef::parse_a1(a1);
    return model::cell_edit_text(wb, *wb.sheet(0), c.row, c.col, region);
  }
};

TEST_F(DisplayTextTest, DisplayIsEnUsWhateverTheWorkbookRegion) {
  wb.region = core::Region::DeDE;
  put("A1", Value::number(45000), "m/d/yyyy");
  EXPECT_EQ(model::display_text(wb, *wb.sheet(0), 0, 0), "3/15/2023");
  // Shows that the region does change the text of this code, so the date above is not en-US merely
  // because regions have no effect.
  EXPECT_NE(model::format_with_code_for_region(Value::number(1.5), "0.00", wb, core::Region::DeDE).text,
            model::format_with_code(Value::number(1.5), "0.00", wb).text);
  // `*-` asks for the rest of the cell to be filled with dashes. The display text puts a single
  // space there instead.
  put("B1", Value::number(5), "0*-");
  EXPECT_EQ(model::display_text(wb, *wb.sheet(0), 0, 1), "5 ");
}

TEST_F(DisplayTextTest, EditTextOfDatesNumbersAndFormulas) {
  put("A1", Value::number(45000), "m/d/yyyy");
  // `mmmm` shows only the month, so the editor gets an ISO date that keeps the day. A fraction
  // adds the time (45000.5 gives 12:00:00), and a value below one day gives the time alone (0.25
  // gives 06:00:00).
  put("A2", Value::number(45000), "mmmm");
  put("A3", Value::number(45000.5), "mmmm");
  put("A4", Value::number(0.25), "mmmm");
  put("A5", Value::number(1234567890123450.0));
  put("A9", Value::number(1234567890123456.0));  // sixteen digits read back as typed
  put("A6", Value::number(0.1));
  put("A7", Value::number(12345));
  put("A8", Value::number(45000), "[Red]0.00");
  struct Case {
    std::string_view cell, text;
  } cases[] = {{"A1", "3/15/2023"},   {"A2", "2023-03-15"}, {"A3", "2023-03-15 12:00:00"},
               {"A4", "06:00:00"},    {"A5", "1234567890123450"}, {"A9", "1234567890123456"},
               {"A6", "0.1"},         {"A7", "12345"},      {"A8", "45000"},
               {"Z9", ""}};
  for (const Case& c : cases) EXPECT_EQ(edit(c.cell), c.text) << c.cell;
}

TEST(PlainDecimalText, OnlyLargeMagnitudes) {
  // Text is expected for the magnitudes from 1e15 up to but not including 1e20, and no value
  // outside. Doubles near 1.2e16 are 2 apart, so the literal ending in 567 is stored, and printed,
  // as 568.
  struct Case {
    double x;
    std::optional<std::string> text;
  } cases[] = {{1e15, "1000000000000000"},
               {1e15 + 0.5, "1000000000000000.5"},
               {-2.5e19, "-25000000000000000000"},
               {1.2345678901234567e16, "12345678901234568"},
               {123.5, std::nullopt},
               {1e20, std::nullopt}};
  for (const Case& c : cases) EXPECT_EQ(model::plain_decimal_text(c.x), c.text) << c.x;
}

}  // namespace
}  // namespace tabloom::engine::format_test
