// The generic form dialog: opened from its command's parameters, edited
// with the toolkit's widgets, and submitted through the command.
#include <gtest/gtest.h>

#include "app_harness.h"
#include "dialog_frames.h"
#include "engine/registry.h"
#include "gui/dialogs/form/form.h"
#include "gui/shell/internal/toolkit_input.h"
#include "gui/shell/internal/view_bodies.h"
#include "gui/views/internal/view_registry.h"

namespace tabloom::gui {
namespace {

using core::json::JsonValue;
using engine::ParamType;
using test::Harness;
using test::object_of;

// The handler is a plain function with nowhere to keep state, so it shares this static with the
// tests. An empty value means the handler has not run since the last reset.
std::optional<JsonValue>& form_received() {
  static std::optional<JsonValue> params;
  return params;
}

engine::CommandResult<JsonValue> record_form(engine::Engine&, const JsonValue& params) {
  form_received() = params;
  return JsonValue::object();
}

// The two parameters differ on purpose: "name" is required and starts without a value, while
// "range" is optional and is filled in when the dialog opens.
engine::CommandDescriptor rename_command() {
  return {.id = "test.rename",
          .label = "Rename",
          .param_specs = {{.name = "name", .type = ParamType::Text, .required = true, .description = "name"},
                          {.name = "range", .type = ParamType::Range}},
          .enabled = engine::enabled_always,
          .handler = record_form};
}

// The submit text must equal the id in rename_command, because the form finds its command by it.
// The title appears in the refusal message.
const ViewRow kRenameRow{.id = "testRename",
                         .kind = ViewKind::Dialog,
                         .title = "Rename",
                         .submit = "test.rename",
                         .open = open_command_form,
                         .form = true};

// The press and the release are separate batches, so the toolkit sees the button held in one frame
// and let go in a later one, as with a real click.
InputBatch form_click_at(float x, float y) {
  return {InputEvent::moved(x, y), InputEvent::button_event(x, y, PointerButton::Primary, true, Modifiers{})};
}
InputBatch form_release_at(float x, float y) {
  return {InputEvent::button_event(x, y, PointerButton::Primary, false, Modifiers{})};
}

TEST(FormDialog, OpensFromTheCommandAndRefusesWithoutIt) {
  Harness h;
  // No override is in place yet, so "test.rename" is unknown. Opening fails with a message and
  // leaves no half-open dialog behind.
  core::Status missing = open_command_form(h.ctx(), kRenameRow, JsonValue::object());
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error(), "The Rename dialog is not available yet.");
  EXPECT_FALSE(h.app.dialog.has_value());

  // Declared before the override, so the descriptors outlive it.
  const std::vector<engine::CommandDescriptor> commands{rename_command()};
  engine::ScopedCommandRegistryOverride scoped(commands);
  ASSERT_TRUE(open_command_form(h.ctx(), kRenameRow, object_of(R"({"name":"Q1"})")).ok());
  ASSERT_TRUE(h.app.dialog.has_value());
  EXPECT_EQ(h.app.dialog->kind, "testRename");
  EXPECT_EQ(h.app.dialog->fields.size(), 2u);
  // The name passed in is kept, and the range that was not passed is filled with "A1".
  EXPECT_EQ(h.app.dialog->values, object_of(R"({"name":"Q1","range":"A1"})"));
}

TEST(FormDialog, OkWithAProblemTellsItAndKeepsTheDialog) {
  Harness h;
  const std::vector<engine::CommandDescriptor> commands{rename_command()};
  engine::ScopedCommandRegistryOverride scoped(commands);
  ASSERT_TRUE(open_command_form(h.ctx(), kRenameRow, JsonValue::object()).ok());
  // Clears what another test in the same process may have recorded, so the check at the end speaks
  // for this press alone.
  form_received().reset();
  // The name has no value, so the press stops at the message box: the command is not run and the
  // dialog stays open for correction.
  press_form_ok(h.ctx());
  ASSERT_TRUE(h.app.messages.message_box.has_value());
  EXPECT_EQ(h.app.messages.message_box->text, "Enter a value for Name.");
  EXPECT_TRUE(h.app.dialog.has_value());
  EXPECT_FALSE(form_received().has_value());
}

TEST(FormDialog, TypingIntoTheFieldAndOkRunTheCommand) {
  Harness h;
  const std::vector<engine::CommandDescriptor> commands{rename_command()};
  engine::ScopedCommandRegistryOverride scoped(commands);
  ASSERT_TRUE(open_command_form(h.ctx(), kRenameRow, JsonValue::object()).ok());
  form_received().reset();
  // The click position below depends on this window size and on the form's layout, so a change to
  // either may move the text box away from (40, 33).
  HeadlessToolkit toolkit(480, 320);
  // The first text box lies under its label, at the window's left.
  const std::vector<InputBatch> typing = {
      {}, form_click_at(40, 33), form_release_at(40, 33), {InputEvent::text_event("Q2")}, {}};
  // One frame per batch. The empty first frame lays the form out before the pointer arrives, the
  // click gives the text box the focus, and only then can the typed text reach it.
  for (const InputBatch& events : typing) {
    toolkit.frame(events, [&h] { (void)test::draw_dialog_body_in_place(h.app, draw_form_body); });
  }
  ASSERT_TRUE(h.app.dialog.has_value());
  ASSERT_NE(h.app.dialog->values.find("name"), nullptr);
  // The typed text is in the dialog's values before OK is pressed, since the form writes its edits
  // there while it is drawn.
  EXPECT_EQ(*h.app.dialog->values.find("name"), JsonValue("Q2"));
  press_form_ok(h.ctx());
  EXPECT_FALSE(h.app.dialog.has_value());
  // The handler gets the untouched "A1" along with the typed name, so all of the dialog's values
  // are submitted, not just the edited ones.
  EXPECT_EQ(form_received(), object_of(R"({"name":"Q2","range":"A1"})"));
}

}  // namespace
}  // namespace tabloom::gui
