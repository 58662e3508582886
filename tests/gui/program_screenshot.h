// A screenshot of the running program, kept in the build folder under a
// name for a person to look at, and decoded for the test's pixel checks.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <span>
#include <string>

#include "core/json.h"
#include "image_fixtures.h"
#include "io/base64.h"
#include "mcp/control_client.h"
#include "program_launcher.h"

namespace tabloom::gui::test {

inline io::testing::DecodedImage kept_screenshot(mcp::ControlClient& client, const std::string& keep) {
  const std::filesystem::path path = std::filesystem::path(YXO_BINARY_DIR) / keep;
  // The folder may not exist yet in a fresh build: the test that makes it
  // may run later or in parallel.
  std::filesystem::create_directories(path.parent_path());
  // One screenshot, kept as the program encoded it and decoded for the test.
  const core::json::JsonValue shot = control_call(client, "ui.screenshot", "{}");
  const core::json::JsonValue* b64 = shot.find("base64");
  if (b64 == nullptr) return {};
  const std::optional<std::string> png = io::decode_base64(b64->as_string());
  if (!png) return {};
  std::ofstream(path, std::ios::binary) << *png;
  return io::testing::decode_png_rgba(
             std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(png->data()), png->size()))
      .value_or(io::testing::DecodedImage{});
}

// The screenshot as PNG in `folder` of the build folder, for a person to
// look at; false when the program gave none.
inline bool save_screenshot(mcp::ControlClient& client, const std::string& folder, const std::string& name) {
  const std::filesystem::path dir = std::filesystem::path(YXO_BINARY_DIR) / folder;
  std::filesystem::create_directories(dir);
  const core::json::JsonValue s = control_call(client, "ui.screenshot");
  const core::json::JsonValue* b64 = s.find("base64");
  const std::optional<std::string> png = b64 != nullptr ? io::decode_base64(b64->as_string()) : std::nullopt;
  if (!png) return false;
  std::ofstream(dir / name, std::ios::binary) << *png;
  return true;
}

}  // namespace tabloom::gui::test
