// The Header & Footer tab's condition and the labels of its presets.
#include "gui/page_layout/internal/header_footer_tab.h"

#include <filesystem>

#include "engine/document.h"
#include "engine/engine.h"
#include "gui/actions/internal/header_footer_actions.h"
#include "gui/page_layout/internal/header_editor.h"
#include "gui/page_layout/internal/page_layout_view.h"
#include "model/sheet.h"

namespace tabloom::gui::page_layout {

// The view borrows the editor's own `sheet` string, so it must not be kept past the editor's
// closing.
std::optional<std::string_view> edited_header_sheet(const PageLayoutState* pages) {
  // This test comes first because it also covers a null `pages`; the next line dereferences both.
  if (!header_editor_open(pages)) return std::nullopt;
  return std::string_view(pages->header_editor->sheet);
}

bool header_footer_tab_shown(const PageLayoutState* pages) { return header_editor_open(pages); }

std::optional<std::string> named_preset_label(std::size_t index, std::string_view sheet, std::string_view file) {
  // The stored codes say "Page" whatever the interface's language, and so do these.
  switch (index) {
    case 3:
      return std::string(sheet);
    case 4:
      return std::string(file);
    case 5:
      return std::string(sheet) + ", Page 1";
    case 6:
      return std::string(file) + ", Page 1";
    // Indexes 0 to 2 and 7 upwards name neither sheet nor file, so the caller gets none.
    default:
      return std::nullopt;
  }
}

std::optional<std::string> header_preset_label(const engine::Engine& engine, const PageLayoutState* pages,
                                               std::string_view action_id) {
  for (std::string_view prefix : {std::string_view("headerFooter.header:"), std::string_view("headerFooter.footer:")}) {
    // Exactly one character may follow the prefix: "headerFooter.footer:5" passes, while
    // "headerFooter.footer:12" matches neither prefix and ends as none.
    if (!action_id.starts_with(prefix) || action_id.size() != prefix.size() + 1) continue;
    const char digit = action_id.back();
    // Keeps the subtraction below within 0 to 9, since a negative difference would wrap to a huge
    // index.
    if (digit < '0' || digit > '9') return std::nullopt;
    const engine::Document* doc = engine.active_document();
    const model::Sheet* sheet = header_footer_sheet(engine, edited_header_sheet(pages));
    if (doc == nullptr || sheet == nullptr) return std::nullopt;
    // A path gives only its last component: "/home/Budget.xlsx" becomes "Budget.xlsx", extension
    // kept.
    const std::string file = doc->path ? std::filesystem::path(*doc->path).filename().string() : doc->name;
    return named_preset_label(static_cast<std::size_t>(digit - '0'), sheet->name, file);
  }
  return std::nullopt;
}

}  // namespace tabloom::gui::page_layout
