// The real program under Xvfb: the File view's Print page with its print
// settings panel. The next job's copies, sides and colour are the panel's
// (read back through ui.printSettings); the sheet's orientation, margins
// and scaling are sent as their page-setup commands, and the preview
// follows them. The screenshot stays in the build folder.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <mutex>
#include <thread>

#include "core/json.h"
#include "mcp/control_client.h"
#include "program_launcher.h"

namespace tabloom::gui {
namespace {

using core::json::JsonValue;

struct PanelItem {
  std::string id, label;
  float x = 0, y = 0, w = 0, h = 0;
  bool selected = false;
};

std::vector<PanelItem> panel_items(const JsonValue& report) {
  std::vector<PanelItem> out;
  const JsonValue* view = report.find("fileView");
  const JsonValue* items = view != nullptr ? view->find("items") : nullptr;
  if (items == nullptr || !items->is_array()) return out;
  for (const JsonValue& i : items->items()) {
    const auto& r = i.find("rect")->items();
    out.push_back(PanelItem{i.find("id")->as_string(), i.find("label")->as_string(),
                            static_cast<float>(r[0].as_number().as_f64()), static_cast<float>(r[1].as_number().as_f64()),
                            static_cast<float>(r[2].as_number().as_f64()), static_cast<float>(r[3].as_number().as_f64()),
                            i.find("selected")->as_bool()});
  }
  return out;
}

// The Print page's drawn items once the frames have caught up (and, when
// given, once an item with that id is among them); the last items seen when
// that never came within the wait.
std::vector<PanelItem> panel_items_with(mcp::ControlClient& client, std::string_view id = {}) {
  std::vector<PanelItem> items;
  for (int waited = 0; waited < test::kProgramWaitMs; waited += 20) {
    const JsonValue report = test::control_call(client, "ui.inspect");
    const JsonValue* pending = report.find("pendingInput");
    items = panel_items(report);
    // The page list is laid out on a worker: the page fields know the page
    // count only once it has come back.
    const bool idle = (pending == nullptr || pending->as_number().as_f64() == 0) && !test::print_preview_busy(report);
    const bool found = id.empty() || std::any_of(items.begin(), items.end(), [id](const PanelItem& p) { return p.id == id; });
    if (idle && found && !items.empty()) {
      (void)test::control_call(client, "ui.inspect");
      return panel_items(test::control_call(client, "ui.inspect"));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return items;
}

std::optional<PanelItem> panel_find(const std::vector<PanelItem>& items, std::string_view id) {
  for (const PanelItem& i : items)
    if (i.id == id) return i;
  return std::nullopt;
}

void panel_click(mcp::ControlClient& client, const PanelItem& item) {
  test::control_call(client, "ui.click",
                     R"({"x":)" + std::to_string(item.x + std::min(item.w / 2, 40.0f)) + R"(,"y":)" +
                         std::to_string(item.y + item.h / 2) + "}");
}

// Opens a drop-down and picks its entry `index`; true once the closed
// drop-down shows that entry. A press the toolkit missed (a loaded machine
// can drop one between frames) is tried again, at most three times.
bool panel_pick(mcp::ControlClient& client, std::string_view combo, std::string_view entry_prefix, int index) {
  const std::string entry = std::string(entry_prefix) + std::to_string(index);
  for (int attempt = 0; attempt < 3; ++attempt) {
    const std::optional<PanelItem> box = panel_find(panel_items_with(client, combo), combo);
    if (!box) return false;
    panel_click(client, *box);
    // A drop-down is placed on its first frames: its entry is clicked once it stays put.
    std::optional<PanelItem> pick = panel_find(panel_items_with(client, entry), entry);
    for (int i = 0; i < 20 && pick; ++i) {
      const std::optional<PanelItem> again = panel_find(panel_items_with(client, entry), entry);
      if (again && again->x == pick->x && again->y == pick->y) break;
      pick = again;
    }
    if (!pick) continue;
    panel_click(client, *pick);
    const std::optional<PanelItem> after = panel_find(panel_items_with(client, combo), combo);
    if (after && after->label == pick->label) return true;
  }
  return false;
}

JsonValue panel_last_journal(mcp::ControlClient& client) {
  const JsonValue j = test::control_call(client, "engine.journal");
  return j.items().empty() ? JsonValue() : j.items().back();
}

std::string panel_text(const JsonValue& v, std::string_view key) {
  const JsonValue* t = v.is_object() ? v.find(key) : nullptr;
  return t != nullptr && t->is_string() ? t->as_string() : core::json::to_string(v);
}

TEST(ProgramPrintPanel, CopiesSidesAndColourForTheJobAndTheSheetsSetupByItsCommands) {
  test::ScratchDir dir("program-print-panel");
  test::StartedProgram started = test::start_program(dir);
  if (!started.skip.empty()) GTEST_SKIP() << started.skip;
  ASSERT_TRUE(started.client) << started.program->log();
  mcp::ControlClient& client = *started.client;
  test::inspect_when_drawn(client);
  test::control_call(client, "engine.execute", R"({"command":"cell.set","params":{"cell":"A1","input":"Quarterly plan"}})");
  test::control_call(client, "engine.execute", R"({"command":"ui.backstage","params":{"page":"print"}})");
  std::vector<PanelItem> items = panel_items_with(client, "combo:printScaling");
  for (const char* id : {"combo:printer", "button:refreshPrinters", "drag:copies", "combo:duplex", "check:grayscale",
                         "combo:printScope", "check:fitToPage", "combo:printOrientation", "combo:printPaper",
                         "combo:printMargins", "combo:printScaling", "preview:page"})
    EXPECT_TRUE(panel_find(items, id).has_value()) << id;
  EXPECT_EQ(panel_find(items, "combo:printOrientation")->label, "Portrait Orientation");
  EXPECT_EQ(panel_find(items, "combo:printPaper")->label, "Letter");
  EXPECT_EQ(panel_find(items, "combo:printMargins")->label, "Normal Margins");
  EXPECT_EQ(panel_find(items, "combo:printScaling")->label, "No Scaling");
  const std::optional<PanelItem> portrait = panel_find(items, "preview:page");
  ASSERT_TRUE(portrait.has_value());
  EXPECT_GT(portrait->h, portrait->w);

  // The job's own choices: the panel keeps them for the next print.
  panel_click(client, *panel_find(items, "check:grayscale"));
  ASSERT_TRUE(panel_pick(client, "combo:duplex", "entry:duplex:", 2));
  JsonValue settings = test::control_call(client, "engine.execute", R"({"command":"ui.printSettings","params":{}})");
  const JsonValue* result = settings.find("result") != nullptr ? settings.find("result") : &settings;
  EXPECT_TRUE(result->find("grayscale") != nullptr && result->find("grayscale")->as_bool()) << core::json::to_string(*result);
  EXPECT_EQ(panel_text(*result, "duplex"), "longEdge");
  EXPECT_EQ(panel_find(panel_items_with(client), "combo:duplex")->label, "Two-sided: long edge");

  // The sheet's setup: each choice is its command, and the preview follows.
  ASSERT_TRUE(panel_pick(client, "combo:printOrientation", "entry:printOrientation:", 1));
  JsonValue last = panel_last_journal(client);
  EXPECT_EQ(panel_text(last, "command"), "pageLayout.orientation") << core::json::to_string(last);
  items = panel_items_with(client, "preview:page");
  EXPECT_EQ(panel_find(items, "combo:printOrientation")->label, "Landscape Orientation");
  const std::optional<PanelItem> landscape = panel_find(items, "preview:page");
  ASSERT_TRUE(landscape.has_value());
  EXPECT_GT(landscape->w, landscape->h);
  ASSERT_TRUE(panel_pick(client, "combo:printMargins", "entry:printMargins:", 2));
  EXPECT_EQ(panel_text(panel_last_journal(client), "command"), "pageLayout.margins");
  ASSERT_TRUE(panel_pick(client, "combo:printScaling", "entry:printScaling:", 1));
  EXPECT_EQ(panel_text(panel_last_journal(client), "command"), "pageLayout.scaleToFit");
  ASSERT_TRUE(panel_pick(client, "combo:printPaper", "entry:printPaper:", 2));
  EXPECT_EQ(panel_text(panel_last_journal(client), "command"), "pageLayout.size");
  items = panel_items_with(client, "combo:printScaling");
  EXPECT_EQ(panel_find(items, "combo:printMargins")->label, "Narrow Margins");
  EXPECT_EQ(panel_find(items, "combo:printScaling")->label, "Fit All Columns on One Page");
  EXPECT_EQ(panel_find(items, "combo:printPaper")->label, "A4");
  const JsonValue setup = test::control_call(client, "engine.execute", R"({"command":"pageLayout.pageSetup","params":{}})");
  const JsonValue* s = setup.find("result") != nullptr ? setup.find("result") : &setup;
  EXPECT_EQ(panel_text(*s, "orientation"), "Landscape") << core::json::to_string(*s);
  EXPECT_EQ(panel_text(*s, "paper"), "A4");
  const std::filesystem::path shot = std::filesystem::path(YXO_BINARY_DIR) / "gui-file-view-print-panel.png";
  test::control_call(client, "ui.screenshot", R"({"path":")" + shot.string() + R"("})");

  test::control_call(client, "app.quit");
  EXPECT_EQ(started.program->wait_exit(10000), std::optional<int>(0)) << started.program->log();
}

// Types a page number into one of the page fields: a click in its number
// takes the keyboard, Ctrl+A selects the number, and the typed one replaces it.
bool panel_type_page(mcp::ControlClient& client, std::string_view field, int page) {
  for (int attempt = 0; attempt < 3; ++attempt) {
    const std::optional<PanelItem> box = panel_find(panel_items_with(client, field), field);
    if (!box) return false;
    // The number is left of the two step buttons, each as wide as the field is high.
    test::control_call(client, "ui.click",
                       R"({"x":)" + std::to_string(box->x + (box->w - 2 * box->h) / 2) + R"(,"y":)" +
                           std::to_string(box->y + box->h / 2) + "}");
    test::wait_input_handled(client);
    test::control_call(client, "ui.key", R"({"key":"A","ctrl":true})");
    test::wait_input_handled(client);
    test::control_call(client, "ui.text", R"({"text":")" + std::to_string(page) + R"("})");
    test::wait_input_handled(client);
    test::control_call(client, "ui.key", R"({"key":"Enter"})");
    test::wait_input_handled(client);
    const std::optional<PanelItem> after = panel_find(panel_items_with(client, field), field);
    if (after && after->label == std::to_string(page)) return true;
  }
  return false;
}

// The first and last page and the collation chosen on the page go with
// the print request: the journal holds the pages, the panel the collation.
// A port on the loopback that nothing listens on, held while it lives: a
// printer given by it is listed, and a job to it is refused at once.
class RefusingPort {
 public:
  RefusingPort() {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    if (::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) return;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
  }
  ~RefusingPort() {
    if (fd_ >= 0) ::close(fd_);
  }
  RefusingPort(const RefusingPort&) = delete;
  RefusingPort& operator=(const RefusingPort&) = delete;
  int port() const { return port_; }

 private:
  int fd_ = -1;
  int port_ = 0;
};

// The printer given by its address once the discovery worker has listed it
// (up to 30 s); the settings as they then are.
JsonValue wait_printer_listed(mcp::ControlClient& client) {
  JsonValue settings;
  for (int waited = 0; waited < test::kProgramWaitMs; waited += 20) {
    settings = test::control_call(client, "engine.execute", R"({"command":"ui.printSettings","params":{}})");
    const JsonValue* r = settings.find("result") != nullptr ? settings.find("result") : &settings;
    const JsonValue* list = r->find("printers");
    if (list != nullptr && list->is_array() && !list->items().empty() && !r->find("discovering")->as_bool())
      return settings;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ADD_FAILURE() << "the printer list was never made";
  return settings;
}

TEST(ProgramPrintPanel, TheChosenPagesAndCollationGoWithThePrintRequest) {
  RefusingPort refusing;
  ASSERT_GT(refusing.port(), 0);
  test::ScratchDir dir("program-print-pages");
  test::StartedProgram started = test::start_program(
      dir, {}, {"env", "TABLOOM_PRINTER_URI=Office=ipp://127.0.0.1:" + std::to_string(refusing.port()) + "/ipp/print"});
  if (!started.skip.empty()) GTEST_SKIP() << started.skip;
  ASSERT_TRUE(started.client) << started.program->log();
  mcp::ControlClient& client = *started.client;
  test::inspect_when_drawn(client);
  for (const char* cell : {"A1", "L60"})  // two pages down and two across
    test::control_call(client, "engine.execute",
                       std::string(R"({"command":"cell.set","params":{"cell":")") + cell + R"(","input":"7"}})");
  test::control_call(client, "engine.execute", R"({"command":"ui.backstage","params":{"page":"print"}})");
  std::vector<PanelItem> items = panel_items_with(client, "check:collate");
  ASSERT_TRUE(panel_find(items, "field:fromPage") && panel_find(items, "field:toPage") && panel_find(items, "check:collate"));
  EXPECT_EQ(panel_find(items, "field:fromPage")->label, "1");
  EXPECT_EQ(panel_find(items, "field:toPage")->label, "4");  // every page until one is chosen
  EXPECT_TRUE(panel_find(items, "check:collate")->selected);

  ASSERT_TRUE(panel_type_page(client, "field:toPage", 3));
  ASSERT_TRUE(panel_type_page(client, "field:fromPage", 2));
  // A press the toolkit missed between frames is tried again.
  for (int attempt = 0; attempt < 3 && panel_find(panel_items_with(client, "check:collate"), "check:collate")->selected;
       ++attempt) {
    panel_click(client, *panel_find(panel_items_with(client, "check:collate"), "check:collate"));
    test::wait_input_handled(client);
  }
  const JsonValue settings = test::control_call(client, "engine.execute", R"({"command":"ui.printSettings","params":{}})");
  const JsonValue* result = settings.find("result") != nullptr ? settings.find("result") : &settings;
  ASSERT_NE(result->find("collate"), nullptr) << core::json::to_string(*result);
  EXPECT_FALSE(result->find("collate")->as_bool());
  EXPECT_FALSE(panel_find(panel_items_with(client, "check:collate"), "check:collate")->selected);
  // A page past the last one is held to it.
  (void)panel_type_page(client, "field:toPage", 9);
  std::string held;
  for (int i = 0; i < 20 && held != "4"; ++i) held = panel_find(panel_items_with(client, "field:toPage"), "field:toPage")->label;
  EXPECT_EQ(held, "4");
  ASSERT_TRUE(panel_type_page(client, "field:toPage", 3));

  // A job goes to a chosen printer.
  (void)wait_printer_listed(client);
  test::control_call(client, "engine.execute", R"({"command":"ui.printSettings","params":{"printer":"Office"}})");
  const std::optional<PanelItem> tile = panel_find(panel_items_with(client, "tile:print"), "tile:print");
  ASSERT_TRUE(tile.has_value());
  JsonValue printed;
  for (int i = 0; i < 100 && panel_text(printed, "command") != "file.print"; ++i) {
    if (i % 25 == 0) panel_click(client, *tile);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    printed = panel_last_journal(client);
  }
  ASSERT_EQ(panel_text(printed, "command"), "file.print") << core::json::to_string(printed);
  EXPECT_EQ(core::json::to_string(*printed.find("params")), R"({"fromPage":2,"sheets":"active","toPage":3})");
  const std::filesystem::path shot = std::filesystem::path(YXO_BINARY_DIR) / "gui-file-view-print-pages.png";
  test::control_call(client, "ui.screenshot", R"({"path":")" + shot.string() + R"("})");

  test::control_call(client, "app.quit");
  EXPECT_EQ(started.program->wait_exit(10000), std::optional<int>(0)) << started.program->log();
}

}  // namespace
}  // namespace tabloom::gui

namespace tabloom::gui {
namespace {

// A printer on the loopback that takes each connection and answers
// nothing, holding it until the test lets go: a job to it is still
// preparing (asking the printer what it can do) all that time, however
// slowly the machine runs, and nothing it is sent goes further. Once let go it closes what it holds and every later connection
// as soon as its sender pauses. It keeps the bytes of every request.
class SilentPrinter {
 public:
  SilentPrinter() {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    if (::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd_, 8) != 0) return;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    thread_ = std::thread([this] {
      while (!stop_.load()) {
        pollfd p{fd_, POLLIN, 0};
        if (::poll(&p, 1, 100) <= 0) continue;
        const int client = ::accept(fd_, nullptr, nullptr);
        if (client < 0) continue;
        holding_.store(true);
        while (!stop_.load()) {
          pollfd c{client, POLLIN, 0};
          if (::poll(&c, 1, 100) <= 0) {
            if (let_go_.load()) break;
            continue;
          }
          char buf[4096];
          const ssize_t n = ::read(client, buf, sizeof buf);
          if (n <= 0) break;
          std::lock_guard<std::mutex> lock(mutex_);
          received_.append(buf, static_cast<std::size_t>(n));
        }
        ::close(client);
        holding_.store(false);
      }
    });
  }
  ~SilentPrinter() {
    stop_.store(true);
    if (thread_.joinable()) thread_.join();
    if (fd_ >= 0) ::close(fd_);
  }
  int port() const { return port_; }
  // Closes the connection it holds and holds no more.
  void let_go() {
    let_go_.store(true);
    for (int waited = 0; waited < test::kProgramWaitMs && holding_.load(); waited += 10)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  std::string received() {
    std::lock_guard<std::mutex> lock(mutex_);
    return received_;
  }

 private:
  int fd_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::atomic<bool> let_go_{false};
  std::atomic<bool> holding_{false};
  std::thread thread_;
  std::mutex mutex_;
  std::string received_;
};

// Printing from the Print page shows the job's progress bar with Cancel;
// Cancel stops the job before it sends anything: the panel says so at
// once, the printer is never asked to take a job, and the workbook is as
// it was.
TEST(ProgramPrintPanel, CancelStopsTheJobBeforeItSendsAnything) {
  SilentPrinter printer;
  ASSERT_GT(printer.port(), 0);
  test::ScratchDir dir("program-print-cancel");
  test::StartedProgram started = test::start_program(
      dir, {}, {"env", "TABLOOM_PRINTER_URI=Silent Printer=ipp://127.0.0.1:" + std::to_string(printer.port()) + "/ipp/print"});
  if (!started.skip.empty()) GTEST_SKIP() << started.skip;
  ASSERT_TRUE(started.client) << started.program->log();
  mcp::ControlClient& client = *started.client;
  test::inspect_when_drawn(client);
  test::control_call(client, "engine.execute", R"({"command":"cell.set","params":{"cell":"A1","input":"Quarterly plan"}})");
  const auto a1 = [&] {
    const JsonValue r = test::control_call(client, "engine.execute", R"({"command":"cell.get","params":{"cell":"A1"}})");
    return core::json::to_string(r);
  };
  const std::string before = a1();
  test::control_call(client, "engine.execute", R"({"command":"ui.backstage","params":{"page":"print"}})");
  // The printer given by its address is listed and chosen.
  (void)wait_printer_listed(client);
  test::control_call(client, "engine.execute", R"({"command":"ui.printSettings","params":{"printer":"Silent Printer"}})");
  const std::optional<PanelItem> tile = panel_find(panel_items_with(client, "tile:print"), "tile:print");
  ASSERT_TRUE(tile.has_value());
  // The tile is clicked again once its press has been handled and a few
  // frames drawn without the job's bar showing (a press a loaded machine
  // lost); it is disabled while a job runs.
  std::optional<PanelItem> bar, cancel;
  for (int waited = 0; !cancel && waited < test::kProgramWaitMs; waited += 40) {
    if (waited % 1000 == 0) {
      panel_click(client, *tile);
      test::wait_input_handled(client);
      test::wait_frames(client, 3);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(40));
    const std::vector<PanelItem> items = panel_items(test::control_call(client, "ui.inspect"));
    bar = panel_find(items, "progress:print");
    cancel = panel_find(items, "button:cancelPrint");
  }
  ASSERT_TRUE(bar && cancel) << "the job's bar and Cancel never showed: " << started.program->log();
  // Where they are once the page has settled around them: a new item's
  // first frame may place it elsewhere.
  const std::vector<PanelItem> settled = panel_items_with(client, "button:cancelPrint");
  bar = panel_find(settled, "progress:print");
  cancel = panel_find(settled, "button:cancelPrint");
  ASSERT_TRUE(bar && cancel) << started.program->log();
  EXPECT_GT(bar->w, 100.0f);
  EXPECT_EQ(bar->label, "0/0");  // preparing: no page sent yet
  const std::filesystem::path shot = std::filesystem::path(YXO_BINARY_DIR) / "gui-file-view-print-progress.png";
  test::control_call(client, "ui.screenshot", R"({"path":")" + shot.string() + R"("})");
  JsonValue status;
  for (int i = 0; i < 3 && panel_text(status, "status") != "cancelled"; ++i) {
    if (i > 0) {
      // A press the toolkit missed is tried again where Cancel is now,
      // while it is still there.
      const std::vector<PanelItem> items = panel_items_with(client);
      cancel = panel_find(items, "button:cancelPrint");
    }
    if (cancel) panel_click(client, *cancel);
    test::wait_input_handled(client);
    test::wait_frames(client, 2);
    const JsonValue s = test::control_call(client, "engine.execute", R"({"command":"ui.printSettings","params":{}})");
    status = s.find("result") != nullptr ? *s.find("result") : s;
  }
  EXPECT_EQ(panel_text(status, "status"), "cancelled") << core::json::to_string(status);
  EXPECT_FALSE(status.find("busy")->as_bool());
  // The bar and Cancel go with the job.
  const std::vector<PanelItem> after = panel_items_with(client, "tile:print");
  EXPECT_FALSE(panel_find(after, "progress:print").has_value());
  EXPECT_FALSE(panel_find(after, "button:cancelPrint").has_value());
  // Once the printer has let go (the job's question about it then fails),
  // it was asked about itself only: never to take a job, not while the
  // program ran on and not before it ended.
  printer.let_go();
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  const std::string asked = printer.received();
  EXPECT_EQ(asked.find("job-name"), std::string::npos);
  EXPECT_EQ(asked.find("%PDF"), std::string::npos);
  EXPECT_EQ(a1(), before);
  test::control_call(client, "app.quit");
  EXPECT_EQ(started.program->wait_exit(test::kProgramWaitMs), std::optional<int>(0)) << started.program->log();
  const std::string asked_until_the_end = printer.received();
  EXPECT_EQ(asked_until_the_end.find("job-name"), std::string::npos);
  EXPECT_EQ(asked_until_the_end.find("%PDF"), std::string::npos);
}

}  // namespace
}  // namespace tabloom::gui
