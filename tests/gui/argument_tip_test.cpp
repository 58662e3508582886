// The formula pop-up's bold argument and the date and time stamps typed
// by the shortcuts.
#include "gui/editor/internal/argument_tip.h"

#include <gtest/gtest.h>

#include "gui/shortcuts/internal/shortcuts.h"
#include "model/workbook.h"

namespace tabloom::gui {
namespace {

TEST(ArgumentTipTest, TheArgumentTheCaretIsInIsPicked) {
  struct Case {
    std::string_view signature;
    // Counted from zero, so 1 in the SUM signature means its second argument.
    std::size_t index;
    // Keeps the square brackets of an optional argument; nullopt means that nothing is bold.
    std::optional<std::string_view> bold;
  };
  // An index past the last argument stays on it only where the signature ends in "...": SUM still
  // gives [number2] at 7, while IF, with three arguments, gives nothing at 3.
  const Case cases[] = {
      {"SUM(number1, [number2], ...)", 0, "number1"},
      {"SUM(number1, [number2], ...)", 1, "[number2]"},
      // Past the repeated argument it stays bold.
      {"SUM(number1, [number2], ...)", 2, "[number2]"},
      {"SUM(number1, [number2], ...)", 7, "[number2]"},
      {"IF(logical_test, [value_if_true], [value_if_false])", 2, "[value_if_false]"},
      {"IF(logical_test, [value_if_true], [value_if_false])", 3, std::nullopt},
      // Semicolons in a regional formula language, brackets holding separators.
      {"SVERWEIS(Suchkriterium; Matrix; Spaltenindex; [Bereich_Verweis])", 1, "Matrix"},
      {"F(a, [b, c], d)", 2, "d"},
      {"PI()", 0, std::nullopt},
      {"no call", 0, std::nullopt},
  };
  for (const Case& c : cases) {
    const auto span = argument_tip_span(c.signature, c.index);
    // Stops the test on a mismatch, since c.bold is dereferenced below whenever a span came back.
    ASSERT_EQ(span.has_value(), c.bold.has_value()) << c.signature << " " << c.index;
    if (span) {
      // The span is a start and an exclusive end: number1 in the SUM signature is 4 to 11, so
      // substr takes 7 characters.
      EXPECT_EQ(c.signature.substr(span->first, span->second - span->first), *c.bold) << c.signature;
    }
  }
}

TEST(StampTextTest, StampsComeFromTheLocalSerialAndAFailedClockTypesNothing) {
  const model::Workbook wb;
  // 2026-12-19 15:30 local time.
  const double serial = 46375.0 + 15.5 / 24;
  const core::Result<std::string> date = stamp_text(wb, core::Region::EnUS, true, core::Result<double>(serial));
  ASSERT_TRUE(date.ok());
  EXPECT_EQ(*date, "12/19/2026");
  // The same serial with the flag false gives the time: its fraction, 15.5 / 24, is 15:30.
  const core::Result<std::string> time = stamp_text(wb, core::Region::EnUS, false, core::Result<double>(serial));
  ASSERT_TRUE(time.ok());
  EXPECT_EQ(*time, "3:30 PM");
  const core::Result<std::string> failed =
      stamp_text(wb, core::Region::EnUS, true, core::Result<double>(core::make_error("the system clock failed")));
  // The clock's error must come back as an error, its message kept after the prefix, and not as
  // text to type.
  ASSERT_FALSE(failed.ok());
  EXPECT_EQ(failed.error(), "The date and time could not be read: the system clock failed");
}

}  // namespace
}  // namespace tabloom::gui
