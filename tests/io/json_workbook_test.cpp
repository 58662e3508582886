// The JSON workbook codec: the repair of damaged arrays, empty and foreign
// JSON, deep nesting, and the writer's text.
#include "io/json/internal/json_workbook.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/value.h"
#include "model/sheet.h"
#include "model/workbook.h"

namespace tabloom::io {
namespace json_workbook_test {
namespace {

using core::Value;

// Drives the JSON codec by building workbooks in the model, turning them into JSON with the
// model's own serializer and reading them back. Damage is planted in the model before serializing,
// so the reader meets it as it would in a file. Repairable input gives a workbook plus warnings,
// while input that is no workbook gives an error.
model::Style bold_style() {
  model::Style style;
  style.font.bold = true;
  return style;
}

// The array is built unchecked, so shape and element count may disagree, as the damaged cells
// below need.
model::Cell array_cell(std::size_t rows, std::size_t cols, std::vector<Value> data) {
  return model::Cell::from_value(Value::from_array(core::Array::unchecked(rows, cols, std::move(data))));
}

TEST(ReadJsonWorkbook, DropsDamagedArraysWithOneWarning) {
  model::Workbook wb;
  wb.push_sheet(model::Sheet::new_named("Two"));
  model::Sheet* two = wb.sheet_mut(1);
  // B3: 2 x 2 with 3 elements, under a formula and a style that stay.
  model::Cell b3 = array_cell(2, 2, {Value::number(1), Value::number(2), Value::number(3)});
  b3.formula = std::make_shared<const model::SavedFormula>(model::SavedFormula::from_text("=SEQUENCE(2,2)"));
  b3.style = wb.styles.intern(bold_style());
  two->set_cell(2, 1, b3);
  // C4: well formed outside, damaged one level down.
  model::Cell inner = array_cell(1, 1, {Value::from_array(core::Array::unchecked(0, 1, {}))});
  two->set_cell(3, 2, inner);
  // D5: well formed at every depth.
  two->set_cell(
      4, 3, array_cell(1, 2, {Value::number(1), Value::from_array(*core::Array::create(1, 1, {Value()}))}));

  core::Result<ImportedWorkbook> r = read_json_workbook(wb.to_json_bytes());
  ASSERT_TRUE(r.ok()) << r.error();
  // B3 and C4 are counted in a single warning that names the first; D5 is sound and not counted.
  // Positions are zero-based in set_cell, so (2, 1) is B3.
  const std::vector<std::string> warnings = {
      "A damaged array value was dropped from 2 cell(s); first at sheet 2!B3. Formula cells will "
      "recalculate."};
  EXPECT_EQ(r.value().warnings, warnings);
  const model::Sheet& s = *r.value().workbook.sheet(1);
  ASSERT_TRUE(s.cell(2, 1));
  EXPECT_TRUE(s.cell(2, 1)->value().is_empty());
  EXPECT_TRUE(s.cell(2, 1)->has_formula());
  EXPECT_EQ(s.cell(2, 1)->style(), b3.style);
  EXPECT_FALSE(s.cell(3, 2)) << "an empty value without formula or style is not stored";
  ASSERT_TRUE(s.cell(4, 3));
  EXPECT_TRUE(s.cell(4, 3)->value().is_array());
  // The style index was rebuilt: interning an equal style finds it.
  model::Workbook read = r.value().workbook;
  // Without a rebuilt index, intern would add a second bold style and return another number.
  EXPECT_EQ(read.styles.intern(bold_style()), b3.style);
}

TEST(ReadJsonWorkbook, HandlesEmptyAndForeignJson) {
  model::Workbook none = model::Workbook::without_sheets();
  none.names.push_back(model::DefinedName{"dropped", std::nullopt, "1", {}, false});
  core::Result<ImportedWorkbook> empty = read_json_workbook(none.to_json_bytes());
  ASSERT_TRUE(empty.ok());
  // A workbook without sheets is read as a fresh one with a single sheet, and its defined names
  // go.
  EXPECT_EQ(empty.value().workbook.sheet_count(), 1u);
  EXPECT_EQ(empty.value().workbook.sheet(0)->name, "Sheet1");
  EXPECT_TRUE(empty.value().workbook.names.empty());

  model::Workbook past = model::Workbook();
  // The default workbook has one sheet, so index 5 is out of range and is reset to the first.
  past.active_sheet = 5;
  core::Result<ImportedWorkbook> reset = read_json_workbook(past.to_json_bytes());
  ASSERT_TRUE(reset.ok());
  EXPECT_EQ(reset.value().workbook.active_sheet, 0u);

  // In turn: a field of the wrong type, a wrong top-level value, text that is not JSON, and no
  // input.
  for (std::string_view text : {"{\"sheets\": 3}", "[]", "not json", ""}) {
    core::Result<ImportedWorkbook> r = read_json_workbook(text);
    ASSERT_FALSE(r.ok()) << text;
    EXPECT_EQ(r.error().rfind("not a YXO Sheets JSON workbook: ", 0), 0u) << r.error();
  }
}

TEST(ReadJsonWorkbook, DeepNestingIsRefusedNotRecursedInto) {
  // Recursing once per bracket, 200,000 deep, could exhaust the stack and end the test program
  // instead of returning an error.
  std::string deep(200'000, '[');
  core::Result<ImportedWorkbook> r = read_json_workbook(deep);
  ASSERT_FALSE(r.ok());
}

TEST(WriteJsonWorkbook, WritesTheModelsJsonText) {
  model::Workbook wb;
  wb.push_sheet(model::Sheet::new_named("Data"));
  core::Result<std::string> r = write_json_workbook(wb);
  ASSERT_TRUE(r.ok());
  // The writer must match the model's serializer byte for byte.
  EXPECT_EQ(r.value(), wb.to_json_bytes());
}

}  // namespace
}  // namespace json_workbook_test
}  // namespace tabloom::io
