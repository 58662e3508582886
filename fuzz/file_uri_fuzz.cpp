// Fuzz target: a URI handed back by the desktop portal's file chooser. An
// accepted one is a local absolute path of valid UTF-8 with no NUL, and a
// path written back as a URI with every byte escaped reads as itself.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/unicode.h"
#include "fuzz_check.h"
#include "platform/file_dialog.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tabloom;
  const std::string_view uri(reinterpret_cast<const char*>(data), size);
  if (const std::optional<std::string> path = platform::file_uri_path(uri)) {
    FUZZ_CHECK(!path->empty() && path->front() == '/', "not absolute: " << *path);
    FUZZ_CHECK(core::is_valid_utf8(*path), "not UTF-8");
    FUZZ_CHECK(path->find('\0') == std::string::npos, "a NUL");
    std::string escaped = "file://";
    static constexpr char kHex[] = "0123456789ABCDEF";
    for (const char c : *path) {
      const auto b = static_cast<unsigned char>(c);
      if (c == '/') {
        escaped += c;
      } else {
        escaped += '%';
        escaped += kHex[b >> 4];
        escaped += kHex[b & 15];
      }
    }
    FUZZ_CHECK(platform::file_uri_path(escaped) == path, "escaped form reads differently: " << escaped);
  }
  return 0;
}
