// Fuzz target: ZIP packages. Any bytes either fail to open with a Zip or
// TooLarge error or open as a package whose every part reads or fails with a
// named error, never past the part limit or the package budget; a failed
// read spends the budget; what was read writes into a new archive that
// reads back the same; every part's relationships read or fail cleanly; the
// cell-picture chain of the workbook reads or fails with a named error,
// every picture it gives being a checked PNG or JPEG within 16 MiB.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_check.h"
#include "fuzz_util.h"
#include "package/opc/package.h"
#include "package/opc/relationships.h"
#include "package/richdata/rich_data_reader.h"

namespace tabloom::fuzz {
namespace {

using package::Bytes;
using package::XlsxErrorKind;

// Lowered limits keep one run short; the code paths are those of the
// production limits.
package::PackageLimits fuzz_limits() {
  package::PackageLimits limits;
  limits.max_entries = 2000;
  limits.max_part_bytes = 1 << 20;
  limits.package_budget = 4 << 20;
  limits.first_reserve = 1 << 16;
  return limits;
}

void check_round_trip(const std::vector<std::pair<std::string, Bytes>>& parts) {
  auto writer = package::new_zip_writer();
  for (const auto& [name, bytes] : parts) {
    auto added = package::write_zip_entry(writer, name, bytes);
    FUZZ_CHECK(added.ok(), "writing " << quote_bytes(name) << " failed: " << added.error().message());
  }
  auto archive = package::finish_zip_writer(writer);
  FUZZ_CHECK(archive.ok(), "finishing failed");
  auto reopened = package::open_package(*archive, fuzz_limits());
  FUZZ_CHECK(reopened.ok(), "a written archive does not open: " << reopened.error().message());
  FUZZ_CHECK(reopened->archive().size() == parts.size(), "entry count changed");
  for (std::size_t i = 0; i < parts.size(); ++i) {
    auto read = reopened->archive().read(i, std::uint64_t{1} << 30, 1 << 16);
    FUZZ_CHECK(read.ok() && read->bytes == parts[i].second, "entry " << i << " reads back differently");
  }
}

void check_cell_pictures(const uint8_t* data, size_t size) {
  auto opened = package::open_package(std::span<const std::uint8_t>(data, size), fuzz_limits());
  if (!opened.ok()) return;
  auto rels = package::read_part_relationships(*opened, "xl/workbook.xml");
  if (!rels.ok()) return;
  std::size_t warnings = 0;
  auto pictures = package::read_rich_data_parts(*opened, *rels, [&](std::string_view w) {
    FUZZ_CHECK(!w.empty(), "an empty warning");
    ++warnings;
  });
  if (!pictures.ok()) {
    // A relationships part damaged in the archive ends the chain with its Zip error.
    FUZZ_CHECK(!pictures.error().text.empty(), "an empty error ended the cell pictures");
    return;
  }
  for (const auto& picture : *pictures) {
    if (!picture) continue;
    FUZZ_CHECK(picture->mime == "image/png" || picture->mime == "image/jpeg", "mime " << picture->mime);
    FUZZ_CHECK(picture->bytes().size() <= (16u << 20), "picture past 16 MiB");
  }
}

}  // namespace
}  // namespace tabloom::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tabloom;
  using namespace tabloom::fuzz;
  const package::PackageLimits limits = fuzz_limits();
  auto opened = package::open_package(std::span<const std::uint8_t>(data, size), limits);
  if (!opened.ok()) {
    const auto kind = opened.error().kind;
    FUZZ_CHECK(kind == XlsxErrorKind::Zip || kind == XlsxErrorKind::TooLarge, "open gave kind " << int(kind));
    FUZZ_CHECK(!opened.error().text.empty(), "an empty open error");
    return 0;
  }
  package::Package& pkg = *opened;
  FUZZ_CHECK(pkg.archive().size() <= limits.max_entries, "more entries than the cap");
  std::vector<std::pair<std::string, package::Bytes>> read_parts;
  for (const std::string& name : pkg.part_names()) {
    FUZZ_CHECK(package::package_has_part(pkg, name), "listed part " << quote_bytes(name) << " is not found");
    const std::uint64_t before = pkg.expanded_bytes();
    auto part = package::read_package_part_default(pkg, name);
    if (part.ok()) {
      FUZZ_CHECK(part->has_value(), "listed part " << quote_bytes(name) << " reads as absent");
      FUZZ_CHECK((*part)->size() <= limits.max_part_bytes, "part past the limit");
      FUZZ_CHECK(pkg.expanded_bytes() == before + (*part)->size(), "budget not charged");
      read_parts.emplace_back(name, std::move(**part));
    } else {
      const auto kind = part.error().kind;
      FUZZ_CHECK(kind == XlsxErrorKind::Zip || kind == XlsxErrorKind::TooLarge, "read gave kind " << int(kind));
      FUZZ_CHECK(!part.error().text.empty(), "an empty read error");
    }
    FUZZ_CHECK(pkg.expanded_bytes() <= limits.package_budget, "budget overrun");
    auto rels = package::read_part_relationships(pkg, name);
    if (rels.ok()) {
      for (const auto& r : *rels) FUZZ_CHECK(!r.id.empty() && !r.raw_target.empty(), "empty relationship field");
    }
  }
  check_round_trip(read_parts);
  check_cell_pictures(data, size);
  return 0;
}
