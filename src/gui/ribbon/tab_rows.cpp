// The controls of the fixed tabs after Home: Insert, Draw, Page Layout,
// Formulas, Data, Review, View, Automate and Developer.
#include "gui/ribbon/internal/ribbon_layout.h"

namespace tabloom::gui {

namespace {

using K = RibbonKind;
using Z = RibbonSize;

constexpr RibbonRow kTabRows[] = {
    // ---- Insert
    {"Insert", "Tables", 0, 0, K::Button, "insert.pivotTable", Z::Large},
    {"Insert", "Tables", 1, 0, K::Button, "insert.table", Z::Large},
    {"Insert", "Illustrations", 0, 0, K::Menu, "picker:insert.pictures", Z::Large, "pictures"},
    {"Insert", "Illustrations", 1, 0, K::Menu, "picker:insert.shapes", Z::Large, "shapes"},
    {"Insert", "Illustrations", 2, 0, K::Custom, "picker:insert.icons", Z::Large, "iconGallery"},
    {"Insert", "Charts", 0, 0, K::Button, "insert.recommendedCharts", Z::Large},
    {"Insert", "Charts", 1, 0, K::Custom, "picker:insert.chart.column", Z::Icon, "chart.column"},
    {"Insert", "Charts", 1, 0, K::Custom, "picker:insert.chart.line", Z::Icon, "chart.line"},
    {"Insert", "Charts", 1, 0, K::Custom, "picker:insert.chart.pie", Z::Icon, "chart.pie"},
    {"Insert", "Charts", 1, 1, K::Custom, "picker:insert.chart.scatter", Z::Icon, "chart.scatter"},
    {"Insert", "Charts", 1, 1, K::Custom, "picker:insert.chart.statistic", Z::Icon, "chart.statistic"},
    {"Insert", "Charts", 1, 1, K::Custom, "picker:insert.chart.hierarchy", Z::Icon, "chart.hierarchy"},
    {"Insert", "Filters", 0, 0, K::Button, "insert.slicer", Z::Large},
    {"Insert", "Sparklines", 0, 0, K::Menu, "picker:insert.sparklines", Z::Large, "sparklines"},
    {"Insert", "Controls", 0, 0, K::Button, "insert.checkbox", Z::Large},
    {"Insert", "Links", 0, 0, K::Button, "dialog:insertLink", Z::Large},
    {"Insert", "Comments", 0, 0, K::Button, "dialog:comment:threaded", Z::Large},
    {"Insert", "Text", 0, 0, K::Button, "insert.textBox", Z::Large},
    {"Insert", "Text", 1, 0, K::Button, "insert.headerFooter", Z::Large},
    {"Insert", "Symbols", 0, 0, K::Custom, "picker:insert.symbol", Z::Large, "symbolGallery"},

    // ---- Draw: fixed-width groups of stacked rows
    {"Draw", "Drawing tools", 0, 0, K::Custom, "draw.lasso", Z::Large, "drawTool"},
    {"Draw", "Drawing tools", 0, 0, K::Custom, "draw.eraser", Z::Large, "drawTool"},
    {"Draw", "Drawing tools", 0, 0, K::Custom, "draw.inkToShape", Z::Large, "drawTool"},
    {"Draw", "Pens", 0, 0, K::Gallery, "picker:draw.pens", Z::Large, "penGallery"},
    {"Draw", "Pens", 0, 1, K::Custom, "picker:draw.customPen", Z::Small, "customPen"},
    {"Draw", "Pen style", 0, 0, K::Custom, "picker:draw.brush", Z::Small, "brushPicker"},
    {"Draw", "Pen style", 0, 1, K::ColorPicker, "picker:draw.penColor", Z::Small, "penColorAndSize"},
    {"Draw", "Texture", 0, 0, K::Custom, "picker:draw.texture", Z::Small, "texturePicker"},
    {"Draw", "Texture", 0, 1, K::Custom, "dialog:drawTextureImport", Z::Small, "textureActions"},

    // ---- Page Layout
    {"Page Layout", "Themes", 0, 0, K::Custom, "picker:pageLayout.themes", Z::Large, "themes"},
    {"Page Layout", "Page Setup", 0, 0, K::Menu, "picker:pageLayout.margins", Z::Large, "margins"},
    {"Page Layout", "Page Setup", 1, 0, K::Menu, "picker:pageLayout.orientation", Z::Large, "pageOrientation"},
    {"Page Layout", "Page Setup", 2, 0, K::Menu, "picker:pageLayout.size", Z::Large, "paperSize"},
    {"Page Layout", "Page Setup", 3, 0, K::Menu, "picker:pageLayout.printArea", Z::Large, "printArea"},
    {"Page Layout", "Page Setup", 4, 0, K::Menu, "picker:pageLayout.breaks", Z::Large, "breaks"},
    {"Page Layout", "Page Setup", 5, 0, K::Button, "dialog:printTitles", Z::Large},
    {"Page Layout", "Page Setup", 6, 0, K::Button, "dialog:pageSetup", Z::Large},
    {"Page Layout", "Sheet Options", 0, 0, K::Toggle, "view.gridlines", Z::Small, {}, "Sheet Options|View"},
    {"Page Layout", "Sheet Options", 0, 1, K::Toggle, "pageLayout.printGridlines", Z::Small, {}, "Print"},
    {"Page Layout", "Sheet Options", 1, 0, K::Toggle, "view.headings", Z::Small, {}, "Sheet Options|View"},
    {"Page Layout", "Sheet Options", 1, 1, K::Toggle, "pageLayout.printHeadings", Z::Small, {}, "Print"},
    {"Page Layout", "Sheet Options", 2, 0, K::Toggle, "view.rightToLeft", Z::Large},
    {"Page Layout", "Arrange", 0, 0, K::Button, "arrange.bringForward", Z::Small},
    {"Page Layout", "Arrange", 0, 1, K::Button, "arrange.sendBackward", Z::Small},
    {"Page Layout", "Arrange", 0, 2, K::Button, "arrange.selectionPane", Z::Small},

    // ---- Formulas
    {"Formulas", "Function Library", 0, 0, K::Button, "dialog:insertFunction", Z::Large},
    {"Formulas", "Function Library", 1, 0, K::Button, "formulas.autoSum", Z::Large},
    {"Formulas", "Function Library", 2, 0, K::Custom, "picker:formulas.recentlyUsed", Z::Large, "functions:Recent"},
    {"Formulas", "Function Library", 3, 0, K::Custom, "picker:formulas.financial", Z::Large, "functions:Financial"},
    {"Formulas", "Function Library", 4, 0, K::Custom, "picker:formulas.logical", Z::Large, "functions:Logical"},
    {"Formulas", "Function Library", 5, 0, K::Custom, "picker:formulas.text", Z::Large, "functions:Text"},
    {"Formulas", "Function Library", 6, 0, K::Custom, "picker:formulas.dateTime", Z::Large, "functions:DateTime"},
    {"Formulas", "Function Library", 7, 0, K::Custom, "picker:formulas.lookup", Z::Large, "functions:Lookup"},
    {"Formulas", "Function Library", 8, 0, K::Custom, "picker:formulas.mathTrig", Z::Large, "functions:MathTrig"},
    {"Formulas", "Function Library", 9, 0, K::Custom, "picker:formulas.moreFunctions", Z::Large, "functions:More"},
    {"Formulas", "Defined Names", 0, 0, K::Button, "dialog:nameManager", Z::Large},
    {"Formulas", "Defined Names", 1, 0, K::Button, "dialog:defineName", Z::Small},
    {"Formulas", "Defined Names", 1, 1, K::Button, "dialog:pasteName", Z::Small},
    {"Formulas", "Defined Names", 1, 2, K::Button, "formulas.createFromSelection", Z::Small},
    {"Formulas", "Formula Auditing", 0, 0, K::Button, "formulas.tracePrecedents", Z::Small},
    {"Formulas", "Formula Auditing", 0, 1, K::Button, "formulas.traceDependents", Z::Small},
    {"Formulas", "Formula Auditing", 0, 2, K::Button, "formulas.removeArrows", Z::Small},
    {"Formulas", "Formula Auditing", 1, 0, K::Toggle, "formulas.showFormulas", Z::Small},
    {"Formulas", "Formula Auditing", 1, 1, K::Button, "dialog:errorChecking", Z::Small},
    {"Formulas", "Formula Auditing", 1, 2, K::Button, "formulas.traceError", Z::Small},
    {"Formulas", "Formula Auditing", 2, 0, K::Button, "dialog:evaluateFormula", Z::Small},
    {"Formulas", "Formula Auditing", 3, 0, K::Button, "formulas.watchWindow", Z::Large},
    {"Formulas", "Calculation", 0, 0, K::Menu, "picker:formulas.calculationOptions", Z::Large, "calculationOptions"},
    {"Formulas", "Calculation", 1, 0, K::Button, "formulas.calculateNow", Z::Small},
    {"Formulas", "Calculation", 1, 1, K::Button, "formulas.calculateSheet", Z::Small},

    // ---- Data
    {"Data", "Get & Transform Data", 0, 0, K::Button, "data.getData", Z::Large},
    {"Data", "Queries & Connections", 0, 0, K::Button, "data.refreshAll", Z::Large},
    {"Data", "Queries & Connections", 1, 0, K::Button, "data.queriesConnections", Z::Small},
    {"Data", "Sort & Filter", 0, 0, K::Button, "data.sortAscending", Z::Icon},
    {"Data", "Sort & Filter", 0, 1, K::Button, "data.sortDescending", Z::Icon},
    {"Data", "Sort & Filter", 1, 0, K::Button, "dialog:sort", Z::Large},
    {"Data", "Sort & Filter", 2, 0, K::Toggle, "data.filter", Z::Large},
    {"Data", "Sort & Filter", 3, 0, K::Button, "data.clearFilter", Z::Small},
    {"Data", "Sort & Filter", 3, 1, K::Button, "data.reapply", Z::Small},
    {"Data", "Sort & Filter", 3, 2, K::Button, "data.advancedFilter", Z::Small},
    {"Data", "Data Tools", 0, 0, K::Button, "dialog:textToColumns", Z::Large},
    {"Data", "Data Tools", 1, 0, K::Button, "edit.flashFill", Z::Small},
    {"Data", "Data Tools", 1, 1, K::Button, "dialog:removeDuplicates", Z::Small},
    {"Data", "Data Tools", 1, 2, K::Menu, "picker:data.validation", Z::Small, "dataValidation"},
    {"Data", "Data Tools", 2, 0, K::Button, "data.consolidate", Z::Small},
    {"Data", "Forecast", 0, 0, K::Menu, "picker:data.whatIf", Z::Large, "whatIf"},
    {"Data", "Forecast", 1, 0, K::Button, "dialog:forecastSheet", Z::Large},
    {"Data", "Outline", 0, 0, K::Split, "data.group", Z::Small, "group"},
    {"Data", "Outline", 0, 1, K::Button, "data.ungroup", Z::Small},
    {"Data", "Outline", 0, 2, K::Button, "dialog:subtotal", Z::Small},
    {"Data", "Outline", 1, 0, K::Button, "data.showDetail", Z::Small},
    {"Data", "Outline", 1, 1, K::Button, "data.hideDetail", Z::Small},
    {"Data", "Outline", 1, 2, K::Button, "data.clearOutline", Z::Small},
    {"Data", "Analyze", 0, 0, K::Button, "data.analysisToolPak", Z::Large},
    {"Data", "Analyze", 1, 0, K::Button, "data.solver", Z::Large},

    // ---- Review
    {"Review", "Proofing", 0, 0, K::Button, "dialog:spelling", Z::Large},
    {"Review", "Proofing", 1, 0, K::Button, "dialog:statistics", Z::Large},
    {"Review", "Accessibility", 0, 0, K::Button, "dialog:accessibility", Z::Large},
    {"Review", "Comments", 0, 0, K::Button, "dialog:comment:threaded", Z::Large},
    {"Review", "Comments", 1, 0, K::Button, "review.deleteComment", Z::Large},
    {"Review", "Comments", 2, 0, K::Button, "review.previousComment", Z::Small},
    {"Review", "Comments", 2, 1, K::Button, "review.nextComment", Z::Small},
    {"Review", "Comments", 3, 0, K::Toggle, "review.showComments", Z::Large},
    {"Review", "Notes", 0, 0, K::Menu, "picker:review.notes", Z::Large, "notes"},
    {"Review", "Protect", 0, 0, K::Button, "dialog:protectSheet", Z::Large},
    {"Review", "Protect", 1, 0, K::Toggle, "review.protectWorkbook", Z::Large},
    {"Review", "Protect", 2, 0, K::Button, "review.allowEditRanges", Z::Large},

    // ---- View
    {"View", "Workbook Views", 0, 0, K::Toggle, "view.normal", Z::Large},
    {"View", "Workbook Views", 1, 0, K::Toggle, "view.pageBreakPreview", Z::Large},
    {"View", "Workbook Views", 2, 0, K::Toggle, "view.pageLayout", Z::Large},
    {"View", "Show", 0, 0, K::Toggle, "view.ruler", Z::Small},
    {"View", "Show", 0, 1, K::Toggle, "view.gridlines", Z::Small},
    {"View", "Show", 0, 2, K::Toggle, "view.showOutlineSymbols", Z::Small},
    {"View", "Show", 1, 0, K::Toggle, "view.formulaBar", Z::Small},
    {"View", "Show", 1, 1, K::Toggle, "view.headings", Z::Small},
    {"View", "Zoom", 0, 0, K::Button, "dialog:zoom", Z::Large},
    {"View", "Zoom", 1, 0, K::Button, "view.zoom:100", Z::Large},
    {"View", "Zoom", 2, 0, K::Button, "view.zoomToSelection", Z::Large},
    {"View", "Window", 0, 0, K::Menu, "picker:view.freezePanes", Z::Large, "freezePanes"},
    {"View", "Display", 0, 0, K::Toggle, "view.darkMode", Z::Small},
    {"View", "Display", 0, 1, K::Menu, "picker:view.theme", Z::Small, "themeMode"},
    {"View", "Display", 0, 2, K::Toggle, "view.animations", Z::Small},
    {"View", "Display", 1, 0, K::Menu, "picker:view.interfaceScale", Z::Small, "interfaceScale"},
    {"View", "Display", 1, 1, K::Menu, "picker:view.gridScale", Z::Small, "gridScale"},
    {"View", "Display", 1, 2, K::Menu, "picker:app.language", Z::Small, "language"},

    // ---- Automate
    {"Automate", "Scripts", 0, 0, K::Button, "dialog:macros", Z::Large},
    {"Automate", "Scripts", 1, 0, K::Button, "dialog:commandSearch", Z::Large},
    {"Automate", "Agents", 0, 0, K::Button, "dialog:agents", Z::Large},
    {"Automate", "Agents", 1, 0, K::Button, "dialog:journal", Z::Large},
    {"Automate", "About", 0, 0, K::Button, "dialog:about", Z::Large},

    // ---- Developer: the classic groups, each a grid of cells two a row in
    // this order; what the program offers runs, the others are shown
    // unavailable
    {"Developer", "Code", 0, 0, K::Button, "automate.vbaSource", Z::Cell},
    {"Developer", "Code", 0, 0, K::Button, "dialog:macros", Z::Cell},
    {"Developer", "Code", 0, 1, K::Button, "developer.recordMacro", Z::Cell},
    {"Developer", "Code", 0, 1, K::Button, "developer.useRelativeReferences", Z::Cell},
    {"Developer", "Code", 0, 2, K::Button, "developer.macroSecurity", Z::Cell},
    {"Developer", "Add-ins", 0, 0, K::Button, "developer.addIns", Z::Cell},
    {"Developer", "Add-ins", 0, 0, K::Button, "developer.workbookAddIns", Z::Cell},
    {"Developer", "Add-ins", 0, 1, K::Button, "developer.comAddIns", Z::Cell},
    {"Developer", "Controls", 0, 0, K::Button, "insert.checkbox", Z::Cell},
    {"Developer", "Controls", 0, 0, K::Button, "developer.designMode", Z::Cell},
    {"Developer", "Controls", 0, 1, K::Button, "developer.properties", Z::Cell},
    {"Developer", "Controls", 0, 1, K::Button, "developer.viewCode", Z::Cell},
    {"Developer", "Controls", 0, 2, K::Button, "developer.runDialog", Z::Cell},
    {"Developer", "XML", 0, 0, K::Button, "developer.xmlSource", Z::Cell},
    {"Developer", "XML", 0, 0, K::Button, "developer.mapProperties", Z::Cell},
    {"Developer", "XML", 0, 1, K::Button, "developer.expansionPacks", Z::Cell},
    {"Developer", "XML", 0, 1, K::Button, "developer.refreshData", Z::Cell},
    {"Developer", "XML", 0, 2, K::Button, "developer.import", Z::Cell},
    {"Developer", "XML", 0, 2, K::Button, "developer.export", Z::Cell},
};

constexpr RibbonGroupWidth kGroupWidths[] = {
    {"Draw", "Drawing tools", 250},
    {"Draw", "Pens", 360},
    {"Draw", "Pen style", 320},
    {"Draw", "Texture", 275},
};

// A heading is tied to one column of a group, and its number must equal the column number in
// kTabRows. Column 0 of "Sheet Options" holds view.gridlines and pageLayout.printGridlines, and
// column 1 holds view.headings and pageLayout.printHeadings. Both columns use the same two closing
// texts, "Sheet Options|View" and "Print", so the heading is what tells the pairs apart. Column 2,
// with view.rightToLeft, has no entry here. If a column is inserted in front of these, the numbers
// 0 and 1 have to move along with the rows.
constexpr RibbonColumnHeading kColumnHeadings[] = {
    {"Page Layout", "Sheet Options", 0, "Gridlines"},
    {"Page Layout", "Sheet Options", 1, "Headings"},
};

}  // namespace

// Hands out a view of the table, not a copy. The array has static storage, so the span stays valid
// for the whole run and callers need not keep anything alive. Its length comes from the array
// type, so a new row is included without a count to update. Callers must not treat a command as a
// unique key: view.gridlines sits under both Page Layout and View, dialog:macros under both
// Automate and Developer. A group name is not unique either, since "Comments" occurs in Insert and
// in Review, so tab and group have to be matched together.
std::span<const RibbonRow> tab_ribbon_rows() { return kTabRows; }

// The span covers only columns that carry a heading, so a lookup that finds nothing is the normal
// case: of the three "Sheet Options" columns, 0 and 1 are found and 2 is not. Match on tab, group
// and column together, because the column number starts again at 0 in each group. As the array is
// constexpr, its contents are in place before any dynamic initialisation runs, and the elements
// are const, so callers can read them at any time but not change them.
std::span<const RibbonColumnHeading> ribbon_column_headings() { return kColumnHeadings; }

// Only the groups listed in kGroupWidths are in this span, so a caller has to handle a group that
// is not found, which is the case for every group outside Draw. The arrays live in an unnamed
// namespace and have no name outside this source, so this function and its two neighbours are the
// way to reach them. The element order follows the order of the Draw groups in kTabRows, but the
// names are what identify an entry, not its position.
std::span<const RibbonGroupWidth> fixed_width_ribbon_groups() { return kGroupWidths; }

}  // namespace tabloom::gui
