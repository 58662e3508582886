// The candidate table's rows as data (see font_candidate_table.cpp for the
// line forms), read by font_candidates.
#pragma once

#include <span>
#include <string_view>

namespace tabloom::gui {

struct FontFamilyRows {
  std::string_view family;
  std::span<const std::string_view> lines;
};
struct FolderList {
  std::string_view name;
  std::span<const std::string_view> folders;
};

std::span<const FontFamilyRows> font_family_rows();
std::span<const FolderList> font_folder_lists();

}  // namespace tabloom::gui
