// What the frame takes from the host's services: workbooks queued as bytes,
// "file.print" handed to the print panel when a print worker exists and the
// rendered job to the worker, and the font lists of "ui.fonts".
#include <gtest/gtest.h>

#include <algorithm>

#include "app_harness.h"
#include "engine/document.h"
#include "engine/executor.h"
#include "engine/file/program_codecs.h"
#include "gui/chrome/fonts/internal/font_registry.h"
#include "gui/internal/desktop_services.h"
#include "gui/internal/workbook_payloads.h"
#include "io/base64.h"
#include "scratch_dir.h"

namespace tabloom::gui {
namespace {

using core::json::JsonValue;
using test::Harness;

std::string saved_workbook_bytes(const std::string& a1) {
  engine::install_program_codecs();
  engine::Engine e;
  e.new_workbook();
  JsonValue p = JsonValue::object();
  p.set("cell", "A1");
  p.set("input", a1);
  EXPECT_TRUE(engine::execute(e, "cell.set", std::move(p)).ok());
  JsonValue f = JsonValue::object();
  f.set("format", "xlsx");
  core::Result<JsonValue> saved = engine::execute(e, "file.saveBytes", std::move(f));
  EXPECT_TRUE(saved.ok());
  if (!saved.ok()) return {};
  return io::decode_base64(saved.value().find("base64")->as_string()).value_or("");
}

TEST(QueuedWorkbooks, OpenInArrivalOrderAndShowFailures) {
  Harness h;
  auto queue = std::make_shared<WorkbookPayloadQueue>();
  h.app.host.workbook_payloads = queue;
  h.app.file_host.backstage = "open";
  queue->push(WorkbookPayload{"First.xlsx", saved_workbook_bytes("one")});
  queue->push(WorkbookPayload{"Second.xlsx", saved_workbook_bytes("two")});
  h.frame();
  const engine::Document* doc = h.app.engine.active_document();
  ASSERT_NE(doc, nullptr);
  EXPECT_EQ(doc->display_name(), "Second.xlsx");  // the later one opened last
  EXPECT_EQ(doc->workbook->active()->input_text_at(0, 0), "two");
  EXPECT_FALSE(h.app.file_host.backstage.has_value());
  EXPECT_FALSE(h.app.messages.message_box.has_value());
  EXPECT_TRUE(queue->drain().empty());  // each payload is opened once
  h.app.ui_state.recent.clear();

  // A package cut off after its first bytes.
  queue->push(WorkbookPayload{"Broken.xlsx", saved_workbook_bytes("three").substr(0, 40)});
  h.frame();
  ASSERT_TRUE(h.app.messages.message_box.has_value());
  EXPECT_EQ(h.app.messages.message_box->title, "YXO Sheets") << h.app.messages.message_box->text;
  EXPECT_EQ(h.app.engine.active_document()->display_name(), "Second.xlsx")
      << h.app.messages.message_box->text;
  EXPECT_TRUE(h.app.ui_state.recent.empty());  // bytes have no path to remember
}

TEST(QueuedWorkbooks, AnIdleFrameRunsNoEngineCommand) {
  Harness h;
  h.app.host.workbook_payloads = std::make_shared<WorkbookPayloadQueue>();
  h.frame();
  const std::uint64_t before = h.app.clock.engine_commands_run;
  h.frames(5);
  EXPECT_EQ(h.app.clock.engine_commands_run, before);
}

struct FakePrintWorker {
  std::vector<std::string> pdfs;
  void install(HostServices& host) {
    host.print_submit_worker = [this](std::string pdf, PrintJobRequest) {
      pdfs.push_back(std::move(pdf));
      return std::make_shared<PrintResultChannel>();
    };
  }
};

TEST(PrintFlow, FilePrintWithAWorker) {
  Harness h;
  FakePrintWorker worker;
  worker.install(h.app.host);
  // File > Print from the ribbon and Ctrl+P take the same way.
  Modifiers cmd;
  cmd.ctrl = true;
  cmd.command = true;
  for (bool by_key : {false, true}) {
    h.app.file_host.backstage.reset();
    h.app.messages.message_box.reset();
    const std::uint64_t before = h.app.clock.engine_commands_run;
    if (by_key) {
      h.app.control.injected_input.push_back({InputEvent::key_event(Key::P, true, cmd)});
      h.frame();
    } else {
      h.app.execute_and_report("file.print", JsonValue::object());
    }
    EXPECT_EQ(h.app.clock.engine_commands_run, before);  // nothing rendered before the user chooses
    EXPECT_TRUE(worker.pdfs.empty());
    // The user picks printer and copies on the Print page.
    EXPECT_EQ(h.app.file_host.backstage, std::optional<std::string>("print"));
    EXPECT_FALSE(h.app.messages.message_box.has_value());
  }
}

TEST(PrintFlow, SubmittingHandsTheRenderedPdfToTheWorker) {
  Harness h;
  FakePrintWorker worker;
  worker.install(h.app.host);
  // The job goes to a printer the page listed and the user chose.
  h.app.printing.print_panel.printers = {{"Office", true}};
  h.app.printing.print_panel.printer = "Office";
  engine::CommandResult<JsonValue> r = h.app.run_action("ui.printSubmit", JsonValue::object());
  ASSERT_TRUE(r.ok()) << r.error().text();
  ASSERT_EQ(worker.pdfs.size(), 1u);
  EXPECT_EQ(worker.pdfs[0].substr(0, 5), "%PDF-");
  EXPECT_TRUE(h.app.printing.print_panel.is_submitting());
  EXPECT_FALSE(h.app.messages.notice.has_value());  // nothing the fonts could not show
  // The control channel reaches the same engine command, not a refusal.
  const JsonValue reply = h.call("engine.execute", test::object_of(R"({"command":"file.print","params":{}})"));
  EXPECT_TRUE(test::reply_ok(reply)) << test::reply_error(reply);
}

TEST(FileDialogs, OpenAndSaveAsGoThroughTheDesktopPickers) {
  engine::install_program_codecs();
  Harness h;
  test::ScratchDir dir("pickers");
  std::vector<platform::FileDialogRequest> asked;
  std::optional<std::string> answer;
  install_file_pickers(h.app.host, [&](const platform::FileDialogRequest& r) {
    asked.push_back(r);
    return answer;
  });
  JsonValue p = JsonValue::object();
  p.set("cell", "A1");
  p.set("input", "kept");
  ASSERT_TRUE(engine::execute(h.app.engine, "cell.set", std::move(p)).ok());
  const std::string shown = h.app.engine.active_document()->display_name();

  // Cancelled dialogs change nothing.
  h.app.run_command("saveAs", JsonValue::object());
  h.app.run_command("open", JsonValue::object());
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_TRUE(asked[0].save);
  EXPECT_EQ(asked[0].initial_name, shown + ".xlsx");
  EXPECT_FALSE(asked[1].save);
  EXPECT_FALSE(h.app.messages.message_box.has_value());
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));

  // A name typed without extension is saved as a workbook.
  answer = dir.str("Budget");
  h.app.run_command("saveAs", JsonValue::object());
  const std::string saved = dir.str("Budget.xlsx");
  ASSERT_TRUE(std::filesystem::exists(saved));
  ASSERT_TRUE(engine::execute(h.app.engine, "file.new", JsonValue::object()).ok());
  answer = saved;
  h.app.run_command("open", JsonValue::object());
  EXPECT_FALSE(h.app.messages.message_box.has_value());
  EXPECT_EQ(h.app.engine.active_document()->display_name(), "Budget.xlsx");
  EXPECT_EQ(h.app.engine.active_document()->workbook->active()->input_text_at(0, 0), "kept");
  EXPECT_EQ(h.app.ui_state.recent.front(), saved);
}

std::vector<std::string> texts_of(const JsonValue& list) {
  std::vector<std::string> out;
  for (const JsonValue& v : list.items()) out.push_back(v.as_string());
  return out;
}

TEST(UiFonts, PickerNamesAndTheScan) {
  Harness h;
  auto fonts = [&h] {
    engine::CommandResult<JsonValue> r = h.app.run_action("ui.fonts", JsonValue::object());
    EXPECT_TRUE(r.ok());
    return r.ok() ? r.value() : JsonValue::object();
  };
  JsonValue before = fonts();
  EXPECT_EQ(before.find("scanning")->as_bool(), !font_scan_done());
  EXPECT_EQ(texts_of(*before.find("families")), font_name_choices());
  // A scan's result (the first one stored wins: ctest runs each test in a process of its own).
  set_installed_font_families({FontFamily{"Zeta Sans", {}}, FontFamily{"arial", {}}});
  JsonValue after = fonts();
  EXPECT_FALSE(after.find("scanning")->as_bool());
  const std::vector<std::string> installed = texts_of(*after.find("installed"));
  EXPECT_EQ(installed, installed_family_names(*installed_font_families()));
  const std::vector<std::string> families = texts_of(*after.find("families"));
  ASSERT_GE(families.size(), builtin_font_names().size());
  EXPECT_TRUE(std::equal(builtin_font_names().begin(), builtin_font_names().end(), families.begin()));
}

}  // namespace
}  // namespace tabloom::gui
