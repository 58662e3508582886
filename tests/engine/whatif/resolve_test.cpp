// The what-if argument readers: range texts with sheet prefixes and whole
// lines clipped to the used area, cell arguments and cell lists.
#include <gtest/gtest.h>

#include "engine/whatif/resolve.h"
#include "whatif_fixture.h"

namespace tabloom::engine::whatif_test {
namespace {

// Calls the argument readers directly and flattens each answer to one string, either the sheet
// index with the addresses or the error text, so that successes and refusals share one table of
// expected texts. Cells set at the start of a test fix the used area, which decides how far a
// whole row or column reaches. The last test covers turning a cell value into JSON.
class WhatIfResolve : public WhatIfFixture {
 protected:
  std::string range(std::string_view text) {
    CommandResult<SheetRange> r = resolve_range_text(book(), text, "data.test");
    if (!r.ok()) return r.error().text();
    return std::to_string(r.value().sheet) + ":" + r.value().range.to_a1();
  }
  std::string cells(std::string_view text, std::size_t limit = 32) {
    CommandResult<CellList> r = parse_cell_list(book(), text, "data.test", limit);
    if (!r.ok()) return r.error().text();
    std::string out = std::to_string(r.value().sheet) + ":";
    for (const core::CellRef& c : r.value().cells) out += c.to_a1() + ",";
    return out;
  }
};

TEST_F(WhatIfResolve, RangeTexts) {
  // The sheet added later ends up in front of the earlier one: "My Sheet" has index 1 and Sheet2
  // index 2, as the expected texts below rely on.
  add_sheet("Sheet2");
  add_sheet("My Sheet");
  set("B3", "1");
  set("F9", "2");
  struct Case {
    const char* text;
    const char* expected;
  };
  // B3 and F9 stretch the used area to column F and row 9, so C:C ends at C9 and 2:2 at F2. A line
  // outside that area, or on an empty sheet, shrinks to its first cell: 20:20 gives A20. The sheet
  // name is checked before the range, so "Nope!zz" reports the sheet.
  const Case cases[] = {
      {"C:C", "0:C1:C9"},
      {"2:2", "0:A2:F2"},
      {"20:20", "0:A20"},
      {"sheet2!b2:c3", "2:B2:C3"},
      {"Sheet2!C:C", "2:C1"},
      {"'My Sheet'!A1", "1:A1"},
      {" $B$2:D7 ", "0:B2:D7"},
      {"Nope!A1", "invalid parameters for `data.test`: no sheet named `Nope`"},
      {"Nope!zz", "invalid parameters for `data.test`: no sheet named `Nope`"},
      {"A1:", "invalid parameters for `data.test`: not a range: `A1:`"},
  };
  for (const Case& c : cases) EXPECT_EQ(range(c.text), c.expected) << c.text;
}

TEST_F(WhatIfResolve, CellArguments) {
  struct Case {
    const char* params;
    const char* expected;
  };
  // Blanks around the address and dollar signs are accepted. A value that is not text counts as
  // missing, while a range of two cells is named in the message.
  const Case cases[] = {
      {R"({"rowInput": " B2 "})", "0:B2"},
      {R"({"rowInput": "$C$4"})", "0:C4"},
      {R"({"rowInput": "B2:B3"})", "invalid parameters for `data.test`: `rowInput` is not a cell: `B2:B3`"},
      {R"({"rowInput": 5})", "invalid parameters for `data.test`: missing `rowInput`"},
  };
  for (const Case& c : cases) {
    CommandResult<SheetCell> r = resolve_cell_argument(engine, js(c.params), "rowInput", "data.test");
    const std::string got = r.ok() ? std::to_string(r.value().sheet) + ":" + r.value().cell.to_a1() : r.error().text();
    EXPECT_EQ(got, c.expected) << c.params;
  }
  EXPECT_EQ(resolve_range_argument(engine, js(R"({"range": 3})"), "range", "data.test").error().text(),
            "invalid parameters for `data.test`: missing `range`");
}

TEST_F(WhatIfResolve, CellLists) {
  add_sheet("Sheet2");
  set("B10", "1");
  struct Case {
    const char* text;
    std::size_t limit;
    const char* expected;
  };
  // Cells keep the order in which they are first named and repeats are dropped. The limit counts
  // distinct cells: A1:A20 twice plus B1:B12 names 52 cells but yields 32, which passes. A sheet
  // prefix covers only its own part, so "Sheet2!A1,A2" spans two sheets. Commas alone give an
  // empty list, not an error.
  const Case cases[] = {
      {"B2:B4", 32, "0:B2,B3,B4,"},
      {"B4, B2:B3 ,B2", 32, "0:B4,B2,B3,"},
      {"B:B", 32, "0:B1,B2,B3,B4,B5,B6,B7,B8,B9,B10,"},
      {",,", 32, "0:"},
      {"Sheet2!A1,A2", 32, "invalid parameters for `data.test`: all cells must be on one sheet"},
      {"A1:A32", 32, "0:A1,A2,A3,A4,A5,A6,A7,A8,A9,A10,A11,A12,A13,A14,A15,A16,A17,A18,A19,A20,A21,A22,A23,A24,A25,"
                     "A26,A27,A28,A29,A30,A31,A32,"},
      {"A1:A33", 32, "invalid parameters for `data.test`: too many cells (at most 32)"},
      {"A1:A20,B1:B13", 32, "invalid parameters for `data.test`: too many cells (at most 32)"},
      {"A1:A20,A1:A20,B1:B12", 32, "0:A1,A2,A3,A4,A5,A6,A7,A8,A9,A10,A11,A12,A13,A14,A15,A16,A17,A18,A19,A20,B1,B2,"
                                   "B3,B4,B5,B6,B7,B8,B9,B10,B11,B12,"},
  };
  for (const Case& c : cases) EXPECT_EQ(cells(c.text, c.limit), c.expected) << c.text;
}

TEST(WhatIfPlainJson, Values) {
  // A blank becomes null and an error becomes its displayed text, so in JSON an error looks like
  // any other string.
  EXPECT_TRUE(value_to_plain_json(core::Value()).is_null());
  EXPECT_EQ(value_to_plain_json(core::Value::number(2)), JsonValue(2.0));
  EXPECT_EQ(value_to_plain_json(core::Value::text("x")), JsonValue("x"));
  EXPECT_EQ(value_to_plain_json(core::Value::boolean(true)), JsonValue(true));
  EXPECT_EQ(value_to_plain_json(core::Value::error(core::CellError::Div0)), JsonValue("#DIV/0!"));
}

}  // namespace
}  // namespace tabloom::engine::whatif_test
