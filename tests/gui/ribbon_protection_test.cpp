// Protect Workbook from the ribbon, its keytips and the File view's Info
// page: the password dialog (typed twice) when the structure is open, the
// Unprotect Workbook dialog when it is locked with a password, an unlock at
// once without one; no typed password is kept in the journal, the undo
// history or the dialog once it closed. The Protect Sheet keytips do what
// the button does on a protected sheet (Unprotect Sheet), and Format
// Painter's click, double click and second click.
#include <gtest/gtest.h>

#include "app_harness.h"
#include "engine/document.h"
#include "engine/executor.h"
#include "gui/chrome/file_view/info/internal/info.h"
#include "gui/keytips/internal/keytip_mode.h"
#include "gui/ribbon/internal/ribbon_state.h"
#include "model/workbook.h"

namespace tabloom::gui {
namespace {

using core::json::JsonValue;
using test::Harness;
using test::object_of;

void protect_run_ok(Harness& h, std::string_view id, std::string_view params) {
  core::Result<JsonValue> r = engine::execute(h.app.engine, id, object_of(params));
  ASSERT_TRUE(r.ok()) << id << ": " << r.error();
}

// Types the fields of the open dialog and presses OK, through the channel.
JsonValue protect_confirm(Harness& h, std::initializer_list<std::pair<const char*, const char*>> fields) {
  for (const auto& [key, value] : fields) {
    JsonValue set = JsonValue::object();
    set.set("field", std::string(key));
    set.set("value", std::string(value));
    EXPECT_TRUE(test::reply_ok(h.call("ui.dialog.set", set))) << key;
  }
  return h.call("ui.dialog.confirm");
}

bool structure_locked(const Harness& h) { return h.app.engine.active_document()->workbook->protected_structure; }

// Everything the program keeps of the session's commands, as text.
std::string kept_history(const Harness& h) {
  std::string out;
  for (const engine::JournalEntry& e : h.app.engine.journal) out += e.id + core::json::to_string(e.args) + "\n";
  for (const auto& step : h.app.engine.active_document()->undo) out += step.label + "\n";
  return out;
}

// The three ways in: the ribbon button, its keytip (R, P, W) and the Info page's tile.
enum class Way { Ribbon, Keytip, InfoPage };
void press_protect_workbook(Harness& h, Way way) {
  switch (way) {
    case Way::Ribbon:
      h.app.run_ribbon_action("review.protectWorkbook");
      break;
    case Way::Keytip:
      h.app.run_key_action(QueuedKeyAction{QueuedKeyAction::Kind::Command, "review.protectWorkbook"});
      break;
    case Way::InfoPage:
      toggle_workbook_protection(h.app, h.app.engine);
      break;
  }
}

TEST(RibbonProtection, ProtectWorkbookAsksForThePasswordTwiceAndUnlocksWithIt) {
  for (Way way : {Way::Ribbon, Way::Keytip, Way::InfoPage}) {
    SCOPED_TRACE(static_cast<int>(way));
    Harness h;
    press_protect_workbook(h, way);
    ASSERT_TRUE(h.app.dialog.has_value());
    EXPECT_EQ(h.app.dialog->kind, "protectWorkbook");
    EXPECT_EQ(h.app.dialog->title, "Protect Structure and Windows");
    std::vector<std::pair<std::string, FieldKind>> fields;
    for (const DialogField& f : h.app.dialog->fields) fields.emplace_back(f.key, f.kind);
    const std::vector<std::pair<std::string, FieldKind>> want = {
        {"password", FieldKind::Password}, {"confirmPassword", FieldKind::Password}, {"", FieldKind::Note}};
    EXPECT_EQ(fields, want);
    // A confirmation that differs keeps the dialog open and locks nothing.
    JsonValue reply = protect_confirm(h, {{"password", "tulip-42"}, {"confirmPassword", "tulip-24"}});
    EXPECT_FALSE(test::reply_ok(reply));
    ASSERT_TRUE(h.app.messages.message_box.has_value());
    EXPECT_EQ(h.app.messages.message_box->text, "The confirmation password does not match the password.");
    h.app.messages.message_box.reset();
    ASSERT_TRUE(h.app.dialog.has_value());
    EXPECT_FALSE(structure_locked(h));
    reply = protect_confirm(h, {{"confirmPassword", "tulip-42"}});
    ASSERT_TRUE(test::reply_ok(reply)) << test::reply_error(reply);
    EXPECT_FALSE(h.app.dialog.has_value());
    EXPECT_TRUE(structure_locked(h));
    ASSERT_FALSE(h.app.engine.journal.empty());
    EXPECT_EQ(h.app.engine.journal.back().id, "review.protectWorkbook");
    EXPECT_EQ(core::json::to_string(h.app.engine.journal.back().args), R"({"on":true})");
    EXPECT_TRUE(h.app.chrome.action_states.state(action_scene_of(h.app), "review.protectWorkbook").checked);

    // Locked with a password: the same button asks for it.
    press_protect_workbook(h, way);
    ASSERT_TRUE(h.app.dialog.has_value());
    EXPECT_EQ(h.app.dialog->kind, "unprotectWorkbook");
    reply = protect_confirm(h, {{"password", "tulip-24"}});
    EXPECT_FALSE(test::reply_ok(reply));
    EXPECT_TRUE(structure_locked(h));
    h.app.messages.message_box.reset();
    reply = protect_confirm(h, {{"password", "tulip-42"}});
    ASSERT_TRUE(test::reply_ok(reply)) << test::reply_error(reply);
    EXPECT_FALSE(structure_locked(h));
    EXPECT_FALSE(h.app.dialog.has_value());
    EXPECT_EQ(kept_history(h).find("tulip"), std::string::npos) << kept_history(h);
  }
}

TEST(RibbonProtection, AStructureLockedWithoutAPasswordIsUnlockedAtOnce) {
  for (Way way : {Way::Ribbon, Way::Keytip, Way::InfoPage}) {
    SCOPED_TRACE(static_cast<int>(way));
    Harness h;
    press_protect_workbook(h, way);
    ASSERT_TRUE(h.app.dialog.has_value());
    const JsonValue reply = protect_confirm(h, {});  // both fields left blank
    ASSERT_TRUE(test::reply_ok(reply)) << test::reply_error(reply);
    ASSERT_TRUE(structure_locked(h));
    EXPECT_FALSE(h.app.engine.active_document()->workbook->structure_password.has_value());
    press_protect_workbook(h, way);
    EXPECT_FALSE(h.app.dialog.has_value());
    EXPECT_FALSE(structure_locked(h));
    EXPECT_EQ(h.app.engine.journal.back().id + " " + core::json::to_string(h.app.engine.journal.back().args),
              R"(review.protectWorkbook {"on":false})");
  }
}

TEST(RibbonProtection, TheSheetPasswordStaysOutOfTheHistoryToo) {
  Harness h;
  h.app.run_ribbon_action("dialog:protectSheet");
  ASSERT_TRUE(h.app.dialog.has_value());
  JsonValue reply = protect_confirm(h, {{"password", "marigold-7"}});
  ASSERT_TRUE(test::reply_ok(reply)) << test::reply_error(reply);
  h.app.run_ribbon_action("dialog:protectSheet");
  ASSERT_TRUE(h.app.dialog.has_value());
  EXPECT_EQ(h.app.dialog->kind, "unprotectSheet");
  reply = protect_confirm(h, {{"password", "marigold-7"}});
  ASSERT_TRUE(test::reply_ok(reply)) << test::reply_error(reply);
  EXPECT_FALSE(h.app.engine.active_document()->workbook->active()->is_protected());
  EXPECT_EQ(kept_history(h).find("marigold"), std::string::npos) << kept_history(h);
}

// The Protect Sheet keytips (R, P, S on the Review tab; H, O, P under
// Format) open what the button opens now.
TEST(RibbonProtection, TheProtectSheetKeytipsFollowTheSheet) {
  Harness h;
  const auto keytip_opens = [&](const char* keys) {
    KeytipMode mode;
    InputBatch events = {InputEvent::key_event(Key::AltLeft, true, Modifiers{}),
                         InputEvent::key_event(Key::AltLeft, false, Modifiers{})};
    for (const char* c = keys; *c != '\0'; ++c) {
      const Key k = static_cast<Key>(static_cast<int>(Key::A) + (*c - 'A'));
      events.push_back(InputEvent::key_event(k, true, Modifiers{}));
      events.push_back(InputEvent::key_event(k, false, Modifiers{}));
    }
    for (const QueuedKeyAction& a : keytip_mode_input(mode, events, true)) h.app.run_key_action(a);
    std::string kind = h.app.dialog ? h.app.dialog->kind : std::string();
    h.app.dialog.reset();
    return kind;
  };
  EXPECT_EQ(keytip_opens("RPS"), "protectSheet");
  EXPECT_EQ(keytip_opens("HOP"), "protectSheet");
  protect_run_ok(h, "review.protectSheet", "{}");
  EXPECT_EQ(keytip_opens("RPS"), "unprotectSheet");
  EXPECT_EQ(keytip_opens("HOP"), "unprotectSheet");
  protect_run_ok(h, "home.insertSheet", "{}");  // a new sheet, active and not protected
  EXPECT_EQ(keytip_opens("RPS"), "protectSheet");
}

// A click arms the painter once; a click while it is armed turns it off
// without picking anything up; the double click's action keeps it on.
TEST(RibbonProtection, FormatPainterClicksArmDisarmAndKeepItOn) {
  Harness h;
  protect_run_ok(h, "home.bold", R"({"range":"A1","on":true})");
  protect_run_ok(h, "selection.set", R"({"cell":"A1"})");
  const auto armed = [&] { return h.app.engine.format_painter.has_value(); };
  const auto lit = [&] {
    return h.app.chrome.action_states.state(action_scene_of(h.app), "edit.formatPainter").checked;
  };
  h.app.run_ribbon_action("edit.formatPainter");
  EXPECT_TRUE(armed());
  EXPECT_TRUE(lit());
  EXPECT_FALSE(h.app.engine.format_painter->sticky);
  const std::size_t journal = h.app.engine.journal.size();
  h.app.run_ribbon_action("edit.formatPainter");
  EXPECT_FALSE(armed());
  EXPECT_FALSE(lit());
  EXPECT_EQ(h.app.engine.journal.size(), journal);  // turning it off sends nothing
  const UiAction* painter = find_ui_action("edit.formatPainter");
  ASSERT_NE(painter, nullptr);
  ASSERT_FALSE(painter->double_click.empty());
  h.app.run_ribbon_action(painter->double_click);
  ASSERT_TRUE(armed());
  EXPECT_TRUE(h.app.engine.format_painter->sticky);
  EXPECT_EQ(h.app.engine.journal.back().id + " " + core::json::to_string(h.app.engine.journal.back().args),
            R"(edit.formatPainter {"sticky":true})");
  // The keytip does what a click does.
  h.app.run_key_action(QueuedKeyAction{QueuedKeyAction::Kind::Command, "edit.formatPainter"});
  EXPECT_FALSE(armed());
}

}  // namespace
}  // namespace tabloom::gui
