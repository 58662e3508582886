// Queued parts, content-type overrides and relationship lists of a package
// being written.
#include "io/xlsx/package_writer.h"

#include "package/xml/text.h"

namespace tabloom::io::xlsx {

void PackageWriter::add_part(std::string name, std::string_view bytes,
                             std::optional<std::string_view> content_type) {
  if (content_type) overrides_.emplace_back("/" + name, std::string(*content_type));
  parts_.push_back({std::move(name), std::string(bytes)});
}

const WrittenPart* PackageWriter::part(std::string_view name) const {
  for (const WrittenPart& p : parts_) {
    if (p.name == name) return &p;
  }
  return nullptr;
}

std::string Relationships::add_raw(std::string_view type, std::string_view target, bool external) {
  std::string id = "rId" + std::to_string(entries_.size() + 1);
  entries_.push_back({id, std::string(type), std::string(target), external});
  return id;
}

std::string Relationships::add(std::string_view kind, std::string_view target) {
  if (kind == "core-properties")
    return add_raw("http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties", target,
                   false);
  if (kind == "vbaProject") return add_raw("http://schemas.microsoft.com/office/2006/relationships/vbaProject", target, false);
  return add_raw(std::string(kOfficeDocumentRelationshipsNs) + "/" + std::string(kind), target, false);
}

std::string Relationships::add_external(std::string_view kind, std::string_view target) {
  return add_raw(std::string(kOfficeDocumentRelationshipsNs) + "/" + std::string(kind), target, true);
}

std::string Relationships::add_typed(std::string_view type, std::string_view target) {
  return add_raw(type, target, false);
}

std::string Relationships::add_with_mode(std::string_view type, std::string_view target, bool external) {
  return add_raw(type, target, external);
}

std::uint32_t SharedStringTable::index_of(std::string_view text) {
  ++uses_;
  auto [it, added] = index_.try_emplace(std::string(text), static_cast<std::uint32_t>(texts_.size()));
  if (added) texts_.emplace_back(text);
  return it->second;
}

void PackageWriter::add_default_content_type(std::string_view extension, std::string_view content_type) {
  defaults_.try_emplace(std::string(extension), std::string(content_type));
}

std::string Relationships::to_xml() const { return relationships_part_xml(entries_); }

std::string relationships_part_xml(const std::vector<RelationshipEntry>& entries) {
  std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<Relationships xmlns=\"";
  out += kPackageRelationshipsNs;
  out += "\">";
  for (const RelationshipEntry& r : entries) {
    out += "<Relationship Id=\"";
    package::push_xml_escaped_attr(out, r.id);
    out += "\" Type=\"";
    package::push_xml_escaped_attr(out, r.type);
    out += "\" Target=\"";
    package::push_xml_escaped_attr(out, r.target);
    out += '"';
    if (r.external) out += " TargetMode=\"External\"";
    out += "/>";
  }
  out += "</Relationships>";
  return out;
}

}  // namespace tabloom::io::xlsx
