// The relationships of kept parts, read leniently under the preservation
// limits, and the relationship references inside XML text (`r:id`,
// `r:embed` and the like): collected on read, remapped to new Ids on save.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/result.h"
#include "io/xlsx/read_context.h"
#include "package/xml/reader.h"

namespace tabloom::io::xlsx {

inline constexpr std::string_view kTransitionalRelationshipsNs =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
inline constexpr std::string_view kStrictRelationshipsNs =
    "http://purl.oclc.org/ooxml/officeDocument/relationships";

// The relationships of `part_name` ("" for the package root) in document
// order: an empty list without a relationship part; entries without an Id or
// a Target skipped; more than 10,000 is an error, as is damaged XML.
core::Result<std::vector<Relationship>> read_kept_relationships(WorkbookReadContext& context,
                                                                std::string_view part_name);

using RelationshipIdMap = std::unordered_map<std::string, std::string>;

// The Ids that the text's relationship-namespace attributes name, in document
// order with repeats; none when the text cannot be processed.
std::optional<std::vector<std::string>> collect_relationship_references(std::string_view xml);
// The text with every reference replaced through `ids`; none when the text
// cannot be processed or a reference has no entry.
std::optional<std::string> remap_relationship_references(std::string_view xml, const RelationshipIdMap& ids);

enum class ReferenceMode { Collect, Remap };

struct ReferenceModeState {
  std::vector<std::string>* collected = nullptr;  // Collect
  const RelationshipIdMap* ids = nullptr;         // Remap
};

// Streams the text, copying every event and rebuilding the start tags.
std::optional<std::string> rewrite_relationship_references(std::string_view xml, ReferenceMode mode,
                                                           ReferenceModeState& state);
// One start or empty tag (its name and attributes as the reader gives them);
// `prefixes` gathers the prefixes bound to a relationships namespace.
std::optional<std::string> rewrite_element_references(std::string_view tag_name,
                                                      const std::vector<package::XmlRawAttribute>& attributes,
                                                      bool empty_element,
                                                      std::unordered_set<std::string>& prefixes,
                                                      ReferenceMode mode, ReferenceModeState& state);

}  // namespace tabloom::io::xlsx
