// Fingers on a touch screen from SDL's own finger events to the sheet: the
// window's translation (window fractions to points, finger ids, phases),
// then the frames that pan with one finger and zoom with two.
#include "gui/shell/internal/sdl_touch.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include "../app_harness.h"
#include "engine/document.h"
#include "gui/app/internal/app.h"
#include "gui/grid/internal/grid_state.h"
#include "gui/grid/internal/sheet_view.h"
#include "gui/sheet/internal/sheet_frame.h"

namespace tabloom::gui {
namespace {

using test::Harness;

constexpr int kTouchWidth = 1440;
constexpr int kTouchHeight = 900;

SDL_Event sdl_finger(Uint32 type, SDL_FingerID finger, float x, float y) {
  SDL_Event ev{};
  ev.type = type;
  ev.tfinger.type = type;
  ev.tfinger.touchId = 1;
  ev.tfinger.fingerId = finger;
  ev.tfinger.x = x / kTouchWidth;  // SDL gives window fractions
  ev.tfinger.y = y / kTouchHeight;
  return ev;
}

TEST(SdlTouch, FingerEventsBecomeTouchesInWindowPoints) {
  using Phase = InputEvent::TouchPhase;
  const struct {
    Uint32 type;
    Phase phase;
  } kinds[] = {{SDL_FINGERDOWN, Phase::Down}, {SDL_FINGERMOTION, Phase::Move}, {SDL_FINGERUP, Phase::Up}};
  for (const auto& k : kinds) {
    const std::optional<InputEvent> e =
        touch_from_sdl(sdl_finger(k.type, 7, 360, 450), SDL_TOUCH_DEVICE_DIRECT, kTouchWidth, kTouchHeight);
    ASSERT_TRUE(e.has_value());
    EXPECT_EQ(e->kind, InputEvent::Kind::Touch);
    EXPECT_EQ(e->touch, k.phase);
    EXPECT_EQ(e->finger, 7);
    EXPECT_NEAR(e->x, 360, 0.01f);
    EXPECT_NEAR(e->y, 450, 0.01f);
  }
  // Only a touch screen's fingers touch the sheet: a touchpad's (either kind
  // SDL tells of) move the pointer, and a device SDL cannot name is no screen.
  const struct {
    SDL_TouchDeviceType device;
    bool touches;
  } devices[] = {{SDL_TOUCH_DEVICE_DIRECT, true},
                 {SDL_TOUCH_DEVICE_INDIRECT_ABSOLUTE, false},
                 {SDL_TOUCH_DEVICE_INDIRECT_RELATIVE, false},
                 {SDL_TOUCH_DEVICE_INVALID, false}};
  for (const auto& d : devices) {
    EXPECT_EQ(is_touch_screen(d.device), d.touches) << d.device;
    for (const auto& k : kinds) {
      EXPECT_EQ(touch_from_sdl(sdl_finger(k.type, 1, 10, 10), d.device, kTouchWidth, kTouchHeight).has_value(), d.touches)
          << d.device << " " << k.type;
    }
  }
  // Events that are no fingers make no touch.
  SDL_Event wheel{};
  wheel.type = SDL_MOUSEWHEEL;
  EXPECT_FALSE(touch_from_sdl(wheel, SDL_TOUCH_DEVICE_DIRECT, kTouchWidth, kTouchHeight).has_value());
}

// A gesture as SDL reports it, frame by frame: each finger from its start
// to its end in `steps` moves.
void sdl_gesture(Harness& h, const std::vector<std::pair<view::PointF, view::PointF>>& fingers, int steps = 6) {
  auto batch = [&](Uint32 type, float f) {
    InputBatch out;
    for (std::size_t i = 0; i < fingers.size(); ++i) {
      const auto& [a, b] = fingers[i];
      const SDL_Event ev = sdl_finger(type, static_cast<SDL_FingerID>(100 + i), a.x + (b.x - a.x) * f, a.y + (b.y - a.y) * f);
      if (std::optional<InputEvent> e = touch_from_sdl(ev, SDL_TOUCH_DEVICE_DIRECT, kTouchWidth, kTouchHeight))
        out.push_back(*e);
    }
    h.app.control.injected_input.push_back(std::move(out));
  };
  batch(SDL_FINGERDOWN, 0.0f);
  for (int s = 1; s <= steps; ++s) batch(SDL_FINGERMOTION, static_cast<float>(s) / static_cast<float>(steps));
  batch(SDL_FINGERUP, 1.0f);
  h.frames(steps + 4);
}

TEST(SdlTouch, OneFingerPansAndTwoZoomOnceThroughTheFrame) {
  Harness h;
  h.app.ui_state.animations = false;
  h.frame();
  const view::RectF c = grid::current_viewport(sheet_view_parts_of(h.app))->cells_rect;
  const float zoom = grid::current_viewport(sheet_view_parts_of(h.app))->zoom;
  const std::size_t journal = h.app.engine.journal.size();
  sdl_gesture(h, {{{c.left + 500, c.top + 400}, {c.left + 260, c.top + 220}}});
  EXPECT_NEAR(h.app.active_sheet_scroll_mut().first, 240 / zoom, 0.5f);
  EXPECT_NEAR(h.app.active_sheet_scroll_mut().second, 180 / zoom, 0.5f);
  EXPECT_EQ(h.app.engine.journal.size(), journal);  // a pan sends nothing
  // Two fingers spread to twice their distance: one zoom once lifted.
  sdl_gesture(h, {{{c.left + 400, c.top + 300}, {c.left + 350, c.top + 300}},
                  {{c.left + 450, c.top + 300}, {c.left + 500, c.top + 300}}});
  for (int i = 0; i < 3; ++i) (void)grid::update_sheet_view(grid_parts_of(h.app), h.now += 20);
  h.frames(2);
  int zooms = 0;
  for (std::size_t i = journal; i < h.app.engine.journal.size(); ++i) zooms += h.app.engine.journal[i].id == "view.zoom";
  EXPECT_EQ(zooms, 1);
  EXPECT_GT(h.app.engine.active_document()->workbook->active()->zoom, 100);
  // Pinched back together: zoomed out again, one more zoom.
  sdl_gesture(h, {{{c.left + 350, c.top + 300}, {c.left + 400, c.top + 300}},
                  {{c.left + 500, c.top + 300}, {c.left + 450, c.top + 300}}});
  for (int i = 0; i < 3; ++i) (void)grid::update_sheet_view(grid_parts_of(h.app), h.now += 20);
  h.frames(2);
  zooms = 0;
  for (std::size_t i = journal; i < h.app.engine.journal.size(); ++i) zooms += h.app.engine.journal[i].id == "view.zoom";
  EXPECT_EQ(zooms, 2);
  EXPECT_EQ(h.app.engine.active_document()->workbook->active()->zoom, 100);
}

}  // namespace
}  // namespace tabloom::gui
