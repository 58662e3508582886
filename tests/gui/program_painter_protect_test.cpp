// Format Painter, Protect Workbook, About and the Protect Sheet keytip in
// the real program under Xvfb, clicked and typed where they are drawn: a
// click paints the next cells clicked once, a double click keeps painting
// until Escape or another click, and the button is drawn lit while on
// (kept as painter-off.png / painter-kept-on.png); Protect Workbook asks
// for its password twice and Unprotect for it; About opens from the
// Automate tab; R, P, S on a protected sheet unprotects it.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>

#include "core/json.h"
#include "image_fixtures.h"
#include "mcp/control_client.h"
#include "program_launcher.h"

namespace tabloom::gui {
namespace {

using core::json::JsonValue;

JsonValue pp_ask(mcp::ControlClient& client, std::string_view method, std::string_view params = "{}") {
  core::Result<JsonValue> r = client.call(method, core::json::parse(params).value());
  EXPECT_TRUE(r.ok()) << method << " " << params << ": " << (r.ok() ? "" : r.error());
  return r.ok() ? std::move(r).value() : JsonValue();
}

void pp_command(mcp::ControlClient& client, std::string_view id, std::string_view params = "{}") {
  pp_ask(client, "command", R"({"command":")" + std::string(id) + R"(","params":)" + std::string(params) + "}");
}

// Asks until the report satisfies `done`; the last report when it never
// did within the wait.
JsonValue pp_until(mcp::ControlClient& client, const std::function<bool(const JsonValue&)>& done) {
  JsonValue report = pp_ask(client, "ui.inspect");
  for (int waited = 0; waited < test::kProgramWaitMs && !done(report); waited += 20) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    report = pp_ask(client, "ui.inspect");
  }
  return report;
}

// The injected input handled and two more frames drawn: what it did shows.
JsonValue pp_settled(mcp::ControlClient& client) {
  test::wait_input_handled(client);
  test::wait_frames(client, 2);
  return pp_ask(client, "ui.inspect");
}

struct PpBox {
  float x = 0, y = 0, w = 0, h = 0;
  bool found = false;
  bool checked = false;
};
PpBox pp_control(const JsonValue& report, std::string_view action) {
  for (const JsonValue& c : report.find("ribbon")->find("controls")->items()) {
    if (c.find("action")->as_string() != action) continue;
    const auto& a = c.find("rect")->items();
    return PpBox{static_cast<float>(a[0].as_number().as_f64()), static_cast<float>(a[1].as_number().as_f64()),
                 static_cast<float>(a[2].as_number().as_f64()), static_cast<float>(a[3].as_number().as_f64()), true,
                 c.find("checked")->as_bool()};
  }
  return {};
}

void pp_click(mcp::ControlClient& client, const PpBox& b, int count = 1) {
  pp_ask(client, "ui.click",
         R"({"x":)" + std::to_string(b.x + b.w / 2) + R"(,"y":)" + std::to_string(b.y + b.h / 2) +
             R"(,"count":)" + std::to_string(count) + "}");
}

bool pp_bold(mcp::ControlClient& client, std::string_view a1) {
  const JsonValue r = pp_ask(client, "cell.get", R"({"cell":")" + std::string(a1) + R"("})");
  const JsonValue* style = r.find("style");
  const JsonValue* font = style != nullptr ? style->find("font") : nullptr;
  const JsonValue* bold = font != nullptr ? font->find("bold") : nullptr;
  return bold != nullptr && bold->is_bool() && bold->as_bool();
}

std::string pp_last_journal(mcp::ControlClient& client) {
  const JsonValue j = pp_ask(client, "engine.journal");
  if (j.items().empty()) return {};
  const JsonValue& e = j.items().back();
  return e.find("command")->as_string() + " " + core::json::to_string(*e.find("params"));
}

std::string pp_dialog(const JsonValue& report) {
  const JsonValue* d = report.find("dialog");
  return d != nullptr && d->is_object() ? d->find("name")->as_string() : std::string();
}

// Pixels of the control's rectangle in the checked fill (the accent's
// light tint, #E0F2E9 in the light palette) in a screenshot kept in the build folder.
int pp_lit_pixels(mcp::ControlClient& client, const PpBox& b, const std::string& name) {
  const std::string path = (std::filesystem::path(YXO_BINARY_DIR) / name).string();
  JsonValue p = JsonValue::object();
  p.set("path", path);
  EXPECT_TRUE(client.call("ui.screenshot", std::move(p)).ok());
  const std::string png = test::read_all(path);
  const std::optional<io::testing::DecodedImage> image = io::testing::decode_png_rgba(
      std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(png.data()), png.size()));
  EXPECT_TRUE(image.has_value()) << name;
  if (!image) return 0;
  int n = 0;
  for (auto y = static_cast<std::uint32_t>(b.y); y < std::min<std::uint32_t>(image->height, b.y + b.h); ++y) {
    for (auto x = static_cast<std::uint32_t>(b.x); x < std::min<std::uint32_t>(image->width, b.x + b.w); ++x) {
      const auto px = image->pixel(x, y);
      // Greener than it is red or blue: the tint or the accent outline.
      n += px[1] > px[0] + 12 && px[1] > px[2] + 4;
    }
  }
  return n;
}

class ProgramPainterProtect : public test::ProgramFixture {
 protected:
  ProgramPainterProtect() : ProgramFixture("painter-protect-") {}
  void SetUp() override {
    ProgramFixture::SetUp();
    if (!started()) return;
    (void)pp_ask(*started_.client, "ui.message.dismiss");
  }
};

TEST_F(ProgramPainterProtect, FormatPainterPaintsOnceOrUntilEscapeOrAnotherClick) {
  if (!started()) return;
  mcp::ControlClient& c = client();
  pp_command(c, "home.bold", R"({"range":"B2","on":true})");
  pp_command(c, "selection.set", R"({"cell":"B2"})");
  pp_ask(c, "ui.ribbon", R"({"tab":"Home"})");
  const auto painter = [&](const JsonValue& r) { return pp_control(r, "edit.formatPainter"); };
  JsonValue report = pp_until(c, [&](const JsonValue& r) { return painter(r).found; });
  const PpBox button = painter(report);
  ASSERT_TRUE(button.found);
  ASSERT_FALSE(button.checked);
  const int lit_off = pp_lit_pixels(c, button, "painter-off.png");

  // One click: the next cells clicked take B2's format, then the painter is off.
  pp_click(c, button);
  report = pp_settled(c);
  EXPECT_TRUE(painter(report).checked);
  EXPECT_EQ(pp_last_journal(c), "edit.formatPainter {}");
  pp_ask(c, "ui.cell.click", R"({"cell":"D4"})");
  report = pp_settled(c);
  EXPECT_TRUE(pp_bold(c, "D4"));
  EXPECT_FALSE(painter(report).checked);
  pp_ask(c, "ui.cell.click", R"({"cell":"E5"})");
  (void)pp_settled(c);
  EXPECT_FALSE(pp_bold(c, "E5"));

  // A double click keeps it on: two clicks and a drag all paint.
  pp_ask(c, "ui.cell.click", R"({"cell":"B2"})");
  (void)pp_settled(c);
  pp_click(c, button, 2);
  report = pp_settled(c);
  ASSERT_TRUE(painter(report).checked);
  EXPECT_EQ(pp_last_journal(c), R"(edit.formatPainter {"sticky":true})");
  EXPECT_GT(pp_lit_pixels(c, button, "painter-kept-on.png"), lit_off + 200);
  pp_ask(c, "ui.cell.click", R"({"cell":"D6"})");
  (void)pp_settled(c);
  pp_ask(c, "ui.cell.click", R"({"cell":"D8"})");
  (void)pp_settled(c);
  const JsonValue f2 = pp_ask(c, "ui.cell.rect", R"({"cell":"F2"})");
  const JsonValue f4 = pp_ask(c, "ui.cell.rect", R"({"cell":"F4"})");
  const auto centre = [](const JsonValue& r, const char* xy, const char* wh) {
    return r.find(xy)->as_number().as_f64() + r.find(wh)->as_number().as_f64() / 2;
  };
  pp_ask(c, "ui.drag",
         R"({"x":)" + std::to_string(centre(f2, "x", "w")) + R"(,"y":)" + std::to_string(centre(f2, "y", "h")) +
             R"(,"toX":)" + std::to_string(centre(f4, "x", "w")) + R"(,"toY":)" + std::to_string(centre(f4, "y", "h")) +
             "}");
  report = pp_settled(c);
  for (const char* cell : {"D6", "D8", "F2", "F3", "F4"}) EXPECT_TRUE(pp_bold(c, cell)) << cell;
  EXPECT_TRUE(painter(report).checked);
  // Escape turns it off; the next click selects only.
  pp_ask(c, "ui.key", R"({"key":"Escape"})");
  report = pp_settled(c);
  EXPECT_FALSE(painter(report).checked);
  pp_ask(c, "ui.cell.click", R"({"cell":"H2"})");
  (void)pp_settled(c);
  EXPECT_FALSE(pp_bold(c, "H2"));

  // Kept on again, then a click on the button turns it off without a command.
  pp_ask(c, "ui.cell.click", R"({"cell":"B2"})");
  (void)pp_settled(c);
  pp_click(c, button, 2);
  report = pp_settled(c);
  ASSERT_TRUE(painter(report).checked);
  const std::string before = pp_last_journal(c);
  pp_click(c, button);
  report = pp_settled(c);
  EXPECT_FALSE(painter(report).checked);
  EXPECT_EQ(pp_last_journal(c), before);
  EXPECT_LT(pp_lit_pixels(c, button, "painter-off-again.png"), lit_off + 50);
  pp_ask(c, "ui.cell.click", R"({"cell":"H4"})");
  (void)pp_settled(c);
  EXPECT_FALSE(pp_bold(c, "H4"));
}

// The Review tab's Protect Workbook, typed as a person types: the password
// twice, then Unprotect with it; the Automate tab's About; the R, P, S
// keytips on a protected sheet open Unprotect Sheet.
TEST_F(ProgramPainterProtect, ProtectWorkbookAboutAndTheUnprotectSheetKeytip) {
  if (!started()) return;
  mcp::ControlClient& c = client();
  pp_ask(c, "ui.ribbon", R"({"tab":"Review"})");
  JsonValue report = pp_until(c, [](const JsonValue& r) { return pp_control(r, "review.protectWorkbook").found; });
  const PpBox protect = pp_control(report, "review.protectWorkbook");
  ASSERT_TRUE(protect.found);
  EXPECT_FALSE(protect.checked);
  const auto field = [&](const char* key, const char* value) {
    pp_ask(c, "ui.dialog.set", R"({"field":")" + std::string(key) + R"(","value":")" + value + R"("})");
  };
  pp_click(c, protect);
  report = pp_until(c, [](const JsonValue& r) { return !pp_dialog(r).empty(); });
  ASSERT_EQ(pp_dialog(report), "protectWorkbook");
  EXPECT_EQ(report.find("dialog")->find("title")->as_string(), "Protect Structure and Windows");
  field("password", "sesame-9");
  field("confirmPassword", "sesame-6");
  EXPECT_FALSE(client().call("ui.dialog.confirm", JsonValue::object()).ok());
  report = pp_ask(c, "ui.inspect");
  ASSERT_TRUE(report.find("message")->is_object());
  EXPECT_EQ(report.find("message")->find("text")->as_string(), "The confirmation password does not match the password.");
  EXPECT_EQ(pp_dialog(report), "protectWorkbook");
  pp_ask(c, "ui.message.dismiss");
  field("confirmPassword", "sesame-9");
  EXPECT_TRUE(client().call("ui.dialog.confirm", JsonValue::object()).ok());
  report = pp_until(c, [](const JsonValue& r) { return pp_control(r, "review.protectWorkbook").checked; });
  EXPECT_TRUE(pp_control(report, "review.protectWorkbook").checked);  // lit while locked
  EXPECT_EQ(pp_last_journal(c), R"(review.protectWorkbook {"on":true})");
  pp_click(c, protect);
  report = pp_until(c, [](const JsonValue& r) { return !pp_dialog(r).empty(); });
  ASSERT_EQ(pp_dialog(report), "unprotectWorkbook");
  field("password", "sesame-9");
  EXPECT_TRUE(client().call("ui.dialog.confirm", JsonValue::object()).ok());
  report = pp_until(c, [](const JsonValue& r) { return !pp_control(r, "review.protectWorkbook").checked; });
  EXPECT_FALSE(pp_control(report, "review.protectWorkbook").checked);
  const std::string journal = core::json::to_string(pp_ask(c, "engine.journal"));
  EXPECT_EQ(journal.find("sesame"), std::string::npos) << journal;

  pp_ask(c, "ui.ribbon", R"({"tab":"Automate"})");
  report = pp_until(c, [](const JsonValue& r) { return pp_control(r, "dialog:about").found; });
  const PpBox about = pp_control(report, "dialog:about");
  ASSERT_TRUE(about.found);
  const PpBox journal_button = pp_control(report, "dialog:journal");
  EXPECT_GT(about.x, journal_button.x);  // last of the tab's buttons
  pp_click(c, about);
  report = pp_until(c, [](const JsonValue& r) { return !pp_dialog(r).empty(); });
  EXPECT_EQ(pp_dialog(report), "about");
  EXPECT_EQ(report.find("dialog")->find("title")->as_string(), "About YXO Sheets");
  pp_ask(c, "ui.key", R"({"key":"Escape"})");
  report = pp_until(c, [](const JsonValue& r) { return pp_dialog(r).empty(); });
  ASSERT_EQ(pp_dialog(report), "");

  pp_command(c, "review.protectSheet", "{}");
  for (const char* key : {"AltLeft", "R", "P", "S"}) {
    pp_ask(c, "ui.key", R"({"key":")" + std::string(key) + R"("})");
    test::wait_input_handled(c);
  }
  report = pp_until(c, [](const JsonValue& r) { return !pp_dialog(r).empty(); });
  EXPECT_EQ(pp_dialog(report), "unprotectSheet");
  EXPECT_TRUE(client().call("ui.dialog.confirm", JsonValue::object()).ok());
  report = pp_until(c, [](const JsonValue& r) { return pp_dialog(r).empty(); });
  EXPECT_EQ(pp_last_journal(c), "review.unprotectSheet {}");
}

}  // namespace
}  // namespace tabloom::gui
