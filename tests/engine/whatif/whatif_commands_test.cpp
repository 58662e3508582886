// The what-if command rows: order, labels, menus and flags, and their place
// in the registry between the Solver's and the insert commands.
#include <gtest/gtest.h>

#include "engine/cmd/internal/module_tables.h"
#include "engine/document.h"
#include "engine/registry.h"
#include "engine/whatif/scenario_store.h"
#include "whatif_fixture.h"

namespace tabloom::engine::whatif_test {
namespace {

// Compares the rows from whatif_commands() field by field with a literal list, looks up the same
// ids in the registry, and then runs scenario commands on a live workbook to see what reaches the
// undo stack. The first test reads descriptors alone and needs no engine; the second goes through
// the fixture's document. Row order is part of the check, so adding or moving a command means
// editing the expected list as well.
TEST(WhatIfCommands, Rows) {
  struct Row {
    const char* id;
    const char* label;
    const char* menu;
    // One flag is checked against both recordable() and undoable(), so the two must agree for a
    // row to fit this table.
    bool recorded;
  };
  const Row expected[] = {
      {"data.goalSeek", "Goal Seek\xE2\x80\xA6", "Data/Forecast/What-If Analysis", true},
      {"data.scenarioManager", "Scenario Manager\xE2\x80\xA6", "Data/Forecast/What-If Analysis", false},
      {"data.scenarioAdd", "Add Scenario", "", true},
      {"data.scenarioShow", "Show Scenario", "", true},
      {"data.scenarioDelete", "Delete Scenario", "", true},
      {"data.scenarioMerge", "Merge Scenarios", "", true},
      {"data.scenarioSummary", "Scenario Summary", "", true},
      {"data.dataTable", "Data Table\xE2\x80\xA6", "Data/Forecast/What-If Analysis", true},
      {"data.advancedFilter", "Advanced\xE2\x80\xA6", "Data/Sort & Filter", true},
      {"data.consolidate", "Consolidate\xE2\x80\xA6", "Data/Data Tools", true},
  };
  const std::vector<CommandDescriptor> rows = whatif_commands();
  // Ends the test on a size mismatch, because the loop below indexes expected by rows.size().
  ASSERT_EQ(rows.size(), std::size(expected));
  for (std::size_t i = 0; i < rows.size(); ++i) {
    std::string menu;
    for (std::string_view part : rows[i].menu) menu += (menu.empty() ? "" : "/") + std::string(part);
    EXPECT_EQ(rows[i].id, expected[i].id);
    EXPECT_EQ(rows[i].label, expected[i].label) << expected[i].id;
    EXPECT_EQ(menu, expected[i].menu) << expected[i].id;
    EXPECT_EQ(rows[i].recordable(), expected[i].recorded) << expected[i].id;
    EXPECT_EQ(rows[i].undoable(), expected[i].recorded) << expected[i].id;
    EXPECT_FALSE(rows[i].shortcut.has_value());
    EXPECT_NE(find_command(expected[i].id), nullptr) << expected[i].id;
  }
  // After the Solver's rows.
  const std::span<const CommandDescriptor> all = command_registry();
  // all.size() marks an id not found. If data.solverReset is absent, the wanted position is size +
  // 1, which goal_seek can't reach, so the comparison fails.
  std::size_t solver_reset = all.size();
  std::size_t goal_seek = all.size();
  for (std::size_t i = 0; i < all.size(); ++i) {
    if (all[i].id == "data.solverReset") solver_reset = i;
    if (all[i].id == "data.goalSeek") goal_seek = i;
  }
  EXPECT_EQ(goal_seek, solver_reset + 1);
}

class WhatIfJournal : public WhatIfFixture {};

TEST_F(WhatIfJournal, ListingScenariosIsNeitherJournaledNorUndone) {
  ok("data.scenarioAdd", R"({"name": "A", "changing": "B2", "values": [1]})");
  const std::size_t undo = doc().undo.size();
  ok("data.scenarioManager");
  EXPECT_EQ(doc().undo.size(), undo);
  // Had the listing pushed an undo entry, this would revert that entry and leave scenario A in the
  // store.
  ASSERT_TRUE(run("edit.undo").ok());
  EXPECT_TRUE(load_scenarios(book()).scenarios.empty());
}

}  // namespace
}  // namespace tabloom::engine::whatif_test
