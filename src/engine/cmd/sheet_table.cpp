// The sheet module's command table, in registry order. Each row takes its
// handler by command id from the sheet command groups; a row whose handler
// is not built yet is not registered.
#include <array>
#include <span>

#include "engine/cmd/edit_handlers.h"
#include "engine/registry.h"

namespace tabloom::engine {

// Groups of sheet command handlers, each defined in its own file.
std::span<const NamedHandler> sheet_switch_handlers();  // sheet.activate, sheet.next, sheet.previous (sheet_switch.cpp)

namespace {

struct SheetRow {
  std::string_view id;
  std::string_view label;
  std::vector<std::string_view> menu;
  std::optional<std::string_view> shortcut;
  std::string_view params;
  bool recordable;
  bool undoable;
  EnabledPredicate enabled = enabled_with_workbook;
};

const NamedHandler* find_sheet_handler(std::string_view id) {
  for (auto group : {sheet_switch_handlers}) {
    for (const NamedHandler& h : group()) {
      if (h.id == id) return &h;
    }
  }
  return nullptr;
}

std::vector<SheetRow> sheet_rows() {
  const std::vector<std::string_view> insert{"Home", "Cells", "Insert"};
  const std::vector<std::string_view> del{"Home", "Cells", "Delete"};
  const std::vector<std::string_view> format{"Home", "Cells", "Format"};
  const std::vector<std::string_view> hide{"Home", "Cells", "Format", "Hide & Unhide"};
  return {
      {"home.insertRows", "Insert Sheet Rows", insert, "Ctrl+Shift+=", "{rows?: \"3:5\", count?}", true, true},
      {"home.insertColumns", "Insert Sheet Columns", insert, std::nullopt, "{cols?: \"B:C\"}", true, true},
      {"home.deleteRows", "Delete Sheet Rows", del, "Cmd+-", "{rows?}", true, true},
      {"home.deleteColumns", "Delete Sheet Columns", del, std::nullopt, "{cols?}", true, true},
      {"sheet.moveColumns", "Move Columns", {}, std::nullopt,
       "{cols?: \"B:C\", before: zero-based column index}", true, true},
      {"home.insertCells", "Insert Cells\u2026", insert, std::nullopt, "{range?, shift: right|down|row|column}", true,
       true},
      {"home.insertCopiedCells", "Insert Copied Cells", insert, std::nullopt,
       "{at?: \"B3\", shift?: down|right}: inserts the copied cells at `at` (the active cell) and pastes them there. "
       "Whole copied rows or columns insert whole rows or columns; other blocks shift the cells at `at` down "
       "(default) or right. A cut of whole rows or columns moves them (Insert Cut Cells)",
       true, true, enabled_with_clipboard},
      {"home.deleteCells", "Delete Cells\u2026", del, std::nullopt, "{range?, shift: left|up|row|column}", true, true},
      {"home.insertSheet", "Insert Sheet", insert, "Shift+F11", "{name?, before?: index}", true, true},
      {"home.deleteSheet", "Delete Sheet", del, std::nullopt, "{sheet?}", true, true},
      {"sheet.rename", "Rename Sheet", format, std::nullopt, "{sheet?, name}", true, true},
      {"sheet.move", "Move or Copy Sheet\u2026", format, std::nullopt, "{sheet?, to: index, copy?: bool}", true, true},
      {"sheet.tabColor", "Tab Color", format, std::nullopt, "{sheet?, color: \"#FF0000\"|\"none\"}", true, true},
      {"sheet.hide", "Hide Sheet", hide, std::nullopt, "{sheet?}", true, true},
      {"sheet.unhide", "Unhide Sheet\u2026", hide, std::nullopt, "{sheet}", true, true},
      {"sheet.activate", "Activate Sheet", {}, std::nullopt, "{sheet: index | name}", true, false},
      {"sheet.next", "Next Sheet", {}, "Ctrl+PageDown", "{}", true, false},
      {"sheet.previous", "Previous Sheet", {}, "Ctrl+PageUp", "{}", true, false},
  };
}

}  // namespace

std::vector<CommandDescriptor> sheet_commands() {
  std::vector<CommandDescriptor> out;
  for (SheetRow& row : sheet_rows()) {
    const NamedHandler* handler = find_sheet_handler(row.id);
    if (handler == nullptr) continue;
    out.push_back(CommandDescriptor{row.id, row.label, std::move(row.menu), row.shortcut, std::nullopt, row.params,
                                    row.enabled, handler->handler, row.recordable, row.undoable});
  }
  return out;
}

}  // namespace tabloom::engine
