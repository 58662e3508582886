// Part names of a package: the normalised form under which parts are found,
// and the split into folder and file name.
#pragma once

#include <string>
#include <string_view>

namespace tabloom::package {

// Backslashes become slashes and every leading slash is dropped; nothing
// else changes (case, "." and ".." segments, doubled or trailing slashes).
std::string normalize_part_name(std::string_view name);

// Whether the two names are of one part once normalised, ignoring ASCII
// letter case (as a package finds a part when no name matches exactly);
// without building either normalised name.
bool same_part_name_ignoring_case(std::string_view a, std::string_view b);

struct PartPath {
  std::string folder;  // empty for a part at the root
  std::string file;    // empty when the name ends with a slash
  bool operator==(const PartPath&) const = default;
};

// Splits at the last slash after dropping leading slashes (backslashes are
// not touched): "xl/worksheets/sheet1.xml" -> {"xl/worksheets", "sheet1.xml"}.
PartPath split_part_path(std::string_view name);

}  // namespace tabloom::package
