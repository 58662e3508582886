// edit.fillSeries through the command executor: the direction rule,
// linear, growth and calendar steps, stop values, rounding to 15 digits,
// the first cell's style, skipped lines, the weekday failure and undo. The
// cell budget is in fill_series.cases.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "../support/show_value.h"
#include "calc/state.h"
#include "core/date.h"
#include "core/json.h"
#include "engine/document.h"
#include "engine/engine.h"
#include "engine/executor.h"
#include "engine_test_util.h"
#include "model/sheet.h"
#include "model/workbook.h"

namespace tabloom::engine {
namespace fill_series_test {
namespace {

using namespace test_util;
using core::Value;
using core::json::JsonValue;
using test_support::show;

// Runs the series command on small sheets and reads the cells back. Each table case starts from a
// new engine, places its cells, sends the JSON parameters and compares chosen addresses, reading a
// result as a date when the expected text looks like one. Separate tests cover style, total
// failure and undo, where the workbook and the undo list matter as much as the values. Setup edits
// swap the workbook directly and leave the undo list alone.
constexpr core::DateSystem kDs = core::DateSystem::D1900;

// Checks length and hyphens, not digits; it serves both for reading inputs and for choosing how a
// result is shown.
bool looks_like_date(const std::string& s) { return s.size() == 10 && s[4] == '-' && s[7] == '-'; }

// Dates are stored as plain serial numbers with no date format, so a date series has to come from
// the parameters.
Value parse_input(const std::string& text) {
  if (looks_like_date(text)) {
    return Value::number(*core::date_to_serial(kDs, std::stoi(text.substr(0, 4)),
                                               std::stoi(text.substr(5, 2)), std::stoi(text.substr(8, 2))));
  }
  char* end = nullptr;
  const double x = std::strtod(text.c_str(), &end);
  // The empty check keeps "" a text, because strtod would report it as fully consumed with value
  // 0.
  return !text.empty() && *end == '\0' ? Value::number(x) : Value::text(text);
}

// A value that is not a number falls back to the normal display, so an error or a text in a date
// case is still readable when a comparison fails.
std::string ymd(const Value& v) {
  if (!v.is_number()) return show(v);
  const std::optional<core::DateTimeParts> p = core::serial_to_datetime(kDs, v.number_value());
  if (!p) return "<no date>";
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", p->year, p->month, p->day);
  return buf;
}

class FillSeriesTest : public ::testing::Test {
 protected:
  Engine engine;
  void SetUp() override { engine.new_workbook(); }
  Document& doc() { return *engine.active_document_mut(); }
  const model::Sheet& sheet() { return *doc().workbook->sheet(0); }

  // Gives one style to the cells of this call, and each written cell replaces what was there,
  // style included. The style id must already belong to the current workbook.
  void put(const std::vector<std::pair<std::string, std::string>>& cells, model::StyleId style = 0) {
    model::Workbook w = doc().workbook->duplicate();
    for (const auto& [a1, text] : cells) {
      // A leading equals sign makes a formula, which lets a case check that the series overwrites
      // one.
      model::Cell c = text.starts_with('=') ? model::Cell::with_formula(model::SavedFormula::from_text(text))
                                            : model::Cell::from_value(parse_input(text));
      c.style = style;
      w.sheet_mut(0)->set_cell(at(a1).row, at(a1).col, std::move(c));
    }
    doc().workbook = make_workbook_ref(std::move(w));
    // Run after the swap so that the calculation state is synced with the new workbook and its
    // formulas.
    doc().calc->sync_dependencies(*doc().workbook);
  }
  CommandResult<JsonValue> run(std::string_view params) {
    return dispatch_command(engine, "edit.fillSeries", js(params));
  }
  // Dates read back as dates when the expectation is one.
  std::string shown(std::string_view a1, const std::string& expected) {
    // Tells a cell that was never written from one with a value, which the stop and skipped-line
    // cases depend on.
    if (!sheet().cell(at(a1))) return "<absent>";
    const Value v = sheet().value_at(at(a1).row, at(a1).col);
    return looks_like_date(expected) ? ymd(v) : show(v);
  }
};

struct SeriesCase {
  std::string name;
  std::vector<std::pair<std::string, std::string>> cells;
  std::string params;
  // Holds selected addresses; an "<absent>" entry proves that the series stopped or did not spill
  // over.
  std::map<std::string, std::string> expected;
};

TEST_F(FillSeriesTest, Cases) {
  // Stop values are inclusive: 1, 3, 5, 7 ends at 7 and leaves the old A5 alone, while 3, 6, 12,
  // 24, 48 ends because 96 would pass 50. Month steps count from the first date, so January 31
  // returns to March 31 after February 29. Past December 9999 the last valid date repeats. 1e300
  // times 1e10 exceeds the range of a double and gives #NUM!. A text in A1 skips column A while
  // column B still fills.
  const std::vector<SeriesCase> cases = {
      {"a wide range runs along the row",
       {{"B2", "1"}},
       R"({"range":"B2:F2"})",
       {{"C2", "2"}, {"F2", "5"}, {"B3", "<absent>"}}},
      {"a tall range runs down the column",
       {{"B2", "1"}},
       R"({"range":"B2:B6"})",
       {{"B6", "5"}, {"C2", "<absent>"}}},
      {"a square range runs down",
       {{"A1", "1"}, {"B1", "10"}},
       R"({"range":"A1:B2","step":5})",
       {{"A2", "6"}, {"B2", "15"}}},
      {"rows on request",
       {{"A1", "1"}, {"A2", "10"}},
       R"({"range":"A1:C2","direction":"rows"})",
       {{"C1", "3"}, {"C2", "12"}, {"B1", "2"}}},
      {"any other direction is columns",
       {{"A1", "1"}},
       R"({"range":"A1:C2","direction":"sideways"})",
       {{"A2", "2"}, {"B1", "<absent>"}}},
      {"stop ends the line",
       {{"A1", "1"}, {"A5", "keep"}},
       R"({"range":"A1:A6","step":2,"stop":7})",
       {{"A2", "3"}, {"A3", "5"}, {"A4", "7"}, {"A5", "\"keep\""}, {"A6", "<absent>"}}},
      {"growth with stop",
       {{"A1", "3"}},
       R"({"range":"A1:A8","type":"growth","step":2,"stop":50})",
       {{"A2", "6"}, {"A5", "48"}, {"A6", "<absent>"}}},
      {"downward stop",
       {{"A1", "20"}},
       R"({"range":"A1:A8","step":-5,"stop":3})",
       {{"A2", "15"}, {"A4", "5"}, {"A5", "<absent>"}}},
      {"autofill type is linear",
       {{"A1", "1"}},
       R"({"range":"A1:A3","type":"autofill","step":3})",
       {{"A3", "7"}}},
      {"fifteen digits", {{"A1", "0.1"}}, R"({"range":"A1:A3","step":0.1})", {{"A3", "0.3"}}},
      {"growth overflow is #NUM!",
       {{"A1", "1e300"}},
       R"({"range":"A1:A2","type":"growth","step":1e10})",
       {{"A2", "#NUM!"}}},
      {"months from the first date",
       {{"A1", "2024-01-31"}},
       R"({"range":"A1:A4","type":"date","dateUnit":"month"})",
       {{"A2", "2024-02-29"}, {"A3", "2024-03-31"}, {"A4", "2024-04-30"}}},
      {"years from the first date",
       {{"A1", "2024-02-29"}},
       R"({"range":"A1:A5","type":"date","dateUnit":"year"})",
       {{"A2", "2025-02-28"}, {"A5", "2028-02-29"}}},
      {"month steps past the calendar repeat",
       {{"A1", "9999-11-15"}},
       R"({"range":"A1:A4","type":"date","dateUnit":"month"})",
       {{"A2", "9999-12-15"}, {"A3", "9999-12-15"}, {"A4", "9999-12-15"}}},
      {"weekdays forward",
       {{"A1", "2024-03-01"}},
       R"({"range":"A1:A3","type":"date","dateUnit":"weekday"})",
       {{"A2", "2024-03-04"}, {"A3", "2024-03-05"}}},
      {"weekdays backward",
       {{"A1", "2024-03-04"}},
       R"({"range":"A1:A3","type":"date","dateUnit":"weekday","step":-1})",
       {{"A2", "2024-03-01"}, {"A3", "2024-02-29"}}},
      {"days", {{"A1", "2024-03-01"}}, R"({"range":"A1:A3","type":"date","step":7})", {{"A3", "2024-03-15"}}},
      {"a text first cell leaves the line",
       {{"A1", "x"}, {"B1", "1"}},
       R"({"range":"A1:B3"})",
       {{"A2", "<absent>"}, {"B3", "3"}}},
      {"a one-cell line writes nothing", {{"A1", "1"}}, R"({"range":"A1"})", {{"A2", "<absent>"}}},
      {"formulas are replaced", {{"A1", "1"}, {"A2", "=5+5"}}, R"({"range":"A1:A2"})", {{"A2", "2"}}},
  };
  for (const SeriesCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Cells from an earlier case would otherwise make the "<absent>" checks fail.
    engine = Engine();
    engine.new_workbook();
    put(c.cells);
    CommandResult<JsonValue> r = run(c.params);
    ASSERT_TRUE(r.ok()) << r.error().text();
    // Success returns JSON null, so the cells are the sole evidence of what was written.
    EXPECT_TRUE(r.value().is_null());
    // The expected text is passed in as well, because it decides whether the value is shown as a
    // date or a number.
    for (const auto& [a1, want] : c.expected) EXPECT_EQ(shown(a1, want), want) << a1;
  }
}

TEST_F(FillSeriesTest, WritesTheFirstCellsStyle) {
  model::Workbook w = doc().workbook->duplicate();
  model::Style s = w.styles.get(0);
  s.font.bold = true;
  // The style is interned and its workbook swapped in before put uses the id; put then duplicates
  // that workbook, styles included.
  const model::StyleId bold = w.styles.intern(std::move(s));
  doc().workbook = make_workbook_ref(std::move(w));
  put({{"A1", "1"}}, bold);
  // A2 gets a text and the default style, so the checks below show that the series replaces both
  // content and style of an existing cell.
  put({{"A2", "x"}});
  ASSERT_TRUE(run(R"({"range":"A1:A3"})").ok());
  EXPECT_EQ(sheet().cell(at("A2"))->style(), bold);
  EXPECT_EQ(sheet().cell(at("A3"))->style(), bold);
  EXPECT_EQ(sheet().cell(at("A2"))->value(), Value::number(2));
}

TEST_F(FillSeriesTest, AWeekdayStepOffTheCalendarFailsWholly) {
  // December 30, 9999 is a Thursday: the first step still fits on Friday the 31st, and the second
  // leaves the calendar. Column B alone would succeed, so the test shows that neither the good
  // step nor the good column is kept.
  put({{"A1", "9999-12-30"}, {"B1", "1"}});
  const WorkbookRef before = doc().workbook;
  CommandResult<JsonValue> r = run(R"({"range":"A1:B3","type":"date","dateUnit":"weekday"})");
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().text(), "The weekday series runs past the supported date range.");
  // The same workbook ref must still be in place, unlike month steps, which repeat the last date
  // and succeed.
  EXPECT_EQ(doc().workbook, before);
  EXPECT_TRUE(doc().undo.empty());
}

TEST_F(FillSeriesTest, UndoAndLabel) {
  put({{"A1", "1"}});
  ASSERT_TRUE(run(R"({"range":"A1:A3"})").ok());
  // The setup added no entry, so the one found here is the whole series as a single undo step.
  ASSERT_EQ(doc().undo.size(), 1u);
  EXPECT_EQ(doc().undo.back().label, "Series");
  ASSERT_TRUE(dispatch_command(engine, "edit.undo", js("{}")).ok());
  // The cell was created by the series, so undo takes it away entirely.
  EXPECT_FALSE(sheet().cell(at("A2")));
}

}  // namespace
}  // namespace fill_series_test
}  // namespace tabloom::engine
