// Loading the graphics driver's libraries ahead of the window's context.
#include "gui/shell/internal/graphics_preload.h"

#include <dlfcn.h>
#include <link.h>

#include <climits>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>

#include "platform/environment.h"

namespace tabloom::gui {

namespace {

// The file a loaded library was read from, links resolved; empty when unknown.
std::string library_file(void* handle) {
  link_map* map = nullptr;
  if (dlinfo(handle, RTLD_DI_LINKMAP, &map) != 0 || map == nullptr || map->l_name == nullptr) return {};
  char resolved[PATH_MAX];
  if (realpath(map->l_name, resolved) == nullptr) return {};
  return resolved;
}

}  // namespace

std::string preloaded_driver_file(std::string_view vendor_library, const std::optional<std::string>& drivers_path) {
  constexpr std::string_view kDriver = "/swrast_dri.so";
  if (drivers_path && !drivers_path->empty()) {
    const std::string first = drivers_path->substr(0, drivers_path->find(':'));
    if (!first.empty()) return first + std::string(kDriver);
  }
  const std::size_t slash = vendor_library.rfind('/');
  if (slash == std::string_view::npos || slash == 0) return {};
  return std::string(vendor_library.substr(0, slash)) + "/dri" + std::string(kDriver);
}

GraphicsDriverPreload::GraphicsDriverPreload() {
  // Read here, so that the worker reads no environment while SDL starts.
  std::optional<std::string> drivers_path = platform::env_var("LIBGL_DRIVERS_PATH");
  worker_ = std::jthread([this, drivers_path = std::move(drivers_path)] {
    // As the graphics library loads them: the vendor library, then (as it
    // opens the display's screen) the driver, which brings LLVM.
    void* vendor = dlopen("libGLX_mesa.so.0", RTLD_NOW | RTLD_GLOBAL);
    if (vendor == nullptr) return;
    handles_.push_back(vendor);
    const std::string driver = preloaded_driver_file(library_file(vendor), drivers_path);
    if (driver.empty()) return;
    if (void* loaded = dlopen(driver.c_str(), RTLD_NOW | RTLD_GLOBAL)) handles_.push_back(loaded);
  });
}

GraphicsDriverPreload::~GraphicsDriverPreload() { release(); }

void GraphicsDriverPreload::wait() {
  if (worker_.joinable()) worker_.join();
}

void GraphicsDriverPreload::release() {
  wait();
  for (auto handle = handles_.rbegin(); handle != handles_.rend(); ++handle) dlclose(*handle);
  handles_.clear();
}

}  // namespace tabloom::gui
