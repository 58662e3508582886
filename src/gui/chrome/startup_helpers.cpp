// The window icon, opening workbooks by path and the fault hook.
#include "gui/chrome/internal/startup_helpers.h"

#include <cstdio>
#include <cstdlib>
#include <exception>

#include "core/unicode.h"
#include "gui/internal/app_commands.h"
#include "gui/internal/refusal_text.h"
#include "gui/internal/log.h"

namespace tabloom::gui {

// Start-up helpers that share no state: one paints a 64 by 64 RGBA icon in memory, one hands
// workbook paths to the application's open command in the order given, and one installs the
// process's terminate handler. The handler covers only faults that happen after it is installed.
WindowIcon window_icon() {
  constexpr std::uint32_t kSide = 64;
  WindowIcon icon;
  icon.width = icon.height = kSide;
  icon.rgba.assign(static_cast<std::size_t>(kSide) * kSide * 4, 0);
  for (std::uint32_t y = 0; y < kSide; ++y) {
    for (std::uint32_t x = 0; x < kSide; ++x) {
      const bool inside = x >= 4 && x < 60 && y >= 4 && y < 60;
      // Pixels outside the 56-pixel square keep the zero fill from `assign`, alpha included, which
      // gives the icon a transparent border.
      if (!inside) continue;
      // A white grid of three columns and four rows on the green sheet.
      const bool line = (x >= 12 && x < 52 && (y == 20 || y == 30 || y == 40 || y == 50)) ||
                        (y >= 20 && y < 51 && (x == 12 || x == 25 || x == 38 || x == 51));
      std::uint8_t* p = &icon.rgba[(static_cast<std::size_t>(y) * kSide + x) * 4];
      p[0] = line ? 255 : 16;
      p[1] = line ? 255 : 124;
      p[2] = line ? 255 : 65;
      p[3] = 255;
    }
  }
  return icon;
}

void open_workbook_paths(AppCommands& commands, const std::vector<std::string>& paths) {
  // Each through the one open flow (password prompt, recent list, notes).
  for (const std::string& path : paths) {
    // A path that is empty or not valid UTF-8 is skipped without a message, and the rest still
    // open.
    if (path.empty() || !core::is_valid_utf8(path)) continue;
    commands.open_workbook_payload(path);
  }
}

std::string internal_error_text(std::string_view description) { return "internal error: " + std::string(description); }

void install_fault_hook() {
  std::set_terminate([] {
    std::string what = "the program stopped unexpectedly";
    // Rethrowing is how the exception's text is reached. With no exception in flight, as when
    // `std::terminate` is called directly, the default text stays.
    if (std::exception_ptr e = std::current_exception()) {
      try {
        std::rethrow_exception(e);
      } catch (const std::exception& ex) {
        what = ex.what();
      } catch (...) {
        what = "an unknown fault";
      }
    }
    const std::string text = internal_error_text(what);
    if (program_logger().enabled(LogLevel::Error, "tabloom")) {
      log_record(LogLevel::Error, "tabloom", text);
    } else {
      std::fprintf(stderr, "tabloom: %s\n", text.c_str());
    }
    // A terminate handler must not return, so the process ends here once the text is written.
    std::abort();
  });
}

}  // namespace tabloom::gui
