// The command table of the Data tab: sorting, filtering, the data tools,
// validation, outlines, subtotals and flash fill.
#include <vector>

#include "engine/cmd/internal/data_handlers.h"
#include "engine/registry.h"

namespace tabloom::engine {

// Each entry ties a command id to its label, menu path, parameter text, handler and flags, and
// built_commands turns the list into the descriptors returned. No handler runs here: the table
// just names functions declared in data_handlers.h. The menu paths are built first because several
// entries share them. Entries use designated initializers, so a field that is left out takes its
// default, and the fields given must keep the order in which CommandDescriptor declares them.
std::vector<CommandDescriptor> data_commands() {
  using enum CommandFlags;
  // Shared by the three sort commands, the filter toggle, Clear and Reapply. data.filterBy names
  // no menu, although it belongs to the same group of commands. The path elements are views of
  // string literals, which live as long as the program, so no text has to be kept alive for them.
  const std::vector<std::string_view> sort_filter{"Data", "Sort & Filter"};
  // Used by Remove Duplicates, Text to Columns, Data Validation and Flash Fill, the last of which
  // stands at the end of the table, away from the others.
  const std::vector<std::string_view> tools{"Data", "Data Tools"};
  // One level below the tools path, for the two commands about circles. The data.validation
  // command itself sits on the tools path, and its label ends in an ellipsis that this path
  // element does not have.
  const std::vector<std::string_view> validation_menu{"Data", "Data Tools", "Data Validation"};
  // Covers Group, Ungroup, Hide Detail, Show Detail, Auto Outline and Subtotal. data.showLevels is
  // left without a menu.
  const std::vector<std::string_view> outline{"Data", "Outline"};
  // Used by Clear Outline alone. "Ungroup" is thus both the last element of this path and the
  // label of the data.ungroup command on the outline path.
  const std::vector<std::string_view> ungroup_menu{"Data", "Outline", "Ungroup"};
  // Commands that change the workbook carry Recordable | Undoable. The two circle commands are
  // Recordable without Undoable, as their markers are transient in the UI, and data.validate has
  // no flags because it just answers whether an input would pass. The params texts are
  // descriptions: "?" marks an optional field and "|" separates choices. Nothing here checks them
  // against the handlers, so a change to a handler's parameters needs the same change in its text.
  // The level ranges differ on purpose: seven nested group levels give eight display states, hence
  // 1-7 for detail and 1-8 for data.showLevels.
  return built_commands({
      {.id = "data.sortAscending",
       .label = "Sort A to Z",
       .menu = sort_filter,
       .params = "{range?, column?: \"B\", filter?: bool}",
       .handler = sort_ascending,
       .flags = Recordable | Undoable},
      {.id = "data.sortDescending",
       .label = "Sort Z to A",
       .menu = sort_filter,
       .params = "{range?, column?, filter?: bool}",
       .handler = sort_descending,
       .flags = Recordable | Undoable},
      {.id = "data.sort",
       .label = "Sort\u2026",
       .menu = sort_filter,
       .params =
           "{range?, header?: bool, keys: [{column: \"B\", order: asc|desc, by?: values|cellColor|fontColor, "
           "customList?: [..] | 1-based saved-list index}], orientation?: rows|columns, matchCase?}",
       .handler = sort_command,
       .flags = Recordable | Undoable},
      {.id = "data.filter",
       .label = "Filter",
       .menu = sort_filter,
       .shortcut = "Ctrl+Shift+L",
       .params = "{range?} toggles AutoFilter on the current region",
       .handler = toggle_autofilter,
       .flags = Recordable | Undoable},
      {.id = "data.filterBy",
       .label = "Filter Column",
       .params =
           "{column: \"B\" (or 0-based offset), values?: [..], dates?: [{year, month?, day?, hour?, minute?, "
           "second?}], blanks?: bool, custom?: {op: \">\", value: \"10\", op2?, value2?, and?}, top?: "
           "{count, "
           "bottom?, percent?}, aboveAverage?: bool, clear?: bool}",
       .handler = filter_by_column,
       .flags = Recordable | Undoable},
      {.id = "data.clearFilter",
       .label = "Clear",
       .menu = sort_filter,
       .params = "{}",
       .handler = clear_autofilter,
       .flags = Recordable | Undoable},
      {.id = "data.reapply",
       .label = "Reapply",
       .menu = sort_filter,
       .params = "{}",
       .handler = reapply_autofilter,
       .flags = Recordable | Undoable},
      {.id = "data.removeDuplicates",
       .label = "Remove Duplicates",
       .menu = tools,
       .params = "{range?, columns?: [\"A\",\"C\"], header?: bool}",
       .handler = remove_duplicates,
       .flags = Recordable | Undoable},
      {.id = "data.textToColumns",
       .label = "Text to Columns",
       .menu = tools,
       .params = "{range?, sheet?, delimiters?: [\",\", \"\\t\", \" \", \";\"], other?: \"|\", fixedWidths?: "
                 "[5, 10], "
                 "treatConsecutive?: bool, textQualifier?: \"\\\"\", destination?: \"B1\"}",
       .handler = text_to_columns,
       .flags = Recordable | Undoable},
      {.id = "data.validation",
       .label = "Data Validation\u2026",
       .menu = tools,
       .params =
           "{range?, sheet?, type: any|whole|decimal|list|date|time|textLength|custom, operator?: "
           "between|notBetween|equal|notEqual|greater|less|greaterOrEqual|lessOrEqual, formula1, formula2?, "
           "ignoreBlank?, dropdown?, inputTitle?, inputMessage?, errorStyle?: stop|warning|information, "
           "errorTitle?, errorMessage?, clear?: bool}",
       .handler = set_validation,
       .flags = Recordable | Undoable},
      {.id = "data.validate",
       .label = "Check Value Against Validation",
       .params = "{cell?, input} \u2192 {ok, message?}",
       .handler = validate_entry},
      {.id = "data.circleInvalid",
       .label = "Circle Invalid Data",
       .menu = validation_menu,
       .params = "{} \u2192 invalid cells",
       .handler = circle_invalid,
       .flags = Recordable},
      {.id = "data.clearValidationCircles",
       .label = "Clear Validation Circles",
       .menu = validation_menu,
       .params = "{} \u2192 clear transient invalid-cell markers in the UI",
       .handler = clear_validation_circles,
       .flags = Recordable},
      {.id = "data.group",
       .label = "Group",
       .menu = outline,
       .shortcut = "Alt+Shift+Right",
       .shortcut_mac = "Cmd+Shift+K",
       .params =
           "{rows?: \"2:5\", cols?: \"B:C\", by?: rows|cols (the selection's rows or columns; a block of "
           "cells groups rows by default)}",
       .handler = group_outline,
       .flags = Recordable | Undoable},
      {.id = "data.ungroup",
       .label = "Ungroup",
       .menu = outline,
       .shortcut = "Alt+Shift+Left",
       .shortcut_mac = "Cmd+Shift+J",
       .params = "{rows?, cols?, by?: rows|cols}",
       .handler = ungroup_outline,
       .flags = Recordable | Undoable},
      {.id = "data.hideDetail",
       .label = "Hide Detail",
       .menu = outline,
       .params = "{rows?, cols?, by?, level?: 1-7} (the innermost group, or the one at `level`, holding the "
                 "lines or "
                 "summarised by them)",
       .handler = hide_outline_detail,
       .flags = Recordable | Undoable},
      {.id = "data.showDetail",
       .label = "Show Detail",
       .menu = outline,
       .params = "{rows?, cols?, by?, level?: 1-7}",
       .handler = show_outline_detail,
       .flags = Recordable | Undoable},
      {.id = "data.showLevels",
       .label = "Show Outline Levels",
       .params =
           "{rows?: 1-8, cols?: 1-8} (1 shows only the top-level summaries, as the outline's level buttons)",
       .handler = show_levels,
       .flags = Recordable | Undoable},
      {.id = "data.clearOutline",
       .label = "Clear Outline",
       .menu = ungroup_menu,
       .params = "{range?, sheet?}",
       .handler = clear_outline,
       .flags = Recordable | Undoable},
      {.id = "data.autoOutline",
       .label = "Auto Outline",
       .menu = outline,
       .params = "{range?, sheet?, by?: rows|cols} detects nested summary formulas adjacent to same-sheet "
                 "detail ranges",
       .handler = auto_outline,
       .flags = Recordable | Undoable},
      {.id = "data.subtotal",
       .label = "Subtotal",
       .menu = outline,
       .params = "{range?, groupBy: \"A\", function?: sum|count|average|max|min|product, columns: [\"C\"], "
                 "header?: true}",
       .handler = subtotal,
       .flags = Recordable | Undoable},
      {.id = "data.flashFill",
       .label = "Flash Fill",
       .menu = tools,
       .params = "{range?}",
       .handler = data_flash_fill,
       .flags = Recordable | Undoable},
  });
}

}  // namespace tabloom::engine
