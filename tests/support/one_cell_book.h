// The small book the layout tests draw and print: one sheet "S" whose A1
// holds a text in the style given, in a column and a row of the sizes given.
#pragma once

#include <string>
#include <utility>

#include "core/value.h"
#include "model/cell.h"
#include "model/sheet.h"
#include "model/style.h"
#include "model/workbook.h"

namespace tabloom::testing {

inline model::Workbook one_cell_book(const std::string& text, const model::Style& style, float width, float height) {
  model::Workbook wb;
  wb.sheets.clear();
  model::Sheet sheet = model::Sheet::new_named("S");
  sheet.cols[0].size = width;
  sheet.rows[0].size = height;
  model::Cell cell = model::Cell::from_value(core::Value::text(text));
  cell.style = wb.styles.intern(style);
  sheet.set_cell(0, 0, cell);
  wb.push_sheet(std::move(sheet));
  return wb;
}

}  // namespace tabloom::testing
