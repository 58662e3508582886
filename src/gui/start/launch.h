// The desktop program's start-up: the command line, the engine and the
// first workbook, the settings, the control channel and the window.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/version.h"

namespace tabloom::gui {

inline const std::string kVersionText = "YXO Sheets " + std::string(core::kProductVersion);

struct LaunchOptions {
  bool version = false;
  bool help = false;
  std::optional<std::uint16_t> control_port;
  // The text given for the control port when it is no port (abc, -1,
  // 65536): the window starts without a control channel and says why.
  std::optional<std::string> bad_control_port;
  std::optional<std::string> sample;
  std::vector<std::string> files;
  // Confinement of what the control channel may do, as for the headless
  // MCP server: an allow-list of commands and read and write root folders.
  std::optional<std::string> allow_commands;
  std::optional<std::string> read_root;
  std::optional<std::string> write_root;
};

// What --help prints: the command line and its options.
extern const char kUsageText[];

// Unsigned decimal 0..65535: digits only, an optional leading "+".
std::optional<std::uint16_t> parse_port(std::string_view text);
// `env_port` is TABLOOM_CONTROL_PORT's value when set.
LaunchOptions parse_launch_options(const std::vector<std::string>& args,
                                   const std::optional<std::string>& env_port);

// The whole program; the exit status.
int app_main(int argc, char** argv);

}  // namespace tabloom::gui
