// What the program's own file chooser lists and where its typed name leads:
// plain functions over folders and names, apart from the dialog itself.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"

namespace tabloom::gui {

struct ChooserEntry {
  std::string name;
  bool folder = false;
  bool operator==(const ChooserEntry&) const = default;
};

// The folder's subfolders, then its files whose extension (any case) is one
// of `extensions` (every file when empty), each group by name; names that
// start with a dot and names that are not valid UTF-8 are left out. None
// for a folder that cannot be read.
std::vector<ChooserEntry> chooser_entries(const std::string& folder, const std::vector<std::string>& extensions);

// The path OK acts on: the typed name, taken against `folder` unless it is
// absolute, with `extension` added to a name that has none (when not empty).
// An empty name, a name that is not valid UTF-8 and one holding a NUL are refused.
core::Result<std::string> chooser_target(std::string_view folder, std::string_view typed, std::string_view extension);

}  // namespace tabloom::gui
