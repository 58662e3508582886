// The view module's command table: the View tab's show/hide options, zoom and
// frozen panes, and the Page Layout tab's page setup, sheet options, header
// and footer and themes.
#include <vector>

#include "engine/registry.h"
#include "engine/view/internal/view_handlers.h"
#include "model/sheet.h"
#include "model/workbook.h"

namespace tabloom::engine {

namespace {

using core::json::JsonValue;

// Describes the View and Page Layout commands, and supplies small handler templates for the
// settings that are a single bool. Each template turns a pointer to a bool member into a handler
// of the usual shape, and passes the shared toggle helper a function that finds that bool. A new
// on/off setting therefore needs a model field and a table row, but no handler body. Settings with
// more than an on/off value use named handlers from the view module.
template <bool model::Sheet::*Field>
ViewHandlerResult sheet_toggle(Engine& engine, const JsonValue& params) {
  // The return type must be written out as a reference. Left to deduction, the lambda would return
  // a plain bool, a copy, and the helper could not change the sheet through it. Field is a
  // template argument, so the lambda needs no capture.
  return toggle_sheet_setting(engine, params, [](model::Sheet& sheet) -> bool& { return sheet.*Field; });
}

// Serves the printed gridlines and headings, which are stored apart from the ones shown on screen.
// Turning off view.gridlines changes Sheet::show_gridlines and leaves PrintSettings::gridlines as
// it was.
template <bool model::PrintSettings::*Field>
ViewHandlerResult print_toggle(Engine& engine, const JsonValue& params) {
  // Goes through the sheet helper, because print settings belong to a sheet. Member access binds
  // tighter than the pointer-to-member operator, so sheet.print is taken first and Field is then
  // applied to it, without parentheses.
  return toggle_sheet_setting(engine, params,
                              [](model::Sheet& sheet) -> bool& { return sheet.print.*Field; });
}

// For settings held once for the workbook, such as the sheet tabs and the two scroll bars, so the
// value is the same whichever sheet is active.
template <bool model::Workbook::*Field>
ViewHandlerResult workbook_toggle(Engine& engine, const JsonValue& params) {
  // Uses the workbook helper, since these fields do not exist on a sheet. The pointer's class in
  // the template line makes the compiler reject a Sheet field given here by mistake.
  return toggle_workbook_setting(engine, params, [](model::Workbook& wb) -> bool& { return wb.*Field; });
}

}  // namespace

// Lists the rows in groups: panes, on/off display settings, zoom, then page setup and themes.
// Handlers such as sheet_toggle<&model::Sheet::show_zeros> are separate functions made at compile
// time, so a row needs no extra data to say which field it switches. The formula bar row differs
// from the rest: it has no flags, so it is neither journaled nor undone, and it sets
// enabled_always as its enabled test.
std::vector<CommandDescriptor> view_commands() {
  using enum CommandFlags;
  using M = std::vector<std::string_view>;
  // Three levels deep, as the freeze choices open from one button. The three freezing rows and the
  // unfreezing row share it.
  const M freeze{"View", "Window", "Freeze Panes"};
  // Used by gridlines, headings, outline symbols and the formula bar. Sheet tabs, scroll bars and
  // zeros are also display switches, but their rows set no menu path.
  const M show{"View", "Show"};
  // Shared by the three zoom rows, which are Recordable without Undoable.
  const M zoom{"View", "Zoom"};
  // Groups right-to-left with the printed gridlines and headings, so one menu path covers rows
  // made from two different templates.
  const M sheet_options{"Page Layout", "Sheet Options"};
  // The print area row does not use this path; it writes its own with one more level, and its
  // first two names must stay equal to these.
  const M page_setup{"Page Layout", "Page Setup"};
  // The parameter text for toggles that act on a sheet, printed ones included. It views a literal,
  // so descriptors can hold it after this function has returned.
  constexpr std::string_view kOn = "{on?}";
  // Kept apart from kOn so that the text tells the caller the switch reaches the whole workbook.
  // It belongs with the workbook_toggle rows.
  constexpr std::string_view kWorkbookOn = "{on?} (this workbook; toggles without `on`)";
  // Zoom changes only how the sheet is looked at: it is journaled but makes
  // no undo step, so a run of zooming never pushes real edits out of the
  // bounded undo history.
  return built_commands({
      {.id = "view.freezePanes",
       .label = "Freeze Panes",
       .menu = freeze,
       .params = "{cell?: \"B2\" (rows above and columns left of it freeze)}",
       .handler = view_freeze_panes,
       .flags = Recordable | Undoable},
      {.id = "view.freezeTopRow",
       .label = "Freeze Top Row",
       .menu = freeze,
       .params = "{}",
       .handler = view_freeze_top_row,
       .flags = Recordable | Undoable},
      {.id = "view.freezeFirstColumn",
       .label = "Freeze First Column",
       .menu = freeze,
       .params = "{}",
       .handler = view_freeze_first_column,
       .flags = Recordable | Undoable},
      {.id = "view.unfreezePanes",
       .label = "Unfreeze Panes",
       .menu = freeze,
       .params = "{}",
       .handler = view_unfreeze_panes,
       .flags = Recordable | Undoable},
      {.id = "view.gridlines",
       .label = "Gridlines",
       .menu = show,
       .params = kOn,
       .handler = sheet_toggle<&model::Sheet::show_gridlines>,
       .flags = Recordable | Undoable},
      {.id = "view.headings",
       .label = "Headings",
       .menu = show,
       .params = kOn,
       .handler = sheet_toggle<&model::Sheet::show_headings>,
       .flags = Recordable | Undoable},
      {.id = "view.showOutlineSymbols",
       .label = "Outline Symbols",
       .menu = show,
       .params = kOn,
       .handler = sheet_toggle<&model::Sheet::show_outline_symbols>,
       .flags = Recordable | Undoable},
      {.id = "view.showSheetTabs",
       .label = "Show Sheet Tabs",
       .params = kWorkbookOn,
       .handler = workbook_toggle<&model::Workbook::show_sheet_tabs>,
       .flags = Recordable | Undoable},
      {.id = "view.showHorizontalScrollBar",
       .label = "Show Horizontal Scroll Bar",
       .params = kWorkbookOn,
       .handler = workbook_toggle<&model::Workbook::show_horizontal_scroll>,
       .flags = Recordable | Undoable},
      {.id = "view.showVerticalScrollBar",
       .label = "Show Vertical Scroll Bar",
       .params = kWorkbookOn,
       .handler = workbook_toggle<&model::Workbook::show_vertical_scroll>,
       .flags = Recordable | Undoable},
      {.id = "view.showZeros",
       .label = "Show Zeros",
       .params = kOn,
       .handler = sheet_toggle<&model::Sheet::show_zeros>,
       .flags = Recordable | Undoable},
      {.id = "view.rightToLeft",
       .label = "Sheet Right-to-Left",
       .menu = sheet_options,
       .params = kOn,
       .handler = sheet_toggle<&model::Sheet::right_to_left>,
       .flags = Recordable | Undoable},
      {.id = "view.zoom",
       .label = "Zoom",
       .menu = zoom,
       .params = "{percent: 10..400}",
       .handler = view_zoom,
       .flags = Recordable},
      {.id = "view.zoom100",
       .label = "100%",
       .menu = zoom,
       .params = "{}",
       .handler = view_zoom100,
       .flags = Recordable},
      {.id = "view.formulaBar",
       .label = "Formula Bar",
       .menu = show,
       .params = "{on?: bool}",
       .enabled = enabled_always,
       .handler = view_formula_bar},
      {.id = "view.zoomToSelection",
       .label = "Zoom to Selection",
       .menu = zoom,
       .params = "{viewWidth?, viewHeight?}",
       .handler = view_zoom_to_selection,
       .flags = Recordable},
      {.id = "pageLayout.orientation",
       .label = "Orientation",
       .menu = page_setup,
       .params = "{orientation: portrait|landscape}",
       .handler = page_orientation,
       .flags = Recordable | Undoable},
      {.id = "pageLayout.size",
       .label = "Size",
       .menu = page_setup,
       .params = "{paper: Letter|Legal|A4|A3|A5|Tabloid|Executive}",
       .handler = page_size,
       .flags = Recordable | Undoable},
      {.id = "pageLayout.margins",
       .label = "Margins",
       .menu = page_setup,
       .params = "{preset?: normal|wide|narrow, left?, right?, top?, bottom?, header?, footer? (inches)}",
       .handler = page_margins,
       .flags = Recordable | Undoable},
      {.id = "pageLayout.printArea",
       .label = "Set Print Area",
       .menu = {"Page Layout", "Page Setup", "Print Area"},
       .params = "{range?, cell?, clear?: bool}",
       .handler = page_print_area,
       .flags = Recordable | Undoable},
      {.id = "pageLayout.printTitles",
       .label = "Print Titles",
       .menu = page_setup,
       .params = "{rows?: \"1:1\", cols?: \"A:A\"}",
       .handler = page_print_titles,
       .flags = Recordable | Undoable},
      {.id = "pageLayout.scaleToFit",
       .label = "Scale to Fit",
       .menu = {"Page Layout", "Scale to Fit"},
       .params = "{scale?: 100, width?: pages, height?: pages}",
       .handler = page_scale_to_fit,
       .flags = Recordable | Undoable},
      {.id = "pageLayout.printGridlines",
       .label = "Print Gridlines",
       .menu = sheet_options,
       .params = kOn,
       .handler = print_toggle<&model::PrintSettings::gridlines>,
       .flags = Recordable | Undoable},
      {.id = "pageLayout.printHeadings",
       .label = "Print Headings",
       .menu = sheet_options,
       .params = kOn,
       .handler = print_toggle<&model::PrintSettings::headings>,
       .flags = Recordable | Undoable},
      {.id = "pageLayout.breaks",
       .label = "Breaks",
       .menu = page_setup,
       .params = "{insert?: bool, remove?: bool, reset?: bool, cell?}",
       .handler = page_breaks,
       .flags = Recordable | Undoable},
      {.id = "pageLayout.headerFooter",
       .label = "Header & Footer",
       .menu = {"Insert", "Text"},
       .params =
           "{sheet?, header?: \"&C&P\", footer?: \"&CPage &P of &N\", differentFirst?: bool, "
           "differentOddEven?: bool, firstHeader?, firstFooter?, evenHeader?, evenFooter?, page?: "
           "odd|even|first, part?: header|footer, section?: left|center|right, text?: \"Page &[Page] of "
           "&[Pages]\"} (whole texts, or one section when `part` or `section` is given; texts are cut to 255 "
           "characters and the cut ones listed in `truncated`) \u2192 {header, footer, differentFirst, "
           "differentOddEven, firstHeader, firstFooter, evenHeader, evenFooter, truncated?}",
       .handler = page_header_footer,
       .flags = Recordable | Undoable},
      {.id = "pageLayout.theme",
       .label = "Themes",
       .menu = {"Page Layout", "Themes"},
       .params =
           "{name: Loom|Slate|Meadow|Ember|Ocean|Orchid|Graphite, colors?: [12 hex], majorFont?, minorFont?}",
       .handler = page_theme,
       .flags = Recordable | Undoable},
  });
}

}  // namespace tabloom::engine
