// What the tests of the running program read on the Page Layout view's
// pages: the view's report, rectangles in it, the selection and cell texts
// once the injected input is handled, and pixels of a screenshot.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "core/json.h"
#include "image_fixtures.h"
#include "mcp/control_client.h"
#include "program_launcher.h"

namespace tabloom::gui::test {

// The window's report once every injected event is handled and a few frames more.
inline core::json::JsonValue pages_settled(mcp::ControlClient& client) {
  wait_input_handled(client);
  core::json::JsonValue r;
  for (int i = 0; i < 3; ++i) r = control_call(client, "ui.inspect");
  return r;
}

// The view's own report (`pageLayout` of ui.inspect) once the input is handled and it has
// painted pages; null, and a failure, when none came within the wait.
inline core::json::JsonValue pages_report(mcp::ControlClient& client) {
  wait_input_handled(client);
  for (int waited = 0; waited < kProgramWaitMs; waited += 20) {
    const core::json::JsonValue r = control_call(client, "ui.inspect");
    if (const core::json::JsonValue* p = r.find("pageLayout"); p != nullptr && p->is_object()) return *p;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ADD_FAILURE() << "the page layout view painted no pages within " << kProgramWaitMs / 1000 << " s";
  return {};
}

// A rectangle [left, top, right, bottom] (or [x, y, w, h]) of a report; empty when absent.
inline std::vector<float> pages_rect(const core::json::JsonValue& v, std::string_view key) {
  std::vector<float> out;
  if (const core::json::JsonValue* a = v.find(key); a != nullptr && a->is_array())
    for (const core::json::JsonValue& n : a->items()) out.push_back(static_cast<float>(n.as_number().as_f64()));
  return out;
}

// A rectangle the report must hold: a failure, and four zeros, when it does not.
inline std::vector<float> pages_box(const core::json::JsonValue& v, std::string_view key) {
  std::vector<float> out = pages_rect(v, key);
  EXPECT_EQ(out.size(), 4u) << key << " in " << core::json::to_string(v);
  out.resize(4, 0.0f);
  return out;
}

// The active document's selection once the input is handled.
inline std::string pages_selection(mcp::ControlClient& client) {
  pages_settled(client);
  const core::json::JsonValue r = control_call(client, "document.inspect");
  const core::json::JsonValue* s = r.find("selection");
  return s != nullptr && s->is_string() ? s->as_string() : core::json::to_string(r);
}

// A cell's shown text (the whole reply when it has none).
inline std::string pages_cell_text(mcp::ControlClient& client, std::string_view a1) {
  const core::json::JsonValue r = control_call(client, "cell.get", R"({"cell":")" + std::string(a1) + R"("})");
  const core::json::JsonValue* t = r.find("text");
  return t != nullptr && t->is_string() ? t->as_string() : core::json::to_string(r);
}

// The pixels of a rectangle within `tolerance` of a colour.
inline int pages_pixels_like(const io::testing::DecodedImage& s, float x0, float y0, float x1, float y1, int r, int g, int b,
                             int tolerance) {
  int n = 0;
  for (auto y = static_cast<std::uint32_t>(std::max(y0, 0.0f)); y < static_cast<std::uint32_t>(y1) && y < s.height; ++y)
    for (auto x = static_cast<std::uint32_t>(std::max(x0, 0.0f)); x < static_cast<std::uint32_t>(x1) && x < s.width; ++x) {
      const auto p = s.pixel(x, y);
      if (std::abs(p[0] - r) <= tolerance && std::abs(p[1] - g) <= tolerance && std::abs(p[2] - b) <= tolerance) ++n;
    }
  return n;
}

}  // namespace tabloom::gui::test
