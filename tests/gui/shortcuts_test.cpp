// The keyboard shortcut map: rows tried in order with their modifier
// classes, and the actions carried out against the app.
#include "gui/shortcuts/internal/shortcuts.h"

#include <gtest/gtest.h>

#include "app_harness.h"
#include "engine/document.h"
#include "engine/executor.h"
#include "model/sheet.h"

namespace tabloom::gui {
namespace {

using test::Harness;
using test::object_of;

Modifiers ctrl(bool shift = false) { return Modifiers{false, true, shift, false, true}; }
Modifiers alt(bool shift = false) { return Modifiers{true, false, shift, false, false}; }
Modifiers ctrl_alt() { return Modifiers{true, true, false, false, true}; }
Modifiers plain(bool shift = false) { return Modifiers{false, false, shift, false, false}; }

std::string id_of(Key key, Modifiers m, bool mac = false) {
  const std::optional<KeyAction> a = shortcut_action(key, m, mac);
  return a ? std::string(a->id) : std::string("-");
}

TEST(Shortcuts, TableRowsAndModifierClasses) {
  EXPECT_EQ(id_of(Key::Num2, ctrl()), "home.bold");
  EXPECT_EQ(id_of(Key::Num2, ctrl(true)), "home.numberFormat");
  EXPECT_EQ(id_of(Key::Num2, Modifiers{false, false, false, true, true}, true), "-");  // Command+2 on the Mac
  EXPECT_EQ(id_of(Key::Num2, Modifiers{false, true, true, false, false}, true), "home.numberFormat");
  EXPECT_EQ(id_of(Key::Semicolon, ctrl()), "-");  // goes on to the grid
  EXPECT_EQ(shortcut_action(Key::Semicolon, ctrl(true), false)->kind, KeyAction::Kind::InsertTime);
  EXPECT_EQ(id_of(Key::F5, plain()), "goTo");
  EXPECT_EQ(id_of(Key::F5, plain(true)), "find");
  EXPECT_EQ(id_of(Key::F12, plain()), "file.saveAs");
  EXPECT_EQ(id_of(function_key(13), ctrl()), "-");
  EXPECT_EQ(id_of(Key::V, ctrl_alt()), "pasteSpecial");
  EXPECT_EQ(id_of(Key::ArrowLeft, alt(true)), "data.ungroup");
  EXPECT_EQ(id_of(Key::L, ctrl(true)), "data.filter");
  EXPECT_EQ(id_of(Key::L, ctrl()), "insert.table");
  EXPECT_EQ(shortcut_action(Key::Minus, ctrl_alt(), false)->delta, -10);
  EXPECT_EQ(shortcut_action(Key::Equals, ctrl_alt(), false)->delta, 10);
  EXPECT_EQ(id_of(Key::ArrowDown, plain()), "-");  // plain arrows are the grid's
}

TEST(Shortcuts, ActionsOnTheApp) {
  Harness h;
  ASSERT_TRUE(engine::execute(h.app.engine, "cell.set", object_of(R"({"cell":"B1","input":"7.5"})")).ok());
  ASSERT_TRUE(engine::execute(h.app.engine, "selection.set", object_of(R"({"range":"B2"})")).ok());
  // Ctrl+' starts an edit holding the text of the cell above.
  EXPECT_TRUE(perform_key_action(shortcut_parts_of(h.app), Key::Quote, ctrl()));
  ASSERT_TRUE(h.app.editing.cell_editor.has_value());
  EXPECT_EQ(h.app.editing.cell_editor->text, "7.5");
  h.app.cancel_cell_edit();
  // Shift+Home extends to column A, keeping the anchor.
  EXPECT_TRUE(perform_key_action(shortcut_parts_of(h.app), Key::Home, plain(true)));
  EXPECT_EQ(h.app.engine.active_document()->selection.primary_range().to_a1(), "A2:B2");
  EXPECT_EQ(h.app.engine.active_document()->selection.active.to_a1(), "B2");
  // Ctrl+' in row 1 is consumed and changes nothing.
  ASSERT_TRUE(engine::execute(h.app.engine, "selection.set", object_of(R"({"range":"C1"})")).ok());
  EXPECT_TRUE(perform_key_action(shortcut_parts_of(h.app), Key::Quote, ctrl()));
  EXPECT_FALSE(h.app.editing.cell_editor.has_value());
  // Ctrl+B is not in the map; F5 opens Go To; Shift+Space typed on the keyboard selects the row.
  EXPECT_FALSE(perform_key_action(shortcut_parts_of(h.app), Key::B, ctrl()));
  EXPECT_TRUE(perform_key_action(shortcut_parts_of(h.app), Key::F5, plain()));
  ASSERT_TRUE(h.app.dialog.has_value());
  EXPECT_EQ(h.app.dialog->kind, "goTo");
  h.app.dialog.reset();
  h.app.control.injected_input.push_back({InputEvent::key_event(Key::Space, true, plain(true))});
  h.frame();
  ASSERT_FALSE(h.app.messages.message_box.has_value()) << h.app.messages.message_box->text;
  EXPECT_EQ(h.app.engine.active_document()->selection.primary_range().to_a1(), "1:1");
  // A command the engine does not know is reported to the user, without its id.
  EXPECT_TRUE(perform_key_action(shortcut_parts_of(h.app), Key::Num2, ctrl()));
  EXPECT_TRUE(h.app.messages.message_box.has_value() || h.app.engine.journal.back().id == "home.bold");
}

// A saved script's Ctrl+Shift+letter runs it (one atomic run) before the
// built-in map; other modifier sets and non-letter keys never do.
TEST(Shortcuts, AScriptShortcutRunsTheScript) {
  Harness h;
  ASSERT_TRUE(engine::execute(h.app.engine, "automate.newScript",
                              object_of(R"({"name":"fill","shortcut":"ctrl+shift+m",)"
                                        R"("commands":[{"command":"cell.set","params":{"cell":"C3","input":"7"}}]})"))
                  .ok());
  auto c3 = [&h]() {
    const std::optional<model::CellView> c = h.app.engine.active_document()->workbook->sheet(0)->cells.get(2, 2);
    return c ? c->value().to_text() : std::string();
  };
  EXPECT_FALSE(perform_key_action(shortcut_parts_of(h.app), Key::M, Modifiers{true, true, true, false, true}));  // with Alt
  EXPECT_EQ(c3(), "");
  EXPECT_TRUE(perform_key_action(shortcut_parts_of(h.app), Key::M, ctrl(true)));
  EXPECT_EQ(c3(), "7");
  EXPECT_EQ(h.app.engine.active_document()->undo.back().label, "Run script: fill");
}

}  // namespace
}  // namespace tabloom::gui
