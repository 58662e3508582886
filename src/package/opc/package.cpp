// Opening a package, reading its parts under the part limit and the package
// budget, and the writer's entry points.
#include "package/opc/package.h"

#include <algorithm>
#include <cstring>

#include "core/unicode.h"
#include "package/opc/text_runs.h"

namespace tabloom::package {

XlsxResult<Package> open_package(std::span<const std::uint8_t> bytes, const PackageLimits& limits) {
  auto archive = zip::ZipArchive::open(bytes, limits.max_entries);
  YXO_XLSX_TRY(archive);
  Package package;
  package.archive_ = std::move(archive).value();
  package.limits_ = limits;
  const std::size_t n = package.archive_.size();
  package.part_index_.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    std::string name = normalize_part_name(package.archive_.entry(i).name);
    package.folded_index_.try_emplace(core::to_ascii_lower(name), i);
    package.part_index_.try_emplace(std::move(name), i);
  }
  return package;
}

std::optional<std::size_t> Package::entry_of(std::string_view name) const {
  const std::string normalised = normalize_part_name(name);
  if (auto it = part_index_.find(normalised); it != part_index_.end()) return it->second;
  // Part names are case-insensitive: programs write "SharedStrings.xml" and
  // point at "sharedStrings.xml".
  if (auto it = folded_index_.find(core::to_ascii_lower(normalised)); it != folded_index_.end()) return it->second;
  return std::nullopt;
}

std::vector<std::string> Package::part_names() const {
  std::vector<std::pair<std::size_t, std::string>> order;
  order.reserve(part_index_.size());
  for (const auto& [name, index] : part_index_) order.emplace_back(index, name);
  std::sort(order.begin(), order.end());
  std::vector<std::string> names;
  names.reserve(order.size());
  for (auto& entry : order) names.push_back(std::move(entry.second));
  return names;
}

XlsxResult<std::optional<Bytes>> read_package_part(Package& package, std::string_view name, std::uint64_t limit,
                                                   const zip::InflateWatch* watch) {
  const auto index = package.entry_of(name);
  if (!index) return std::optional<Bytes>();
  const std::string prefix = std::string(name) + ": ";
  const std::uint64_t part_limit = std::min(limit, package.limits_.max_part_bytes);
  const zip::ZipArchive& archive = package.archive_;
  auto opened = archive.open_entry(*index);
  if (!opened.ok()) return opened.error().prefixed(prefix);
  const std::uint64_t declared = archive.entry(*index).uncompressed_size;
  if (declared > part_limit) {
    return XlsxError::too_large(std::string(name) + " expands to " + std::to_string(declared) + " bytes");
  }
  const std::uint64_t budget = package.limits_.package_budget;
  const std::uint64_t remaining = package.expanded_bytes_ < budget ? budget - package.expanded_bytes_ : 0;
  const std::uint64_t effective = std::min(part_limit, remaining);
  auto read = archive.read(*index, effective, package.limits_.first_reserve, watch);
  if (!read.ok()) {
    // A damaged part costs what it declared (inflating never goes further),
    // so one bad picture or part is skipped and the rest of the package
    // still reads.
    package.expanded_bytes_ = std::min(budget, package.expanded_bytes_ + std::min(declared, effective));
    return read.error().prefixed(prefix);
  }
  if (read->over_limit) {
    package.expanded_bytes_ = budget;
    if (remaining < part_limit) return XlsxError::too_large("package expands to more than 1 GB");
    return XlsxError::too_large(std::string(name) + " expands to more than " + std::to_string(part_limit) +
                                " bytes");
  }
  package.expanded_bytes_ += read->bytes.size();
  return std::optional<Bytes>(std::move(read->bytes));
}

XlsxResult<std::optional<Bytes>> read_package_part_default(Package& package, std::string_view name) {
  return read_package_part(package, name, kDefaultPartLimit);
}

XlsxResult<std::optional<Bytes>> read_xml_package_part(Package& package, std::string_view name,
                                                       std::uint64_t max_text_bytes) {
  TextRunWatch runs(max_text_bytes);
  const zip::InflateWatch watch = [&runs, max_text_bytes](std::span<const std::uint8_t> bytes) -> std::optional<XlsxError> {
    if (runs.take(bytes)) return std::nullopt;
    return XlsxError::xml("an element's text is longer than " + std::to_string(max_text_bytes) + " bytes");
  };
  return read_package_part(package, name, kDefaultPartLimit, &watch);
}

bool package_has_part(const Package& package, std::string_view name) {
  return package.entry_of(name).has_value();
}

zip::ZipWriter new_zip_writer() { return zip::ZipWriter(); }

XlsxResult<void> write_zip_entry(zip::ZipWriter& writer, std::string_view name, std::span<const std::uint8_t> bytes) {
  return writer.add(name, bytes);
}

XlsxResult<Bytes> finish_zip_writer(zip::ZipWriter& writer) { return writer.finish(); }

}  // namespace tabloom::package
