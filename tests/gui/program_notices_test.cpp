// The real program under Xvfb: what the window says when it cannot do what
// was asked. A refusal reads as a person's sentence, never the engine's
// wording for scripts; a passing notice ("Nothing to paste.") is a toast
// that blocks no click, a refusal to read is a message box. Screenshots
// stay in the build folder (notice-*.png).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "core/json.h"
#include "program_launcher.h"

namespace tabloom::gui {
namespace {

using core::json::JsonValue;

class ProgramNotices : public test::ProgramFixture {
 protected:
  ProgramNotices() : ProgramFixture("program-notices-") {}

  std::string active_cell() {
    const JsonValue r = test::control_call(client(), "document.inspect");
    const JsonValue* a = r.find("activeCell");
    return a != nullptr && a->is_string() ? a->as_string() : std::string();
  }
};

std::string text_or_empty(const JsonValue* v, std::string_view key = {}) {
  if (v != nullptr && !key.empty() && v->is_object()) v = v->find(key);
  return v != nullptr && v->is_string() ? v->as_string() : std::string();
}

TEST_F(ProgramNotices, ARefusalIsASentenceAndANoticeBlocksNoClick) {
  if (!started()) return;
  struct Case {
    std::string how;
    std::string method, params;  // the input that asks
    std::string sentence;
    bool toast;
  };
  const std::vector<Case> cases{
      {"Ctrl+V with nothing copied", "ui.key", R"({"key":"V","ctrl":true})", "Nothing to paste.", true},
      {"Paste Special with nothing copied", "ui.key", R"({"key":"V","ctrl":true,"alt":true})", "Nothing to paste.",
       true},
      {"Ctrl+Z on a new book", "ui.key", R"({"key":"Z","ctrl":true})", "There is nothing to undo.", true},
      {"Draw > Ink to Shape with no ink", "ui.ribbon", R"({"click":"draw.inkToShape"})",
       "There is no ink to convert. Draw on the sheet with a pen first, then choose Ink to Shape.", false},
      {"Automate > Visual Basic with no macros", "ui.ribbon", R"({"click":"automate.vbaSource"})",
       "This workbook has no macros to view.", false},
  };
  int row = 2;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    (void)client().call("ui.message.dismiss", JsonValue::object());
    (void)test::control_call(client(), "ui.cell.click", R"({"cell":"B2"})");
    settled();
    (void)test::control_call(client(), c.method, c.params);
    const JsonValue report = settled();
    const std::string toast = text_or_empty(report.find("toast"));
    const std::string box = text_or_empty(report.find("message"), "text");
    EXPECT_EQ(c.toast ? toast : box, c.sentence);
    EXPECT_EQ(c.toast ? box : toast, "");
    const JsonValue* dialog = report.find("dialog");
    EXPECT_TRUE(dialog == nullptr || dialog->is_null()) << "a dialog opened: " << core::json::to_string(*dialog);
    const std::vector<std::string> texts = drawn_texts();
    EXPECT_NE(std::find(texts.begin(), texts.end(), c.sentence), texts.end()) << "not drawn";
    if (c.toast) {
      (void)test::control_call(client(), "ui.screenshot",
                               R"({"path":")" + (std::filesystem::path(YXO_BINARY_DIR) / "notice-toast.png").string() + "\"}");
      // The notice stays on screen while the next click selects a cell.
      const std::string cell = "D" + std::to_string(++row);
      (void)test::control_call(client(), "ui.cell.click", R"({"cell":")" + cell + R"("})");
      settled();
      EXPECT_EQ(active_cell(), cell);
    } else {
      (void)test::control_call(client(), "ui.screenshot",
                               R"({"path":")" + (std::filesystem::path(YXO_BINARY_DIR) / "notice-box.png").string() + "\"}");
    }
  }
}

}  // namespace
}  // namespace tabloom::gui
