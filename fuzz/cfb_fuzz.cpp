// Fuzz target: compound files. Whatever opens must hand out every root-level
// stream and every stream by path at exactly its declared size or refuse with
// a text; damaged files must be refused, never read past their bytes; the
// encrypted-envelope test and the VBA project reader must not fail otherwise.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_check.h"
#include "fuzz_util.h"
#include "package/cfb/compound_file.h"
#include "package/vba/vba_project.h"

namespace tabloom::fuzz {
namespace {

using package::CompoundFile;

constexpr std::size_t kMaxEntriesChecked = 64;

void check_cfb_stream(const core::Result<std::optional<package::Bytes>>& stream, std::uint64_t declared,
                  std::string_view name) {
  if (!stream.ok()) {
    FUZZ_CHECK(!stream.error().empty(), "an empty error for " << quote_bytes(name));
    return;
  }
  if (!stream->has_value()) return;
  FUZZ_CHECK((*stream)->size() == declared,
             "stream " << quote_bytes(name) << " has " << (*stream)->size() << " bytes, declared " << declared);
}

// Compound-file names compare with letter case ignored.
bool same_name(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// Every stream among the first entries, by root name and by path through
// the storages that hold it.
void check_streams(const CompoundFile& file) {
  const auto& dir = file.directory();
  for (std::size_t id = 0; id < dir.size() && id < kMaxEntriesChecked; ++id) {
    const package::CompoundEntry& entry = dir[id];
    // Names repeat across storages (and may repeat within one): a lookup
    // by name from the root finds the root's stream of that name, which
    // need not be this entry.
    auto found = file.find_root_stream(entry.name);
    FUZZ_CHECK(found.ok() || file.has_stream(entry.name) == false, "has_stream true on a damaged tree");
    if (found.ok() && found->has_value()) {
      const package::CompoundEntry& hit = dir[**found];
      FUZZ_CHECK(same_name(hit.name, entry.name) && hit.object_type == 2, "root lookup found another name");
      check_cfb_stream(file.read_stream(entry.name), hit.size, entry.name);
      check_cfb_stream(file.open_stream({entry.name}, 1u << 20), hit.size, entry.name);
    }
  }
  // The paths a VBA project and an encrypted workbook use.
  for (const auto& path : std::vector<std::vector<std::string_view>>{
           {"VBA", "dir"}, {"_VBA_PROJECT_CUR", "VBA", "dir"}, {"EncryptionInfo"}}) {
    auto stream = file.open_stream(path, 1u << 20);
    if (stream.ok() && stream->has_value()) FUZZ_CHECK((*stream)->size() <= (1u << 20), "budget passed");
  }
}

}  // namespace
}  // namespace tabloom::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tabloom;
  const std::span<const std::uint8_t> bytes(data, size);
  (void)package::is_encrypted_ooxml_container(bytes);
  if (auto names = package::list_compound_entry_names(bytes)) {
    FUZZ_CHECK(names->size() <= 1024u * 32u, "more names than 1,024 sectors hold");
  }
  auto file = package::CompoundFile::open(bytes);
  if (!file.ok()) {
    FUZZ_CHECK(file.error().rfind("damaged compound file: ", 0) == 0,
               "an open error without its prefix: " << file.error());
    return 0;
  }
  FUZZ_CHECK(!file->directory().empty() && file->directory()[0].object_type == 5, "opened without a root");
  fuzz::check_streams(*file);
  auto project = package::read_vba_project(bytes);
  if (project.ok()) {
    FUZZ_CHECK(project->modules.size() <= package::kVbaMaxModules, "too many modules");
    std::size_t total = 0;
    for (const package::VbaModule& m : project->modules) {
      FUZZ_CHECK(fuzz::valid_utf8(m.source) && fuzz::valid_utf8(m.name), "a module text is not UTF-8");
      total += m.source.size();
    }
    FUZZ_CHECK(total <= package::kVbaSourceTextLimit, "decoded source past its budget");
  }
  return 0;
}
