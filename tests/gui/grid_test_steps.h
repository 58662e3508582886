// Steps the grid's in-process tests take alike: an engine command that must
// succeed, and a drag by the pointer in six steps with only frames between
// the press and the release.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string_view>

#include "app_harness.h"
#include "engine/executor.h"
#include "view/types.h"

namespace tabloom::gui::test {

inline void run_command_ok(Harness& h, std::string_view id, std::string_view params) {
  const core::Result<core::json::JsonValue> r = engine::execute(h.app.engine, id, object_of(params));
  ASSERT_TRUE(r.ok()) << id << ": " << r.error();
}

// A press at `from`, six moves to `to` and eight frames, then `held` (the
// button still down), the release there and one more frame. True when
// nothing ran in the engine before the release.
inline bool drag_in_six_steps(Harness& h, view::PointF from, view::PointF to, Modifiers mods = {},
                              const std::function<void()>& held = {}) {
  const std::size_t before = h.app.engine.journal.size();
  const std::uint64_t commands_before = h.app.clock.engine_commands_run;
  h.app.control.injected_input.push_back({InputEvent::moved(from.x, from.y)});
  h.app.control.injected_input.push_back(
      {InputEvent::button_event(from.x, from.y, PointerButton::Primary, true, mods)});
  for (int i = 1; i <= 6; ++i) {
    const float f = static_cast<float>(i) / 6.0f;
    h.app.control.injected_input.push_back(
        {InputEvent::moved(from.x + (to.x - from.x) * f, from.y + (to.y - from.y) * f)});
  }
  h.frames(8);
  const bool quiet =
      h.app.engine.journal.size() == before && h.app.clock.engine_commands_run == commands_before;
  if (held) held();
  h.app.control.injected_input.push_back(
      {InputEvent::button_event(to.x, to.y, PointerButton::Primary, false, mods)});
  h.frame();
  return quiet;
}

}  // namespace tabloom::gui::test
