// The real program under Xvfb, in English and in German, in a narrow window
// of 800 by 500 and in one of 1440 by 900: every hover tip lies wholly inside
// the window. The pointer rests on the rightmost controls of every ribbon
// tab and on the status bar's zoom buttons, slider, view buttons and last
// figure at the window's right and bottom edges; the program tells where each tip's window lay, and a tip running
// past the window's right or bottom edge shows cut, as one placed left of or
// above the pointer would not.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"
#include "gui/i18n/translate.h"
#include "gui/ribbon/internal/ribbon_layout.h"
#include "io/base64.h"
#include "program_launcher.h"

namespace tabloom::gui {
namespace {
namespace tip_places {

using core::json::JsonValue;
using test::control_call;

struct Window {
  int width, height;
};

struct Sweep {
  i18n::Language language;
  Window window;
};

// Named in the test's listing.
void PrintTo(const Sweep& s, std::ostream* os) { *os << i18n::code(s.language) << " " << s.window.width << "x" << s.window.height; }

std::vector<Sweep> sweeps() {
  std::vector<Sweep> out;
  for (const i18n::Language language : {i18n::Language::en, i18n::Language::de}) {
    for (const Window w : {Window{800, 500}, Window{1440, 900}}) out.push_back({language, w});
  }
  return out;
}

std::string sweep_name(const ::testing::TestParamInfo<Sweep>& info) {
  return std::string(i18n::code(info.param.language)) + std::to_string(info.param.window.width) + "x" +
         std::to_string(info.param.window.height);
}

std::array<double, 4> rect_of(const JsonValue& r) {
  const auto& a = r.items();
  return {a[0].as_number().as_f64(), a[1].as_number().as_f64(), a[2].as_number().as_f64(), a[3].as_number().as_f64()};
}

class ProgramTipPlaces : public test::ProgramFixture, public ::testing::WithParamInterface<Sweep> {
 protected:
  ProgramTipPlaces() : ProgramFixture("tip-places-") {}
};

TEST_P(ProgramTipPlaces, EveryHoverTipLiesInsideTheWindow) {
  if (!started()) return;
  const Sweep at = GetParam();
  const std::string code(i18n::code(at.language));
  const std::string size = std::to_string(at.window.width) + "x" + std::to_string(at.window.height);
  const std::filesystem::path pictures = std::filesystem::path(YXO_BINARY_DIR) / "tip-places";
  std::filesystem::create_directories(pictures);
  const auto call = [&](std::string_view method, std::string_view params = "{}") {
    return control_call(client(), method, params);
  };
  call("ui.resize", R"({"width":)" + std::to_string(at.window.width) + R"(,"height":)" +
                        std::to_string(at.window.height) + "}");
  call("command", R"({"command":"app.language.set","params":{"language":")" + code + R"("}})");
  call("engine.execute", R"({"command":"range.setValues","params":{"range":"A1:B2","values":[[1,2],[3,4]]}})");
  call("selection.set", R"({"range":"A1:B2"})");
  call("ui.drawnTexts", R"({"record":true})");
  test::wait_input_handled(client());
  test::wait_frames(client(), 2);

  // The places the pointer rests on: the name of each, and where.
  struct Place {
    std::string name;
    double x, y;
  };
  const auto places_now = [&](const JsonValue& report, std::vector<Place>& out) {
    const JsonValue* status = report.find("bottom")->find("statusBar");
    for (const char* key : {"zoomIn", "zoomOut", "slider", "percent"}) {
      const JsonValue* r = status->find(key);
      if (r == nullptr || !r->is_array()) continue;
      const auto [x, y, w, h] = rect_of(*r);
      out.push_back({std::string("the status bar's ") + key, x + w / 2, y + h / 2});
    }
    for (const JsonValue& v : status->find("views")->items()) {
      const auto [x, y, w, h] = rect_of(*v.find("rect"));
      out.push_back({"the view button " + v.find("view")->as_string(), x + w / 2, y + h / 2});
    }
    const JsonValue* stats = status->find("stats");
    if (stats != nullptr && stats->is_array() && !stats->items().empty()) {
      const auto [x, y, w, h] = rect_of(*stats->items().back().find("rect"));
      out.push_back({"the status bar's last figure", x + w / 2, y + h / 2});
    }
  };
  std::vector<std::string> tabs(fixed_ribbon_tabs().begin(), fixed_ribbon_tabs().end());
  std::set<std::string> faults;
  int hovers = 0, tipped = 0;
  const auto hover = [&](const Place& p) {
    // Away first, so that the tip is laid out anew where it is asked for.
    call("ui.move", R"({"x":)" + std::to_string(at.window.width / 2) + R"(,"y":)" +
                        std::to_string(at.window.height / 2) + "}");
    test::wait_frames(client(), 2);
    (void)call("ui.drawnTexts");
    call("ui.move", R"({"x":)" + std::to_string(p.x) + R"(,"y":)" + std::to_string(p.y) + "}");
    test::wait_input_handled(client());
    // A tip is laid out unseen in its first frame and shown in the next.
    test::wait_frames(client(), 4);
    const JsonValue record = call("ui.drawnTexts");
    ++hovers;
    bool any = false, cut = false;
    for (const JsonValue& t : record.find("tips")->items()) {
      any = true;
      const double x = t.find("x")->as_number().as_f64(), y = t.find("y")->as_number().as_f64();
      const double w = t.find("w")->as_number().as_f64(), h = t.find("h")->as_number().as_f64();
      if (x >= 0 && y >= 0 && x + w <= at.window.width && y + h <= at.window.height) continue;
      cut = true;
      const std::string told = p.name + ": the tip \u201c" + t.find("text")->as_string() + "\u201d lies at (" +
                               std::to_string(static_cast<int>(x)) + ", " + std::to_string(static_cast<int>(y)) +
                               ", " + std::to_string(static_cast<int>(w)) + " by " +
                               std::to_string(static_cast<int>(h)) + "), past the window's edge";
      if (faults.insert(told).second) ADD_FAILURE() << code << " " << size << ", " << told;
    }
    if (any) ++tipped;
    if (cut) {
      std::string file = code + "-" + size + "-" + p.name + ".png";
      std::replace(file.begin(), file.end(), ' ', '-');
      const JsonValue shot = call("ui.screenshot");
      if (const std::optional<std::string> png = io::decode_base64(shot.find("base64")->as_string()))
        std::ofstream(pictures / file, std::ios::binary | std::ios::trunc) << *png;
    }
  };
  // The status bar's right end, along the window's foot.
  {
    std::vector<Place> places;
    places_now(call("ui.inspect"), places);
    ASSERT_GE(places.size(), 5u) << "the status bar told of no zoom or view buttons";
    for (const Place& p : places) hover(p);
  }
  // The rightmost buttons of every ribbon tab.
  for (const std::string& tab : tabs) {
    call("ui.ribbon", R"({"tab":")" + tab + R"("})");
    test::wait_input_handled(client());
    test::wait_frames(client(), 2);
    const JsonValue report = call("ui.inspect");
    std::vector<std::array<double, 4>> rects;
    for (const JsonValue& c : report.find("ribbon")->find("controls")->items()) rects.push_back(rect_of(*c.find("rect")));
    ASSERT_FALSE(rects.empty()) << "the ribbon tab " << tab << " told of no controls";
    std::sort(rects.begin(), rects.end(), [](const auto& a, const auto& b) { return a[0] + a[2] > b[0] + b[2]; });
    for (std::size_t i = 0; i < std::min<std::size_t>(2, rects.size()); ++i) {
      const auto [x, y, w, h] = rects[i];
      hover({"the ribbon tab " + tab + "'s control at the right (" + std::to_string(i + 1) + ")", x + w * 0.75,
             y + h / 2});
    }
  }
  call("ui.ribbon", R"({"tab":"Home"})");
  // Most places have a tip: the record told of them.
  EXPECT_GT(tipped, hovers / 2) << tipped << " of " << hovers << " places showed a tip";
}

INSTANTIATE_TEST_SUITE_P(NarrowAndNormalWindows, ProgramTipPlaces, ::testing::ValuesIn(sweeps()), sweep_name);

}  // namespace tip_places
}  // namespace
}  // namespace tabloom::gui
