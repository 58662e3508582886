// Attribute lookup and plain numbers of the OpenDocument reader.
#include "io/ods/internal/ods_attributes.h"

#include <algorithm>
#include <vector>

#include "io/ods/content_reader.h"
#include "package/xml/reader.h"

namespace tabloom::io::ods {

namespace {

constexpr std::size_t kMaxAttributeBytes = 1'048'576;

bool has_repeated_attribute(const std::vector<package::XmlRawAttribute>& attributes) {
  if (attributes.size() <= 32) {
    for (std::size_t i = 0; i < attributes.size(); ++i) {
      for (std::size_t j = i + 1; j < attributes.size(); ++j) {
        if (attributes[i].name == attributes[j].name) return true;
      }
    }
    return false;
  }
  std::vector<std::string_view> names;
  names.reserve(attributes.size());
  for (const package::XmlRawAttribute& a : attributes) names.push_back(a.name);
  std::sort(names.begin(), names.end());
  return std::adjacent_find(names.begin(), names.end()) != names.end();
}

}  // namespace

package::XlsxResult<std::optional<std::string>> read_ods_attribute(const package::XmlReader& reader,
                                                                   std::string_view uri, std::string_view local) {
  const std::vector<package::XmlRawAttribute>& attributes = reader.attributes();
  if (has_repeated_attribute(attributes)) {
    return XlsxError::xml("an attribute is repeated in the tag at byte " + std::to_string(reader.offset()));
  }
  const package::XmlRawAttribute* found = nullptr;
  for (const package::XmlRawAttribute& a : attributes) {
    const package::XmlQualifiedName name = reader.resolve_attribute_name(a.name);
    if (!name.uri.empty() && name.uri == uri && name.local == local) found = &a;
  }
  if (found == nullptr) return std::optional<std::string>{};
  std::optional<std::string> value = package::unescape_xml_attribute_value(found->value);
  if (!value) {
    return XlsxError::xml("invalid value of attribute " + std::string(found->name) + " in the tag at byte " +
                          std::to_string(reader.offset()));
  }
  if (value->size() > kMaxAttributeBytes) return XlsxError::too_large("ODS attribute exceeds 1 MiB");
  return value;
}

std::optional<std::uint32_t> parse_plain_u32(std::string_view text) {
  if (text.starts_with('+')) text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
    if (value > UINT32_MAX) return std::nullopt;
  }
  return static_cast<std::uint32_t>(value);
}

package::XlsxResult<std::uint32_t> parse_u32_decimal(std::string_view text) {
  const std::optional<std::uint32_t> value = parse_plain_u32(text);
  if (!value) return ods_xml_error("\"" + std::string(text.substr(0, 64)) + "\" is not an unsigned 32-bit number");
  return *value;
}

}  // namespace tabloom::io::ods
