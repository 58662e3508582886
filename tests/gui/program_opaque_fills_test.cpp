// The real program draws its large opaque fills unblended: the window looks
// the same to the pixel as when every fill is blended (the toolkit's own
// way, asked for with TABLOOM_OPAQUE_FILLS=off), on the grid of a workbook,
// under a dialog and on the File view. The screenshots are kept in the
// build folder.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/json.h"
#include "program_launcher.h"
#include "program_screenshot.h"

namespace tabloom::gui {
namespace {

using core::json::JsonValue;
using Image = io::testing::DecodedImage;

struct Scene {
  const char* name;
  const char* method;
  const char* params;
};
constexpr Scene kScenes[] = {
    {"grid", "ui.inspect", "{}"},
    {"dialog", "ui.dialog", R"({"name":"formatCells"})"},
    {"file-view", "command", R"({"command":"ui.backstage","params":{"page":"info"}})"},
};

struct Shots {
  std::vector<Image> images;
  double opaque_runs = 0;  // in the grid's frame
};

// Each scene's screenshot from a program started with `prefix`.
Shots shoot_scenes(const std::string& label, std::vector<std::string> prefix, std::string& skip) {
  Shots shots;
  test::ScratchDir dir("opaque-fills-" + label);
  test::StartedProgram started = test::start_program(dir, {"--sample", "sales"}, std::move(prefix));
  if (!started.skip.empty()) {
    skip = started.skip;
    return shots;
  }
  EXPECT_TRUE(started.client) << started.program->log();
  if (!started.client) return shots;
  mcp::ControlClient& client = *started.client;
  (void)test::inspect_when_drawn(client);
  (void)test::control_call(client, "ui.set", R"({"animations":false})");
  for (const Scene& s : kScenes) {
    (void)test::control_call(client, s.method, s.params);
    test::wait_input_handled(client);
    test::wait_frames(client, 3);
    if (std::string_view(s.name) == "grid") {
      const JsonValue r = test::control_call(client, "ui.inspect");
      shots.opaque_runs = r.find("perf")->find("opaqueRuns")->as_number().as_f64();
    }
    shots.images.push_back(test::kept_screenshot(client, "opaque-fills/" + label + "-" + s.name + ".png"));
  }
  (void)client.call("app.quit", JsonValue::object());
  (void)started.program->wait_exit(10000);
  return shots;
}

TEST(ProgramOpaqueFills, TheWindowLooksTheSameToThePixelAsWithEveryFillBlended) {
  std::string skip;
  const Shots unblended = shoot_scenes("unblended", {}, skip);
  if (!skip.empty()) GTEST_SKIP() << skip;
  const Shots blended = shoot_scenes("blended", {"env", "TABLOOM_OPAQUE_FILLS=off"}, skip);
  ASSERT_EQ(unblended.images.size(), std::size(kScenes));
  ASSERT_EQ(blended.images.size(), std::size(kScenes));
  EXPECT_GT(unblended.opaque_runs, 2) << "the window's and the grid's backgrounds are drawn unblended";
  EXPECT_EQ(blended.opaque_runs, 0);
  for (std::size_t i = 0; i < std::size(kScenes); ++i) {
    SCOPED_TRACE(kScenes[i].name);
    const Image& a = unblended.images[i];
    const Image& b = blended.images[i];
    ASSERT_GT(a.width, 0u);
    ASSERT_EQ(a.width, b.width);
    ASSERT_EQ(a.height, b.height);
    std::size_t differing = 0;
    for (std::uint32_t y = 0; y < a.height; ++y) {
      for (std::uint32_t x = 0; x < a.width; ++x) {
        const auto p = a.pixel(x, y), q = b.pixel(x, y);
        if (p[0] != q[0] || p[1] != q[1] || p[2] != q[2]) ++differing;
      }
    }
    EXPECT_EQ(differing, 0u);
  }
}

}  // namespace
}  // namespace tabloom::gui
