// The edit module's command table: entering cells and ranges, selection and
// go-to, undo and redo, the clipboard, clearing, filling, find and replace,
// the format painter and editing a cell in place. A row whose handler is not
// built yet is left out of the registry.
#include <vector>

#include "engine/cmd/edit_handlers.h"
#include "engine/registry.h"

namespace tabloom::engine {

// Joins a fixed list of edit commands with the handlers that the command groups supply. The rows
// hold id, label, menu, shortcuts and flags, with an empty synopsis and a null handler; the loop
// below looks each id up with find_edit_handler and fills in both. Rows without a match are
// dropped and the rest keep their order. The id is therefore the only link between a row and its
// code, and has to be spelled the same on both sides.
std::vector<CommandDescriptor> edit_commands() {
  using M = std::vector<std::string_view>;
  // Empty path for rows without a place in a menu. Such a row can still have a shortcut, as
  // edit.beginEdit has F2.
  const M none;
  const M edit{"Edit"};
  // Also holds the format painter; edit.clearClipboard stays outside it with an empty path.
  const M clipboard{"Home", "Clipboard"};
  const M clear{"Home", "Editing", "Clear"};
  const M fill{"Home", "Editing", "Fill"};
  // The menu path is independent of the group that supplies the handler: the go-to rows sit here
  // beside find and replace, though their handlers belong with the selection commands.
  const M find{"Home", "Editing", "Find & Select"};
  // The enabled test of every row except edit.undo and edit.redo, which have tests of their own.
  const auto wb = enabled_with_workbook;
  // id, label, menu, shortcut, mac shortcut, params (from the handler's group), enabled,
  // handler (from its group), recordable, undoable
  const std::vector<CommandDescriptor> rows = {
      {"cell.set", "Enter Cell", none, {}, {}, {}, wb, nullptr, true, true},
      {"range.setValues", "Set Values", none, {}, {}, {}, wb, nullptr, true, true},
      {"range.fill", "Fill Range With Input", none, "Ctrl+Enter", {}, {}, wb, nullptr, true, true},
      {"selection.set", "Select", none, {}, {}, {}, wb, nullptr, true, false},
      {"selection.move", "Move Selection", none, {}, {}, {}, wb, nullptr, true, false},
      {"selection.next", "Next Cell in Selection", none, {}, {}, {}, wb, nullptr, true, false},
      {"edit.selectAll", "Select All", edit, "Cmd+A", {}, {}, wb, nullptr, true, false},
      {"selection.currentRegion",
       "Select Current Region",
       none,
       "Ctrl+Shift+8",
       {},
       {},
       wb,
       nullptr,
       true,
       false},
      {"selection.row", "Select Entire Row", none, "Shift+Space", {}, {}, wb, nullptr, true, false},
      {"selection.column", "Select Entire Column", none, "Ctrl+Space", {}, {}, wb, nullptr, true, false},
      {"edit.goTo", "Go To…", find, "Ctrl+G", {}, {}, wb, nullptr, true, false},
      {"edit.goToSpecial", "Go To Special…", find, {}, {}, {}, wb, nullptr, true, false},
      {"edit.undo", "Undo", edit, "Cmd+Z", {}, {}, enabled_undo, nullptr, true, false},
      {"edit.redo", "Redo", edit, "Cmd+Y", {}, {}, enabled_redo, nullptr, true, false},
      {"edit.copy", "Copy", clipboard, "Cmd+C", {}, {}, wb, nullptr, true, false},
      {"edit.cut", "Cut", clipboard, "Cmd+X", {}, {}, wb, nullptr, true, false},
      {"edit.paste", "Paste", clipboard, "Cmd+V", {}, {}, wb, nullptr, true, true},
      {"edit.pasteSpecial",
       "Paste Special…",
       clipboard,
       "Ctrl+Alt+V",
       "Ctrl+Cmd+V",
       {},
       wb,
       nullptr,
       true,
       true},
      {"edit.clearClipboard", "Cancel Copy", none, "Escape", {}, {}, wb, nullptr, true, false},
      {"edit.clearAll", "Clear All", clear, {}, {}, {}, wb, nullptr, true, true},
      {"edit.clearFormats", "Clear Formats", clear, {}, {}, {}, wb, nullptr, true, true},
      {"edit.clearContents", "Clear Contents", clear, "Delete", {}, {}, wb, nullptr, true, true},
      {"edit.clearComments", "Clear Comments and Notes", clear, {}, {}, {}, wb, nullptr, true, true},
      {"edit.clearHyperlinks", "Clear Hyperlinks", clear, {}, {}, {}, wb, nullptr, true, true},
      {"edit.fillDown", "Fill Down", fill, "Cmd+D", {}, {}, wb, nullptr, true, true},
      {"edit.fillRight", "Fill Right", fill, "Cmd+R", {}, {}, wb, nullptr, true, true},
      {"edit.fillUp", "Fill Up", fill, {}, {}, {}, wb, nullptr, true, true},
      {"edit.fillLeft", "Fill Left", fill, {}, {}, {}, wb, nullptr, true, true},
      {"edit.autoFill", "AutoFill", none, {}, {}, {}, wb, nullptr, true, true},
      {"edit.fillSeries", "Series…", fill, {}, {}, {}, wb, nullptr, true, true},
      {"edit.flashFill", "Flash Fill", fill, "Ctrl+E", {}, {}, wb, nullptr, true, true},
      {"edit.find", "Find…", find, "Cmd+F", {}, {}, wb, nullptr, true, false},
      {"edit.replace", "Replace…", find, "Ctrl+H", {}, {}, wb, nullptr, true, true},
      {"edit.formatPainter", "Format Painter", clipboard, {}, {}, {}, wb, nullptr, true, true},
      {"edit.beginEdit", "Edit Cell", none, "F2", {}, {}, wb, nullptr, true, false},
  };
  std::vector<CommandDescriptor> built;
  // Taken by value because rows is const: the copy can be completed and then moved into the
  // result.
  for (CommandDescriptor row : rows) {
    const NamedHandler* named = find_edit_handler(row.id);
    // An id that no group lists is skipped without a message. While fill_handlers() returns an
    // empty span, for example, edit.fillDown gets in only if another group lists it.
    if (named == nullptr) continue;
    row.handler = named->handler;
    // Overwrites the params column of the table, so a synopsis has to be written in the handler's
    // group to be seen.
    row.params = named->params;
    built.push_back(std::move(row));
  }
  return built;
}

// Searches the groups in the order listed and returns the first entry whose id matches exactly, so
// an id listed twice resolves to the earlier group. The result points into the group's own
// storage, not into the spans held here; each group must therefore return a span over data that
// outlives the call, such as a static array. A new group has to be added to this list before its
// commands can be found.
const NamedHandler* find_edit_handler(std::string_view id) {
  for (std::span<const NamedHandler> group :
       {cell_entry_handlers(), range_values_handlers(), selection_handlers(), undo_handlers(), clipboard_handlers(),
        clear_handlers(), fill_handlers(), find_handlers(), format_painter_handlers()}) {
    // An empty group simply adds no candidates.
    for (const NamedHandler& h : group) {
      if (h.id == id) return &h;
    }
  }
  return nullptr;
}

}  // namespace tabloom::engine
