// The Save As page: its file types and what the tile does with the chosen
// one. Toolkit-free.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "gui/state/internal/file_view_state.h"

namespace tabloom::gui {

struct FileViewContext;

struct SaveAsType {
  std::string_view key;    // also the file extension
  std::string_view label;  // translated where shown
};
inline constexpr std::array<SaveAsType, 4> kSaveAsTypes{{
    {"xlsx", "Workbook (*.xlsx)"},
    {"csv", "CSV UTF-8 (Comma delimited) (*.csv)"},
    {"html", "Web Page (*.html)"},
    {"pdf", "PDF (*.pdf)"},
}};
// The label of a type key; the workbook's for a key not in the table.
std::string_view save_as_type_label(std::string_view key);

// The tile: a workbook or CSV file through the Save As flow in that
// format, the others as exports. The view closes once the file was written.
void save_as_from_file_view(FileViewContext& c, std::string_view type, FileViewNav& nav);

}  // namespace tabloom::gui
