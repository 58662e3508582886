// The graphics driver's libraries loaded on a worker ahead of the window's
// context. Mesa's GLX library and its DRI driver, which brings LLVM for
// the software rasteriser, take about a third of a start to load and
// relocate; loaded while the window system starts, the context finds them
// loaded. Included only by the shell's sources.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace tabloom::gui {

// The driver file Mesa's GLX library at `vendor_library` (its resolved
// path) loads for a software context, "swrast_dri.so": in the first folder
// of `drivers_path` (the LIBGL_DRIVERS_PATH variable, folders apart by
// ':') when it names one, else in the "dri" folder beside the library.
// The hardware drivers of the same build are links to that one file, so
// loading it serves them too. Empty when the library's folder is unknown.
std::string preloaded_driver_file(std::string_view vendor_library, const std::optional<std::string>& drivers_path);

// Starts loading the libraries on a worker. The loader loads one library at
// a time: a load by another thread (the window system's libraries, the
// graphics library) waits for the worker's, so the worker starts once the
// window system has loaded what it loads before connecting.
class GraphicsDriverPreload {
 public:
  GraphicsDriverPreload();
  GraphicsDriverPreload(const GraphicsDriverPreload&) = delete;
  GraphicsDriverPreload& operator=(const GraphicsDriverPreload&) = delete;
  ~GraphicsDriverPreload();
  // Waits for the worker to have loaded what it could.
  void wait();
  // Waits, and lets go of the libraries: those the context has loaded stay
  // loaded for it, the others go as they would have without the worker.
  void release();

 private:
  std::vector<void*> handles_;  // written by the worker, read once it is joined
  std::jthread worker_;
};

}  // namespace tabloom::gui
