// The package metadata of .xlsb files (content types and relationships) read
// by a small strict reader, the content-type check every part passes before
// it is read, and the test that tells an .xlsb package from an OOXML one.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "package/opc/package.h"
#include "package/xlsx_error.h"

namespace tabloom::io::xlsb {

using package::Package;
using package::XlsxError;
using package::XlsxResult;

// A direct child of the metadata root: its local name and its unprefixed
// attributes in document order, values unescaped.
struct MetadataElement {
  std::string name;
  std::vector<std::pair<std::string, std::string>> attributes;

  // The first attribute of that exact name.
  const std::string* attr(std::string_view attribute) const;
};

struct XlsbRelationship {
  std::string id;
  std::string kind;  // "worksheet", "sharedStrings" ... or "unsupported:{type}"
  std::string target;
  std::string raw_target;
  bool external = false;
};

inline constexpr std::uint64_t kMetadataPartLimit = 1'048'576;

// The direct children of the root `root_name` in `ns`.
XlsxResult<std::vector<MetadataElement>> read_package_metadata(std::string_view xml, std::string_view ns,
                                                               std::string_view root_name);
// The short kind of a relationship type (its known prefix removed).
std::string xlsb_relationship_kind(std::string_view type);

XlsxResult<std::vector<MetadataElement>> read_xlsb_content_types(Package& package);
// The relationships of `source` ("" for the package itself), in order.
XlsxResult<std::vector<XlsbRelationship>> read_xlsb_relationships(Package& package, std::string_view source);
// The same, none when the part has no relationships part.
XlsxResult<std::optional<std::vector<XlsbRelationship>>> read_xlsb_relationships_if_any(
    Package& package, std::string_view source);
XlsxResult<void> check_part_content_type(const std::vector<MetadataElement>& content_types,
                                         std::string_view part_name, std::string_view expected);
// "missing part {name}" when absent.
XlsxResult<package::Bytes> read_xlsb_part(Package& package, std::string_view part_name);

// True for a package whose one workbook part has the binary workbook's content type.
bool is_xlsb_package(std::string_view bytes);

}  // namespace tabloom::io::xlsb
