// Scans of an owner part's text for the pieces kept byte for byte: the
// worksheet's printer-settings and VML links, its pictures, controls and
// embedded objects, and the extension records of a root's extLst.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "io/xlsx/preserve/internal/passthrough.h"
#include "package/xml/reader.h"

namespace tabloom::io::xlsx {

// The prefixed namespace declarations of a part's root, in order.
using RootDeclarations = std::vector<std::pair<std::string, std::string>>;

struct WorksheetScan {
  std::vector<XmlFragment> fragments;  // "picture", "oleObjects", "controls": one each at most
  std::optional<std::string> legacy_drawing_id;
  std::optional<std::string> page_setup_id;
  bool operator==(const WorksheetScan&) const = default;
};

inline constexpr std::size_t kMaxWorksheetFragmentBytes = 4'194'304;
inline constexpr std::size_t kMaxExtensionRecordBytes = 4'194'304;
inline constexpr std::size_t kMaxExtensionRecords = 256;
inline constexpr std::size_t kMaxExtensionRecordTotal = 16'777'216;

// An empty scan for a part that is not UTF-8 text or not well-formed.
WorksheetScan scan_worksheet_for_kept_content(std::string_view bytes);
// The same scan, none when the part cannot be scanned.
std::optional<WorksheetScan> try_scan_worksheet(std::string_view bytes);
// The self-contained `ext` records of the root's extLst; none when the part
// cannot be scanned. Records beyond the limits are passed over and counted
// in `passed_over` when given.
std::optional<std::vector<std::string>> scan_extension_records(std::string_view bytes,
                                                               std::size_t* passed_over = nullptr);
// The same scan from a reader at the part's start (a streamed read: the
// caller checks that the bytes are UTF-8); none when the reader fails.
std::optional<std::vector<std::string>> scan_extension_records_from(package::XmlReader& reader,
                                                                    std::size_t* passed_over = nullptr);
// The fragment with the root's declarations that its start tag lacks added
// right after its element name.
std::string standalone_fragment(std::string_view fragment, const RootDeclarations& declarations);
// Appends the fragment when it is the first of its kind ("AlternateContent"
// taking the kind of its Choice's first child).
void keep_worksheet_fragment(std::vector<XmlFragment>& fragments, std::string_view text,
                             std::string_view local_name, const RootDeclarations& declarations);
// The first attribute with a prefix and the local name "id", resolved.
std::optional<std::string> read_relationship_id_attribute(
    const std::vector<package::XmlRawAttribute>& attributes);

}  // namespace tabloom::io::xlsx
