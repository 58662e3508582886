// The real program under Xvfb, watched through the X server's own
// framebuffer (which asking the program for a screenshot would wake): a
// real click with the pointer kept still is drawn to its end, a dialog that
// fits itself after the click is drawn fitted, and a window at rest draws
// next to nothing.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "core/json.h"
#include "program_launcher.h"
#include "program_x_keys.h"

namespace tabloom::gui {
namespace {

using core::json::JsonValue;

// The screen as the X server holds it (Xvfb's -fbdir file, in the XWD
// form): its size and its pixels, 32 bits each.
struct Screen {
  int width = 0, height = 0, stride = 0;
  std::vector<unsigned char> pixels;
};

std::uint32_t big_endian(const std::vector<unsigned char>& b, std::size_t field) {
  const std::size_t at = field * 4;
  return (std::uint32_t{b[at]} << 24) | (std::uint32_t{b[at + 1]} << 16) | (std::uint32_t{b[at + 2]} << 8) |
         b[at + 3];
}

std::optional<Screen> read_screen(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (bytes.size() < 100) return std::nullopt;
  // Header fields: 0 its size, 4 width, 5 height, 11 bits per pixel,
  // 12 bytes per line, 19 colour entries (12 bytes each).
  const std::size_t header = big_endian(bytes, 0);
  Screen s;
  s.width = static_cast<int>(big_endian(bytes, 4));
  s.height = static_cast<int>(big_endian(bytes, 5));
  s.stride = static_cast<int>(big_endian(bytes, 12));
  if (big_endian(bytes, 11) != 32) return std::nullopt;
  const std::size_t start = header + std::size_t{big_endian(bytes, 19)} * 12;
  const std::size_t size = static_cast<std::size_t>(s.stride) * static_cast<std::size_t>(s.height);
  if (bytes.size() < start + size) return std::nullopt;
  s.pixels.assign(bytes.begin() + static_cast<std::ptrdiff_t>(start),
                  bytes.begin() + static_cast<std::ptrdiff_t>(start + size));
  return s;
}

// Pixels that differ between two pictures of the same screen.
long changed_pixels(const Screen& a, const Screen& b) {
  long n = 0;
  for (int y = 0; y < a.height; ++y) {
    const unsigned char* pa = a.pixels.data() + static_cast<std::ptrdiff_t>(y) * a.stride;
    const unsigned char* pb = b.pixels.data() + static_cast<std::ptrdiff_t>(y) * b.stride;
    for (int x = 0; x < a.width; ++x) {
      if ((pa[x * 4] ^ pb[x * 4]) | (pa[x * 4 + 1] ^ pb[x * 4 + 1]) | (pa[x * 4 + 2] ^ pb[x * 4 + 2])) ++n;
    }
  }
  return n;
}

class ProgramFramesAtRest : public ::testing::Test {
 protected:
  ProgramFramesAtRest() : dir_("program-frames-at-rest-" + test::scratch_name_of_test()) {}
  void SetUp() override {
    if (!test::xdotool_installed()) GTEST_SKIP() << "xdotool is not installed";
  }
  // The program started (under `prefix`, a command that runs it) with the
  // X server's framebuffer in a file.
  void start(std::vector<std::string> prefix = {}) {
    std::filesystem::create_directories(dir_.str("screen"));
    started_ = test::start_program(dir_, {}, std::move(prefix), "-fbdir " + dir_.str("screen"));
    if (!started_.skip.empty()) GTEST_SKIP() << started_.skip;
    ASSERT_TRUE(started_.client) << started_.program->log();
    (void)test::inspect_when_drawn(client());
    env_ = test::x_client_environment(started_.program->xauthority(), dir_);
  }
  // Whether the test goes on after `start`.
  bool ready() const { return started_.client && !env_.empty() && !IsSkipped() && !HasFatalFailure(); }
  void TearDown() override {
    if (started_.client) {
      (void)started_.client->call("app.quit", JsonValue::object());
      (void)started_.program->wait_exit(10000);
    }
  }
  mcp::ControlClient& client() { return *started_.client; }
  JsonValue settled() {
    test::wait_input_handled(client());
    test::wait_frames(client(), 3);
    return test::control_call(client(), "ui.inspect");
  }
  Screen screen() {
    std::optional<Screen> s = read_screen(dir_.str("screen/Xvfb_screen0"));
    EXPECT_TRUE(s.has_value()) << "the X server's framebuffer could not be read";
    return s.value_or(Screen{});
  }
  // Without a word to the program: the screen once it has stayed the same
  // over a few reads a fifth of a second apart, after it first differed
  // from `changed_from` when that is given.
  std::optional<Screen> screen_at_rest(const Screen* changed_from = nullptr) {
    if (changed_from != nullptr &&
        !screen_when([&](const Screen& now) { return changed_pixels(*changed_from, now) > 0; })) {
      return std::nullopt;
    }
    std::optional<Screen> last;
    int same = 0;
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(test::kProgramWaitMs);
    while (std::chrono::steady_clock::now() < until) {
      Screen now = screen();
      same = last && changed_pixels(*last, now) == 0 ? same + 1 : 0;
      if (same == 3) return now;
      last = std::move(now);
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    return std::nullopt;
  }
  // Without a word to the program: the screen once `shown` holds for it,
  // read again and again until the program's usual wait runs out.
  template <class Shown>
  std::optional<Screen> screen_when(Shown shown) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(test::kProgramWaitMs);
    while (std::chrono::steady_clock::now() < until) {
      Screen now = screen();
      if (shown(now)) return now;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    // Kept in the build folder for a look at what the screen showed instead.
    std::filesystem::copy_file(dir_.str("screen/Xvfb_screen0"),
                               std::filesystem::path(YXO_BINARY_DIR) / "frames-at-rest-last.xwd",
                               std::filesystem::copy_options::overwrite_existing);
    return std::nullopt;
  }
  void keep_picture(const std::string& name) {
    JsonValue p = JsonValue::object();
    p.set("path", (std::filesystem::path(YXO_BINARY_DIR) / name).string());
    EXPECT_TRUE(client().call("ui.screenshot", std::move(p)).ok()) << name;
  }

  test::ScratchDir dir_;
  test::StartedProgram started_;
  std::string env_;
};

// The centre of the open dialog's control with this caption, in the window.
std::optional<std::pair<float, float>> button_centre(mcp::ControlClient& client, std::string_view caption) {
  JsonValue p = JsonValue::object();
  p.set("caption", std::string(caption));
  const JsonValue r = test::control_call(client, "ui.button.rect", core::json::to_string(p));
  if (!r.is_object() || r.find("x") == nullptr) return std::nullopt;
  return std::make_pair(
      static_cast<float>(r.find("x")->as_number().as_f64() + r.find("width")->as_number().as_f64() / 2),
      static_cast<float>(r.find("y")->as_number().as_f64() + r.find("height")->as_number().as_f64() / 2));
}

std::optional<std::vector<float>> tab_rect(const JsonValue& report, std::string_view caption) {
  const JsonValue* tabs = test::report_member(report, {"ribbon"});
  tabs = tabs != nullptr ? tabs->find("tabs") : nullptr;
  if (tabs == nullptr || !tabs->is_array()) return std::nullopt;
  for (const JsonValue& t : tabs->items()) {
    if (t.find("caption")->as_string() == caption) return test::report_numbers(t.find("rect"), 4);
  }
  return std::nullopt;
}

// Clicking File with the pointer kept still shows the File view: the click
// is drawn to its end though no further event reaches the window.
TEST_F(ProgramFramesAtRest, AClickOnFileIsDrawnWithoutThePointerMoving) {
  start();
  if (!ready()) return;
  const JsonValue report = settled();
  const std::optional<std::vector<float>> file = tab_rect(report, "File");
  ASSERT_TRUE(file.has_value()) << "no File tab in the report";
  ASSERT_EQ(test::x_pointer_at(env_, (*file)[0] + (*file)[2] / 2, (*file)[1] + (*file)[3] / 2), 0);
  settled();
  const Screen before = screen();
  ASSERT_GT(before.width, 0);
  ASSERT_EQ(std::system((env_ + " xdotool click 1 > /dev/null 2>&1").c_str()), 0);
  const long most = static_cast<long>(before.width) * before.height;
  const std::optional<Screen> after =
      screen_when([&](const Screen& now) { return changed_pixels(before, now) > most / 4; });
  ASSERT_TRUE(after.has_value()) << "the File view was never drawn after the click with the pointer still";
  const JsonValue now = test::control_call(client(), "ui.inspect");
  EXPECT_FALSE(now.find("backstage")->is_null()) << "the program did not open the File view";
  keep_picture("frames-at-rest-file-view.png");
}

// In the program's own chooser, a click on Home folder lists another
// folder and the dialog fits itself to it: with the pointer kept still the
// screen comes to rest showing the dialog as it is once the program is
// woken again (its File name row and its buttons inside it), not a
// picture of the layout's first pass.
TEST_F(ProgramFramesAtRest, TheChooserIsDrawnFittedAfterAClickOnAPlace) {
  const std::filesystem::path home = dir_.path() / "home";
  std::filesystem::create_directories(home / "Documents");
  std::filesystem::create_directories(home / "Desktop");
  for (const char* name : {"alpha.xlsx", "beta.xlsx", "gamma.csv"}) std::ofstream(home / name) << "x";
  const std::string bin = test::path_without_dialog_helpers(dir_);
  start({"env", "-u", "DBUS_SESSION_BUS_ADDRESS", "PATH=" + bin, "HOME=" + home.string()});
  if (!ready()) return;
  (void)test::control_call(client(), "ui.dialog", R"({"name":"fileChooser","purpose":"open"})");
  JsonValue report = settled();
  ASSERT_TRUE(report.find("dialog")->is_object()) << "the chooser did not open";
  const std::optional<std::pair<float, float>> place = button_centre(client(), "Home folder");
  ASSERT_TRUE(place.has_value()) << "the chooser shows no Home folder";
  ASSERT_EQ(test::x_pointer_at(env_, place->first, place->second), 0);
  settled();
  const Screen before = screen();
  ASSERT_EQ(test::x_pointer_at(env_, place->first, place->second, "click 1"), 0);
  const std::optional<Screen> rest = screen_at_rest(&before);
  ASSERT_TRUE(rest.has_value()) << "the click was never drawn, or the screen never came to rest";
  // Woken and settled, the program draws what the screen already showed
  // (a caret's blink aside).
  report = settled();
  ASSERT_TRUE(report.find("dialog")->is_object());
  const JsonValue* values = report.find("dialog")->find("values");
  EXPECT_EQ(values->find("folder")->as_string(), home.string());
  const std::optional<Screen> woken = screen_at_rest();
  ASSERT_TRUE(woken.has_value());
  EXPECT_LT(changed_pixels(*rest, *woken), 100) << "the screen at rest showed an unfinished layout";
  // And the buttons lie inside the dialog.
  const JsonValue* window = report.find("dialog")->find("window");
  ASSERT_TRUE(window != nullptr && window->is_object());
  const auto edge = [&](std::string_view k) {
    return static_cast<float>(window->find(k)->as_number().as_f64());
  };
  const std::optional<std::pair<float, float>> open = button_centre(client(), "Open");
  const std::optional<std::pair<float, float>> cancel = button_centre(client(), "Cancel");
  ASSERT_TRUE(open.has_value() && cancel.has_value());
  for (const std::pair<float, float>& b : {*open, *cancel}) {
    EXPECT_GT(b.second, edge("y"));
    EXPECT_LT(b.second, edge("y") + edge("height")) << "a button lies below the dialog";
  }
  keep_picture("frames-at-rest-chooser.png");
}

// A window at rest draws only the frames asked of it: over a second and a
// half without input it draws no more than the few frames the control
// channel's own requests wake it for.
TEST_F(ProgramFramesAtRest, AWindowAtRestDrawsNextToNothing) {
  start();
  if (!ready()) return;
  settled();
  const JsonValue* perf = nullptr;
  JsonValue first = test::control_call(client(), "ui.inspect");
  perf = first.find("perf");
  ASSERT_NE(perf, nullptr);
  const double drawn_before = perf->find("framesDrawn")->as_number().as_f64();
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  JsonValue second = test::control_call(client(), "ui.inspect");
  const double drawn_after = second.find("perf")->find("framesDrawn")->as_number().as_f64();
  EXPECT_LE(drawn_after - drawn_before, 4) << "frames drawn while at rest";
}

}  // namespace
}  // namespace tabloom::gui
