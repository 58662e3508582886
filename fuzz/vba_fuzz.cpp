// Fuzz target: VBA compression and dir streams. Decompression must stay
// within its output limit and refuse with a text; a dir stream, whether read
// as given or after decompression, must give at most 256 modules with valid,
// distinct names, or refuse; decoded texts must be UTF-8.
#include <cstddef>
#include <cstdint>
#include <set>
#include <span>
#include <string>

#include "fuzz_check.h"
#include "fuzz_util.h"
#include "package/vba/vba_compression.h"
#include "package/vba/vba_project.h"

namespace tabloom::fuzz {
namespace {

void check_dir(std::span<const std::uint8_t> bytes) {
  auto dir = package::parse_vba_dir_stream(bytes);
  if (!dir.ok()) {
    FUZZ_CHECK(!dir.error().empty(), "an empty dir error");
    return;
  }
  FUZZ_CHECK(dir->modules.size() <= package::kVbaMaxModules, "too many modules");
  std::set<std::string> names;
  std::set<std::string> streams;
  for (const package::VbaDirModule& m : dir->modules) {
    FUZZ_CHECK(!m.name.empty() && !m.stream.empty(), "an empty module name");
    FUZZ_CHECK(m.stream.find('/') == std::string::npos, "a slash in a stream name");
    FUZZ_CHECK(valid_utf8(m.name) && valid_utf8(m.stream), "a module name is not UTF-8");
    FUZZ_CHECK(names.insert(m.name).second && streams.insert(m.stream).second, "a duplicate module");
  }
}

}  // namespace
}  // namespace tabloom::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tabloom;
  const std::span<const std::uint8_t> bytes(data, size);
  constexpr std::size_t kLimit = 1u << 20;
  // The first byte picks a smaller limit now and then, to reach the budget checks.
  const std::size_t limit = size > 0 && data[0] == 0x01 && size % 7 == 0 ? size : kLimit;
  auto out = package::decompress_vba_container(bytes, limit);
  if (out.ok()) {
    FUZZ_CHECK(out->size() <= limit, "output " << out->size() << " past the limit " << limit);
    fuzz::check_dir(*out);
    for (std::uint16_t page : {1252, 65001, 1200, 20127}) {
      auto text = package::decode_vba_text(*out, page);
      if (text.ok()) FUZZ_CHECK(fuzz::valid_utf8(*text), "decoded text is not UTF-8, code page " << page);
    }
  } else {
    FUZZ_CHECK(!out.error().empty(), "an empty decompression error");
  }
  fuzz::check_dir(bytes);
  return 0;
}
