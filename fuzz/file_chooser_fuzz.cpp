// Fuzz target: the name typed into the program's own file chooser, taken
// against a folder. Bytes up to the first 0x01 are the folder, then the
// typed name, then the extension the save adds. An accepted name leads to valid UTF-8 with no NUL, ends in a file name, lies under the
// folder unless it was typed absolute or climbs with "..", and keeps a typed
// extension or gains the one given.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "core/unicode.h"
#include "fuzz_check.h"
#include "gui/dialogs/file_chooser/file_chooser_paths.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tabloom;
  const std::string_view whole(reinterpret_cast<const char*>(data), size);
  const std::size_t a = whole.find('\x01');
  const std::string_view folder_part = a == std::string_view::npos ? "/home/user" : whole.substr(0, a);
  const std::string_view rest = a == std::string_view::npos ? whole : whole.substr(a + 1);
  const std::size_t b = rest.find('\x01');
  const std::string_view typed = rest.substr(0, b);
  const std::string_view extension = b == std::string_view::npos ? std::string_view("xlsx") : rest.substr(b + 1);
  if (!core::is_valid_utf8(folder_part) || folder_part.find('\0') != std::string_view::npos) return 0;
  // The extensions come from the chooser's own file types: no separators.
  if (!core::is_valid_utf8(extension) || extension.find_first_of(std::string_view("\0/", 2)) != std::string_view::npos) {
    return 0;
  }
  const std::string folder = "/" + std::string(folder_part);

  const core::Result<std::string> path = gui::chooser_target(folder, typed, extension);
  if (!path.ok()) {
    FUZZ_CHECK(!path.error().empty(), "a refusal without a reason");
    return 0;
  }
  const std::string& p = path.value();
  FUZZ_CHECK(core::is_valid_utf8(p), "not UTF-8: " << p);
  FUZZ_CHECK(p.find('\0') == std::string::npos, "a NUL in " << p);
  const std::filesystem::path fs_path(p);
  FUZZ_CHECK(fs_path.is_absolute(), "not absolute: " << p);
  FUZZ_CHECK(fs_path.has_filename(), "no file name: " << p);
  FUZZ_CHECK(fs_path.lexically_normal() == fs_path, "not normal: " << p);
  const std::filesystem::path typed_path{std::string(typed)};
  const bool escapes = typed_path.is_absolute() || typed.find("..") != std::string_view::npos;
  if (!escapes) {
    std::string base = std::filesystem::path(folder).lexically_normal().string();
    if (base.size() > 1 && base.back() == '/') base.pop_back();
    FUZZ_CHECK(p.compare(0, base.size(), base) == 0 && (base == "/" || p[base.size()] == '/'),
               p << " outside " << base);
  }
  if (!extension.empty() && !typed_path.has_extension()) {
    const std::string ending = "." + std::string(extension);
    FUZZ_CHECK(p.size() >= ending.size() && p.compare(p.size() - ending.size(), ending.size(), ending) == 0,
               "no " << ending << " on " << p);
  }
  return 0;
}
