// The action rows the ribbon's controls and drop-down entries add to the
// action table: the drop-down openers (pickers), the menu entries with
// their fixed parameters, and the controls no keytip reaches. Joined to the
// keytip and shortcut rows by `ui_actions()`; ids stay unique across both.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/document.h"
#include "engine/engine.h"
#include "gui/actions/internal/actions.h"
#include "gui/internal/ui_helpers.h"
#include "gui/internal/ui_state.h"
#include "model/sheet.h"
#include "model/table.h"

namespace tabloom::gui {

namespace {

using A = ActionKind;

// The active sheet of the active document, from which the sheet and table queries below start. It
// is null when no document is open, and the callers test for that, because ActionStates::refresh
// runs the queries over the whole action table whether or not there is a document. The pointer is
// not owned here and is used up within the query that asked for it.
const model::Sheet* ribbon_sheet(const ActionScene& scene) {
  const engine::Document* doc = scene.engine.active_document();
  // The document is tested before its workbook is reached, so with none open the result is null
  // and nothing is dereferenced. The workbook pointer itself is followed untested: an active
  // document has to hold one.
  return doc != nullptr ? doc->workbook->active() : nullptr;
}

// The table under the active cell, or null when the cell lies in none or there is no sheet. The
// active cell decides, not the extent of the selection: with the active cell at row 4, column 2
// the question is table_at(4, 2), and a table that the selection merely touches elsewhere is not
// seen. The active cell's position is part of ActionStates::Key, so moving from one table into
// another runs the table queries again.
const model::Table* ribbon_table(const ActionScene& scene) {
  const engine::Document* doc = scene.engine.active_document();
  const model::Sheet* s = ribbon_sheet(scene);
  // Testing the sheet covers the document as well: ribbon_sheet asks the same engine for the same
  // active document and gives null when there is none, so doc is dereferenced just where it is
  // known to be set. Taking the sheet from another source would break that link and call for a
  // test of doc itself.
  return s != nullptr ? s->table_at(doc->selection.active.row, doc->selection.active.col) : nullptr;
}

// The tick of the Formula Bar row. The preference is kept with the engine's settings, not in
// UiState, and is readable without a document. ActionStates::Key copies it as `formula_bar`, so
// the tick follows a change made without an engine command.
bool formula_bar_shown(const ActionScene& scene) { return scene.engine.prefs.formula_bar; }
// The tick of Dark Mode: how the interface is drawn now, not what the setting says. With the
// setting light and the desktop's theme dark, scene.dark can be true while scene.ui.dark is false.
// Both are in ActionStates::Key, because this query reads the one and the theme entries depend on
// the interface's own settings.
bool dark_visuals(const ActionScene& scene) { return scene.dark; }
// The tick of the Eraser row. The right-hand side is an optional that holds "eraser", so an ink
// mode without a value simply compares unequal and needs no test of its own. The ink mode has no
// field in ActionStates::Key; a change to it reaches the tick through the fields that are there,
// such as the count of engine commands run.
bool erasing_ink(const ActionScene& scene) { return scene.engine.ink_mode == std::optional<std::string>("eraser"); }
// The tick of the Animations row, read from the interface's settings. ActionStates::Key has a
// field for it, since the setting can change while the document, the selection and the command
// count stay as they were.
bool animations_on(const ActionScene& scene) { return scene.ui.animations; }
// The tick of Sheet Right-to-Left. The direction belongs to the sheet, so switching to another
// sheet of the same workbook can change the answer; without a document the row is unticked.
bool sheet_right_to_left(const ActionScene& scene) {
  const model::Sheet* s = ribbon_sheet(scene);
  return s != nullptr && s->right_to_left;
}

// One query for the table options that are plain bool members of model::Table. The member is a
// template argument because ActionQuery is a bare function pointer and cannot carry captured data:
// each instantiation, such as table_flag<&model::Table::header_row> for Header Row, is a function
// of its own with the required signature. A new option of this sort needs a bool member and a row
// that names it, and no further query.
template <bool model::Table::*Flag>
bool table_flag(const ActionScene& scene) {
  const model::Table* t = ribbon_table(scene);
  // Outside a table the answer is false, so the Table Design options show unticked there. The null
  // test must come first, since the member pointer is applied to t.
  return t != nullptr && t->*Flag;
}
// The filter buttons sit on the header row: without one they cannot change.
bool table_has_header(const ActionScene& scene) {
  const model::Table* t = ribbon_table(scene);
  // No table answers true, the opposite of table_flag, because this is an enabled query and not a
  // tick. The three cases: no table under the active cell gives true, a table with a header row
  // gives true, and a table without one gives false, which greys the Filter Button row.
  return t == nullptr || t->header_row;
}

// The View tab's pickers tick the value in force.
template <std::uint16_t Percent>
bool interface_scale_is(const ActionScene& scene) { return scene.ui.interface_scale == Percent; }
// The tick of one Cell Grid Size entry, with the percentage fixed at compile time. Each entry
// states its number three times, and they have to agree: "view.gridScale:125" sends
// {"percent":125} and is ticked by grid_scale_is<125>. With a mismatch the entry would set one
// size and show the tick for another. A size that has no entry, 130 for instance, leaves the whole
// menu unticked. The Interface Size entries follow the same pattern with interface_scale_is.
template <std::uint16_t Percent>
bool grid_scale_is(const ActionScene& scene) { return scene.ui.grid_scale == Percent; }
// The position in this array is the template argument of theme_mode_is: 0 is "system", 1 is
// "light", 2 is "dark". The rows pass these numbers literally, so reordering the names moves the
// ticks to the wrong entries without a compile error. The spellings must match both what
// theme_mode_name returns and the "mode" that the rows send.
constexpr std::string_view kThemeModes[] = {"system", "light", "dark"};
// Both sides are compared as text, since one of them is a string_view. The index is a template
// argument for the same reason as in table_flag, and the names are distinct, so at most one of the
// three theme entries is ticked at a time.
template <std::size_t Mode>
bool theme_mode_is(const ActionScene& scene) { return theme_mode_name(scene.ui) == kThemeModes[Mode]; }
// The interface languages in their own order. Ukrainian, like English, has
// no translation table: it shows the English texts and writes formulas in
// its own formula language.
constexpr std::string_view kLanguageCodes[] = {"en", "es", "zh", "ja", "ko", "ru", "pt", "de", "cs", "fr", "sr", "uk"};
// Code is a position in kLanguageCodes, not a language code: language_is<7> compares with "de",
// the entry that sends {"language":"de"}. A new language is best added at the end of the array,
// because inserting one in the middle shifts the later positions while the rows keep their old
// numbers. A setting whose text is not in the array ticks no entry. The comparison is exact, so
// "pt" matches and "pt-BR" would not.
template <std::size_t Code>
bool language_is(const ActionScene& scene) { return scene.ui.language == kLanguageCodes[Code]; }

// The base of the command rows; border_cmd builds on it, and the wrappers below adjust its result.
// It sets no enabled query, so ActionStates::refresh goes by the target: an interface command is
// enabled, an engine command is as available as the registry says. The id may equal the target, as
// in "chart.delete", or add a variant after a colon, as in "pageLayout.size:a4", which runs
// pageLayout.size with {"paper":"A4"}. Without a checked query the row never shows a tick.
UiAction cmd(std::string_view id, std::string_view target, std::string_view args, std::string_view label,
             std::optional<Icon> icon = std::nullopt, ActionQuery checked = nullptr) {
  // Designated initializers have to follow the order in which UiAction declares its members; a
  // field added out of order does not compile. Members left out keep their defaults: no keytips,
  // no shortcuts, an empty tooltip and acts_on Selection. The text members are views, so the
  // strings passed in must outlive the row; the table below passes literals, which last for the
  // whole run.
  return UiAction{.id = id, .kind = A::Command, .target = target, .args = args, .label = label, .icon = icon,
                  .checked = checked};
}
// A preset row of the Borders drop-down, `preset` its parameter.
UiAction border_cmd(std::string_view id, std::string_view target, std::string_view args, std::string_view label,
                    Icon icon) {
  // Unlike cmd, this takes an icon that is not optional, so a border row cannot be written without
  // one. Its args need a "preset" member, as in {"preset":"thickBottom"}, because that is where
  // the miniature's preset is read from. "More Borders…" opens a dialog and has no preset, so it
  // is built with dlg instead.
  UiAction a = cmd(id, target, args, label, icon);
  a.border_preset = true;
  return a;
}
// A Chart Design control: it acts on the selected chart.
UiAction on_chart(UiAction a) {
  // Marks the row after it is built, so the same wrapper serves commands and dialogs: Switch
  // Row/Column is a cmd and Select Data a dlg. The args do not name a chart; the mark is what
  // tells the ribbon to supply the selected one. The insert.chart rows are not wrapped, since they
  // work from the cell selection and have no chart to name yet.
  a.acts_on = ActsOn::SelectedChart;
  // Here and in the other wrappers the parameter is a private copy that is moved out on return, so
  // calls can be nested freely around cmd or dlg, and the order of nesting does not matter as long
  // as each wrapper sets a different member.
  return a;
}
// A row that opens a dialog or pane. The target is a view's name and the args are its opening
// parameters, so several rows can share one view: "dialog:formatCells:border" and
// "dialog:formatCells:number" both open formatCells, on the tabs "Border" and "Number". There is
// no checked parameter, so these rows have no tick.
UiAction dlg(std::string_view id, std::string_view target, std::string_view args, std::string_view label,
             std::optional<Icon> icon = std::nullopt) {
  // With no enabled query set, ActionStates::refresh enables the row when find_view knows the
  // target. A misspelt target therefore compiles and shows up as a row that stays greyed. The id
  // plays no part in that lookup; its "dialog:" or "pane:" prefix is not parsed here, and some
  // rows, such as "data.solver", have none.
  return UiAction{.id = id, .kind = A::Dialog, .target = target, .args = args, .label = label, .icon = icon};
}
// A menu entry reached by keytips of its own, which run it with its parameters.
UiAction with_keytips(UiAction a, std::vector<std::string_view> keytips) {
  // Replaces the list instead of adding to it, so a row with two sequences must get both in one
  // call. Each is the complete sequence from the first key: "HVV" for Paste Values, not just its
  // last letter. The views are kept, so these too must be literals. Moving the vector avoids a
  // second copy, as the parameter is not used again.
  a.keytips = std::move(keytips);
  return a;
}
// Sets the tooltip that cmd and dlg leave empty. It suits rows whose label does not say enough,
// such as Eraser with "Erase ink strokes". Like the label it is stored as a view of a literal.
UiAction with_tooltip(UiAction a, std::string_view tooltip) {
  a.tooltip = tooltip;
  return a;
}
// Changes how the control is announced, not what it does or when it is ticked. The state read out
// is still that of the checked query, so the wrapper belongs around a row that has one: Dark Mode
// passes dark_visuals to cmd before it is wrapped.
UiAction as_check_box(UiAction a) {
  a.reads_as_check_box = true;
  return a;
}
// A Developer command the program does not offer: shown greyed, saying so.
bool never(const ActionScene&) { return false; }
// A row that is visible but runs nothing, so it takes neither a target nor args. The label has to
// be given in full, because action_label has no command or dialog to fall back on for this kind
// and would show the bare id. To bring such an entry to life, replace the call with cmd or dlg
// under the same id, so that lookups by that id still find it.
UiAction unavailable(std::string_view id, std::string_view label, Icon icon) {
  // The `never` query is what greys the row. ActionStates::refresh starts from enabled and has no
  // branch for ActionKind::Unavailable, so without a query of its own the row would be offered as
  // if it worked. The tooltip is shared by the whole group.
  return UiAction{.id = id, .kind = A::Unavailable, .label = label, .icon = icon,
                  .tooltip = "This Developer command is not available yet.", .enabled = never};
}
// A drop-down opener. The target names the menu or gallery and need not match the id:
// "picker:pageLayout.margins" opens "pageLayout.marginsMenu". Pickers set no enabled query and
// ActionStates::refresh has no rule for them, so they stay enabled even without a document. The
// label must not be empty, since action_label looks up none for a picker and would show the id.
UiAction pick(std::string_view id, std::string_view target, std::string_view label, std::optional<Icon> icon) {
  // Keytips are not a parameter here. The Icons opener needs one, "NNS", and is therefore written
  // out as a plain initializer in the table, with the same members that this function sets.
  return UiAction{.id = id, .kind = A::Picker, .target = target, .label = label, .icon = icon};
}

}  // namespace

// Builds the rows anew on each call and hands them over by value; it keeps nothing between calls.
// The ids must differ from one another and from the rows they are joined with: find_ui_action
// keeps the first row of an id, so a later duplicate could not be found by its id. One command
// usually appears in many rows, told apart by the part after the colon, as with the paper sizes,
// the border presets and the chart types.
std::vector<UiAction> ribbon_action_rows() {
  using I = Icon;
  // A "\n" in a label is part of its translation key, so moving the break changes the key too. The
  // args are raw strings holding JSON, in which backslashes belong to the JSON: \\( in the dollar
  // format reaches the command as \(. The accounting formats use the delimiter R"x( because the
  // dollar format contains )" inside, which would end a plain raw string early. Variants can build
  // on one rule type: "Bottom 10%" is "top10" with rank 10 plus "bottom" and "percent", both true.
  std::vector<UiAction> rows = {
      // ---- drop-down openers
      pick("picker:home.conditionalFormatting", "home.conditionalFormatting", "Conditional\nFormatting",
           I::ConditionalFormatting),
      pick("picker:home.formatAsTable", "home.formatAsTable", "Format\nas Table", I::FormatAsTable),
      pick("picker:home.cellStyles", "home.cellStyles", "Cell\nStyles", I::CellStyles),
      pick("picker:home.insert", "home.insert", "Insert", I::InsertCells),
      pick("picker:home.delete", "home.delete", "Delete", I::DeleteCells),
      pick("picker:home.format", "home.format", "Format", I::FormatCells),
      pick("picker:home.fill", "home.fill", "Fill", I::FillDown),
      pick("picker:home.clear", "home.clear", "Clear", I::Clear),
      pick("picker:home.sortFilter", "home.sortFilter", "Sort &\nFilter", I::SortFilter),
      pick("picker:home.findSelect", "home.findSelect", "Find &\nSelect", I::FindSelect),
      pick("picker:insert.pictures", "insert.pictures", "Pictures", I::Picture),
      pick("picker:insert.shapes", "insert.shapes", "Shapes", I::Shapes),
      // Its keys open the gallery, where an icon is picked.
      {.id = "picker:insert.icons",
       .kind = A::Picker,
       .target = "insert.iconGallery",
       .label = "Icons",
       .icon = I::Icons,
       .keytips = {"NNS"}},
      pick("picker:insert.sparklines", "insert.sparklines", "Sparklines", I::Sparklines),
      pick("picker:draw.pens", "draw.pens", "Pens", I::Pen),
      pick("picker:draw.customPen", "draw.customPen", "Custom pen", I::Pen),
      pick("picker:draw.brush", "draw.brush", "Pen style", I::Pen),
      pick("picker:draw.penColor", "draw.penColor", "Color", I::Pen),
      pick("picker:draw.texture", "draw.texture", "Texture", I::Pen),
      dlg("dialog:drawTextureImport", "drawTextureImport", "{}", "Import texture\u2026", I::Picture),
      pick("picker:pageLayout.themes", "pageLayout.themes", "Themes", I::Theme),
      pick("picker:pageLayout.margins", "pageLayout.marginsMenu", "Margins", I::Margins),
      pick("picker:pageLayout.orientation", "pageLayout.orientationMenu", "Orientation", I::PageOrientation),
      pick("picker:pageLayout.size", "pageLayout.sizeMenu", "Size", I::PaperSize),
      pick("picker:pageLayout.printArea", "pageLayout.printAreaMenu", "Print\nArea", I::PrintArea),
      pick("picker:pageLayout.breaks", "pageLayout.breaksMenu", "Breaks", I::PageBreaks),
      pick("picker:formulas.recentlyUsed", "formulas.recentlyUsed", "Recently\nUsed", I::CurrentTime),
      pick("picker:formulas.calculationOptions", "formulas.calculationOptionsMenu", "Calculation\nOptions",
           I::Settings),
      pick("picker:data.validation", "data.validationMenu", "Data Validation", I::Validation),
      pick("picker:data.whatIf", "data.whatIf", "What-If\nAnalysis", I::Calculator),
      pick("picker:review.notes", "review.notes", "Notes", I::Note),
      pick("picker:view.freezePanes", "view.freezePanesMenu", "Freeze\nPanes", I::FreezePanes),
      pick("picker:view.theme", "view.themeMenu", "Theme", I::Theme),
      pick("picker:view.interfaceScale", "view.interfaceScaleMenu", "Interface Size", I::Zoom),
      pick("picker:view.gridScale", "view.gridScaleMenu", "Cell Grid Size", I::SheetGrid),
      pick("picker:app.language", "app.languageMenu", "Language", I::Book),
      pick("picker:table.styles", "table.styles", "Table\nStyles", I::FormatAsTable),
      pick("picker:chart.addElement", "chart.addElementMenu", "Add Chart\nElement", I::Chart),
      pick("picker:chart.changeType", "chart.changeTypeMenu", "Change\nChart Type", I::ChartType),

      // ---- Home menus
      with_keytips(cmd("edit.pasteSpecial:values", "edit.pasteSpecial", R"({"what":"values"})", "Paste Values"),
                   {"HVV"}),
      with_keytips(cmd("edit.pasteSpecial:formulas", "edit.pasteSpecial", R"({"what":"formulas"})", "Paste Formulas"),
                   {"HVF"}),
      with_keytips(cmd("edit.pasteSpecial:formats", "edit.pasteSpecial", R"({"what":"formats"})", "Paste Formatting"),
                   {"HVR"}),
      with_keytips(
          cmd("edit.pasteSpecial:transpose", "edit.pasteSpecial", R"({"what":"all","transpose":true})", "Transpose"),
          {"HVT"}),
      with_keytips(cmd("edit.pasteSpecial:link", "edit.pasteSpecial", R"({"what":"all","link":true})", "Paste Link"),
                   {"HVN"}),
      cmd("home.underline:single", "home.underline", R"({"style":"single"})", "Underline", I::Underline),
      cmd("home.underline:double", "home.underline", R"({"style":"double"})", "Double Underline", I::Underline),
      with_keytips(border_cmd("home.borders:all", "home.borders", R"({"preset":"all"})", "All Borders", I::AllBorders),
                   {"HBA"}),
      with_keytips(border_cmd("home.borders:thickOutside", "home.borders", R"({"preset":"thickOutside"})",
                       "Thick Outside Borders", I::ThickOutsideBorders),
                   {"HBT"}),
      with_keytips(border_cmd("home.borders:doubleBottom", "home.borders", R"({"preset":"doubleBottom"})",
                       "Bottom Double Border", I::BottomBorder),
                   {"HBB"}),
      with_keytips(border_cmd("home.borders:thickBottom", "home.borders", R"({"preset":"thickBottom"})",
                       "Thick Bottom Border", I::BottomBorder),
                   {"HBH"}),
      with_keytips(border_cmd("home.borders:topBottom", "home.borders", R"({"preset":"topBottom"})",
                       "Top and Bottom Border", I::BottomBorder),
                   {"HBD"}),
      with_keytips(border_cmd("home.borders:topThickBottom", "home.borders", R"({"preset":"topThickBottom"})",
                       "Top and Thick Bottom Border", I::BottomBorder),
                   {"HBC"}),
      with_keytips(border_cmd("home.borders:topDoubleBottom", "home.borders", R"({"preset":"topDoubleBottom"})",
                       "Top and Double Bottom Border", I::BottomBorder),
                   {"HBU"}),
      with_keytips(
          border_cmd("home.borders:inside", "home.borders", R"({"preset":"inside"})", "Inside Borders", I::AllBorders),
          {"HBE"}),
      with_keytips(dlg("dialog:formatCells:border", "formatCells", R"({"tab":"Border"})", "More Borders…"), {"HBM"}),
      dlg("dialog:formatCells:alignment", "formatCells", R"({"tab":"Alignment"})", "Format Cell Alignment…"),
      dlg("dialog:formatCells:number", "formatCells", R"({"tab":"Number"})", "More Accounting Formats…"),
      cmd("home.orientation:counterclockwise", "home.orientation", R"({"angle":"counterclockwise"})",
          "Angle Counterclockwise"),
      cmd("home.orientation:clockwise", "home.orientation", R"({"angle":"clockwise"})", "Angle Clockwise"),
      cmd("home.orientation:vertical", "home.orientation", R"({"angle":"vertical"})", "Vertical Text"),
      cmd("home.orientation:up", "home.orientation", R"({"angle":"up"})", "Rotate Text Up"),
      cmd("home.orientation:down", "home.orientation", R"({"angle":"down"})", "Rotate Text Down"),
      cmd("home.orientation:horizontal", "home.orientation", R"({"angle":0})", "Horizontal"),
      cmd("home.numberFormat:accountingUs", "home.numberFormat",
          R"x({"code":"_(\"$\"* #,##0.00_);_(\"$\"* \\(#,##0.00\\);_(\"$\"* \"-\"??_);_(@_)"})x",
          "$ English (United States)"),
      cmd("home.numberFormat:accountingUk", "home.numberFormat",
          R"x({"code":"_-[$£-809]* #,##0.00_-;-[$£-809]* #,##0.00_-;_-[$£-809]* \"-\"??_-;_-@_-"})x",
          "£ English (United Kingdom)"),
      cmd("home.numberFormat:accountingEuro", "home.numberFormat",
          R"x({"code":"_-[$€-x-euro2] * #,##0.00_-;-[$€-x-euro2] * #,##0.00_-;_-[$€-x-euro2] * \"-\"??_-;_-@_-"})x",
          "€ Euro"),
      cmd("home.numberFormat:accountingYen", "home.numberFormat",
          R"x({"code":"_-[$¥-411]* #,##0_-;-[$¥-411]* #,##0_-;_-[$¥-411]* \"-\"_-;_-@_-"})x", "¥ Japanese"),
      dlg("dialog:cfQuick:greater", "cfQuick", R"({"type":"cellIs","operator":"greater","title":"Greater Than"})",
          "Greater Than\u2026"),
      dlg("dialog:cfQuick:less", "cfQuick", R"({"type":"cellIs","operator":"less","title":"Less Than"})",
          "Less Than\u2026"),
      dlg("dialog:cfQuick:between", "cfQuick", R"({"type":"cellIs","operator":"between","title":"Between"})",
          "Between\u2026"),
      dlg("dialog:cfQuick:equal", "cfQuick", R"({"type":"cellIs","operator":"equal","title":"Equal To"})",
          "Equal To\u2026"),
      dlg("dialog:cfQuick:containsText", "cfQuick", R"({"type":"containsText","title":"Text that Contains"})",
          "Text that Contains\u2026"),
      dlg("dialog:cfQuick:timePeriod", "cfQuick", R"({"type":"timePeriod","title":"A Date Occurring"})",
          "A Date Occurring\u2026"),
      dlg("dialog:newFormattingRule", "newFormattingRule", R"({"type":"expression"})", "New Rule\u2026"),
      cmd("home.conditionalFormat:duplicate", "home.conditionalFormat", R"({"rule":{"type":"duplicate"}})",
          "Duplicate Values"),
      cmd("home.conditionalFormat:top10", "home.conditionalFormat", R"({"rule":{"type":"top10","rank":10}})",
          "Top 10 Items"),
      cmd("home.conditionalFormat:top10Percent", "home.conditionalFormat",
          R"({"rule":{"type":"top10","rank":10,"percent":true}})", "Top 10%"),
      cmd("home.conditionalFormat:bottom10", "home.conditionalFormat",
          R"({"rule":{"type":"top10","rank":10,"bottom":true}})", "Bottom 10 Items"),
      cmd("home.conditionalFormat:bottom10Percent", "home.conditionalFormat",
          R"({"rule":{"type":"top10","rank":10,"bottom":true,"percent":true}})", "Bottom 10%"),
      cmd("home.conditionalFormat:aboveAverage", "home.conditionalFormat", R"({"rule":{"type":"aboveAverage"}})",
          "Above Average"),
      cmd("home.conditionalFormat:belowAverage", "home.conditionalFormat",
          R"({"rule":{"type":"aboveAverage","below":true}})", "Below Average"),
      cmd("home.conditionalFormat:barBlue", "home.conditionalFormat",
          R"({"rule":{"type":"dataBar","color":"#638EC6"}})", "Blue Data Bar"),
      cmd("home.conditionalFormat:barGreen", "home.conditionalFormat",
          R"({"rule":{"type":"dataBar","color":"#63BE7B"}})", "Green Data Bar"),
      cmd("home.conditionalFormat:barRed", "home.conditionalFormat",
          R"({"rule":{"type":"dataBar","color":"#F8696B"}})", "Red Data Bar"),
      cmd("home.conditionalFormat:barOrange", "home.conditionalFormat",
          R"({"rule":{"type":"dataBar","color":"#FFB628"}})", "Orange Data Bar"),
      cmd("home.conditionalFormat:barLightBlue", "home.conditionalFormat",
          R"({"rule":{"type":"dataBar","color":"#008AEF"}})", "Light Blue Data Bar"),
      cmd("home.conditionalFormat:barPurple", "home.conditionalFormat",
          R"({"rule":{"type":"dataBar","color":"#D6007B"}})", "Purple Data Bar"),
      cmd("home.conditionalFormat:scaleGreenYellowRed", "home.conditionalFormat",
          R"({"rule":{"type":"colorScale","colors":["#63BE7B","#FFEB84","#F8696B"]}})", "Green - Yellow - Red"),
      cmd("home.conditionalFormat:scaleRedYellowGreen", "home.conditionalFormat",
          R"({"rule":{"type":"colorScale","colors":["#F8696B","#FFEB84","#63BE7B"]}})", "Red - Yellow - Green"),
      cmd("home.conditionalFormat:scaleGreenWhiteRed", "home.conditionalFormat",
          R"({"rule":{"type":"colorScale","colors":["#63BE7B","#FCFCFF","#F8696B"]}})", "Green - White - Red"),
      cmd("home.conditionalFormat:scaleBlueWhiteRed", "home.conditionalFormat",
          R"({"rule":{"type":"colorScale","colors":["#5A8AC6","#FCFCFF","#F8696B"]}})", "Blue - White - Red"),
      cmd("home.conditionalFormat:scaleWhiteGreen", "home.conditionalFormat",
          R"({"rule":{"type":"colorScale","colors":["#FCFCFF","#63BE7B"]}})", "White - Green"),
      cmd("home.conditionalFormat:scaleWhiteRed", "home.conditionalFormat",
          R"({"rule":{"type":"colorScale","colors":["#FCFCFF","#F8696B"]}})", "White - Red"),
      cmd("home.conditionalFormat:arrows3", "home.conditionalFormat", R"({"rule":{"type":"iconSet","set":"3Arrows"}})",
          "3 Arrows"),
      cmd("home.conditionalFormat:trafficLights3", "home.conditionalFormat",
          R"({"rule":{"type":"iconSet","set":"3TrafficLights1"}})", "3 Traffic Lights"),
      cmd("home.conditionalFormat:symbols3", "home.conditionalFormat",
          R"({"rule":{"type":"iconSet","set":"3Symbols"}})", "3 Symbols"),
      cmd("home.conditionalFormat:ratings4", "home.conditionalFormat",
          R"({"rule":{"type":"iconSet","set":"4Rating"}})", "4 Ratings"),
      cmd("home.conditionalFormat:arrows5", "home.conditionalFormat", R"({"rule":{"type":"iconSet","set":"5Arrows"}})",
          "5 Arrows"),
      cmd("home.conditionalFormat:quarters5", "home.conditionalFormat",
          R"({"rule":{"type":"iconSet","set":"5Quarters"}})", "5 Quarters"),
      cmd("home.clearRules:sheet", "home.clearRules", R"({"sheet":true})", "Clear Rules from Entire Sheet"),
      dlg("dialog:manageRules", "manageRules", "{}", "Manage Rules…"),
      cmd("formulas.autoSum:sum", "formulas.autoSum", R"({"function":"SUM"})", "Sum"),
      cmd("formulas.autoSum:average", "formulas.autoSum", R"({"function":"AVERAGE"})", "Average"),
      cmd("formulas.autoSum:count", "formulas.autoSum", R"({"function":"COUNT"})", "Count Numbers"),
      cmd("formulas.autoSum:max", "formulas.autoSum", R"({"function":"MAX"})", "Max"),
      cmd("formulas.autoSum:min", "formulas.autoSum", R"({"function":"MIN"})", "Min"),
      cmd("edit.goToSpecial:formulas", "edit.goToSpecial", R"({"kind":"formulas"})", "Formulas"),
      cmd("edit.goToSpecial:notes", "edit.goToSpecial", R"({"kind":"comments"})", "Notes"),
      cmd("edit.goToSpecial:conditionalFormats", "edit.goToSpecial", R"({"kind":"conditionalFormats"})",
          "Conditional Formatting"),
      cmd("edit.goToSpecial:constants", "edit.goToSpecial", R"({"kind":"constants"})", "Constants"),
      cmd("edit.goToSpecial:dataValidation", "edit.goToSpecial", R"({"kind":"dataValidation"})", "Data Validation"),

      // ---- Insert
      dlg("insert.picture:cell", "insertPicture", R"({"placement":"cell"})", "Place in Cell", I::Picture),
      dlg("insert.picture:overCells", "insertPicture", R"({"placement":"overCells"})", "Place over Cells", I::Picture),
      cmd("insert.shape:rectangle", "insert.shape", R"({"kind":"rectangle"})", "Rectangle"),
      cmd("insert.shape:roundedRectangle", "insert.shape", R"({"kind":"roundedRectangle"})", "Rounded Rectangle"),
      cmd("insert.shape:ellipse", "insert.shape", R"({"kind":"ellipse"})", "Oval"),
      cmd("insert.shape:triangle", "insert.shape", R"({"kind":"triangle"})", "Triangle"),
      cmd("insert.shape:line", "insert.shape", R"({"kind":"line"})", "Line"),
      cmd("insert.shape:arrow", "insert.shape", R"({"kind":"arrow"})", "Arrow"),
      cmd("insert.shape:textBox", "insert.shape", R"({"kind":"textBox"})", "Text Box"),
      dlg("dialog:sparkline:line", "sparkline", R"({"type":"line"})", "Line", I::Sparklines),
      dlg("dialog:sparkline:column", "sparkline", R"({"type":"column"})", "Column", I::Sparklines),
      dlg("dialog:sparkline:winLoss", "sparkline", R"({"type":"winLoss"})", "Win/Loss", I::Sparklines),
      cmd("insert.chart:column", "insert.chart", R"({"type":"column","subtype":""})", "Clustered Column", I::Chart),
      cmd("insert.chart:columnStacked", "insert.chart", R"({"type":"column","subtype":"stacked"})", "Stacked Column",
          I::Chart),
      cmd("insert.chart:columnStacked100", "insert.chart", R"({"type":"column","subtype":"stacked100"})",
          "100% Stacked Column", I::Chart),
      cmd("insert.chart:bar", "insert.chart", R"({"type":"bar","subtype":""})", "Clustered Bar", I::Chart),
      cmd("insert.chart:barStacked", "insert.chart", R"({"type":"bar","subtype":"stacked"})", "Stacked Bar", I::Chart),
      cmd("insert.chart:line", "insert.chart", R"({"type":"line","subtype":""})", "Line", I::LineChart),
      cmd("insert.chart:lineMarkers", "insert.chart", R"({"type":"line","subtype":"markers"})", "Line with Markers",
          I::LineChart),
      cmd("insert.chart:lineStacked", "insert.chart", R"({"type":"line","subtype":"stacked"})", "Stacked Line",
          I::LineChart),
      cmd("insert.chart:area", "insert.chart", R"({"type":"area","subtype":""})", "Area", I::LineChart),
      cmd("insert.chart:areaStacked", "insert.chart", R"({"type":"area","subtype":"stacked"})", "Stacked Area",
          I::LineChart),
      cmd("insert.chart:pie", "insert.chart", R"({"type":"pie","subtype":""})", "Pie", I::PieChart),
      cmd("insert.chart:doughnut", "insert.chart", R"({"type":"doughnut","subtype":""})", "Doughnut", I::PieChart),
      cmd("insert.chart:scatter", "insert.chart", R"({"type":"scatter","subtype":""})", "Scatter", I::Scatter),
      cmd("insert.chart:scatterLines", "insert.chart", R"({"type":"scatter","subtype":"lines"})", "Scatter with Lines",
          I::Scatter),
      cmd("insert.chart:bubble", "insert.chart", R"({"type":"bubble","subtype":""})", "Bubble", I::Scatter),
      cmd("insert.chart:histogram", "insert.chart", R"({"type":"histogram","subtype":""})", "Histogram", I::Chart),
      cmd("insert.chart:boxWhisker", "insert.chart", R"({"type":"boxWhisker","subtype":""})", "Box & Whisker",
          I::Chart),
      cmd("insert.chart:treemap", "insert.chart", R"({"type":"treemap","subtype":""})", "Treemap", I::Chart),
      cmd("insert.chart:sunburst", "insert.chart", R"({"type":"sunburst","subtype":""})", "Sunburst", I::PieChart),
      cmd("insert.chart:waterfall", "insert.chart", R"({"type":"waterfall","subtype":""})", "Waterfall", I::Chart),
      cmd("insert.chart:funnel", "insert.chart", R"({"type":"funnel","subtype":""})", "Funnel", I::Chart),
      cmd("insert.chart:radar", "insert.chart", R"({"type":"radar","subtype":""})", "Radar", I::Chart),
      cmd("insert.chart:stock", "insert.chart", R"({"type":"stock","subtype":""})", "Stock", I::LineChart),
      cmd("insert.chart:combo", "insert.chart", R"({"type":"combo","subtype":""})", "Combo", I::Chart),

      // ---- Draw
      with_tooltip(cmd("draw.lasso", "draw.lasso", "{}", "Select\nObjects", I::Pen), "Select and move ink and shapes"),
      with_tooltip(cmd("draw.eraser", "draw.eraser", "{}", "Eraser", I::Clear, erasing_ink), "Erase ink strokes"),
      with_tooltip(cmd("draw.inkToShape", "draw.inkToShape", "{}", "Ink to\nShape", I::Shapes),
                   "Convert the last ink stroke to a shape"),

      // ---- Page Layout
      // The built-in themes, each shown with its accents.
      cmd("pageLayout.theme:Loom", "pageLayout.theme", R"({"name":"Loom"})", "Loom"),
      cmd("pageLayout.theme:Slate", "pageLayout.theme", R"({"name":"Slate"})", "Slate"),
      cmd("pageLayout.theme:Meadow", "pageLayout.theme", R"({"name":"Meadow"})", "Meadow"),
      cmd("pageLayout.theme:Ember", "pageLayout.theme", R"({"name":"Ember"})", "Ember"),
      cmd("pageLayout.theme:Ocean", "pageLayout.theme", R"({"name":"Ocean"})", "Ocean"),
      cmd("pageLayout.theme:Orchid", "pageLayout.theme", R"({"name":"Orchid"})", "Orchid"),
      cmd("pageLayout.theme:Graphite", "pageLayout.theme", R"({"name":"Graphite"})", "Graphite"),
      cmd("pageLayout.margins:normal", "pageLayout.margins", R"({"preset":"normal"})", "Normal"),
      cmd("pageLayout.margins:wide", "pageLayout.margins", R"({"preset":"wide"})", "Wide"),
      cmd("pageLayout.margins:narrow", "pageLayout.margins", R"({"preset":"narrow"})", "Narrow"),
      cmd("pageLayout.orientation:portrait", "pageLayout.orientation", R"({"orientation":"portrait"})", "Portrait"),
      cmd("pageLayout.orientation:landscape", "pageLayout.orientation", R"({"orientation":"landscape"})",
          "Landscape"),
      cmd("pageLayout.size:letter", "pageLayout.size", R"({"paper":"Letter"})", "Letter"),
      cmd("pageLayout.size:legal", "pageLayout.size", R"({"paper":"Legal"})", "Legal"),
      cmd("pageLayout.size:tabloid", "pageLayout.size", R"({"paper":"Tabloid"})", "Tabloid"),
      cmd("pageLayout.size:executive", "pageLayout.size", R"({"paper":"Executive"})", "Executive"),
      cmd("pageLayout.size:a3", "pageLayout.size", R"({"paper":"A3"})", "A3"),
      cmd("pageLayout.size:a4", "pageLayout.size", R"({"paper":"A4"})", "A4"),
      cmd("pageLayout.size:a5", "pageLayout.size", R"({"paper":"A5"})", "A5"),
      cmd("pageLayout.printArea:clear", "pageLayout.printArea", R"({"clear":true})", "Clear Print Area"),
      // What Background runs while the sheet has one.
      cmd("pageLayout.background:clear", "pageLayout.background", R"({"clear":true})", "Delete Background"),
      cmd("pageLayout.breaks:insert", "pageLayout.breaks", R"({"insert":true})", "Insert Page Break"),
      cmd("pageLayout.breaks:remove", "pageLayout.breaks", R"({"remove":true})", "Remove Page Break"),
      cmd("pageLayout.breaks:reset", "pageLayout.breaks", R"({"reset":true})", "Reset All Page Breaks"),
      cmd("view.rightToLeft", "view.rightToLeft", "{}", "Sheet\nRight-to-Left", I::RightToLeft, sheet_right_to_left),

      // ---- Formulas
      cmd("formulas.calculationOptions:automatic", "formulas.calculationOptions", R"({"mode":"automatic"})",
          "Automatic"),
      cmd("formulas.calculationOptions:automaticExceptTables", "formulas.calculationOptions",
          R"({"mode":"automaticExceptTables"})", "Automatic Except for Data Tables"),
      cmd("formulas.calculationOptions:manual", "formulas.calculationOptions", R"({"mode":"manual"})", "Manual"),

      // ---- Data
      dlg("dialog:dataValidation", "dataValidation", "{}", "Data Validation…", I::Validation),
      cmd("data.validation:clear", "data.validation", R"({"clear":true})", "Clear Validation"),
      dlg("data.analysisToolPak", "analysisToolPak", "{}", "Data\nAnalysis", I::Chart),
      dlg("data.solver", "solver", "{}", "Solver", I::Calculator),

      // ---- Review
      cmd("review.showNote", "review.showNote", "{}", "Show/Hide Note"),
      cmd("review.showAllNotes", "review.showAllNotes", "{}", "Show All Notes"),
      cmd("review.convertToComments", "review.convertToComments", "{}", "Convert to Comments"),
      dlg("dialog:unprotectSheet", "unprotectSheet", "{}", "Unprotect\nSheet", I::Lock),
      dlg("review.allowEditRanges", "allowEditRanges", "{}", "Allow Edit\nRanges", I::Pen),

      // ---- View
      cmd("view.zoom:100", "view.zoom", R"({"percent":100})", "100%", I::ZoomHundred),
      cmd("view.unfreezePanes", "view.unfreezePanes", "{}", "Unfreeze Panes"),
      cmd("view.formulaBar", "view.formulaBar", "{}", "Formula Bar", std::nullopt, formula_bar_shown),
      as_check_box(cmd("view.darkMode", "view.darkMode", "{}", "Dark Mode", I::DarkMode, dark_visuals)),
      with_tooltip(cmd("view.animations", "view.animations", "{}", "Animations", std::nullopt, animations_on),
                   "Glide the selection outline to the cell you move to instead of jumping there"),
      cmd("view.theme:system", "view.theme", R"({"mode":"system"})", "System", std::nullopt, theme_mode_is<0>),
      cmd("view.theme:light", "view.theme", R"({"mode":"light"})", "Light", std::nullopt, theme_mode_is<1>),
      cmd("view.theme:dark", "view.theme", R"({"mode":"dark"})", "Dark", std::nullopt, theme_mode_is<2>),
      cmd("view.interfaceScale:75", "view.interfaceScale", R"({"percent":75})", "75%", std::nullopt, interface_scale_is<75>),
      cmd("view.interfaceScale:90", "view.interfaceScale", R"({"percent":90})", "90%", std::nullopt, interface_scale_is<90>),
      // 100 % is the size the display asks for.
      cmd("view.interfaceScale:100", "view.interfaceScale", R"({"percent":100})", "Auto", std::nullopt, interface_scale_is<100>),
      cmd("view.interfaceScale:110", "view.interfaceScale", R"({"percent":110})", "110%", std::nullopt, interface_scale_is<110>),
      cmd("view.interfaceScale:125", "view.interfaceScale", R"({"percent":125})", "125%", std::nullopt, interface_scale_is<125>),
      cmd("view.interfaceScale:150", "view.interfaceScale", R"({"percent":150})", "150%", std::nullopt, interface_scale_is<150>),
      cmd("view.interfaceScale:175", "view.interfaceScale", R"({"percent":175})", "175%", std::nullopt, interface_scale_is<175>),
      cmd("view.interfaceScale:200", "view.interfaceScale", R"({"percent":200})", "200%", std::nullopt, interface_scale_is<200>),
      cmd("view.gridScale:75", "view.gridScale", R"({"percent":75})", "75%", std::nullopt, grid_scale_is<75>),
      cmd("view.gridScale:90", "view.gridScale", R"({"percent":90})", "90%", std::nullopt, grid_scale_is<90>),
      cmd("view.gridScale:100", "view.gridScale", R"({"percent":100})", "100%", std::nullopt, grid_scale_is<100>),
      cmd("view.gridScale:110", "view.gridScale", R"({"percent":110})", "110%", std::nullopt, grid_scale_is<110>),
      cmd("view.gridScale:125", "view.gridScale", R"({"percent":125})", "125%", std::nullopt, grid_scale_is<125>),
      cmd("view.gridScale:150", "view.gridScale", R"({"percent":150})", "150%", std::nullopt, grid_scale_is<150>),
      cmd("view.gridScale:175", "view.gridScale", R"({"percent":175})", "175%", std::nullopt, grid_scale_is<175>),
      cmd("view.gridScale:200", "view.gridScale", R"({"percent":200})", "200%", std::nullopt, grid_scale_is<200>),
      cmd("app.language:en", "app.language.set", R"({"language":"en"})", "English", std::nullopt, language_is<0>),
      cmd("app.language:es", "app.language.set", R"({"language":"es"})", "Español", std::nullopt, language_is<1>),
      cmd("app.language:zh", "app.language.set", R"({"language":"zh"})", "简体中文", std::nullopt, language_is<2>),
      cmd("app.language:ja", "app.language.set", R"({"language":"ja"})", "日本語", std::nullopt, language_is<3>),
      cmd("app.language:ko", "app.language.set", R"({"language":"ko"})", "한국어", std::nullopt, language_is<4>),
      cmd("app.language:ru", "app.language.set", R"({"language":"ru"})", "Русский", std::nullopt, language_is<5>),
      cmd("app.language:pt", "app.language.set", R"({"language":"pt"})", "Português (Brasil)", std::nullopt,
          language_is<6>),
      cmd("app.language:de", "app.language.set", R"({"language":"de"})", "Deutsch", std::nullopt, language_is<7>),
      cmd("app.language:cs", "app.language.set", R"({"language":"cs"})", "Čeština", std::nullopt, language_is<8>),
      cmd("app.language:fr", "app.language.set", R"({"language":"fr"})", "Français", std::nullopt, language_is<9>),
      cmd("app.language:sr", "app.language.set", R"({"language":"sr"})", "Srpski", std::nullopt, language_is<10>),
      cmd("app.language:uk", "app.language.set", R"({"language":"uk"})", "Українська", std::nullopt,
          language_is<11>),

      // ---- Automate and Developer
      dlg("dialog:commandSearch", "commandSearch", "{}", "Command\nPalette", I::Search),
      dlg("dialog:agents", "agents", "{}", "Agent\nControl", I::Settings),
      dlg("dialog:journal", "journal", "{}", "Action\nJournal", I::Book),
      with_tooltip(dlg("dialog:about", "about", "{}", "About\nYXO Sheets", I::Info),
                   "Version, contributors and the AI models that helped"),
      cmd("automate.vbaSource", "automate.vbaSource", "{}", "Visual Basic", I::VisualBasic),
      // Recording starts, and trust is given, only in the Macros dialog,
      // where the person sees the recorder and answers the trust prompt.
      unavailable("developer.recordMacro", "Record Macro", I::RecordMacro),
      unavailable("developer.macroSecurity", "Macro Security", I::Lock),
      unavailable("developer.useRelativeReferences", "Use Relative References", I::Trace),
      unavailable("developer.addIns", "Add-ins", I::Plus),
      unavailable("developer.workbookAddIns", "Workbook Add-ins", I::Plus),
      unavailable("developer.comAddIns", "COM Add-ins", I::Plus),
      unavailable("developer.designMode", "Design Mode", I::Settings),
      unavailable("developer.properties", "Properties", I::Settings),
      unavailable("developer.viewCode", "View Code", I::Macros),
      unavailable("developer.runDialog", "Run Dialog", I::Macros),
      unavailable("developer.xmlSource", "Source", I::Table),
      unavailable("developer.mapProperties", "Map Properties", I::Settings),
      unavailable("developer.expansionPacks", "Expansion Packs", I::Plus),
      unavailable("developer.refreshData", "Refresh Data", I::Redo),
      unavailable("developer.import", "Import", I::Folder),
      unavailable("developer.export", "Export", I::Folder),

      // ---- Table Design
      cmd("table.rename", "table.rename", "{}", "Table Name"),
      cmd("table.removeDuplicates", "table.removeDuplicates", "{}", "Remove\nDuplicates", I::RemoveDuplicates),
      cmd("table.convertToRange", "table.convertToRange", "{}", "Convert\nto Range", I::Table),
      cmd("table.insertSlicer", "table.insertSlicer", "{}", "Insert\nSlicer", I::Filter),
      cmd("table.headerRow", "table.headerRow", "{}", "Header Row", std::nullopt, table_flag<&model::Table::header_row>),
      cmd("table.totalRow", "table.totalRow", "{}", "Total Row", std::nullopt, table_flag<&model::Table::totals_row>),
      cmd("table.bandedRows", "table.bandedRows", "{}", "Banded Rows", std::nullopt,
          table_flag<&model::Table::banded_rows>),
      cmd("table.firstColumn", "table.firstColumn", "{}", "First Column", std::nullopt,
          table_flag<&model::Table::first_col>),
      cmd("table.lastColumn", "table.lastColumn", "{}", "Last Column", std::nullopt,
          table_flag<&model::Table::last_col>),
      cmd("table.bandedColumns", "table.bandedColumns", "{}", "Banded Columns", std::nullopt,
          table_flag<&model::Table::banded_cols>),

      // ---- Chart Design
      on_chart(cmd("chart.switchRowColumn", "chart.switchRowColumn", "{}", "Switch\nRow/Column", I::Redo)),
      on_chart(dlg("dialog:selectData", "selectData", "{}", "Select\nData", I::Table)),
      dlg("pane:formatChart", "formatChart", "{}", "Format\nPane", I::Settings),
      on_chart(dlg("dialog:chartTitle", "chartTitle", "{}", "Chart\nTitle", I::Text)),
      on_chart(cmd("chart.delete", "chart.delete", "{}", "Delete\nChart", I::DeleteCells)),
      // Add Chart Element. "with Legend Keys" names its keys: after "without"
      // the table would otherwise keep them off.
      on_chart(cmd("chart.set:legendBottom", "chart.set", R"({"legend":"bottom"})", "Legend: Bottom")),
      on_chart(cmd("chart.set:legendRight", "chart.set", R"({"legend":"right"})", "Legend: Right")),
      on_chart(cmd("chart.set:legendTop", "chart.set", R"({"legend":"top"})", "Legend: Top")),
      on_chart(cmd("chart.set:legendNone", "chart.set", R"({"legend":"none"})", "Legend: None")),
      on_chart(cmd("chart.set:dataLabelsOn", "chart.set", R"({"dataLabels":true})", "Data Labels: Show")),
      on_chart(cmd("chart.set:dataLabelsOff", "chart.set", R"({"dataLabels":false})", "Data Labels: None")),
      on_chart(cmd("chart.set:dataTableKeys", "chart.set", R"({"dataTable":true,"dataTableKeys":true})",
          "Data Table: Show with Legend Keys")),
      on_chart(cmd("chart.set:dataTableNoKeys", "chart.set", R"({"dataTable":true,"dataTableKeys":false})",
          "Data Table: Show without Legend Keys")),
      on_chart(cmd("chart.set:dataTableOff", "chart.set", R"({"dataTable":false})", "Data Table: Hide")),
      on_chart(cmd("chart.set:gridlinesOn", "chart.set", R"({"gridlines":true})", "Gridlines: Show")),
      on_chart(cmd("chart.set:gridlinesOff", "chart.set", R"({"gridlines":false})", "Gridlines: None")),
      on_chart(cmd("chart.addElement:errorBars", "chart.addElement", R"({"element":"errorBars","type":"standardError"})",
          "Error Bars: Standard Error")),
      on_chart(cmd("chart.addElement:errorBarsOff", "chart.addElement", R"({"element":"errorBars","on":false})",
          "Error Bars: None")),
      // Change Chart Type: the type and its subtype ("" the plain variant).
      on_chart(cmd("chart.set:type:column", "chart.set", R"({"type":"column","subtype":""})", "Clustered Column", I::Chart)),
      on_chart(cmd("chart.set:type:columnStacked", "chart.set", R"({"type":"column","subtype":"stacked"})", "Stacked Column",
          I::Chart)),
      on_chart(cmd("chart.set:type:bar", "chart.set", R"({"type":"bar","subtype":""})", "Bar", I::Chart)),
      on_chart(cmd("chart.set:type:line", "chart.set", R"({"type":"line","subtype":"markers"})", "Line", I::LineChart)),
      on_chart(cmd("chart.set:type:area", "chart.set", R"({"type":"area","subtype":""})", "Area", I::LineChart)),
      on_chart(cmd("chart.set:type:pie", "chart.set", R"({"type":"pie","subtype":""})", "Pie", I::PieChart)),
      on_chart(cmd("chart.set:type:doughnut", "chart.set", R"({"type":"doughnut","subtype":""})", "Doughnut", I::PieChart)),
      on_chart(cmd("chart.set:type:scatter", "chart.set", R"({"type":"scatter","subtype":""})", "Scatter", I::Scatter)),
      on_chart(cmd("chart.set:type:radar", "chart.set", R"({"type":"radar","subtype":""})", "Radar", I::Chart)),
      on_chart(cmd("chart.set:type:waterfall", "chart.set", R"({"type":"waterfall","subtype":""})", "Waterfall", I::Chart)),
      on_chart(cmd("chart.set:type:funnel", "chart.set", R"({"type":"funnel","subtype":""})", "Funnel", I::Chart)),
      on_chart(cmd("chart.set:type:treemap", "chart.set", R"({"type":"treemap","subtype":""})", "Treemap", I::Chart)),
  };
  // Added after the list because cmd has no parameter for an enabled query, and this row needs one
  // besides its tick. The tick comes from table_flag like the other table options and is worked
  // out separately from enabled: a table whose header row is off but whose filter_button is still
  // set shows the row ticked and greyed at once.
  rows.push_back(cmd("table.filterButton", "table.filterButton", "{}", "Filter Button", std::nullopt,
                     table_flag<&model::Table::filter_button>));
  // back() is the row just pushed, so this line must directly follow the push_back; a row added in
  // between would receive the query instead. With the query set, ActionStates::refresh uses its
  // answer alone and no longer asks whether the command `table.filterButton` is available.
  rows.back().enabled = table_has_header;
  // The rows stay valid after the return: the vector is moved or built in place, and the views
  // inside point to string literals, not to anything local to this function. Text assembled at run
  // time would need storage that outlives the rows before it could be used here.
  return rows;
}

}  // namespace tabloom::gui
