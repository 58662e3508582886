// The window's OpenGL back-end choice: the override's names, the log of
// the choice and the one fallback after a renderer failure.
#include "gui/internal/renderer_choice.h"

#include <gtest/gtest.h>

namespace tabloom::gui {
namespace {

constexpr BackendSet kGlBoth{true, true}, kGlCore{true, false}, kGlLegacy{false, true}, kGlNone{false, false};

TEST(RendererChoice, OverrideNames) {
  EXPECT_EQ(parse_backend_override("gl21"), kGlLegacy);
  EXPECT_EQ(parse_backend_override("GL33"), kGlCore);
  EXPECT_EQ(parse_backend_override("gl"), kGlBoth);
  EXPECT_EQ(parse_backend_override("gl33, gl21"), kGlBoth);
  EXPECT_EQ(parse_backend_override("vulkan|gl21"), kGlLegacy);
  // Taken as it is, also when it names nothing usable.
  EXPECT_EQ(parse_backend_override("dx12"), kGlNone);
  EXPECT_EQ(parse_backend_override(""), kGlNone);
  EXPECT_EQ(backend_set_text(kGlBoth), "gl33|gl21");
  EXPECT_EQ(backend_set_text(kGlNone), "none");
}

TEST(RendererChoice, ChoiceAndFallback) {
  EXPECT_EQ(choose_renderer(std::nullopt), kGlBoth);
  EXPECT_EQ(choose_renderer(kGlLegacy), kGlLegacy);
  // The core profile failing falls back to 2.1 and the other way round.
  EXPECT_EQ(fallback_backends(std::nullopt, kGlCore), kGlLegacy);
  EXPECT_EQ(fallback_backends(std::nullopt, kGlLegacy), kGlCore);
  // Nothing is left once both failed; an override never gets a retry.
  EXPECT_FALSE(fallback_backends(std::nullopt, kGlBoth));
  EXPECT_FALSE(fallback_backends(kGlLegacy, kGlLegacy));
  EXPECT_FALSE(fallback_backends(kGlBoth, kGlCore));
}

}  // namespace
}  // namespace tabloom::gui
