// The command registry: lookup, availability reasons, the listing's JSON
// form and the displayed shortcuts.
#include "engine/registry.h"

#include <gtest/gtest.h>

#include <set>

#include "engine/engine.h"

namespace tabloom::engine {
namespace registry_test {
namespace {

using enum CommandFlags;

using core::json::JsonValue;

// Handler shared by every listed command. It ignores both arguments and returns a default
// JsonValue, which is enough because the tests here read descriptors and never run a command.
CommandResult<JsonValue> nothing(Engine&, const JsonValue&) { return JsonValue(); }

// The order of the entries matters: the tests below pick commands by position, so infos[0] is
// file.new and infos[4] is home.insertCopiedCells. Put a new entry at the end and raise the
// expected size of 5. The vector is static, so one table lasts through all tests that return to
// it.
const std::vector<CommandDescriptor>& listed() {
  // Some fields are left out to exercise the defaults. edit.pasteSpecial names no availability
  // predicate and the last entry has neither menu nor shortcut.
  static const std::vector<CommandDescriptor> commands = {
      {.id = "file.new",
       .label = "New",
       .menu = {"File"},
       .shortcut = "Cmd+N",
       .enabled = enabled_always,
       .handler = nothing,
       .flags = Recordable},
      {.id = "edit.undo",
       .label = "Undo",
       .menu = {"Edit"},
       .shortcut = "Cmd+Z",
       .param_specs = {{.name = "steps", .type = ParamType::Integer, .min = 0, .default_json = "1"}},
       .enabled = enabled_undo,
       .handler = nothing,
       .flags = Recordable},
      {.id = "edit.redo",
       .label = "Redo",
       .menu = {"Edit"},
       .shortcut = "Cmd+Y",
       .enabled = enabled_redo,
       .handler = nothing,
       .flags = Recordable},
      {.id = "edit.pasteSpecial",
       .label = "Paste Special…",
       .menu = {"Home", "Clipboard"},
       .shortcut = "Ctrl+Alt+V",
       .shortcut_mac = "Ctrl+Cmd+V",
       .notes = "\u2192 {pasted}",
       .handler = nothing,
       .flags = Recordable | Undoable},
      {.id = "home.insertCopiedCells",
       .label = "Insert Copied Cells",
       .enabled = enabled_with_clipboard,
       .handler = nothing,
       .flags = Recordable | Undoable},
  };
  return commands;
}

TEST(CommandRegistry, LookupIsExact) {
  // The override must be a named local, which lasts to the end of the test. An unnamed temporary
  // would be destroyed at the end of this very statement.
  ScopedCommandRegistryOverride o(listed());
  ASSERT_NE(find_command("edit.undo"), nullptr);
  EXPECT_EQ(find_command("edit.undo")->label, "Undo");
  // Near misses: another case, a trailing space, a cut-off id and the bare group name. None may
  // match.
  for (std::string_view id : {"Edit.undo", "edit.undo ", "edit.und", "edit"}) EXPECT_EQ(find_command(id), nullptr);
}

TEST(CommandRegistry, ListingReasonsWithoutAndWithAWorkbook) {
  ScopedCommandRegistryOverride o(listed());
  Engine engine;
  std::vector<CommandInfo> infos = list_command_infos(engine);
  // Asserted rather than expected, because the indexing below would run past the end of a shorter
  // list.
  ASSERT_EQ(infos.size(), 5u);
  EXPECT_TRUE(infos[0].enabled);
  EXPECT_EQ(infos[0].disabled_reason, std::nullopt);
  // The loop starts at 1 because file.new is available without a workbook. edit.pasteSpecial
  // reports this reason too, so the default predicate asks for an open workbook, and the clipboard
  // command reports the missing workbook before the empty clipboard.
  for (std::size_t i = 1; i < infos.size(); ++i) EXPECT_EQ(infos[i].disabled_reason, "no workbook open") << infos[i].id;

  engine.new_workbook();
  // The list has to be fetched again, since the earlier vector still holds the reasons from before
  // the workbook existed. Now each predicate gives its own reason.
  infos = list_command_infos(engine);
  EXPECT_EQ(infos[1].disabled_reason, "nothing to undo");
  EXPECT_EQ(infos[2].disabled_reason, "nothing to redo");
  EXPECT_TRUE(infos[3].enabled);
  EXPECT_EQ(infos[4].disabled_reason, "the clipboard is empty");

  // The parameter appears twice, as an object and as readable text. In "steps?: integer 0.. = 1"
  // the question mark means optional, "0.." is a minimum of 0 with no maximum, and 1 is the
  // default, which default_json gives as text and the object carries as a number.
  EXPECT_EQ(core::json::to_string(infos[1].to_json()),
            R"({"disabled_reason":"nothing to undo","enabled":false,"id":"edit.undo","label":"Undo",)"
            R"("menu":["Edit"],"parameters":[{"default":1,"min":0,"name":"steps","required":false,"type":"integer"}],)"
            R"("params":"{steps?: integer 0.. = 1}","shortcut":"Cmd+Z"})");
  // A command without a shortcut still writes the key, as null, and an unset menu becomes an empty
  // array. shortcut_mac, in contrast, is left out when there is none.
  EXPECT_EQ(core::json::to_string(infos[4].to_json()),
            R"({"disabled_reason":"the clipboard is empty","enabled":false,"id":"home.insertCopiedCells",)"
            R"("label":"Insert Copied Cells","menu":[],"parameters":[],"params":"{}","shortcut":null})");
  // An available command has no disabled_reason key at all. The notes text follows the parameter
  // text after a space, here after the empty "{}".
  EXPECT_EQ(core::json::to_string(infos[3].to_json()),
            R"({"enabled":true,"id":"edit.pasteSpecial","label":"Paste Special…","menu":["Home","Clipboard"],)"
            R"("parameters":[],"params":"{} → {pasted}","shortcut":"Ctrl+Alt+V","shortcut_mac":"Ctrl+Cmd+V"})");
}

TEST(CommandRegistry, DisplayedShortcuts) {
  ScopedCommandRegistryOverride o(listed());
  Engine engine;
  const std::vector<CommandInfo> infos = list_command_infos(engine);
  // The second argument selects the Mac form. Without it Cmd turns into Ctrl, so Cmd+N is shown as
  // Ctrl+N.
  EXPECT_EQ(display_shortcut(infos[0], false), "Ctrl+N");
  EXPECT_EQ(display_shortcut(infos[0], true), "Cmd+N");
  EXPECT_EQ(display_shortcut(infos[3], false), "Ctrl+Alt+V");
  // With a Mac shortcut of its own, the command shows that one, and its Ctrl is spelled Control:
  // Ctrl+Cmd+V becomes Control+Cmd+V.
  EXPECT_EQ(display_shortcut(infos[3], true), "Control+Cmd+V");
  EXPECT_EQ(display_shortcut(infos[4], true), std::nullopt);
  // Built by hand, as no listed command has a shortcut without a modifier. Such a key is the same
  // in both forms.
  CommandInfo f2;
  f2.shortcut = "F2";
  EXPECT_EQ(display_shortcut(f2, false), "F2");
  EXPECT_EQ(display_shortcut(f2, true), "F2");
}

// No override is installed here, so the loop walks the registry the program itself uses.
TEST(CommandRegistry, TheBuiltRegistryHasUniqueIdsAndOnlyBuiltHandlers) {
  std::set<std::string_view> ids;
  for (const CommandDescriptor& d : command_registry()) {
    // insert() returns false in second when the id is already in the set, which is how a duplicate
    // shows. These are expectations rather than assertions, so one run names every offending id.
    EXPECT_TRUE(ids.insert(d.id).second) << d.id;
    EXPECT_NE(d.handler, nullptr) << d.id;
    EXPECT_NE(d.enabled, nullptr) << d.id;
  }
}

TEST(CommandErrors, Texts) {
  EXPECT_EQ(CommandError::unknown_command("x.y").text(), "unknown command `x.y`");
  EXPECT_EQ(CommandError::unavailable("edit.undo", "nothing to undo").text(),
            "command `edit.undo` is not available right now: nothing to undo");
  EXPECT_EQ(CommandError::invalid_params("sheet", "no such sheet").text(), "invalid parameters for `sheet`: no such sheet");
  // The inner error contributes only its text, "bad", behind the prefix for the named command.
  EXPECT_EQ(CommandError::invalid_params_from("range", CommandError::failed("bad")).text(),
            "invalid parameters for `range`: bad");
  EXPECT_EQ(CommandError::no_workbook().text(), "no workbook open");
  // A failed() message is passed on word for word, with no prefix or command id.
  EXPECT_EQ(CommandError::failed("You can't change part of an array.").text(), "You can't change part of an array.");
  EXPECT_EQ(CommandError::internal("cell.set", "boom").text(),
            "internal error in `cell.set` (the workbook was kept as it was): boom");
}

}  // namespace
}  // namespace registry_test
}  // namespace tabloom::engine
