// The least of an OOXML package writer that writing kept content back needs:
// parts queued with their content-type overrides, relationship lists that
// hand out Ids, and the naming state of the kept parts of one save.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

namespace tabloom::io::xlsx {

inline constexpr std::string_view kOfficeDocumentRelationshipsNs =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
inline constexpr std::string_view kPackageRelationshipsNs =
    "http://schemas.openxmlformats.org/package/2006/relationships";

struct KeptPackageRelationship {
  std::string type;
  std::string target;
  bool external = false;
  bool operator==(const KeptPackageRelationship&) const = default;
};

// The naming state of the kept parts of one save.
struct KeptPartNames {
  std::vector<KeptPackageRelationship> package_relationships;  // for the package root
  std::unordered_set<std::string> used_names;                  // ASCII lower case
  std::uint32_t counter = 0;                                   // last made-up number; saturates
};

struct WrittenPart {
  std::string name;
  std::string bytes;
  bool operator==(const WrittenPart&) const = default;
};

class PackageWriter {
 public:
  // Queues the part; with a content type an Override for "/" + name is recorded.
  void add_part(std::string name, std::string_view bytes, std::optional<std::string_view> content_type);
  const std::vector<WrittenPart>& parts() const { return parts_; }
  // (PartName, ContentType) in the order the parts were added.
  const std::vector<std::pair<std::string, std::string>>& overrides() const { return overrides_; }
  // The part of that exact name, or null.
  const WrittenPart* part(std::string_view name) const;
  KeptPartNames& kept_names() { return kept_names_; }
  const KeptPartNames& kept_names() const { return kept_names_; }

 private:
  std::vector<WrittenPart> parts_;
  std::vector<std::pair<std::string, std::string>> overrides_;
  KeptPartNames kept_names_;
};

struct RelationshipEntry {
  std::string id;
  std::string type;
  std::string target;
  bool external = false;
  bool operator==(const RelationshipEntry&) const = default;
};

// The text of a relationship part holding these relationships, in order.
std::string relationships_part_xml(const std::vector<RelationshipEntry>& entries);

// The relationships of one part being written.
class Relationships {
 public:
  // Appends the relationship; its Id is "rId" + (count before it + 1).
  std::string add_raw(std::string_view type, std::string_view target, bool external);
  // The same with the type in the officeDocument relationships namespace.
  std::string add(std::string_view kind, std::string_view target);
  const std::vector<RelationshipEntry>& entries() const { return entries_; }
  bool empty() const { return entries_.empty(); }
  // The relationship part's text.
  std::string to_xml() const;

 private:
  std::vector<RelationshipEntry> entries_;
};

}  // namespace tabloom::io::xlsx
