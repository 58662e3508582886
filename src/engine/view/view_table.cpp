// The view module's command table: the View tab's show/hide options, zoom and
// frozen panes, and the Page Layout tab's page setup, sheet options, header
// and footer and themes.
#include <vector>

#include "engine/cmd/internal/module_tables.h"
#include "engine/registry.h"
#include "engine/view/internal/view_handlers.h"
#include "model/sheet.h"
#include "model/workbook.h"

namespace tabloom::engine {

namespace {

using core::json::JsonValue;

// Turns a member pointer into a command handler. Since `Field` is a template argument, each
// setting gets its own function with the plain (engine, params) signature that the table needs,
// and no per-setting data has to be stored. It accepts only plain bool members of Sheet: an
// optional or a bit-field cannot be named by this pointer type and would need a handler of its
// own.
template <bool model::Sheet::*Field>
ViewHandlerResult sheet_toggle(Engine& engine, const JsonValue& params) {
  // The explicit `bool&` return type matters. Without it the lambda would return a copy of the
  // flag, while toggle_sheet_setting needs a reference to write the new value through. The lambda
  // needs no capture because `Field` is a compile-time constant. For gridlines, a call with `on`
  // false stores false in show_gridlines and replies with `on` false; a second call without `on`
  // flips it back to true.
  return toggle_sheet_setting(engine, params, [](model::Sheet& sheet) -> bool& { return sheet.*Field; });
}

// The same scheme for flags that sit one level down, in the sheet's print settings. It is a
// separate template because a pointer to a PrintSettings member cannot be applied to a Sheet. The
// on-screen and printed versions of a setting are therefore independent: view.gridlines changes
// show_gridlines on the sheet, pageLayout.printGridlines changes gridlines in its print settings,
// and neither touches the other.
template <bool model::PrintSettings::*Field>
ViewHandlerResult print_toggle(Engine& engine, const JsonValue& params) {
  // Member access binds tighter than `.*`, so this reads as the sheet's `print` member first and
  // then the chosen flag inside it. The result is still a reference into the sheet being edited,
  // so the write lands in that sheet and not in a copy of its print settings.
  return toggle_sheet_setting(engine, params,
                              [](model::Sheet& sheet) -> bool& { return sheet.print.*Field; });
}

// For flags held once per workbook, such as the sheet tabs and the two scroll bars. Switching
// sheets does not change what these commands act on, whereas sheet_toggle and print_toggle follow
// the active sheet.
template <bool model::Workbook::*Field>
ViewHandlerResult workbook_toggle(Engine& engine, const JsonValue& params) {
  // This passes through toggle_workbook_setting, which hands the lambda the edit's workbook
  // directly instead of looking up a sheet. The `bool&` return type is again what lets the new
  // value reach the workbook.
  return toggle_workbook_setting(engine, params, [](model::Workbook& wb) -> bool& { return wb.*Field; });
}

}  // namespace

// Ids and parameter names here are also used by code: view_split dispatches view.freezePanes and
// view.unfreezePanes, and show_custom_view dispatches view.zoom with `percent`. Rename them
// together. The flags must agree with how a handler stores its result: the freeze and toggle
// handlers go through run_edit and carry Undoable, the zoom handlers bypass it and carry only
// Recordable, and the formula bar, an engine preference, sets no flags. Designated initializers
// must follow the order in which the fields are declared, so a new entry should keep the order
// used here; omitted fields take their defaults.
std::vector<CommandDescriptor> view_commands() {
  using enum CommandFlags;
  using M = std::vector<std::string_view>;
  // Shared by the four freeze commands, which all end in store_freeze and so overwrite one
  // another: Freeze Top Row after Freeze First Column leaves only the row frozen, since (1, 0)
  // replaces (0, 1). Unfreeze Panes gives the same result as Freeze Panes without a `cell` on a
  // frozen sheet. The path elements are string views, so they must refer to text that outlives the
  // table, as these literals do.
  const M freeze{"View", "Window", "Freeze Panes"};
  // The entries under this path do not share one kind of state: gridlines, headings and outline
  // symbols belong to the active sheet and are edits, while the formula bar belongs to the engine
  // and stays available through enabled_always. The commands for zeros, sheet tabs and scroll bars
  // set no menu path at all, so a Show command is not necessarily found under this group.
  const M show{"View", "Show"};
  // The 10 and 400 in the view.zoom parameter repeat the clamp in zoom_to, and Zoom to Selection
  // clamps to them once more, so a new range has to be changed in all three places. The view sizes
  // of Zoom to Selection are optional; their fallbacks of 1200 and 700 are in the handler and do
  // not show in the table.
  const M zoom{"View", "Zoom"};
  // The id prefix and the menu tab are independent. The right-to-left command has a `view.` id but
  // is listed here beside the printing toggles, and pageLayout.headerFooter is listed under
  // Insert. Do not derive one from the other. All three commands under this path act on the active
  // sheet, the first on a field of the sheet itself and the other two on its print settings.
  const M sheet_options{"Page Layout", "Sheet Options"};
  // Used by orientation, size, margins, print titles and breaks. Set Print Area sits one level
  // deeper and spells out its whole path, so the first two names there have to match these exactly
  // to stay in the same group. Changing the group's name here alone would split it in two.
  const M page_setup{"Page Layout", "Page Setup"};
  // Zoom changes only how the sheet is looked at: it is journaled but makes
  // no undo step, so a run of zooming never pushes real edits out of the
  // bounded undo history.
  return built_commands({
      {.id = "view.freezePanes",
       .label = "Freeze Panes",
       .menu = freeze,
       .param_specs = {{.name = "cell", .type = ParamType::Cell, .description = "e.g. \"B2\" (rows above and columns left of it freeze)"}},
       .handler = view_freeze_panes,
       .flags = Recordable | Undoable},
      {.id = "view.freezeTopRow",
       .label = "Freeze Top Row",
       .menu = freeze,
       .handler = view_freeze_top_row,
       .flags = Recordable | Undoable},
      {.id = "view.freezeFirstColumn",
       .label = "Freeze First Column",
       .menu = freeze,
       .handler = view_freeze_first_column,
       .flags = Recordable | Undoable},
      {.id = "view.unfreezePanes",
       .label = "Unfreeze Panes",
       .menu = freeze,
       .handler = view_unfreeze_panes,
       .flags = Recordable | Undoable},
      {.id = "view.gridlines",
       .label = "Gridlines",
       .menu = show,
       .param_specs = {{.name = "on", .type = ParamType::Boolean, .description = "on or off, also as text (default: the opposite of the current state)", .handler_checks = true}},
       .handler = sheet_toggle<&model::Sheet::show_gridlines>,
       .flags = Recordable | Undoable},
      {.id = "view.headings",
       .label = "Headings",
       .menu = show,
       .param_specs = {{.name = "on", .type = ParamType::Boolean, .description = "on or off, also as text (default: the opposite of the current state)", .handler_checks = true}},
       .handler = sheet_toggle<&model::Sheet::show_headings>,
       .flags = Recordable | Undoable},
      {.id = "view.showOutlineSymbols",
       .label = "Outline Symbols",
       .menu = show,
       .param_specs = {{.name = "on", .type = ParamType::Boolean, .description = "on or off, also as text (default: the opposite of the current state)", .handler_checks = true}},
       .handler = sheet_toggle<&model::Sheet::show_outline_symbols>,
       .flags = Recordable | Undoable},
      {.id = "view.showSheetTabs",
       .label = "Show Sheet Tabs",
       .notes = "(this workbook; toggles without `on`)",
       .param_specs = {{.name = "on", .type = ParamType::Boolean, .description = "on or off, also as text (default: the opposite of the current state)", .handler_checks = true}},
       .handler = workbook_toggle<&model::Workbook::show_sheet_tabs>,
       .flags = Recordable | Undoable},
      {.id = "view.showHorizontalScrollBar",
       .label = "Show Horizontal Scroll Bar",
       .notes = "(this workbook; toggles without `on`)",
       .param_specs = {{.name = "on", .type = ParamType::Boolean, .description = "on or off, also as text (default: the opposite of the current state)", .handler_checks = true}},
       .handler = workbook_toggle<&model::Workbook::show_horizontal_scroll>,
       .flags = Recordable | Undoable},
      {.id = "view.showVerticalScrollBar",
       .label = "Show Vertical Scroll Bar",
       .notes = "(this workbook; toggles without `on`)",
       .param_specs = {{.name = "on", .type = ParamType::Boolean, .description = "on or off, also as text (default: the opposite of the current state)", .handler_checks = true}},
       .handler = workbook_toggle<&model::Workbook::show_vertical_scroll>,
       .flags = Recordable | Undoable},
      {.id = "view.showZeros",
       .label = "Show Zeros",
       .param_specs = {{.name = "on", .type = ParamType::Boolean, .description = "on or off, also as text (default: the opposite of the current state)", .handler_checks = true}},
       .handler = sheet_toggle<&model::Sheet::show_zeros>,
       .flags = Recordable | Undoable},
      {.id = "view.rightToLeft",
       .label = "Sheet Right-to-Left",
       .menu = sheet_options,
       .param_specs = {{.name = "on", .type = ParamType::Boolean, .description = "on or off, also as text (default: the opposite of the current state)", .handler_checks = true}},
       .handler = sheet_toggle<&model::Sheet::right_to_left>,
       .flags = Recordable | Undoable},
      {.id = "view.zoom",
       .label = "Zoom",
       .menu = zoom,
       .param_specs = {{.name = "percent", .type = ParamType::Number, .min = 10, .max = 400, .description = "the zoom in percent, clamped to 10..400", .handler_checks = true}},
       .handler = view_zoom,
       .flags = Recordable},
      {.id = "view.zoom100",
       .label = "100%",
       .menu = zoom,
       .handler = view_zoom100,
       .flags = Recordable},
      {.id = "view.formulaBar",
       .label = "Formula Bar",
       .menu = show,
       .param_specs = {{.name = "on", .type = ParamType::Boolean}},
       .enabled = enabled_always,
       .handler = view_formula_bar},
      {.id = "view.zoomToSelection",
       .label = "Zoom to Selection",
       .menu = zoom,
       .param_specs = {{.name = "viewWidth", .type = ParamType::Number},
                       {.name = "viewHeight", .type = ParamType::Number}},
       .handler = view_zoom_to_selection,
       .flags = Recordable},
      {.id = "pageLayout.orientation",
       .label = "Orientation",
       .menu = page_setup,
       .param_specs = {{.name = "orientation", .type = ParamType::Choice, .required = true, .choices = {"portrait", "landscape"}, .description = "the paper's orientation"}},
       .handler = page_orientation,
       .flags = Recordable | Undoable},
      {.id = "pageLayout.size",
       .label = "Size",
       .menu = page_setup,
       .param_specs = {{.name = "paper", .type = ParamType::Text, .required = true, .description = "Letter, Legal, A4, A3, A5, Tabloid, Executive or another paper name"}},
       .handler = page_size,
       .flags = Recordable | Undoable},
      {.id = "pageLayout.margins",
       .label = "Margins",
       .menu = page_setup,
       .param_specs = {{.name = "preset", .type = ParamType::Choice, .choices = {"normal", "wide", "narrow"}, .description = "a set of margins: normal, wide or narrow"},
                       {.name = "left", .type = ParamType::Number, .min = 0, .description = "inches", .handler_checks = true},
                       {.name = "right", .type = ParamType::Number, .min = 0, .description = "inches", .handler_checks = true},
                       {.name = "top", .type = ParamType::Number, .min = 0, .description = "inches", .handler_checks = true},
                       {.name = "bottom", .type = ParamType::Number, .min = 0, .description = "inches", .handler_checks = true},
                       {.name = "header", .type = ParamType::Number, .min = 0, .description = "inches", .handler_checks = true},
                       {.name = "footer", .type = ParamType::Number, .min = 0, .description = "inches", .handler_checks = true}},
       .handler = page_margins,
       .flags = Recordable | Undoable},
      {.id = "pageLayout.printArea",
       .label = "Set Print Area",
       .menu = {"Page Layout", "Page Setup", "Print Area"},
       .param_specs = {range_param(),
                       cell_param(),
                       {.name = "clear", .type = ParamType::Boolean, .description = "remove the print area"}},
       .handler = page_print_area,
       .flags = Recordable | Undoable},
      {.id = "pageLayout.printTitles",
       .label = "Print Titles",
       .menu = page_setup,
       .param_specs = {{.name = "rows", .type = ParamType::Text, .description = "e.g. \"1:1\""},
                       {.name = "cols", .type = ParamType::Text, .description = "e.g. \"A:A\""}},
       .handler = page_print_titles,
       .flags = Recordable | Undoable},
      {.id = "pageLayout.scaleToFit",
       .label = "Scale to Fit",
       .menu = {"Page Layout", "Scale to Fit"},
       .param_specs = {{.name = "scale", .type = ParamType::Number, .description = "100"},
                       {.name = "width", .type = ParamType::Any, .description = "whole pages across; 0: automatic"},
                       {.name = "height", .type = ParamType::Any, .description = "whole pages down; 0: automatic"}},
       .handler = page_scale_to_fit,
       .flags = Recordable | Undoable},
      {.id = "pageLayout.printGridlines",
       .label = "Print Gridlines",
       .menu = sheet_options,
       .param_specs = {{.name = "on", .type = ParamType::Boolean, .description = "on or off, also as text (default: the opposite of the current state)", .handler_checks = true}},
       .handler = print_toggle<&model::PrintSettings::gridlines>,
       .flags = Recordable | Undoable},
      {.id = "pageLayout.printHeadings",
       .label = "Print Headings",
       .menu = sheet_options,
       .param_specs = {{.name = "on", .type = ParamType::Boolean, .description = "on or off, also as text (default: the opposite of the current state)", .handler_checks = true}},
       .handler = print_toggle<&model::PrintSettings::headings>,
       .flags = Recordable | Undoable},
      {.id = "pageLayout.breaks",
       .label = "Breaks",
       .menu = page_setup,
       .param_specs = {{.name = "insert", .type = ParamType::Boolean, .description = "break before the cell's row and column (also when no action is given)"},
                       {.name = "remove", .type = ParamType::Boolean, .description = "remove the breaks before the cell's row and column"},
                       {.name = "reset", .type = ParamType::Boolean, .description = "remove every manual break"},
                       cell_param()},
       .handler = page_breaks,
       .flags = Recordable | Undoable},
      {.id = "pageLayout.headerFooter",
       .label = "Header & Footer",
       .menu = {"Insert", "Text"},
       .notes = "\xE2\x86\x92 {header, footer, differentFirst, differentOddEven, firstHeader, firstFooter, evenHeader, evenFooter, truncated?}",
       .param_specs = {sheet_param(),
                       {.name = "header", .type = ParamType::Text, .description = "e.g. \"&C&P\""},
                       {.name = "footer", .type = ParamType::Text, .description = "e.g. \"&CPage &P of &N\""},
                       {.name = "differentFirst", .type = ParamType::Boolean, .description = "the first page has its own header and footer"},
                       {.name = "differentOddEven", .type = ParamType::Boolean, .description = "even pages have their own header and footer"},
                       {.name = "firstHeader", .type = ParamType::Text, .description = "the first page's header, in code form"},
                       {.name = "firstFooter", .type = ParamType::Text, .description = "the first page's footer, in code form"},
                       {.name = "evenHeader", .type = ParamType::Text, .description = "even pages' header, in code form"},
                       {.name = "evenFooter", .type = ParamType::Text, .description = "even pages' footer, in code form"},
                       {.name = "page", .type = ParamType::Choice, .choices = {"odd", "even", "first"}, .default_json = "\"odd\"", .description = "one-section form: the pages whose section changes", .handler_checks = true},
                       {.name = "part", .type = ParamType::Choice, .choices = {"header", "footer"}, .default_json = "\"header\"", .description = "one-section form: the header or the footer", .handler_checks = true},
                       {.name = "section", .type = ParamType::Choice, .choices = {"left", "center", "right"}, .description = "also centre", .handler_checks = true},
                       {.name = "text", .type = ParamType::Text, .description = "e.g. \"Page &[Page] of &[Pages]\""}},
       .handler = page_header_footer,
       .flags = Recordable | Undoable},
      {.id = "pageLayout.theme",
       .label = "Themes",
       .menu = {"Page Layout", "Themes"},
       .param_specs = {{.name = "name", .type = ParamType::Text, .required = true, .description = "a built-in theme (Loom, Slate, Meadow, Ember, Ocean, Orchid, Graphite; any letter case), or a new name with colors"},
                       {.name = "colors", .type = ParamType::Array, .description = "[12 hex]"},
                       {.name = "majorFont", .type = ParamType::Text},
                       {.name = "minorFont", .type = ParamType::Text}},
       .handler = page_theme,
       .flags = Recordable | Undoable},
  });
}

}  // namespace tabloom::engine
