// The window class variables are written once, before the program's
// threads start; a later call (run_window's own) must leave the environment
// untouched, since another thread may be reading it by then.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "gui/shell/internal/window.h"
#include "scratch_dir.h"

namespace tabloom::gui {
namespace {

// The list of entries itself, not only its address: removing a variable
// shifts the entries in place.
std::vector<char*> environment_entries() {
  std::vector<char*> out;
  for (char** e = environ; *e != nullptr; ++e) out.push_back(*e);
  return out;
}

TEST(WindowClassEnvironment, WrittenWhenMissingKeptWhenSetAndNotRewrittenLater) {
  test::ScopedEnv x11("SDL_VIDEO_X11_WMCLASS", std::nullopt);
  test::ScopedEnv wayland("SDL_VIDEO_WAYLAND_WMCLASS", std::string("users.own.class"));
  set_window_class_environment("local.yxo.sheets");
  ASSERT_NE(std::getenv("SDL_VIDEO_X11_WMCLASS"), nullptr);
  EXPECT_EQ(std::string(std::getenv("SDL_VIDEO_X11_WMCLASS")), "local.yxo.sheets");
  EXPECT_EQ(std::string(std::getenv("SDL_VIDEO_WAYLAND_WMCLASS")), "users.own.class");

  char** const list_before = environ;
  const std::vector<char*> entries_before = environment_entries();
  const char* const x11_before = std::getenv("SDL_VIDEO_X11_WMCLASS");
  const char* const wayland_before = std::getenv("SDL_VIDEO_WAYLAND_WMCLASS");
  set_window_class_environment("another.id");
  EXPECT_EQ(environ, list_before);
  EXPECT_EQ(environment_entries(), entries_before);
  EXPECT_EQ(std::getenv("SDL_VIDEO_X11_WMCLASS"), x11_before);
  EXPECT_EQ(std::getenv("SDL_VIDEO_WAYLAND_WMCLASS"), wayland_before);
}

}  // namespace
}  // namespace tabloom::gui
