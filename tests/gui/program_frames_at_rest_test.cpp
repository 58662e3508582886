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
  return (std::uint32_t{b[at]} << 24) | (std::uint32_t{b[at + 1]} << 16) | (std::uint32_t{b[at + 2]} << 8) | b[at + 3];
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
    std::filesystem::create_directories(dir_.str("screen"));
    started_ = test::start_program(dir_, {}, {}, "-fbdir " + dir_.str("screen"));
    if (!started_.skip.empty()) GTEST_SKIP() << started_.skip;
    ASSERT_TRUE(started_.client) << started_.program->log();
    (void)test::inspect_when_drawn(client());
    if (!test::xdotool_installed()) GTEST_SKIP() << "xdotool is not installed";
    env_ = test::x_client_environment(started_.program->xauthority(), dir_);
    ASSERT_FALSE(env_.empty());
  }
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
  void x(const std::string& args) {
    ASSERT_EQ(std::system((env_ + " xdotool " + args + " > /dev/null 2>&1").c_str()), 0) << args;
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
  const JsonValue report = settled();
  const std::optional<std::vector<float>> file = tab_rect(report, "File");
  ASSERT_TRUE(file.has_value()) << "no File tab in the report";
  ASSERT_EQ(test::x_pointer_at(env_, (*file)[0] + (*file)[2] / 2, (*file)[1] + (*file)[3] / 2), 0);
  settled();
  const Screen before = screen();
  ASSERT_GT(before.width, 0);
  x("click 1");
  const long most = static_cast<long>(before.width) * before.height;
  const std::optional<Screen> after =
      screen_when([&](const Screen& now) { return changed_pixels(before, now) > most / 4; });
  ASSERT_TRUE(after.has_value()) << "the File view was never drawn after the click with the pointer still";
  const JsonValue now = test::control_call(client(), "ui.inspect");
  EXPECT_FALSE(now.find("backstage")->is_null()) << "the program did not open the File view";
  keep_picture("frames-at-rest-file-view.png");
}

// A window at rest draws only the frames asked of it: over a second and a
// half without input it draws no more than the few frames the control
// channel's own requests wake it for.
TEST_F(ProgramFramesAtRest, AWindowAtRestDrawsNextToNothing) {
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
