// The form dialogs' rows: titles, submit commands, fields and opening
// params. Labels are English and translated when drawn.
#include "gui/dialogs/catalogue/internal/catalogue.h"
#include "gui/dialogs/catalogue/internal/prefill.h"

namespace tabloom::gui {

namespace {

using K = FieldKind;

// ---- cells, rows, columns and sheets
constexpr OptionRow kSameNames[] = {{"replace", "Replace this workbook\u2019s style"},
                                    {"keep", "Keep this workbook\u2019s style"}};
// A field row gives the kind, the key and the label, and for a choice also the options. The key
// ties the row to the command: fields_of looks up the parameter of that name for the bounds, the
// choices and the required flag. A misspelt key still yields a field, but one without any of
// these.
constexpr FieldRow kNewCellStyle[] = {{K::Text, "name", "Style name:"}};
// The from field lists no options, since the sheet names are not known to a constant table.
constexpr FieldRow kMergeStyles[] = {{K::SheetList, "from", "Merge styles from:"},
                                     {K::Choice, "sameNames", "For styles with the same name:", kSameNames}};
// The single key shift carries all four answers, so "row" and "column" travel as values of it
// although they name no direction.
constexpr OptionRow kInsertShift[] = {
    {"right", "Shift cells right"}, {"down", "Shift cells down"}, {"row", "Entire row"}, {"column", "Entire column"}};
constexpr FieldRow kInsertCells[] = {{K::Choice, "shift", "Insert", kInsertShift}};
// The same key as in kInsertCells with the two whole-line answers left out, so this form offers
// nothing but the directions.
constexpr OptionRow kInsertPasteShift[] = {{"right", "Shift cells right"}, {"down", "Shift cells down"}};
constexpr FieldRow kInsertPaste[] = {{K::Choice, "shift", "Insert", kInsertPasteShift}};
// Deleting closes a gap where inserting opens one, so the directions are the opposite ones, left
// and up.
constexpr OptionRow kDeleteShift[] = {
    {"left", "Shift cells left"}, {"up", "Shift cells up"}, {"row", "Entire row"}, {"column", "Entire column"}};
constexpr FieldRow kDeleteCells[] = {{K::Choice, "shift", "Delete", kDeleteShift}};
// Heights are in points and widths in characters, hence the separate keys and the very different
// starting values of 15 and 8.43.
constexpr FieldRow kRowHeight[] = {{K::Number, "points", "Row height:"}};
constexpr FieldRow kColumnWidth[] = {{K::Number, "chars", "Column width (characters):"}};
// Shares the key chars with kColumnWidth. What tells the two apart is the submit command,
// home.defaultWidth here and home.columnWidth there.
constexpr FieldRow kDefaultWidth[] = {{K::Number, "chars", "Standard column width:"}};
// The control channel also uses "name", to say which dialog it wants. open_form_row therefore
// removes a name equal to "renameSheet" before the prefill sees the opener; another name stays.
constexpr FieldRow kRenameSheet[] = {{K::Text, "name", "Name:"}};
// The position counts from zero and names the sheet to stand before. With sheets A, B and C, a
// value of 1 means the place in front of B.
constexpr FieldRow kMoveSheet[] = {{K::Number, "to", "Before sheet (position, 0 = first):"},
                                   {K::Check, "copy", "Create a copy"}};
constexpr FieldRow kUnhideSheet[] = {{K::SheetList, "sheet", "Unhide sheet:"}};

// ---- protection and passwords
constexpr FieldRow kProtectSheet[] = {{K::Password, "password", "Password (optional):"},
                                      {K::Note, "", "Allow all users of this sheet to:"},
                                      {K::Check, "formatCells", "Format cells"},
                                      {K::Check, "formatColumns", "Format columns"},
                                      {K::Check, "formatRows", "Format rows"},
                                      {K::Check, "insertRows", "Insert rows"},
                                      {K::Check, "deleteRows", "Delete rows"},
                                      {K::Check, "sort", "Sort"},
                                      {K::Check, "autofilter", "Use AutoFilter"}};
constexpr OptionRow kEditRangeActions[] = {
    {"add", "New"}, {"modify", "Modify"}, {"delete", "Delete"}, {"unlock", "Unlock with password"}};
// One list serves the four actions together, so it holds fields that a given action has no use
// for. The labels mark the two that belong to Modify. The row starts with the action "add".
constexpr FieldRow kAllowEditRanges[] = {{K::Choice, "action", "Action", kEditRangeActions},
                                         {K::Text, "title", "Title:"},
                                         {K::Reference, "range", "Refers to cells:"},
                                         {K::Password, "password", "Range password:"},
                                         {K::Text, "newTitle", "New title (Modify):"},
                                         {K::Check, "removePassword", "Remove the password (Modify)"}};
// A Note has an empty key, so fields_of looks up no parameter for it and it adds text without a
// value.
constexpr FieldRow kProtectWorkbook[] = {
    {K::Password, "password", "Password (optional):"},
    {K::Password, "confirmPassword", "Confirm password:"},
    {K::Note, "",
     "Protect workbook for: Structure (sheets can't be added, moved, renamed, hidden or deleted)."}};
// Used by three rows: unprotectWorkbook, openPassword and unprotectSheet. The fields are the same,
// so it is the submit command and the params that make them different dialogs.
constexpr FieldRow kPasswordOnly[] = {{K::Password, "password", "Password:"}};

// ---- paste, series, comments, links and objects
constexpr OptionRow kPasteWhat[] = {{"all", "All"},
                                    {"formulas", "Formulas (F)"},
                                    {"values", "Values (V)"},
                                    {"formats", "Formats (T)"},
                                    {"comments", "Comments and notes (C)"},
                                    {"validation", "Validation"},
                                    {"allExceptBorders", "All except borders"},
                                    {"columnWidths", "Column widths"},
                                    {"formulasAndNumberFormats", "Formulas and number formats"},
                                    {"valuesAndNumberFormats", "Values and number formats"}};
constexpr OptionRow kPasteOperation[] = {
    {"none", "None"}, {"add", "Add"}, {"subtract", "Subtract"}, {"multiply", "Multiply"}, {"divide", "Divide"}};
// The row's params start the two choices at "all" and "none" and say nothing of the three checks,
// which have no starting value from the table.
constexpr FieldRow kPasteSpecial[] = {{K::Choice, "what", "Paste", kPasteWhat},
                                      {K::Choice, "operation", "Operation", kPasteOperation},
                                      {K::Check, "skipBlanks", "Skip blanks"},
                                      {K::Check, "transpose", "Transpose (E)"},
                                      {K::Check, "link", "Paste Link"}};
constexpr OptionRow kSeriesIn[] = {{"columns", "Columns"}, {"rows", "Rows"}};
constexpr OptionRow kSeriesType[] = {{"linear", "Linear"}, {"growth", "Growth"}, {"date", "Date"}};
constexpr OptionRow kDateUnit[] = {{"day", "Day"}, {"weekday", "Weekday"}, {"month", "Month"}, {"year", "Year"}};
// The step is a Number and takes its bounds from the command. The stop value is Text, so fields_of
// gives it none, and it may be left blank; the params set no value for it either.
constexpr FieldRow kSeries[] = {{K::Choice, "direction", "Series in", kSeriesIn},
                                {K::Choice, "type", "Type", kSeriesType},
                                {K::Choice, "dateUnit", "Date unit", kDateUnit},
                                {K::Number, "step", "Step value:"},
                                {K::Text, "stop", "Stop value:"}};
constexpr FieldRow kComment[] = {{K::Text, "text", "Start a conversation:"}};
// The empty label is a signal. note_parts puts the warning and the address in its place for a
// dialog of kind openLink, and a label written here would be shown instead of them.
constexpr FieldRow kOpenLink[] = {{K::Note, "", ""}};
// Looks like kOpenLink, but note_parts adds nothing for this kind, so wording for the note has to
// come from the row's prefill.
constexpr FieldRow kTrustScripts[] = {{K::Note, "", ""}};
// Shared by saveOverSource and saveWithoutMacros, which ask different things. Each row has its own
// prefill, and text written here would be common to both.
constexpr FieldRow kSaveQuestion[] = {{K::Note, "", ""}};
constexpr FieldRow kInsertLink[] = {{K::Text, "text", "Display:"},
                                    {K::Text, "target", "Link to (web address, e-mail or Sheet!A1):"},
                                    {K::Text, "tooltip", "ScreenTip:"}};
constexpr FieldRow kSparkline[] = {{K::Reference, "range", "Data Range:"},
                                   {K::Reference, "location", "Location Range:"},
                                   {K::Check, "markers", "Markers"}};
// The three titles go to chart.set in one submit, so the keys have to be ones which that command
// takes together.
constexpr FieldRow kChartTitle[] = {{K::Text, "title", "Title:"},
                                    {K::Text, "xTitle", "Horizontal axis title:"},
                                    {K::Text, "yTitle", "Vertical axis title:"}};
// The key path matters beyond this form: check_prefilled_paths looks for exactly that name when
// the dialog opens. Under another key, a path given by the opener would no longer be held against
// the automation policy.
constexpr FieldRow kInsertPicture[] = {{K::Text, "path", "Picture file path (PNG or JPEG):"},
                                       {K::Text, "alt", "Description (optional):"}};
// The sheet's background where a picture arrives as bytes: the chooser is
// the field, and the picture is set as soon as it arrives.
constexpr FieldRow kBackgroundPicture[] = {{K::Note, "", "Choose a PNG or JPEG image."}};
// The file is again kept under path, so it comes under the same policy check as the picture's.
constexpr FieldRow kTextureImport[] = {{K::Text, "name", "Brush name:"}, {K::Text, "path", "PNG or JPEG file:"}};

// ---- page, view, names and rules
constexpr FieldRow kHeaderFooter[] = {
    {K::Text, "header", "Header (&L left, &C center, &R right; &P page, &N pages, &D date, &A sheet):"},
    {K::Text, "footer", "Footer:"}};
// On a sheet two pages wide and two high, downThenOver takes the two left pages first and
// overThenDown the two upper ones.
constexpr OptionRow kPageOrders[] = {{"downThenOver", "Down, then over"}, {"overThenDown", "Over, then down"}};
// Here header and footer are distances in inches, whereas kHeaderFooter uses the same keys for the
// text itself. The two forms submit to different commands, so the meanings do not meet, but values
// must not be passed from one form to the other.
constexpr FieldRow kPageSetup[] = {{K::Number, "left", "Left margin (in):"},
                                   {K::Number, "right", "Right margin (in):"},
                                   {K::Number, "top", "Top margin (in):"},
                                   {K::Number, "bottom", "Bottom margin (in):"},
                                   {K::Number, "header", "Header (in):"},
                                   {K::Number, "footer", "Footer (in):"},
                                   {K::Choice, "pageOrder", "Page order:", kPageOrders}};
// Option values are strings, so a preset is the text "200" while the percent field below holds a
// number.
constexpr OptionRow kZoomPresets[] = {{"200", "200%"}, {"100", "100%"}, {"75", "75%"}, {"50", "50%"}, {"25", "25%"}};
// Two ways to give one magnification. The params set percent to 100 and leave preset alone, so the
// table by itself starts with no preset chosen.
constexpr FieldRow kZoom[] = {{K::Choice, "preset", "Magnification", kZoomPresets},
                              {K::Number, "percent", "Custom (%):"}};
// The first string is the value of the choice and the second what the user reads. They need not
// agree: "comments" is shown as Notes. A label can be reworded freely, but a changed value would
// no longer match the command's choices and fields_of would drop the option.
constexpr OptionRow kGoToSpecial[] = {{"blanks", "Blanks"},
                                      {"constants", "Constants"},
                                      {"formulas", "Formulas"},
                                      {"comments", "Notes"},
                                      {"errors", "Errors"},
                                      {"numbers", "Numbers"},
                                      {"text", "Text"},
                                      {"currentRegion", "Current region"},
                                      {"lastCell", "Last cell"},
                                      {"visible", "Visible cells only"},
                                      {"conditionalFormats", "Conditional formats"},
                                      {"dataValidation", "Data validation"}};
constexpr FieldRow kGoToSpecialFields[] = {{K::Choice, "kind", "Select", kGoToSpecial}};
// The scope is free text, not a choice, because it takes either the word Workbook or the name of a
// sheet, and sheet names vary from one workbook to the next.
constexpr FieldRow kDefineName[] = {{K::Text, "name", "Name:"},
                                    {K::Text, "scope", "Scope (Workbook or sheet name):"},
                                    {K::Text, "comment", "Comment:"},
                                    {K::Text, "refersTo", "Refers to:"}};
constexpr FieldRow kPivotField[] = {{K::Text, "name", "Name:"}, {K::Text, "formula", "Formula:"}};

// ---- data tools
constexpr FieldRow kTextToColumns[] = {{K::Check, "tab", "Tab"},
                                       {K::Check, "semicolon", "Semicolon"},
                                       {K::Check, "comma", "Comma"},
                                       {K::Check, "space", "Space"},
                                       {K::Text, "other", "Other:"},
                                       {K::Check, "treatConsecutive", "Treat consecutive delimiters as one"},
                                       {K::Reference, "destination", "Destination:"}};
// The columns are typed as one string, such as "A,C", which is why the key is columnsText and the
// kind Text. The header box starts ticked through the row's params.
constexpr FieldRow kRemoveDuplicates[] = {{K::Check, "header", "My data has headers"},
                                          {K::Text, "columnsText", "Columns (blank = all, e.g. A,C):"}};
// The two input cells start as empty strings and either may stay so. A table with one input cell
// varies a single value, one with both varies two values against each other.
constexpr FieldRow kDataTable[] = {{K::Reference, "range", "Table range:"},
                                   {K::Reference, "rowInput", "Row input cell (optional):"},
                                   {K::Reference, "columnInput", "Column input cell (optional):"}};
constexpr OptionRow kFillMissing[] = {{"interpolate", "Interpolation"}, {"zeros", "Zeros"}};
// count takes numbers alone, while counta takes whatever is not empty, so the two differ as soon
// as duplicates include text.
constexpr OptionRow kAggregate[] = {{"average", "Average"}, {"count", "Count"}, {"counta", "CountA"},
                                    {"max", "Max"},         {"median", "Median"}, {"min", "Min"},
                                    {"sum", "Sum"}};
constexpr OptionRow kForecastChart[] = {{"line", "Line chart"}, {"column", "Column chart"}};
// Most answers are Text because each field also accepts something that is no number: seasonality
// takes "auto" beside a season length, and the ranges and dates may be blank. The confidence
// starts as the string "95" to suit its field. With the end left blank, a history of 36 points is
// carried on for 12 more, a third of its length.
constexpr FieldRow kForecastSheet[] = {
    {K::Text, "timeline", "Timeline range (blank: first column of the selection):"},
    {K::Text, "values", "Values range (blank: second column of the selection):"},
    {K::Text, "end", "Forecast end (date or number; blank: a third of the history):"},
    {K::Text, "forecastStart", "Forecast start (a date or number in the history; blank: after the last point):"},
    {K::Check, "confidenceInterval", "Confidence interval"},
    {K::Text, "confidence", "Confidence level (%):"},
    {K::Text, "seasonality", "Seasonality (auto, 0 for none, or a season length):"},
    {K::Choice, "fillMissing", "Fill missing points using", kFillMissing},
    {K::Choice, "aggregate", "Aggregate duplicates using", kAggregate},
    {K::Check, "statistics", "Include forecast statistics"},
    {K::Choice, "chart", "Chart", kForecastChart}};
// An addition here is not enough to offer a new function. If the command's parameter lists its
// choices, fields_of leaves out a value that is not among them.
constexpr OptionRow kSubtotalFunctions[] = {{"sum", "Sum"}, {"count", "Count"}, {"average", "Average"},
                                            {"max", "Max"}, {"min", "Min"},     {"product", "Product"}};
// A subtotal comes at each change of value, not once per distinct value. A column reading East,
// West, East therefore makes three groups, and sorting it first brings that down to two. The
// params start the grouping at column A.
constexpr FieldRow kSubtotal[] = {{K::Text, "groupBy", "At each change in (column letter):"},
                                  {K::Choice, "function", "Use function", kSubtotalFunctions},
                                  {K::Text, "columnsText", "Add subtotal to (columns, e.g. C,D):"}};
// The two references are independent: one names whole rows, the other whole columns, and either
// can be given alone.
constexpr FieldRow kPrintTitles[] = {{K::Reference, "rows", "Rows to repeat at top:"},
                                     {K::Reference, "cols", "Columns to repeat at left:"}};
// A blank copyTo is an answer in itself, as it selects filtering in place. The field must not be
// made required for that reason.
constexpr FieldRow kAdvancedFilter[] = {{K::Reference, "range", "List range:"},
                                        {K::Reference, "criteria", "Criteria range:"},
                                        {K::Reference, "copyTo", "Copy to (blank: filter the list in place):"},
                                        {K::Check, "unique", "Unique records only"}};
// Holds the six functions of kSubtotalFunctions in the same order and adds countNums. The lists
// are separate because each one is matched against the choices of its own command.
constexpr OptionRow kConsolidateFunctions[] = {{"sum", "Sum"},      {"count", "Count"}, {"average", "Average"},
                                               {"max", "Max"},      {"min", "Min"},     {"product", "Product"},
                                               {"countNums", "Count Numbers"}};
// Several references share one string and are divided by semicolons, unlike the column lists
// above, which use commas.
constexpr FieldRow kConsolidate[] = {{K::Choice, "function", "Function:", kConsolidateFunctions},
                                     {K::Text, "sourcesText", "References (separated by semicolons):"},
                                     {K::Reference, "destination", "Destination cell:"},
                                     {K::Check, "topRow", "Use labels in top row"},
                                     {K::Check, "leftColumn", "Use labels in left column"}};

// The quick-rule fields are chosen by the rule type when the dialog opens.
constexpr FieldRow kNone[] = {{K::Note, "", ""}};

// A row gives the kind, title, submit command, fields, starting values as JSON and a prefill; the
// last two may be left out. Starting values need no field: "on" tells protectWorkbook from
// unprotectWorkbook, which submit the same command, and "url" is read by note_parts. Prefill runs
// after the params and so can override them. Rows with kNone depend on it for their real fields. A
// kind must be unique, since find_form_row stops at the first match, and renaming "openLink" would
// also cut it off from note_parts.
const FormRow kRows[] = {
    {"newCellStyle", "New Cell Style", "home.newCellStyle", kNewCellStyle, "{}", prefill::new_cell_style},
    {"mergeStyles", "Merge Styles", "home.mergeStyles", kMergeStyles, R"({"sameNames":"replace"})",
     prefill::merge_styles},
    {"insertCells", "Insert", "home.insertCells", kInsertCells, R"({"shift":"down"})"},
    {"insertPaste", "Insert Paste", "home.insertCopiedCells", kInsertPaste, R"({"shift":"down"})"},
    {"deleteCells", "Delete", "home.deleteCells", kDeleteCells, R"({"shift":"up"})"},
    {"rowHeight", "Row Height", "home.rowHeight", kRowHeight, R"({"points":15})", prefill::row_height},
    {"columnWidth", "Column Width", "home.columnWidth", kColumnWidth, R"({"chars":8.43})", prefill::column_width},
    {"defaultWidth", "Standard Width", "home.defaultWidth", kDefaultWidth, R"({"chars":8.43})",
     prefill::default_width},
    {"renameSheet", "Rename Sheet", "sheet.rename", kRenameSheet, R"({"name":null})", prefill::rename_sheet},
    {"moveSheet", "Move or Copy", "sheet.move", kMoveSheet, R"({"to":0,"copy":false})", prefill::move_sheet},
    {"unhideSheet", "Unhide", "sheet.unhide", kUnhideSheet, "{}", prefill::unhide_sheet},
    {"protectSheet", "Protect Sheet", "review.protectSheet", kProtectSheet},
    {"allowEditRanges", "Allow Edit Ranges", "review.allowEditRanges", kAllowEditRanges, R"({"action":"add"})",
     prefill::allow_edit_ranges},
    {"protectWorkbook", "Protect Structure and Windows", "review.protectWorkbook", kProtectWorkbook,
     R"({"on":true})"},
    {"unprotectWorkbook", "Unprotect Workbook", "review.protectWorkbook", kPasswordOnly, R"({"on":false})"},
    {"openPassword", "Password", "file.open", kPasswordOnly, "{}", prefill::open_password},
    {"unprotectSheet", "Unprotect Sheet", "review.unprotectSheet", kPasswordOnly},
    {"pasteSpecial", "Paste Special", "edit.pasteSpecial", kPasteSpecial, R"({"what":"all","operation":"none"})"},
    {"series", "Series", "edit.fillSeries", kSeries,
     R"({"direction":"columns","type":"linear","dateUnit":"day","step":1})"},
    {"comment", "New Comment", "review.newComment", kComment, R"({"text":""})", prefill::comment},
    {"openLink", "Open Hyperlink", "link.open", kOpenLink, R"({"url":""})", prefill::open_link},
    {"trustScripts", "Trust Scripts", "automate.trustScripts", kTrustScripts, R"({"trusted":true})",
     prefill::trust_scripts},
    {"saveOverSource", "Save", "file.save", kSaveQuestion, R"({"overwrite":true})", prefill::save_over_source},
    {"saveWithoutMacros", "Save", "file.save", kSaveQuestion, "{}", prefill::save_without_macros},
    {"insertLink", "Insert Hyperlink", "insert.link", kInsertLink, R"({"target":"https://"})"},
    {"editLink", "Edit Hyperlink", "insert.link", kInsertLink, "{}", prefill::edit_link},
    {"sparkline", "Create Sparklines", "insert.sparkline", kSparkline, "{}", prefill::sparkline},
    {"chartTitle", "Chart Title", "chart.set", kChartTitle, "{}", prefill::chart_title},
    {"insertPicture", "Place Picture over Cells", "insert.picture", kInsertPicture, R"({"path":"","alt":""})",
     prefill::insert_picture},
    {"sheetBackgroundPicture", "Sheet Background", "pageLayout.background", kBackgroundPicture, "{}"},
    {"drawTextureImport", "Import Brush Texture", "draw.textureImport", kTextureImport,
     R"({"name":"","path":""})", prefill::texture_import},
    {"headerFooter", "Header & Footer", "pageLayout.headerFooter", kHeaderFooter,
     R"({"header":"","footer":"&CPage &P of &N"})", prefill::header_footer},
    {"pageSetup", "Page Setup", "pageLayout.pageSetup", kPageSetup,
     R"({"left":0.7,"right":0.7,"top":0.75,"bottom":0.75,"header":0.3,"footer":0.3,"pageOrder":"downThenOver"})",
     prefill::page_setup},
    {"printTitles", "Print Titles", "pageLayout.printTitles", kPrintTitles, "{}", prefill::print_titles},
    {"zoom", "Zoom", "view.zoom", kZoom, R"({"percent":100})", prefill::zoom},
    {"defineName", "New Name", "formulas.defineName", kDefineName, "{}", prefill::define_name},
    {"dataValidation", "Data Validation", "data.validation", kNone, "{}", prefill::data_validation},
    {"cfQuick", "Conditional Formatting", "home.conditionalFormat", kNone,
     R"({"preset":"lightRedFillDarkRedText","period":"today"})", prefill::cf_quick},
    {"newFormattingRule", "New Formatting Rule", "home.conditionalFormat", kNone,
     R"({"preset":"lightRedFillDarkRedText","period":"today"})", prefill::cf_quick},
    {"pivotCalculatedField", "Insert Calculated Field", "pivot.calculatedField", kPivotField, "{}",
     prefill::pivot_calculated_field},
    {"goToSpecial", "Go To Special", "edit.goToSpecial", kGoToSpecialFields, R"({"kind":"blanks"})"},
    {"textToColumns", "Convert Text to Columns", "data.textToColumns", kTextToColumns,
     R"({"tab":true,"comma":true})", prefill::text_to_columns},
    {"removeDuplicates", "Remove Duplicates", "data.removeDuplicates", kRemoveDuplicates, R"({"header":true})"},
    {"dataTable", "Data Table", "data.dataTable", kDataTable, R"({"rowInput":"","columnInput":""})",
     prefill::data_table},
    {"forecastSheet", "Create Forecast Worksheet", "data.forecastSheet", kForecastSheet,
     R"({"confidenceInterval":true,"confidence":"95","seasonality":"auto","fillMissing":"interpolate","aggregate":"average","chart":"line"})"},
    {"subtotal", "Subtotal", "data.subtotal", kSubtotal, R"({"groupBy":"A","function":"sum"})"},
    {"advancedFilter", "Advanced Filter", "data.advancedFilter", kAdvancedFilter, R"({"unique":false})",
     prefill::advanced_filter},
    {"consolidate", "Consolidate", "data.consolidate", kConsolidate,
     R"({"function":"sum","topRow":false,"leftColumn":false})", prefill::consolidate},
};

}  // namespace

// The span covers a static array, so it and the rows stay valid for the whole run. catalogue_views
// walks it in table order.
std::span<const FormRow> form_catalogue() { return kRows; }

// An exact match by linear search. The pointer leads into the static table and must not be freed.
// An unknown kind gives null, which open_catalogue_row turns into an error for the caller.
const FormRow* find_form_row(std::string_view kind) {
  for (const FormRow& row : kRows) {
    if (row.kind == kind) return &row;
  }
  return nullptr;
}

}  // namespace tabloom::gui
