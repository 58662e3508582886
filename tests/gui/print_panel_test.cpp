// The print panel: its settings over "ui.printSettings", printer discovery
// and readiness, a job's outcome told to the user once, and the errors of a
// submission that cannot go ahead.
#include "gui/print/internal/print_panel.h"

#include <gtest/gtest.h>

#include "app_harness.h"
#include "engine/document.h"
#include "gui/print/internal/print_jobs.h"
#include "print/job_ticket.h"
#include "gui/chrome/file_view/print/internal/print_page.h"

namespace tabloom::gui {
namespace {

using core::json::JsonValue;
using test::Harness;
using test::object_of;

// Workers that answer when the test says so.
struct ScriptedPrinting {
  // Both channels exist before any worker is asked for, and each call hands back the same one. A
  // test can therefore send its answer before or after the panel starts waiting, and a second look
  // for printers is answered through this same channel.
  std::shared_ptr<PrinterListChannel> discovery = std::make_shared<PrinterListChannel>();
  std::shared_ptr<PrintResultChannel> job = std::make_shared<PrintResultChannel>();
  int discoveries = 0;
  std::vector<PrintJobRequest> requests;
  // The workers capture this object by pointer, so it must stay alive and unmoved for as long as
  // the host may call them. A test that needs more than the request can replace one worker after
  // installing.
  void install(HostServices& host) {
    host.printer_discovery_worker = [this] {
      ++discoveries;
      return discovery;
    };
    // The rendered PDF is dropped here and only the request is kept, so an empty `requests` proves
    // that no job reached the worker.
    host.print_submit_worker = [this](std::string, PrintJobRequest r) {
      requests.push_back(r);
      return job;
    };
  }
};

// Runs the action and gives its status object. Passing "{}" changes no setting, which makes it the
// way to read the status, though the first call on a panel also starts the search for printers. A
// refused action is recorded as a test failure and gives a null value, so use this only where the
// action should succeed.
JsonValue print_settings(Harness& h, std::string_view params) {
  engine::CommandResult<JsonValue> r = h.app.run_action("ui.printSettings", object_of(params));
  EXPECT_TRUE(r.ok()) << r.error().text();
  return r.ok() ? std::move(r).value() : JsonValue();
}

// Follows one panel from its first look, through a list with nothing chosen, to a chosen printer
// that later disappears. Readiness is checked in two forms: the `ready` flag in the JSON, and
// `missing()`, which holds the reason or nothing at all.
TEST(PrintPanel, SettingsDiscoveryAndReadiness) {
  Harness h;
  ScriptedPrinting printing;
  printing.install(h.app.host);
  // These settings are accepted while the printers are still unknown, because none of them depends
  // on the list. 999 is the largest number of copies allowed.
  JsonValue status = print_settings(h, R"({"copies":999,"duplex":"longEdge","grayscale":true})");
  EXPECT_EQ(status.find("copies")->as_number().as_f64(), 999);
  EXPECT_EQ(status.find("duplex")->as_string(), "longEdge");
  EXPECT_TRUE(status.find("grayscale")->as_bool());
  EXPECT_EQ(status.find("printer")->as_string(), "");  // none chosen
  EXPECT_TRUE(status.find("discovering")->as_bool());  // the first look asks for the printers
  EXPECT_EQ(status.find("status")->as_string(), "findingPrinters");
  EXPECT_EQ(status.find("detail")->as_string(), "");
  EXPECT_FALSE(status.find("ready")->as_bool());
  // Sending only fills the channel. The frame that follows lets the panel take the list before the
  // status is read again.
  printing.discovery->send({{"Office", false}, {"Lab", true}});
  h.frame();
  status = print_settings(h, "{}");
  EXPECT_FALSE(status.find("discovering")->as_bool());
  EXPECT_EQ(status.find("status")->as_string(), "idle");
  // Printers found but none chosen: not ready, and the page says why.
  EXPECT_FALSE(status.find("ready")->as_bool());
  EXPECT_EQ(h.app.printing.print_panel.missing(), std::optional<std::string_view>("Choose a printer to print."));
  ASSERT_EQ(status.find("printers")->items().size(), 2u);
  EXPECT_EQ(status.find("printers")->items()[1].find("name")->as_string(), "Lab");
  // Lab is marked as the system default, yet the panel was not ready above: the mark is passed on
  // to the reader and does not choose the printer.
  EXPECT_TRUE(status.find("printers")->items()[1].find("default")->as_bool());
  // Still one look after two status calls: once the list is in, reading the status does not ask
  // for it again.
  EXPECT_EQ(printing.discoveries, 1);
  status = print_settings(h, R"({"printer":"Office","copies":1})");
  EXPECT_EQ(status.find("printer")->as_string(), "Office");
  EXPECT_TRUE(status.find("ready")->as_bool());
  EXPECT_EQ(h.app.printing.print_panel.missing(), std::nullopt);
  // The chosen printer gone from a later list: not ready, and said so.
  h.app.printing.print_panel.printers = {{"Lab", true}};
  EXPECT_EQ(h.app.printing.print_panel.missing(),
            std::optional<std::string_view>("The chosen printer is no longer available. Choose another printer."));
  h.app.printing.print_panel.printers = {{"Office", false}, {"Lab", true}};
  // A JSON null clears the duplex choice, and the status names that state printerDefault. It
  // differs from "off", which asks for one-sided printing: with no choice, the job carries no
  // sides option.
  EXPECT_EQ(print_settings(h, R"({"duplex":null})").find("duplex")->as_string(), "printerDefault");
  // False is a valid value for refresh and starts no search, so the panel is not discovering
  // afterwards.
  EXPECT_EQ(print_settings(h, R"({"refresh":false})").find("discovering")->as_bool(), false);
}

// Each refusal names the setting, and a refused change leaves every choice
// as it was, however many of its other keys were good.
TEST(PrintPanel, BadSettingsAreRefusedWholeAndChangeNothing) {
  Harness h;
  ScriptedPrinting printing;
  printing.install(h.app.host);
  (void)print_settings(h, "{}");
  printing.discovery->send({{"Office", true}});
  h.frame();
  (void)print_settings(h, R"({"printer":"Office","copies":3,"grayscale":false,"duplex":"off"})");
  // The values set just above are the baseline for all cases. Several cases pair a good key with a
  // bad one: {"printer":"Gone","copies":5} must leave copies at 3, and
  // {"grayscale":true,"colour":1} must leave grayscale false. Keys and names match by exact case,
  // so "Copies" and "office" are refused.
  const struct {
    const char* params;
    const char* error;
  } cases[] = {
      {R"({"Copies":2})", "unknown print setting; use printer, copies, duplex, grayscale, collate or refresh"},
      {R"({"grayscale":true,"colour":1})", "unknown print setting; use printer, copies, duplex, grayscale, collate or refresh"},
      {R"({"copies":0})", "copies must be an integer from 1 to 999"},
      {R"({"copies":1000})", "copies must be an integer from 1 to 999"},
      {R"({"copies":2.5})", "copies must be an integer from 1 to 999"},
      {R"({"copies":-1})", "copies must be an integer from 1 to 999"},
      {R"({"copies":"2"})", "copies must be an integer from 1 to 999"},
      {R"({"printer":"office"})", "printer must be a name from the discovered list"},
      {R"({"printer":"Gone","copies":5})", "printer must be a name from the discovered list"},
      {R"({"printer":7})", "printer must be a name from the discovered list"},
      {R"({"printer":"Office","copies":0})", "copies must be an integer from 1 to 999"},
      {R"({"duplex":"LongEdge"})", "duplex must be printerDefault, off, longEdge or shortEdge"},
      {R"({"grayscale":"yes","copies":4})", "grayscale must be a boolean"},
      {R"({"collate":1})", "collate must be a boolean"},
      {R"({"refresh":"true"})", "refresh must be a boolean"},
  };
  // All cases share one harness, so a change that slipped through in one case would also show in
  // those after it.
  for (const auto& c : cases) {
    core::Result<JsonValue> r = with_error_text(h.app.run_action("ui.printSettings", object_of(c.params)));
    ASSERT_FALSE(r.ok()) << c.params;
    EXPECT_EQ(r.error(), c.error) << c.params;
    const PrintPanel& panel = h.app.printing.print_panel;
    EXPECT_EQ(panel.printer, std::optional<std::string>("Office")) << c.params;
    EXPECT_EQ(panel.copies, 3u) << c.params;
    EXPECT_FALSE(panel.grayscale) << c.params;
    // The JSON word "off" is held as OneSided, a real choice and not an empty optional.
    EXPECT_EQ(panel.duplex, std::optional<Duplex>(Duplex::OneSided)) << c.params;
  }
  // A refresh while one runs, and settings while a job is being submitted.
  EXPECT_TRUE(print_settings(h, R"({"refresh":true})").find("discovering")->as_bool());
  core::Result<JsonValue> again = with_error_text(h.app.run_action("ui.printSettings", object_of(R"({"refresh":true})")));
  ASSERT_FALSE(again.ok());
  EXPECT_EQ(again.error(), "printer discovery or submission is already active");
  // The first look and the accepted refresh make two. The refused refresh must not have called the
  // worker, or this would be three.
  EXPECT_EQ(printing.discoveries, 2);
  // Ends the running look first, so that the refusal checked next comes from the submission alone.
  printing.discovery->send({{"Office", true}});
  h.frame();
  ASSERT_TRUE(h.app.printing.print_panel.begin_submission(printing.job).ok());
  core::Result<JsonValue> busy = with_error_text(h.app.run_action("ui.printSettings", object_of(R"({"copies":2})")));
  ASSERT_FALSE(busy.ok());
  EXPECT_EQ(busy.error(), "wait for the active print submission before changing settings");
  EXPECT_TRUE(print_settings(h, "{}").find("busy")->as_bool());  // an empty object is still answered
  // Without printer discovery a refresh says so.
  Harness bare;
  // A host with no discovery worker cannot look for printers. A fresh harness is needed because
  // the first one still has a job in submission, which would be refused for another reason.
  bare.app.host.printer_discovery_worker = nullptr;
  core::Result<JsonValue> none = with_error_text(bare.app.run_action("ui.printSettings", object_of(R"({"refresh":true})")));
  ASSERT_FALSE(none.ok());
  EXPECT_EQ(none.error(), "native printer discovery is unavailable here");
}

// Drives the panel directly, without the program's frames: `start_discovery` takes the channel
// from the host and `poll` reads what has arrived. An empty list is an answer and gets its own
// advice, while a channel closed without a list is a failed discovery.
TEST(PrintPanel, NoPrintersAndFailedDiscovery) {
  PrintPanel panel;
  HostServices host;
  auto channel = std::make_shared<PrinterListChannel>();
  host.printer_discovery_worker = [channel] { return channel; };
  panel.start_discovery(host);
  channel->send({});
  panel.poll();
  ASSERT_TRUE(panel.status);
  EXPECT_EQ(print_status_text(*panel.status), "No printers found. Configure a system printer or export a PDF.");
  auto closed = std::make_shared<PrinterListChannel>();
  host.printer_discovery_worker = [closed] { return closed; };
  // A second look can start because the poll above ended the first one.
  panel.start_discovery(host);
  closed->close();
  panel.poll();
  EXPECT_EQ(panel.status->kind, PrintStatusKind::DiscoveryFailed);
}

TEST(PrintPanel, JobOutcomeIsToldOnce) {
  Harness h;
  ScriptedPrinting printing;
  printing.install(h.app.host);
  ASSERT_TRUE(h.app.printing.print_panel.begin_submission(printing.job).ok());
  // The refusal comes from the panel's own state, since a job is still pending, and it leaves that
  // first job in place: its result is still delivered below.
  EXPECT_EQ(h.app.printing.print_panel.begin_submission(printing.job).error(),
            "A print job is already being submitted.");
  EXPECT_TRUE(h.app.printing.print_panel.is_submitting());
  // A frame with nothing in the channel must tell nothing and keep the job pending.
  h.frame();
  EXPECT_FALSE(h.app.messages.toast.has_value());
  printing.job->send(PrintJobResult(std::string("request id is Office-7")));
  h.frame();
  EXPECT_FALSE(h.app.printing.print_panel.is_submitting());
  ASSERT_TRUE(h.app.messages.toast.has_value());
  EXPECT_EQ(h.app.messages.toast->first, "Print job submitted: request id is Office-7");
  // Cleared by hand so that a repeated message would show up as a new toast after the next frame.
  h.app.messages.toast.reset();
  h.frame();
  EXPECT_FALSE(h.app.messages.toast.has_value());  // told once
  // A failed job goes to the message box; a worker that stopped says so.
  auto failing = std::make_shared<PrintResultChannel>();
  ASSERT_TRUE(h.app.printing.print_panel.begin_submission(failing).ok());
  // Success goes to a toast and failure to the message box. Either outcome frees the panel, which
  // is why the next `begin_submission` succeeds.
  failing->send(PrintJobResult(core::make_error("out of paper")));
  h.frame();
  ASSERT_TRUE(h.app.messages.message_box.has_value());
  EXPECT_EQ(h.app.messages.message_box->text, "Print failed: out of paper");
  h.app.messages.message_box.reset();
  auto stopped = std::make_shared<PrintResultChannel>();
  ASSERT_TRUE(h.app.printing.print_panel.begin_submission(stopped).ok());
  // Closing without sending is how a job ends when its thread faults. There is no reason text to
  // pass on, so the panel supplies its own.
  stopped->close();
  h.frame();
  ASSERT_TRUE(h.app.messages.message_box.has_value());
  EXPECT_EQ(h.app.messages.message_box->text, "Print failed: the printing worker stopped.");
}

// The outcome is told in the interface's language, the receipt and the
// printer's reason as they came; the panel's JSON keeps English.
TEST(PrintPanel, TheOutcomeIsToldInTheInterfacesLanguage) {
  // The detail is inserted as plain text: a reason that is itself "{reason}" comes out unchanged
  // and is not filled in again. A detail that is empty or only blanks, such as " \t ", drops the
  // colon and leaves the bare sentence.
  const struct {
    const char* language;
    PrintStatus status;
    const char* text;
  } cases[] = {
      {"de", {PrintStatusKind::Submitted, "request id is Office-7"}, "Der Druckauftrag wurde gesendet: request id is Office-7"},
      {"de", {PrintStatusKind::Failed, "out of paper"}, "Drucken fehlgeschlagen: out of paper"},
      {"fr", {PrintStatusKind::Submitted, "Office-7"}, "Le travail d’impression a été envoyé : Office-7"},
      {"ja", {PrintStatusKind::Failed, "{reason}"}, "印刷に失敗しました：{reason}"},
      {"de", {PrintStatusKind::Submitted, ""}, "Der Druckauftrag wurde gesendet."},
      {"en", {PrintStatusKind::Submitted, " \t "}, "Print job submitted."},
      {"en", {PrintStatusKind::Failed, "out of paper"}, "Print failed: out of paper"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(print_status_text(c.status, i18n::language_or_english(c.language)), c.text) << c.language;
  }
  Harness h;
  h.app.ui_state.language = "de";
  ScriptedPrinting printing;
  printing.install(h.app.host);
  ASSERT_TRUE(h.app.printing.print_panel.begin_submission(printing.job).ok());
  printing.job->send(PrintJobResult(std::string("request id is Office-7")));
  h.frame();
  ASSERT_TRUE(h.app.messages.toast.has_value());
  EXPECT_EQ(h.app.messages.toast->first, "Der Druckauftrag wurde gesendet: request id is Office-7");
  EXPECT_EQ(print_settings(h, "{}").find("detail")->as_string(), "request id is Office-7");  // the receipt as it came
  auto failing = std::make_shared<PrintResultChannel>();
  ASSERT_TRUE(h.app.printing.print_panel.begin_submission(failing).ok());
  failing->send(PrintJobResult(core::make_error("out of paper")));
  h.frame();
  ASSERT_TRUE(h.app.messages.message_box.has_value());
  EXPECT_EQ(h.app.messages.message_box->text, "Drucken fehlgeschlagen: out of paper");
}

// The Print tile sends the chosen pages and the collation with the job:
// the engine renders only those pages, the worker is asked for collated
// or uncollated copies, and the chosen ends stay in order.
TEST(PrintPanel, TheChosenPagesAndCollationReachTheJob) {
  Harness h;
  ScriptedPrinting printing;
  std::vector<std::string> pdfs;
  printing.install(h.app.host);
  // Replaces the installed worker to keep the PDF as well. Each call returns a new channel that
  // nothing answers, so every job started here stays in submission.
  h.app.host.print_submit_worker = [&](std::string pdf, PrintJobRequest r) {
    pdfs.push_back(std::move(pdf));
    printing.requests.push_back(r);
    return std::make_shared<PrintResultChannel>();
  };
  for (const char* cell : {"A1", "L60"}) {  // two pages down, two across
    ASSERT_TRUE(
        h.app.run_action("cell.set", object_of(std::string(R"({"cell":")") + cell + R"(","input":"7"})"))
            .ok());
  }
  // The list is sent before anything has asked for it. The channel holds it until the look started
  // by the next call reads it.
  printing.discovery->send({});
  print_settings(h, R"({"collate":false})");
  h.frame();
  // Counts page objects in the raw PDF text. The search text also matches the page tree's "/Type
  // /Pages", so the twelve characters at each match are compared to leave that out: one tree node
  // and four pages give five matches and a count of 4.
  const auto page_count = [](const std::string& pdf) {
    std::size_t n = 0;
    for (std::size_t at = pdf.find("/Type /Page"); at != std::string::npos; at = pdf.find("/Type /Page", at + 1)) {
      if (pdf.compare(at, 12, "/Type /Pages") != 0) ++n;
    }
    return n;
  };
  // With four pages in the sheet, 2 to 3 gives two pages, from 4 gives one and up to 1 gives one.
  // An end that was not chosen is left out of the arguments. They are compared as text, so the
  // order of the keys matters too.
  struct Case {
    int first, last;  // 0: not chosen
    std::size_t pages;
    const char* args;
  } cases[] = {{0, 0, 4, R"({"sheets":"active"})"},
               {2, 3, 2, R"({"fromPage":2,"sheets":"active","toPage":3})"},
               {4, 0, 1, R"({"fromPage":4,"sheets":"active"})"},
               {0, 1, 1, R"({"sheets":"active","toPage":1})"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    FileViewState state;
    if (c.first > 0) set_print_first_page(state, c.first, 4);
    if (c.last > 0) set_print_last_page(state, c.last, 4);
    EXPECT_EQ(core::json::to_string(print_job_args(state)), c.args);
    EXPECT_EQ(core::json::to_string(print_preview_args(state)), R"({"sheets":"active"})");  // the preview shows them all
    FileViewNav nav;
    pdfs.clear();
    printing.requests.clear();
    // The job of the previous case never ends, and a panel with a pending job refuses another, so
    // each case starts with a new panel. That also loses the collation, the list and the chosen
    // printer, which are set again below.
    h.app.printing.print_panel = PrintPanel{};
    h.app.printing.print_panel.collate = false;
    h.app.printing.print_panel.printers = {{"Office", true}};  // found and chosen
    h.app.printing.print_panel.printer = "Office";
    FileViewContext context = h.file_view_context();
    print_from_file_view(context, state, nav);
    // Must stop the test on failure, because the lines below index the first PDF and the first
    // request.
    ASSERT_EQ(pdfs.size(), 1u);
    EXPECT_EQ(page_count(pdfs[0]), c.pages);
    EXPECT_FALSE(printing.requests[0].collate);
  }
  // An end moved past the other takes it along; ends stay within the pages.
  FileViewState state;
  // With no end chosen, all four pages show. Last 2 then first 3 pushes the last up to 3, giving 3
  // to 3; last 1 pulls the first down, giving 1 to 1. First 99 is held to 4 and takes the last
  // along, and first -3 is held to 1 while the last stays at 4.
  EXPECT_EQ(shown_print_pages(state, 4), (std::pair<std::uint32_t, std::uint32_t>{1, 4}));
  set_print_last_page(state, 2, 4);
  set_print_first_page(state, 3, 4);
  EXPECT_EQ(shown_print_pages(state, 4), (std::pair<std::uint32_t, std::uint32_t>{3, 3}));
  set_print_last_page(state, 1, 4);
  EXPECT_EQ(shown_print_pages(state, 4), (std::pair<std::uint32_t, std::uint32_t>{1, 1}));
  set_print_first_page(state, 99, 4);
  EXPECT_EQ(shown_print_pages(state, 4), (std::pair<std::uint32_t, std::uint32_t>{4, 4}));
  set_print_first_page(state, -3, 4);
  EXPECT_EQ(shown_print_pages(state, 4), (std::pair<std::uint32_t, std::uint32_t>{1, 4}));
  // (The last job above is still being submitted, which holds the settings.)
  h.app.printing.print_panel = PrintPanel{};
  // Both values are set in turn, so neither result can come from the default alone.
  EXPECT_TRUE(print_settings(h, R"({"collate":true})").find("collate")->as_bool());
  EXPECT_FALSE(print_settings(h, R"({"collate":false})").find("collate")->as_bool());
}

TEST(PrintPanel, SubmissionThatCannotGoAhead) {
  Harness h;
  ScriptedPrinting printing;
  printing.install(h.app.host);
  // The name is put straight into the panel, since the settings action accepts only a name from
  // the discovered list. The submission must be refused before the worker is called.
  h.app.printing.print_panel.printer = "Nowhere";
  engine::CommandResult<JsonValue> r = h.app.run_action("ui.printSubmit", JsonValue::object());
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().text(), "Select an available printer in File > Print before submitting.");
  EXPECT_TRUE(printing.requests.empty());
}

// A job goes to the queue under the workbook's name, and its spooled file
// is named after the workbook too.
TEST(PrintPanel, AJobIsNamedAfterItsWorkbook) {
  Harness h;
  ScriptedPrinting printing;
  printing.install(h.app.host);
  ASSERT_TRUE(h.app.run_action("cell.set", object_of(R"({"cell":"A1","input":"7"})")).ok());
  // As opened from a file of that name.
  h.app.engine.active_document_mut()->path = "/home/u/Quarterly Report.xlsx";
  // The order matters: the list is sent, the first settings call starts the look, and the frame
  // takes the answer. Only then is "Office" a name that the settings accept.
  printing.discovery->send({{"Office", true}});
  print_settings(h, "{}");
  h.frame();
  print_settings(h, R"({"printer":"Office"})");
  engine::CommandResult<JsonValue> r = h.app.run_action("ui.printSubmit", JsonValue::object());
  ASSERT_TRUE(r.ok()) << r.error().text();
  ASSERT_EQ(printing.requests.size(), 1u);
  EXPECT_EQ(printing.requests[0].document_name, "Quarterly Report");
  // Follows the name through both option conversions to the spooled file, where ".pdf" is added.
  EXPECT_EQ(print::job_file_name(pipeline_options(print_options_for(printing.requests[0])).document_name),
            "Quarterly Report.pdf");
}

}  // namespace
}  // namespace tabloom::gui
