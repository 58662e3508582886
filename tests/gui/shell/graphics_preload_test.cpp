// The graphics driver loaded ahead of the window's context: which file, and
// that letting go of it leaves loaded only what was loaded without it and
// what the context holds.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <filesystem>
#include <optional>
#include <string>

#include "gui/shell/internal/graphics_preload.h"

namespace tabloom::gui {
namespace {

TEST(GraphicsPreload, TheDriverFileIsBesideTheLibraryOrInTheFirstFolderNamed) {
  const struct {
    const char* library;
    std::optional<std::string> drivers_path;
    const char* file;
  } cases[] = {
      {"/usr/lib/x86_64-linux-gnu/libGLX_mesa.so.0.0.0", std::nullopt, "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so"},
      {"/usr/lib/x86_64-linux-gnu/libGLX_mesa.so.0.0.0", "", "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so"},
      {"/usr/lib/x86_64-linux-gnu/libGLX_mesa.so.0.0.0", "/opt/mesa/dri:/usr/lib/dri", "/opt/mesa/dri/swrast_dri.so"},
      {"/usr/lib/x86_64-linux-gnu/libGLX_mesa.so.0.0.0", "/opt/mesa/dri", "/opt/mesa/dri/swrast_dri.so"},
      {"/usr/lib/x86_64-linux-gnu/libGLX_mesa.so.0.0.0", ":/usr/lib/dri", "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so"},
      {"libGLX_mesa.so.0", std::nullopt, ""},  // where it was read from is not known
      {"", std::nullopt, ""},
      {"/libGLX_mesa.so.0", std::nullopt, ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(preloaded_driver_file(c.library, c.drivers_path), c.file)
        << c.library << " with " << c.drivers_path.value_or("(no folders named)");
  }
}

bool loaded(const std::string& file) {
  void* handle = dlopen(file.c_str(), RTLD_NOW | RTLD_NOLOAD);
  if (handle == nullptr) return false;
  dlclose(handle);
  return true;
}

TEST(GraphicsPreload, TheDriverIsLoadedAheadAndLetGoOfAfterwards) {
#if defined(__SANITIZE_ADDRESS__)
  // The leak check at exit could not name what an unloaded driver left.
  GTEST_SKIP() << "a sanitised test program keeps the driver loaded";
#endif
  void* vendor = dlopen("libGLX_mesa.so.0", RTLD_NOW | RTLD_NOLOAD);
  const bool vendor_before = vendor != nullptr;
  if (vendor != nullptr) dlclose(vendor);
  const std::string driver = "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so";
  if (!std::filesystem::exists(driver)) GTEST_SKIP() << "no Mesa driver at " << driver;
  const bool driver_before = loaded(driver);
  GraphicsDriverPreload ahead;
  ahead.wait();
  EXPECT_TRUE(loaded("libGLX_mesa.so.0"));
  EXPECT_TRUE(loaded(driver));
  ahead.release();
  EXPECT_EQ(loaded(driver), driver_before);
  EXPECT_EQ(loaded("libGLX_mesa.so.0"), vendor_before);
}

// A hold on the loaded library, as the window's graphics context keeps one;
// none when it is not loaded.
void* hold_if_loaded(const char* file) { return dlopen(file, RTLD_NOW | RTLD_NOLOAD); }

// The test program keeps what it held loaded until it exits: the leak check
// of a sanitised build names what a library allocated only while it is loaded.
TEST(GraphicsPreload, TheDriverIsLoadedAheadAndWhatOthersHoldStaysLoaded) {
  const std::string driver = "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so";
  if (!std::filesystem::exists(driver)) GTEST_SKIP() << "no Mesa driver at " << driver;
  GraphicsDriverPreload ahead;
  ahead.wait();
  void* vendor = hold_if_loaded("libGLX_mesa.so.0");
  void* loaded_driver = hold_if_loaded(driver.c_str());
  EXPECT_NE(vendor, nullptr);
  EXPECT_NE(loaded_driver, nullptr);
  ahead.release();
  EXPECT_EQ(hold_if_loaded(driver.c_str()), loaded_driver) << "let go of while another holds it, it stays";
  EXPECT_EQ(hold_if_loaded("libGLX_mesa.so.0"), vendor);
}

}  // namespace
}  // namespace tabloom::gui
