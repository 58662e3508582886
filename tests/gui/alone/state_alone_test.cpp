// The interface's state layer linked alone, without the window shell or any
// toolkit: a dialog opens from the registry and its OK moves the selection,
// an action runs its command with the engine's answer, and the control
// methods answer, all in process.
#include <gtest/gtest.h>

#include <string>

#include "core/json.h"
#include "engine/command_error.h"
#include "engine/document.h"
#include "engine/engine.h"
#include "gui/app/internal/app.h"
#include "gui/dialogs/host/internal/host.h"
#include "gui/views/internal/view_registry.h"

namespace tabloom::gui {
namespace {

using core::json::JsonValue;

JsonValue object_of(std::string_view text) {
  core::Result<JsonValue> parsed = core::json::parse(text);
  return parsed.ok() ? parsed.value() : JsonValue::object();
}

GuiApp make_app() {
  engine::Engine engine;
  engine.new_workbook();
  return GuiApp(std::move(engine));
}

TEST(GuiStateAlone, TheGoToDialogOpensFromItsRowAndItsOkMovesTheSelection) {
  GuiApp app = make_app();
  ASSERT_TRUE(open_view(dialog_context_of(app), "goTo", object_of(R"({"reference":"C5"})")).ok());
  ASSERT_TRUE(app.dialog.has_value());
  EXPECT_EQ(app.dialog->kind, "goTo");
  ASSERT_TRUE(confirm_open_dialog(dialog_context_of(app)).ok());
  EXPECT_FALSE(app.dialog.has_value());
  const engine::Document* doc = app.engine.active_document();
  ASSERT_NE(doc, nullptr);
  EXPECT_EQ(doc->selection.active.to_a1(), "C5");
}

TEST(GuiStateAlone, AnActionRunsItsCommandAndAnUnknownViewIsRefusedByName) {
  GuiApp app = make_app();
  ASSERT_TRUE(app.run_action("cell.set", object_of(R"({"cell":"A1","input":"Total"})")).ok());
  ASSERT_TRUE(app.run_action("home.bold", object_of(R"({"range":"A1"})")).ok());
  engine::CommandResult<JsonValue> cell = app.run_action("cell.get", object_of(R"({"cell":"A1"})"));
  ASSERT_TRUE(cell.ok());
  EXPECT_EQ(core::json::to_string(*cell.value().find("input")), "\"Total\"");
  const JsonValue* style = cell.value().find("style");
  const JsonValue* font = style != nullptr ? style->find("font") : nullptr;
  ASSERT_NE(font, nullptr) << core::json::to_string(cell.value());
  EXPECT_EQ(core::json::to_string(*font->find("bold")), "true");
  // The engine's refusal keeps its kind on the way out.
  engine::CommandResult<JsonValue> refused = app.run_action("no.such.command", JsonValue::object());
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error().kind(), engine::CommandError::Kind::UnknownCommand);
  EXPECT_EQ(refused.error().subject(), "no.such.command");
  const core::Status unknown = open_view(dialog_context_of(app), "noSuchDialog", JsonValue::object());
  ASSERT_FALSE(unknown.ok());
  EXPECT_EQ(unknown.error(), unknown_view_text("noSuchDialog"));
  EXPECT_FALSE(app.dialog.has_value());
}

}  // namespace
}  // namespace tabloom::gui
