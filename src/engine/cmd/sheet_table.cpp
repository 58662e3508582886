// The sheet module's command table, in registry order: inserting and
// deleting rows, columns, cells and sheets, moving columns, renaming,
// moving, colouring, hiding and switching sheets. Rows without a handler are
// commands not built yet and stay out of the registry.
#include <vector>

#include "engine/cmd/sheet_handlers.h"
#include "engine/registry.h"

namespace tabloom::engine {

// Describes the commands that change rows, columns, cells and sheets, and hands the list to
// built_commands, which decides what is registered. Three rows name a handler: activating a sheet
// and stepping to the next or previous one. These are Recordable without Undoable, so switching
// sheets is marked as making no undo step, while the other rows carry both flags. Giving one of
// those rows a handler is what brings it into the registry, with the menu, shortcut and parameter
// text already written here.
std::vector<CommandDescriptor> sheet_commands() {
  using enum CommandFlags;
  using M = std::vector<std::string_view>;
  // Shared by the rows that insert rows, columns, cells, copied cells and sheets. The elements are
  // views of string literals, so they outlive this function and the descriptors can keep them.
  const M insert{"Home", "Cells", "Insert"};
  // The short name is needed because delete is a C++ keyword. Deleting rows, columns, cells and
  // sheets all use this path.
  const M del{"Home", "Cells", "Delete"};
  // Holds the sheet's own properties: renaming, moving or copying, and the tab colour.
  const M format{"Home", "Cells", "Format"};
  // One level below the format path. A path is a whole list from the top, so the three parent
  // names are repeated here and must change together with format, or this submenu would part from
  // its parent.
  const M hide{"Home", "Cells", "Format", "Hide & Unhide"};
  // Rows follow registry order, so inserting or moving one changes that order. Moving columns and
  // the three switching commands set no menu path. Inserting copied cells is the one row with an
  // enabled test, since it depends on the clipboard. Quotes inside the parameter texts are escaped
  // because those texts show JSON values, such as rows given as "3:5".
  return built_commands({
      {.id = "home.insertRows",
       .label = "Insert Sheet Rows",
       .menu = insert,
       .shortcut = "Ctrl+Shift+=",
       .params = "{rows?: \"3:5\", count?}",
       .flags = Recordable | Undoable},
      {.id = "home.insertColumns",
       .label = "Insert Sheet Columns",
       .menu = insert,
       .params = "{cols?: \"B:C\"}",
       .flags = Recordable | Undoable},
      {.id = "home.deleteRows",
       .label = "Delete Sheet Rows",
       .menu = del,
       .shortcut = "Cmd+-",
       .params = "{rows?}",
       .flags = Recordable | Undoable},
      {.id = "home.deleteColumns",
       .label = "Delete Sheet Columns",
       .menu = del,
       .params = "{cols?}",
       .flags = Recordable | Undoable},
      {.id = "sheet.moveColumns",
       .label = "Move Columns",
       .params = "{cols?: \"B:C\", before: zero-based column index}",
       .flags = Recordable | Undoable},
      {.id = "home.insertCells",
       .label = "Insert Cells\u2026",
       .menu = insert,
       .params = "{range?, shift: right|down|row|column}",
       .flags = Recordable | Undoable},
      {.id = "home.insertCopiedCells",
       .label = "Insert Copied Cells",
       .menu = insert,
       .params = "{at?: \"B3\", shift?: down|right}: inserts the copied cells at `at` (the active cell) and pastes "
                 "them there. Whole copied rows or columns insert whole rows or columns; other blocks shift the "
                 "cells at `at` down (default) or right. A cut of whole rows or columns moves them (Insert Cut "
                 "Cells)",
       .enabled = enabled_with_clipboard,
       .flags = Recordable | Undoable},
      {.id = "home.deleteCells",
       .label = "Delete Cells\u2026",
       .menu = del,
       .params = "{range?, shift: left|up|row|column}",
       .flags = Recordable | Undoable},
      {.id = "home.insertSheet",
       .label = "Insert Sheet",
       .menu = insert,
       .shortcut = "Shift+F11",
       .params = "{name?, before?: index}",
       .flags = Recordable | Undoable},
      {.id = "home.deleteSheet",
       .label = "Delete Sheet",
       .menu = del,
       .params = "{sheet?}",
       .flags = Recordable | Undoable},
      {.id = "sheet.rename",
       .label = "Rename Sheet",
       .menu = format,
       .params = "{sheet?, name}",
       .flags = Recordable | Undoable},
      {.id = "sheet.move",
       .label = "Move or Copy Sheet\u2026",
       .menu = format,
       .params = "{sheet?, to: index, copy?: bool}",
       .flags = Recordable | Undoable},
      {.id = "sheet.tabColor",
       .label = "Tab Color",
       .menu = format,
       .params = "{sheet?, color: \"#FF0000\"|\"none\"}",
       .flags = Recordable | Undoable},
      {.id = "sheet.hide",
       .label = "Hide Sheet",
       .menu = hide,
       .params = "{sheet?}",
       .flags = Recordable | Undoable},
      {.id = "sheet.unhide",
       .label = "Unhide Sheet\u2026",
       .menu = hide,
       .params = "{sheet}",
       .flags = Recordable | Undoable},
      {.id = "sheet.activate",
       .label = "Activate Sheet",
       .params = "{sheet: index | name}",
       .handler = activate_sheet_command,
       .flags = Recordable},
      {.id = "sheet.next",
       .label = "Next Sheet",
       .shortcut = "Ctrl+PageDown",
       .params = "{}",
       .handler = next_sheet_command,
       .flags = Recordable},
      {.id = "sheet.previous",
       .label = "Previous Sheet",
       .shortcut = "Ctrl+PageUp",
       .params = "{}",
       .handler = previous_sheet_command,
       .flags = Recordable},
  });
}

}  // namespace tabloom::engine
