// The package inspections of `check`, made on a written or a source package
// without the workbook reader: its part list, parts read within caps, the
// structure check (content types, relationship parts and their targets),
// the inventory of relationship kinds that carry content, and whether the
// workbook asks for a full recalculation on load.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/result.h"
#include "package/zip/zip_format.h"
#include "package/zip/zip_reader.h"

namespace tabloom::cli {

// Package inspections see at most this many archive entries.
inline constexpr std::size_t kCheckMaxEntries = 200'000;
// A part is never read past this many decompressed bytes.
inline constexpr std::uint64_t kCheckPartCap = 67'108'864;
// Decompressed bytes one relationship inventory may read in all.
inline constexpr std::uint64_t kInventoryBudget = 536'870'912;

// "not a zip package: {error}" when the bytes are no readable archive.
core::Result<package::zip::ZipArchive> open_check_package(std::string_view bytes);
// The names of the file entries among the first 200,000, in archive order.
std::vector<std::string> package_part_names(const package::zip::ZipArchive& archive);
// Leading "/" stripped, ASCII letters lowercased.
std::string normalize_check_part_name(std::string_view name);
// The first listed part whose normalised name is `normalized`.
std::optional<std::string> find_check_part(const std::vector<std::string>& parts,
                                           std::string_view normalized);
// The entry's decompressed bytes, cut off after 64 MiB; "{name}: {error}".
core::Result<std::string> read_check_part(const package::zip::ZipArchive& archive, std::string_view name);

// One start or empty-element tag: local names, attribute values decoded.
struct CheckXmlElement {
  std::string name;
  std::vector<std::pair<std::string, std::string>> attributes;
  // The value of the first attribute with that local name.
  std::optional<std::string_view> attr(std::string_view local) const;
};
// The tags of an XML part in document order; "invalid XML: {error}".
core::Result<std::vector<CheckXmlElement>> parse_xml_elements(std::string_view bytes);

// A target resolved against its source folder: fragment dropped, percent
// escapes decoded, "." and ".." applied, never above the package root.
std::string resolve_relationship_target(std::string_view source_directory, std::string_view target);

// A relationship part's source folder and source part, or none when the
// normalised name is not one (".rels" in a folder ending "_rels").
struct RelsPartInfo {
  std::string source_directory;
  std::string source_part;
};
std::optional<RelsPartInfo> relationship_part_info(std::string_view normalized_name);

// The structure check: its findings in order, or the error that stopped it.
core::Result<std::vector<std::string>> check_package(std::string_view bytes);

// Relationship type name, lowercased and without hyphens, to its first
// spelling, for the relationships that carry something.
using RelationshipInventory = std::map<std::string, std::string>;
core::Result<RelationshipInventory> relationship_inventory(std::string_view bytes,
                                                           std::uint64_t budget = kInventoryBudget);

// True when the workbook part's calcPr carries fullCalcOnLoad "1" or "true";
// anything unreadable answers false.
bool requests_full_calc_on_load(std::string_view bytes);

// The names of the custom table styles of the workbook's styles part; none
// for anything unreadable.
std::set<std::string> custom_table_style_names(std::string_view bytes);

}  // namespace tabloom::cli
