// The Home tab's style galleries in the real program under Xvfb: each tile
// is the style's own sample cells painted as the sheet paints them, so the
// screenshot's pixels at a tile are the style's colours; a tile click
// applies its style. Screenshots go to galleries/ beside the test binary.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "core/json.h"
#include "image_fixtures.h"
#include "io/base64.h"
#include "mcp/control_client.h"
#include "program_launcher.h"

namespace tabloom::gui {
namespace {

using core::json::JsonValue;
using Image = io::testing::DecodedImage;

struct GalleryBox {
  double x = 0, y = 0, w = 0, h = 0;
  bool found = false;
};

class ProgramGalleries : public test::ProgramFixture {
 protected:
  ProgramGalleries() : ProgramFixture("galleries-") {}

  JsonValue gl_settle() {
    JsonValue r;
    test::wait_input_handled(client());
    for (int i = 0; i < 4; ++i) {
      core::Result<JsonValue> got = client().call("ui.inspect", JsonValue::object());
      if (got.ok()) r = std::move(got).value();
    }
    return r;
  }
  // The tile's rectangle in the first report that shows it: a drop-down is
  // drawn at its one place from its first shown frame (which the report
  // checks against the frames after it), so a click there meets the tile.
  GalleryBox gl_tile(std::string_view action) {
    const auto tile = [action](const JsonValue& r) -> std::optional<GalleryBox> {
      const JsonValue* ribbon = r.find("ribbon");
      const JsonValue* controls = ribbon != nullptr ? ribbon->find("controls") : nullptr;
      if (controls == nullptr || !controls->is_array()) return std::nullopt;
      for (const JsonValue& c : controls->items()) {
        const JsonValue* a = c.find("action");
        if (a == nullptr || !a->is_string() || a->as_string() != action) continue;
        const auto& rect = c.find("rect")->items();
        return GalleryBox{rect[0].as_number().as_f64(), rect[1].as_number().as_f64(), rect[2].as_number().as_f64(),
                          rect[3].as_number().as_f64(), true};
      }
      return std::nullopt;
    };
    test::wait_input_handled(client());
    const JsonValue first = test::inspect_first_placed(client(), [&](const JsonValue& r) {
      const std::optional<GalleryBox> t = tile(r);
      return t ? std::to_string(t->x) + " " + std::to_string(t->y) + " " + std::to_string(t->w) + " " + std::to_string(t->h)
               : std::string();
    });
    if (const std::optional<GalleryBox> t = tile(first)) return *t;
    // What the window showed instead, to tell a drop-down that never opened
    // from one covered by a dialog, a message or the File view.
    const JsonValue r = gl_settle();
    const JsonValue* ribbon = r.find("ribbon");
    auto shown = [&](const JsonValue* v) { return v != nullptr ? core::json::to_string(*v) : std::string("none"); };
    ADD_FAILURE() << "no tile " << action << "; open drop-down " << shown(ribbon ? ribbon->find("openMenu") : nullptr)
                  << ", tab " << shown(ribbon ? ribbon->find("body") : nullptr) << ", dialog " << shown(r.find("dialog"))
                  << ", message " << shown(r.find("message")) << ", File view " << shown(r.find("backstage"));
    return {};
  }
  Image gl_shot(const std::string& name) {
    gl_settle();
    const std::filesystem::path dir = std::filesystem::path(YXO_BINARY_DIR) / "galleries";
    std::filesystem::create_directories(dir);
    const JsonValue s = test::control_call(client(), "ui.screenshot");
    const std::optional<std::string> png = io::decode_base64(s.find("base64")->as_string());
    if (png) std::ofstream(dir / name, std::ios::binary) << *png;
    std::optional<Image> image = png ? io::testing::decode_png_rgba(std::span<const std::uint8_t>(
                                           reinterpret_cast<const std::uint8_t*>(png->data()), png->size()))
                                     : std::nullopt;
    return image.value_or(Image{});
  }
  // The pixel at a point of the tile, the window being 1440 points wide in
  // a picture of the same size.
  std::array<int, 3> gl_pixel(const Image& image, const GalleryBox& b, double fx, double fy) {
    const auto x = static_cast<std::uint32_t>(b.x + b.w * fx), y = static_cast<std::uint32_t>(b.y + b.h * fy);
    if (x >= image.width || y >= image.height) return {-1, -1, -1};
    const std::span<const std::uint8_t> p = image.pixel(x, y);
    return {p[0], p[1], p[2]};
  }
};

TEST_F(ProgramGalleries, TilesAreTheStylesPaintedAndAClickAppliesOne) {
  if (!started()) return;
  (void)test::control_call(client(), "ui.ribbon", R"({"tab":"Home"})");
  (void)test::control_call(client(), "ui.ribbon", R"({"click":"picker:home.cellStyles"})");
  // A click on Good applies the style to the selection.
  (void)test::control_call(client(), "selection.set", R"({"range":"B2"})");
  const std::string before_style =
      core::json::to_string(*test::control_call(client(), "cell.get", R"({"cell":"B2"})").find("style"));
  const GalleryBox good = gl_tile("Good");
  ASSERT_TRUE(good.found);
  JsonValue click = JsonValue::object();
  click.set("x", good.x + good.w / 2);
  click.set("y", good.y + good.h / 2);
  (void)client().call("ui.click", click);
  gl_settle();
  const std::string style = core::json::to_string(*test::control_call(client(), "cell.get", R"({"cell":"B2"})").find("style"));
  EXPECT_NE(style, before_style);  // the click gave B2 the style
  // Opened again: at the right end of each tile, clear of its text, the
  // style's fill as the sheet paints it.
  (void)test::control_call(client(), "ui.ribbon", R"({"click":"picker:home.cellStyles"})");
  const GalleryBox bad = gl_tile("Bad"), good_tile = gl_tile("Good"), neutral = gl_tile("Neutral");
  ASSERT_TRUE(bad.found && good_tile.found && neutral.found);
  const Image cells = gl_shot("cell-styles.png");
  ASSERT_GT(cells.width, 0u);
  const std::array<int, 3> good_px = gl_pixel(cells, good_tile, 0.9, 0.2), bad_px = gl_pixel(cells, bad, 0.9, 0.2),
                           neutral_px = gl_pixel(cells, neutral, 0.9, 0.2);
  EXPECT_GT(good_px[1], good_px[0] + 20) << good_px[0] << "," << good_px[1] << "," << good_px[2];  // green
  EXPECT_GT(bad_px[0], bad_px[1] + 20) << bad_px[0] << "," << bad_px[1] << "," << bad_px[2];        // red
  EXPECT_GT(neutral_px[1], neutral_px[2] + 40) << neutral_px[0] << "," << neutral_px[1] << "," << neutral_px[2];
  // The themed styles are there too, on tiles of 82 by 24: Accent1 filled
  // in the theme's first accent, 60% of it lighter than the full accent.
  const GalleryBox accent = gl_tile("Accent1"), accent60 = gl_tile("60% - Accent1");
  ASSERT_TRUE(accent.found && accent60.found);
  EXPECT_NEAR(accent.w, 82, 0.5);
  EXPECT_NEAR(accent.h, 24, 0.5);
  const std::array<int, 3> full = gl_pixel(cells, accent, 0.9, 0.2), tint = gl_pixel(cells, accent60, 0.9, 0.2);
  EXPECT_LT(full[0] + full[1] + full[2], 3 * 200) << full[0] << "," << full[1] << "," << full[2];
  EXPECT_GT(tint[0] + tint[1] + tint[2], full[0] + full[1] + full[2] + 60);
  (void)client().call("ui.key", core::json::parse(R"({"key":"Escape"})").value());
  gl_settle();

  (void)test::control_call(client(), "ui.ribbon", R"({"click":"picker:home.formatAsTable"})");
  const GalleryBox light = gl_tile("TableStyleLight1"), dark = gl_tile("TableStyleDark1"),
                   medium = gl_tile("TableStyleMedium2");
  ASSERT_TRUE(light.found && dark.found && medium.found);
  const Image tables = gl_shot("table-styles.png");
  const std::array<int, 3> dark_body = gl_pixel(tables, dark, 0.5, 0.6);
  const std::array<int, 3> light_body = gl_pixel(tables, light, 0.5, 0.6);
  EXPECT_LT(dark_body[0] + dark_body[1] + dark_body[2], 3 * 140);
  EXPECT_GT(light_body[0] + light_body[1] + light_body[2], 3 * 180);
  // Medium 2's header band is the theme's first accent (blue), not grey.
  const std::array<int, 3> header = gl_pixel(tables, medium, 0.72, 0.05);
  EXPECT_GT(header[2], header[0] + 40) << header[0] << "," << header[1] << "," << header[2];
}

}  // namespace
}  // namespace tabloom::gui
