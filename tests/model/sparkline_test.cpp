// Sparklines: the five keys written, the reader's errors and the kinds.
#include "model/sparkline.h"

#include <gtest/gtest.h>

#include "style_test_util.h"

namespace tabloom::model {
namespace sparkline_test {
namespace {

using style_testing::read_ok;
using style_testing::text_error;
using style_testing::to_json;

TEST(SparklineJson, WritesAllKeysAndReadsBack) {
  // Markers are off here and still written as false: all five keys appear whatever their values.
  Sparkline sp{core::CellRef{1, 13}, "B2:M2", SparklineKind::WinLoss, Color::automatic(), false};
  EXPECT_EQ(
      to_json(sp),
      R"({"cell":{"row":1,"col":13},"source":"B2:M2","kind":"WinLoss","color":"Auto","markers":false})");
  EXPECT_EQ(read_ok<Sparkline>(to_json(sp), &Sparkline::read_json), sp);
  Sparkline line{core::CellRef{0, 0}, "Data!A1:A9", SparklineKind::Line, Color::rgb(0, 0, 255), true};
  EXPECT_EQ(read_ok<Sparkline>(to_json(line), &Sparkline::read_json), line);
  // The reader also takes a sequence in key order, a cell as a row and column pair, and a kind as
  // an object whose one key names it with a null value.
  EXPECT_EQ(read_ok<Sparkline>(R"([[0,0],"A1:A9",{"Column":null},"Auto",true])", &Sparkline::read_json).kind,
            SparklineKind::Column);
}

TEST(SparklineJson, ReaderErrors) {
  struct Case {
    const char* json;
    const char* error;
  } cases[] = {
      {R"([[0,0],"A1:A9","Line","Auto"])", "invalid length 4, expected struct Sparkline with 5 elements"},
      {R"({"cell":[0,0],"source":"A1","kind":"Line","markers":true})", "missing field `color`"},
      {R"({"source":"A1","kind":"Line","markers":true})", "missing field `cell`"},
      {R"({"cell":[0,0],"source":"A1","kind":"Bar","color":"Auto","markers":true})",
       "unknown variant `Bar`, expected one of `Line`, `Column`, `WinLoss`"},
      {R"({"cell":[0,0],"source":"A1","kind":"Line","color":null,"markers":true})", "expected value"},
      {R"({"cell":[0,16384],"source":"A1","kind":"Line","color":"Auto","markers":true})",
       "invalid value: integer `16384`, expected a column index below 16384"},
      {R"({"cell":"A1"})", "invalid type: string \"A1\", expected struct CellRef"},
      {R"({"cell":[0,0],"source":"A1","kind":"Line","color":"Auto","markers":true,"markers":true})",
       "duplicate field `markers`"},
  };
  // The text is added to a failure's output so that the failing case can be told apart.
  for (const Case& c : cases)
    EXPECT_EQ(text_error<Sparkline>(c.json, &Sparkline::read_json), c.error) << c.json;
}

}  // namespace
}  // namespace sparkline_test
}  // namespace tabloom::model
