// What the workbook-level and worksheet-level preservation share: parts read
// as text under a limit, relationships looked up by kind or Id, and the
// keeping of an owner's extension records with their relationship graphs.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "io/xlsx/preserve/internal/passthrough.h"

namespace tabloom::io::xlsx {

inline constexpr std::uint64_t kOwnerScanLimit = 16'777'216;

// The relationships of an owner that the Ids name, in the Ids' order; none
// when an Id names no relationship of the list.
std::optional<std::vector<Relationship>> relationships_for_ids(
    const std::vector<std::string>& ids, const std::vector<Relationship>& relationships);
// Whether the relationship's kind is one of `kinds`, ignoring ASCII case.
bool has_kind(const Relationship& relationship, std::initializer_list<std::string_view> kinds);

// The warnings of the extension-record step, complete sentences except
// `read_failed`, which is followed by the read error. Those of a sheet
// begin `sheet "Name": `; they are only put together when told.
struct ExtensionRecordWarnings {
  std::optional<std::string_view> sheet_name;
  std::string_view unavailable;
  std::string_view read_failed;
  std::string_view scan_failed;
  std::string_view invalid_xml;
  std::string_view limit_reached;
  std::string_view invalid_markup;
  std::string_view unknown_reference;
  std::string_view graph_refused;

  // One of the texts above as told.
  std::string told(std::string_view text) const;
};

// Keeps the records of the owner part's extLst that `modelled` does not
// claim, each with the graphs of the relationships it refers to.
void keep_extension_records(PassthroughBudget& budget, WorkbookReadContext& context, Passthrough& record,
                            KeptNameSet& kept, std::string_view part_name,
                            const std::vector<Relationship>& owner_relationships,
                            const ExtensionRecordWarnings& warnings,
                            const std::function<bool(const XmlElement&)>& modelled);

std::string_view bytes_view(const package::Bytes& bytes);

}  // namespace tabloom::io::xlsx
