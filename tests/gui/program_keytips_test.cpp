// Keytips in the real program under Xvfb: Alt alone, then a tab's letter
// switches the ribbon tab, and File > Print by keytips tells the user why
// this build cannot print instead of typing into a cell. Skipped where Xvfb
// or OpenGL is missing.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

#include "core/json.h"
#include "mcp/control_client.h"
#include "program_launcher.h"

namespace tabloom::gui {
namespace {

using core::json::JsonValue;

JsonValue keytip_call(mcp::ControlClient& client, std::string_view method, std::string_view params) {
  core::Result<JsonValue> p = core::json::parse(params);
  core::Result<JsonValue> r = client.call(method, p.value());
  EXPECT_TRUE(r.ok()) << method << ": " << (r.ok() ? "" : r.error());
  return r.ok() ? std::move(r).value() : JsonValue();
}

// Injected input is handled a frame or two after the request: asks until
// the report satisfies `done`, and returns the last report.
JsonValue inspect_until(mcp::ControlClient& client, const std::function<bool(const JsonValue&)>& done) {
  JsonValue report = keytip_call(client, "ui.inspect", "{}");
  for (int i = 0; i < 50 && !done(report); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    report = keytip_call(client, "ui.inspect", "{}");
  }
  return report;
}

std::string ribbon_tab_of(const JsonValue& report) {
  const JsonValue* ui = report.find("ui");
  const JsonValue* tab = ui != nullptr ? ui->find("ribbonTab") : nullptr;
  return tab != nullptr && tab->is_string() ? tab->as_string() : std::string();
}

TEST(ProgramKeytips, TabsAndFilePrintFromTheKeyboard) {
  test::ScratchDir dir("program-keytips");
  test::StartedProgram started = test::start_program(dir);
  if (!started.skip.empty()) GTEST_SKIP() << started.skip;
  ASSERT_TRUE(started.client) << started.program->log();
  mcp::ControlClient& client = *started.client;

  keytip_call(client, "engine.execute", R"({"command":"ui.ribbonTab","params":{"tab":"Data"}})");
  keytip_call(client, "ui.key", R"({"key":"AltLeft"})");
  keytip_call(client, "ui.text", R"({"text":"W"})");
  JsonValue report = inspect_until(client, [](const JsonValue& r) { return ribbon_tab_of(r) == "View"; });
  EXPECT_EQ(ribbon_tab_of(report), "View") << core::json::to_string(report);
  EXPECT_TRUE(report.find("editor")->is_null());  // the letter was the keytip's

  // Escape out of the tab's keys, then File > Print.
  keytip_call(client, "ui.key", R"({"key":"Escape"})");
  keytip_call(client, "ui.text", R"({"text":"FP"})");
  // Printing is built, so File > Print opens the File view's Print page.
  report = inspect_until(client, [](const JsonValue& r) {
    const JsonValue* page = r.find("backstage");
    return page != nullptr && page->is_string() && page->as_string() == "print";
  });
  const JsonValue* page = report.find("backstage");
  ASSERT_TRUE(page != nullptr && page->is_string()) << core::json::to_string(report);
  EXPECT_EQ(page->as_string(), "print") << core::json::to_string(report);
  EXPECT_TRUE(report.find("message")->is_null()) << core::json::to_string(report);
  EXPECT_TRUE(report.find("editor")->is_null());
  keytip_call(client, "app.quit", "{}");
}

}  // namespace
}  // namespace tabloom::gui
