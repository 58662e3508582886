// The edit module is written in several files: the command table
// (edit_table.cpp) and the handlers of each group of commands, each group
// listing its handlers by command id. A row whose id no group handles is
// not registered.
#pragma once

#include <span>
#include <string_view>

#include "engine/registry.h"

namespace tabloom::engine {

struct NamedHandler {
  std::string_view id;
  CommandHandler handler;
  std::string_view params;  // the parameter synopsis shown in listings
};

std::span<const NamedHandler> cell_entry_handlers();    // cell.set (cell_entry.cpp)
std::span<const NamedHandler> range_values_handlers();  // range.setValues, range.fill (range_values.cpp)
std::span<const NamedHandler> selection_handlers();     // selection and go-to commands (selection_cmds.cpp)
std::span<const NamedHandler> undo_handlers();          // edit.undo, edit.redo (undo.cpp)
std::span<const NamedHandler> clipboard_handlers();     // copy, cut, paste, paste special (clipboard_cmds.cpp)
std::span<const NamedHandler> clear_handlers();         // the clear commands (clear_cmds.cpp)
std::span<const NamedHandler> fill_handlers();          // fill, auto-fill, series, flash fill (fill_cmds.cpp)
std::span<const NamedHandler> find_handlers();          // edit.find, edit.replace (find_cmds.cpp)
std::span<const NamedHandler> format_painter_handlers();  // edit.formatPainter (format_painter_cmds.cpp)

// The handler of an edit command from the groups above; null when none.
const NamedHandler* find_edit_handler(std::string_view id);

}  // namespace tabloom::engine
