// The values a dynamic array spills are shared between the workbook an edit
// leaves and the one it replaced (kept for undo) until a recalculation
// changes them; a change never shows through in the kept workbook.
#include <gtest/gtest.h>

#include <string>

#include "engine/document.h"
#include "engine/engine.h"
#include "engine/executor.h"
#include "engine_test_util.h"
#include "model/sheet.h"
#include "model/workbook.h"

namespace tabloom::engine {
namespace spill_sharing_test {
namespace {

using core::Value;
using core::json::JsonValue;

void set_cell(Engine& engine, const std::string& cell, const std::string& input) {
  JsonValue p = JsonValue::object();
  p.set_ordered("cell", cell);
  p.set_ordered("input", input);
  CommandResult<JsonValue> r = dispatch_command(engine, "cell.set", std::move(p));
  ASSERT_TRUE(r.ok()) << r.error().text();
}

const model::Sheet& first_sheet(const WorkbookRef& workbook) { return *workbook->sheet(0); }

TEST(SpillSharing, AnEditBesideASpillSharesItsValuesAndARecalculatedSpillDoesNotLeakBack) {
  Engine engine;
  engine.new_workbook();
  set_cell(engine, "A1", "2");
  set_cell(engine, "D1", "=SEQUENCE(1000)*A1");
  const WorkbookRef before_edit = engine.active_document()->workbook;
  ASSERT_EQ(first_sheet(before_edit).spill_values.size(), 999u);

  // An edit the spill does not depend on keeps the very same block.
  set_cell(engine, "B7", "hello");
  const WorkbookRef after_edit = engine.active_document()->workbook;
  ASSERT_NE(after_edit, before_edit);
  EXPECT_TRUE(first_sheet(after_edit).spill_values.shares_with(first_sheet(before_edit).spill_values));
  EXPECT_TRUE(first_sheet(after_edit).spill_ranges.shares_with(first_sheet(before_edit).spill_ranges));

  // An edit the spill depends on recomputes it in the new workbook only.
  set_cell(engine, "A1", "3");
  const WorkbookRef recalculated = engine.active_document()->workbook;
  EXPECT_EQ(first_sheet(recalculated).value_at(999, 3), Value::number(3000));
  EXPECT_EQ(first_sheet(after_edit).value_at(999, 3), Value::number(2000));
  EXPECT_EQ(first_sheet(before_edit).value_at(1, 3), Value::number(4));

  // A smaller spill leaves the kept workbooks' values whole.
  set_cell(engine, "D1", "=SEQUENCE(3)");
  const WorkbookRef shrunk = engine.active_document()->workbook;
  EXPECT_EQ(first_sheet(shrunk).spill_values.size(), 2u);
  EXPECT_EQ(first_sheet(shrunk).value_at(3, 3), Value());
  EXPECT_EQ(first_sheet(recalculated).spill_values.size(), 999u);
  EXPECT_EQ(first_sheet(recalculated).value_at(3, 3), Value::number(12));

  // Undo brings back the spill that was shown.
  CommandResult<JsonValue> undone = dispatch_command(engine, "edit.undo", JsonValue::object());
  ASSERT_TRUE(undone.ok()) << undone.error().text();
  EXPECT_EQ(first_sheet(engine.active_document()->workbook).value_at(999, 3), Value::number(3000));
}

}  // namespace
}  // namespace spill_sharing_test
}  // namespace tabloom::engine
