// The warning about texts past the file format's length limit: given once,
// for a cell of any sheet or a text box, counted in UTF-16 units.
#include "io/import_warnings.h"

#include <gtest/gtest.h>

#include <string>

#include "model/drawing.h"
#include "model/sheet.h"
#include "model/workbook.h"

namespace tabloom::io {
namespace import_warnings_test {
namespace {

std::size_t long_text_warnings(const model::Workbook& workbook) {
  ImportWarnings warnings;
  warn_long_texts(workbook, warnings);
  return warnings.texts().size();
}

TEST(WarnLongTexts, OnceForTextsPastTheLimitInUtf16Units) {
  model::Workbook workbook;
  workbook.push_sheet(model::Sheet::new_named("Two"));
  for (std::uint32_t r = 0; r < 200; ++r) {
    workbook.sheet_mut(0)->set_cell(r, r % 7, model::Cell::from_value(core::Value::number(r)));
  }
  // 40,000 bytes, but 20,000 units: within the limit.
  std::string accented;
  for (int i = 0; i < 20000; ++i) accented += "\xc3\xa9";
  workbook.sheet_mut(1)->set_cell(5, 2, model::Cell::from_value(core::Value::text(accented)));
  workbook.sheet_mut(1)->set_cell(6, 2, model::Cell::from_value(core::Value::text(std::string(32767, 'x'))));
  EXPECT_EQ(long_text_warnings(workbook), 0u);
  model::Workbook past = workbook;
  past.sheet_mut(1)->set_cell(900, 3, model::Cell::from_value(core::Value::text(std::string(32768, 'x'))));
  past.sheet_mut(0)->set_cell(70000, 1, model::Cell::from_value(core::Value::text(std::string(40000, 'y'))));
  EXPECT_EQ(long_text_warnings(past), 1u);
  model::Workbook boxed = workbook;
  model::Shape box;
  box.text = std::string(32768, 'z');
  boxed.sheet_mut(1)->shapes.push_back(box);
  EXPECT_EQ(long_text_warnings(boxed), 1u);
}

}  // namespace
}  // namespace import_warnings_test
}  // namespace tabloom::io
