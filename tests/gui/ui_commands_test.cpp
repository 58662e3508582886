// The interface's own command ids and the prompt about a cell draft that
// cannot be stored at close.
#include <gtest/gtest.h>

#include <map>

#include "app_harness.h"
#include "engine/document.h"
#include "gui/app/internal/control_methods.h"
#include "gui/views/invalid_draft/internal/invalid_draft.h"

namespace tabloom::gui {
namespace {

using core::json::JsonValue;
using test::Harness;
using test::object_of;
using test::reply_error;
using test::reply_ok;

// Runs an interface command straight through apply_ui_command, without the control channel. A
// failure is folded into the text "error: ..." so one EXPECT_EQ can check either outcome. An id
// the function does not handle gives an empty optional: that fails the expectation here and
// returns a null value, which alone would look the same as a command that answers null.
JsonValue run(Harness& h, std::string_view id, std::string_view params) {
  std::optional<core::Result<JsonValue>> r = apply_ui_command(h.app, id, object_of(params));
  EXPECT_TRUE(r.has_value()) << id;
  if (!r) return JsonValue();
  return r->ok() ? r->value() : JsonValue(std::string("error: ") + r->error());
}

TEST(UiCommands, NeverReachTheEngine) {
  Harness h;
  // The size is taken before the commands run, so the comparison further down shows that none of
  // the three added a journal entry.
  const std::size_t journal = h.app.engine.journal.size();
  EXPECT_EQ(run(h, "view.darkMode", "{}"), object_of(R"({"on":true})"));
  // Choosing dark mode must leave system_theme off, because theme_mode_name answers "system"
  // whenever that flag is set, whatever `dark` holds.
  EXPECT_FALSE(h.app.ui_state.system_theme);
  // Without a tab name the command still succeeds. It answers null and the ribbon stands on Home.
  EXPECT_EQ(run(h, "ui.ribbonTab", "{}"), JsonValue());
  EXPECT_EQ(h.app.ui_state.ribbon_tab, "Home");
  EXPECT_EQ(run(h, "options.csvAsText", R"({"on":"yes"})"), object_of(R"({"on":true})"));  // a text toggles
  EXPECT_EQ(h.app.engine.journal.size(), journal);
  // An engine command's id gives an empty optional rather than an error, so a caller can tell "not
  // mine" from "mine, but it failed".
  EXPECT_FALSE(apply_ui_command(h.app, "cell.set", JsonValue::object()).has_value());
}

TEST(UiCommands, ThemeScaleLanguageRegionAndBackstage) {
  Harness h;
  // Theme modes are matched by exact case, unlike the scale's "AUTO" below.
  EXPECT_EQ(run(h, "view.theme", R"({"mode":"DARK"})"),
            JsonValue("error: theme mode must be system, light, or dark"));
  EXPECT_EQ(run(h, "view.theme", R"({"mode":"system"})"), object_of(R"({"mode":"system"})"));
  // The reply carries the scale after correction, not the number sent: 62.4 is raised to the
  // lowest scale, 75, and 149.5 becomes 150.
  EXPECT_EQ(run(h, "view.interfaceScale", R"({"percent":62.4})"), object_of(R"({"percent":75})"));
  EXPECT_EQ(run(h, "view.interfaceScale", R"({"percent":149.5})"), object_of(R"({"percent":150})"));
  EXPECT_EQ(run(h, "view.interfaceScale", R"({"percent":"AUTO"})"), object_of(R"({"percent":100})"));
  // A number sent as text is refused. rfind with position 0 can match at the very start and
  // nowhere else, so a result of 0 means "starts with", and the rest of the message stays free to
  // change.
  EXPECT_EQ(
      run(h, "view.interfaceScale", R"({"percent":"125"})").as_string().rfind("error: missing `percent`", 0),
      0u);
  // A regional tag is cut to its language, so pt-BR answers pt. The next call shows that `code` is
  // accepted in place of `language`.
  EXPECT_EQ(run(h, "app.language.set", R"({"language":"pt-BR"})"), object_of(R"({"language":"pt"})"));
  EXPECT_EQ(run(h, "app.language.set", R"({"code":"de"})"), object_of(R"({"language":"de"})"));
  EXPECT_EQ(
      run(h, "app.language.set", R"({"language":"nl"})").as_string().rfind("error: unknown language nl", 0),
      0u);
  EXPECT_EQ(run(h, "app.region.set", R"({"region":"de-DE"})"), object_of(R"({"region":"de-DE"})"));
  // The region is read back from the engine, since that is where this command stores it.
  EXPECT_EQ(h.app.engine.region(), core::Region::DeDE);
  EXPECT_EQ(run(h, "app.region.set", R"({"region":"xx"})"), JsonValue("error: unknown region xx"));
  // The page name "close" stands for no page and answers null. Blanks around a name are trimmed,
  // so " print " opens print.
  EXPECT_EQ(run(h, "ui.backstage", R"({"page":"close"})"), object_of(R"({"page":null})"));
  EXPECT_EQ(run(h, "ui.backstage", R"({"page":" print "})"), object_of(R"({"page":"print"})"));
  EXPECT_EQ(
      run(h, "ui.backstage", R"({"page":"nope"})").as_string().rfind("error: unknown File page nope", 0), 0u);
  EXPECT_EQ(h.app.file_host.backstage, "print");  // a failure changes nothing
  EXPECT_EQ(h.call("ui.inspect").find("result")->find("backstage")->as_string(), "print");
}

TEST(UiCommands, TheListingShowsTheListedOnesOnceAndNoOthers) {
  Harness h;
  const JsonValue reply = h.call("engine.commands");
  ASSERT_TRUE(reply_ok(reply));
  std::map<std::string, int> shown;
  for (const JsonValue& e : reply.find("result")->items()) {
    // The listing also holds entries without a `ui` member, and those are skipped. Counting,
    // rather than collecting a set, lets a command listed twice show up as 2.
    if (e.find("ui") != nullptr) ++shown[e.find("id")->as_string()];
  }
  for (const InterfaceCommand& c : interface_commands()) {
    // operator[] makes a zero for an id that was not shown, which is just what an unlisted command
    // must compare equal to.
    EXPECT_EQ(shown[std::string(c.id)], c.listed ? 1 : 0) << c.id;
    EXPECT_TRUE(is_interface_command(c.id));
    EXPECT_EQ(interface_command_label(c.id), c.label);
  }
  EXPECT_FALSE(is_interface_command("cell.set"));
  EXPECT_FALSE(interface_command_label("UI.dialog"));
}

// Checks that the table of commands and the table of functions that run them match one to one, so
// a command added to one table must be added to the other as well.
TEST(UiCommands, EveryRowHasOneStepAndEveryStepARow) {
  std::map<std::string, int> steps;
  for (const InterfaceCommandRun& c : interface_command_runs()) {
    EXPECT_TRUE(is_interface_command(c.id)) << c.id;
    EXPECT_NE(c.run, nullptr) << c.id;
    ++steps[std::string(c.id)];
  }
  for (const InterfaceCommand& c : interface_commands()) EXPECT_EQ(steps[std::string(c.id)], 1) << c.id;
  // The loop above has found a count of 1 for every command id. Equal sizes then rule out a step
  // under an id of its own, and also an id that stands twice in the command table.
  EXPECT_EQ(steps.size(), interface_commands().size());
}

TEST(InvalidDraftPrompt, QuitWithABadDraftAsksAndExitAnywayCloses) {
  Harness h;
  // The formula is unfinished, so it can be typed as a draft but not stored in the cell.
  h.app.begin_cell_edit(std::string("=SUM("), false);
  const JsonValue quit = h.call("app.quit");
  ASSERT_TRUE(reply_ok(quit));
  // Quitting with such a draft is not an error: the reply is a success that says the decision is
  // still pending.
  EXPECT_EQ(*quit.find("result"), object_of(R"({"pending":true})"));
  ASSERT_TRUE(h.app.dialog.has_value());
  EXPECT_EQ(h.app.dialog->kind, "invalidDraftClose");
  EXPECT_FALSE(h.app.messages.message_box.has_value());  // its text became the reason
  const InvalidDraftPrompt* prompt = h.app.dialog->typed<InvalidDraftPrompt>();
  ASSERT_NE(prompt, nullptr);
  // value_or makes a missing reason fail in the same way as an empty one.
  EXPECT_FALSE(prompt->reason.value_or("").empty());
  // The prompt has no default choice, so confirming it untouched is refused and the application
  // stays open.
  EXPECT_EQ(reply_error(h.call("ui.dialog.confirm")),
            "set dialog field `choice` to `edit` or `exitAnyway` before confirming");
  EXPECT_EQ(reply_error(h.call("ui.draftClose.resolve", object_of(R"({"choice":"later"})"))),
            "choice must be `edit` or `exitAnyway`");
  // "edit" goes back to the draft; the prompt closes.
  ASSERT_TRUE(reply_ok(h.call("ui.dialog.cancel")));
  EXPECT_FALSE(h.app.dialog.has_value());
  // Cancelling counts as "edit": the cell is still being edited, so the draft is not lost.
  EXPECT_EQ(h.app.editing.edit_mode, EditMode::Edit);
  ASSERT_TRUE(reply_ok(h.call("app.quit")));
  // The request is sent without waiting, so that the window requests can be cleared before the
  // frame that answers it. A close seen afterwards must then come from this frame. The future is
  // read after begin_frame, because waiting on it earlier would leave no frame to answer it.
  std::future<JsonValue> resolved = h.send("ui.draftClose.resolve", object_of(R"({"choice":"exitAnyway"})"));
  h.app.window = WindowRequests{};
  h.app.begin_frame(h.now);
  EXPECT_EQ(*resolved.get().find("result"), object_of(R"({"quit":true})"));
  EXPECT_TRUE(h.app.window.close);
  EXPECT_FALSE(h.app.editing.cell_editor.has_value());
}

TEST(InvalidDraftPrompt, ClosingTheWindowCommitsAGoodDraftOrAsks) {
  Harness h;
  h.app.begin_cell_edit(std::string("12"), false);
  EXPECT_TRUE(h.app.allow_close());
  // allow_close does more than answer: it first stores the open draft, here "12" in the top left
  // cell, and returns true once that has worked.
  EXPECT_EQ(h.app.engine.active_document()->workbook->active()->input_text_at(0, 0), "12");
  h.app.begin_cell_edit(std::string("=SUM("), false);
  EXPECT_FALSE(h.app.allow_close());
  ASSERT_TRUE(h.app.dialog.has_value());
  ASSERT_NE(h.app.dialog->typed<InvalidDraftPrompt>(), nullptr);
  // The prompt records which action was held back. Closing the window counts as "quit".
  EXPECT_EQ(h.app.dialog->typed<InvalidDraftPrompt>()->action, "quit");
  // The bad draft is still open, so closing the file is held back too. The reply is again a
  // success, with `draft` giving the reason.
  const JsonValue closed = h.call("file.close");
  EXPECT_EQ(*closed.find("result"), object_of(R"({"closed":false,"draft":true})"));
}

}  // namespace
}  // namespace tabloom::gui
