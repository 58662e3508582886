// The text find searches in a cell: the quick path for stored values must
// show exactly what the grid shows, whatever the value and number format;
// formulas are searched by their text unless protection hides them.
#include "engine/find/internal/find_search.h"

#include <gtest/gtest.h>

#include <string>

#include "engine_test_util.h"
#include "model/display.h"
#include "model/sheet.h"
#include "model/workbook.h"

namespace tabloom::engine {
namespace find_search_test {
namespace {

using namespace test_util;

using core::CellError;
using core::Value;

TEST(FindSearchTest, StoredValuesAreSearchedAsTheGridShowsThem) {
  model::Workbook wb;
  model::Sheet& s = *wb.sheet_mut(0);
  auto styled = [&](std::string_view code) {
    model::Style st = wb.styles.get(0);
    st.num_fmt = model::NumFmt(code);
    return wb.styles.intern(std::move(st));
  };
  struct Case {
    Value value;
    std::string_view format;
    std::string_view shown;
  } cases[] = {
      {Value::text("plain"), "General", "plain"},
      {Value::text("plain"), "@", "plain"},
      {Value::text("plain"), "0.00", "plain"},
      {Value::text("quoted"), R"(0;-0;0;"<"@">")", "<quoted>"},
      {Value::number(0.5), "0%", "50%"},
      {Value::number(1234.5), "General", "1234.5"},
      {Value::number(1234.5), "#,##0.00", "1,234.50"},
      {Value::number(45000), "yyyy-mm-dd", "2023-03-15"},
      {Value::boolean(true), "General", "TRUE"},
      {Value::error(CellError::Div0), "0.00", "#DIV/0!"},
  };
  std::uint32_t row = 0;
  for (const Case& c : cases) {
    s.set_cell(row, 0, model::Cell{c.value, nullptr, styled(c.format)});
    for (bool values : {true, false}) {
      EXPECT_EQ(searched_text(wb, 0, core::CellRef{row, 0}, values), c.shown) << c.format;
      EXPECT_EQ(searched_text(wb, 0, core::CellRef{row, 0}, values),
                display_text_with_formulas(wb, s, row, 0));
    }
    ++row;
  }
}

}  // namespace
}  // namespace find_search_test
}  // namespace tabloom::engine
