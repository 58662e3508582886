// The formatting module's command table: 48 rows in their order, each
// recordable and undoable and registered, with the listed shortcuts and menus.
#include <gtest/gtest.h>

#include "engine/cmd/internal/module_tables.h"
#include "engine/registry.h"

namespace tabloom::engine::format_test {
namespace {

TEST(FormatCommandTable, RowsOrderAndFlags) {
  const std::vector<CommandDescriptor> rows = format_commands();
  // A new row must raise this count. The sampled positions 0, 13, 27, 38 and 47 then show whether
  // rows before them have shifted.
  ASSERT_EQ(rows.size(), 48u);
  EXPECT_EQ(rows.front().id, "home.bold");
  EXPECT_EQ(rows[13].id, "home.borders");
  EXPECT_EQ(rows[27].id, "home.mergeCenter");
  EXPECT_EQ(rows[38].id, "home.rowHeight");
  EXPECT_EQ(rows.back().id, "home.lockCell");
  for (const CommandDescriptor& d : rows) {
    EXPECT_TRUE(d.recordable() && d.undoable()) << d.id;
    // Stops the test at an id the registry does not know, because the next line dereferences the
    // result. Comparing labels then checks that the id leads to the same command as the table row.
    ASSERT_NE(find_command(d.id), nullptr) << d.id;
    EXPECT_EQ(find_command(d.id)->label, d.label) << d.id;
  }
  // `shortcut` and `mac` are separate optional fields: bold has only the first, align left only
  // the second. Zero menu levels means the command has an empty menu path.
  struct Case {
    std::string_view id;
    std::optional<std::string_view> shortcut, mac;
    std::size_t menu_levels;
  } cases[] = {{"home.bold", "Cmd+B", std::nullopt, 2},
               {"home.alignLeft", std::nullopt, "Cmd+L", 2},
               {"home.shrinkToFit", std::nullopt, std::nullopt, 0},
               {"home.hideRows", "Cmd+9", std::nullopt, 4},
               {"home.formatCells", "Cmd+1", std::nullopt, 3}};
  for (const Case& c : cases) {
    const CommandDescriptor* d = find_command(c.id);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->shortcut, c.shortcut) << c.id;
    EXPECT_EQ(d->shortcut_mac, c.mac) << c.id;
    EXPECT_EQ(d->menu.size(), c.menu_levels) << c.id;
  }
}

}  // namespace
}  // namespace tabloom::engine::format_test
