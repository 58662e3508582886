// Outside text whose fields are formulas over whole columns, pasted at B3:
// the clipboard fuzzer's inputs. Each such formula reads a few stored
// cells, not a million, so the paste and its recalculation finish at once
// and the formulas show #SPILL! (seven or thirteen whole columns cannot
// spill below the first row).
#include <gtest/gtest.h>

#include <string>

#include "calc/state.h"
#include "clipboard_command_test.h"
#include "core/json.h"
#include "engine/document.h"

namespace tabloom::engine {
namespace paste_whole_columns_test {
namespace {

using namespace test_util;
using core::json::JsonValue;

class PasteWholeColumnsTest : public test_util::ClipboardCommandTest {
 protected:
  void paste_at_b3(const std::string& text) {
    JsonValue p = JsonValue::object();
    p.set_ordered("at", "B3");
    p.set_ordered("text", text);
    const CommandResult<JsonValue> r = runj("edit.paste", p);
    ASSERT_TRUE(r.ok()) << r.error().text();
  }
  std::string shown(std::string_view a1) {
    const core::CellRef p = at(a1);
    return test_support::show(sheet().value_at(p.row, p.col));
  }
};

TEST_F(PasteWholeColumnsTest, SevenWholeColumnsInTheSecondRowOfThePaste) {
  paste_at_b3(std::string("\"x\ty\"\t\"multne\"\n=s:y\t\"\"\t\"B3)\xd9\xcd") + "1\n");
  EXPECT_EQ(content("B4"), "=S:Y");
  EXPECT_EQ(shown("B4"), "#SPILL!");
  EXPECT_TRUE(sheet().spill_values.empty());
}

TEST_F(PasteWholeColumnsTest, WholeColumnsAfterAnUnknownName) {
  paste_at_b3("\x84\n\t=F+M:A");
  EXPECT_EQ(content("C4"), "=F+M:A");
  EXPECT_EQ(shown("C4"), "#SPILL!");
  EXPECT_TRUE(sheet().spill_values.empty());
}

TEST_F(PasteWholeColumnsTest, ABlockOfWholeColumnsInsideTheirOwnColumns) {
  // =S:Y copied from S1 over S1:Y30: every formula reads itself among the
  // others. The cycles settle in one recalculation and nothing spills.
  ASSERT_TRUE(runj("cell.set", js(R"({"cell":"S1","input":"=S:Y"})")).ok());
  ASSERT_TRUE(runj("edit.copy", js(R"({"range":"S1"})")).ok());
  ASSERT_TRUE(runj("selection.set", js(R"({"range":"S1:Y30"})")).ok());
  ASSERT_TRUE(runj("edit.paste", JsonValue::object()).ok());
  EXPECT_EQ(content("T2"), "=T:Z");
  for (const char* cell : {"S1", "T2", "Y30"}) EXPECT_EQ(shown(cell), "#SPILL!") << cell;
  EXPECT_TRUE(sheet().spill_values.empty());
  EXPECT_TRUE(sheet().spill_ranges.empty());
  EXPECT_FALSE(doc().calc->circular_cells.empty());
}

}  // namespace
}  // namespace paste_whole_columns_test
}  // namespace tabloom::engine
