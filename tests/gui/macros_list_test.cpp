// The Macros dialog's list of macros as rows, read from the listing the
// dialog holds: names, step counts, shortcuts, descriptions and VBA rows,
// malformed entries drawn with their defaults.
#include <gtest/gtest.h>

#include <string>

#include "core/json.h"
#include "gui/dialogs/macros/internal/state.h"
#include "gui/views/internal/dialog_state.h"

namespace tabloom::gui {
namespace {

using core::json::JsonValue;

TEST(MacrosList, RowsFollowTheirEntries) {
  struct Case {
    const char* entry;
    std::optional<std::string> name;
    bool vba;
    std::uint64_t steps;
    std::optional<std::string> shortcut;
    const char* description;
  };
  const Case cases[] = {
      {R"({"name":"Tidy","kind":"script","steps":1,"shortcut":"Ctrl+Shift+T","description":"Clears"})", "Tidy", false,
       1, "Ctrl+Shift+T", "Clears"},
      {R"({"name":"Many","steps":3,"description":""})", "Many", false, 3, std::nullopt, ""},
      // No count reads as 0 steps; a name that is no text as "(unnamed)".
      {R"({"name":7})", std::nullopt, false, 0, std::nullopt, ""},
      // A VBA macro shows neither its count nor a shortcut.
      {R"({"name":"Auto_Open","kind":"vba","steps":4,"shortcut":"Ctrl+Shift+A","description":"Module1"})",
       "Auto_Open", true, 0, std::nullopt, "Module1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entry);
    DialogState d;
    d.kind = "macros";
    JsonValue list = JsonValue::array();
    list.push_back(core::json::parse(c.entry).value());
    d.result = list;
    const std::vector<MacroListRow> rows = macro_list_rows(d);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].name, c.name);
    EXPECT_EQ(rows[0].vba, c.vba);
    EXPECT_EQ(rows[0].steps, c.steps);
    EXPECT_EQ(rows[0].shortcut, c.shortcut);
    EXPECT_EQ(rows[0].description, c.description);
    EXPECT_EQ(lists_vba_macro(d), c.vba);
  }
  // No listing (view.macros failed when the dialog opened): no rows.
  DialogState none;
  EXPECT_TRUE(macro_list_rows(none).empty());
  none.result = core::json::parse(R"({"scripts":"not a list"})").value();
  EXPECT_TRUE(macro_list_rows(none).empty());
}

}  // namespace
}  // namespace tabloom::gui
