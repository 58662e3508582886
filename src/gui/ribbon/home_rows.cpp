// The Home tab's controls: Clipboard, Font, Alignment, Number, Styles,
// Cells and Editing.
#include "gui/ribbon/internal/ribbon_layout.h"

namespace tabloom::gui {

namespace {

using K = RibbonKind;
using Z = RibbonSize;

// Lays out the Home tab as constant data, which home_ribbon_rows() hands out in the order written
// here. The two numbers place an entry within its group: Clipboard puts paste at 0, 0 and stacks
// cut, copy and the format painter at 1, 0 to 1, 2. Entries may share a position, as the four at
// Font 0, 0 do, and then only their order in the array ranks them. Each Large entry has its first
// number to itself within the group. Buttons and toggles leave out the last string, which then
// takes its default; every other kind names one.
constexpr RibbonRow kHomeRows[] = {
    // Clipboard
    {"Home", "Clipboard", 0, 0, K::Split, "edit.paste", Z::Large, "paste"},
    {"Home", "Clipboard", 1, 0, K::Button, "edit.cut", Z::Icon},
    {"Home", "Clipboard", 1, 1, K::Button, "edit.copy", Z::Icon},
    {"Home", "Clipboard", 1, 2, K::Toggle, "edit.formatPainter", Z::Icon},
    // Font
    {"Home", "Font", 0, 0, K::Combo, "picker:home.fontName", Z::Small, "fontName"},
    {"Home", "Font", 0, 0, K::Combo, "picker:home.fontSize", Z::Small, "fontSize"},
    {"Home", "Font", 0, 0, K::Button, "home.increaseFontSize", Z::Icon},
    {"Home", "Font", 0, 0, K::Button, "home.decreaseFontSize", Z::Icon},
    {"Home", "Font", 0, 1, K::Toggle, "home.bold", Z::Icon},
    {"Home", "Font", 0, 1, K::Toggle, "home.italic", Z::Icon},
    {"Home", "Font", 0, 1, K::Split, "home.underline", Z::Icon, "underline"},
    {"Home", "Font", 0, 1, K::Toggle, "home.strikethrough", Z::Icon},
    {"Home", "Font", 0, 1, K::Custom, "home.borders", Z::Icon, "borders"},
    {"Home", "Font", 0, 1, K::ColorPicker, "picker:home.fillColor", Z::Icon, "fillColor"},
    {"Home", "Font", 0, 1, K::ColorPicker, "picker:home.fontColor", Z::Icon, "fontColor"},
    // Alignment
    {"Home", "Alignment", 0, 0, K::Toggle, "home.alignTop", Z::Icon},
    {"Home", "Alignment", 0, 0, K::Toggle, "home.alignMiddle", Z::Icon},
    {"Home", "Alignment", 0, 0, K::Toggle, "home.alignBottom", Z::Icon},
    {"Home", "Alignment", 0, 0, K::Menu, "picker:home.orientation", Z::Icon, "orientation"},
    {"Home", "Alignment", 0, 1, K::Toggle, "home.alignLeft", Z::Icon},
    {"Home", "Alignment", 0, 1, K::Toggle, "home.alignCenter", Z::Icon},
    {"Home", "Alignment", 0, 1, K::Toggle, "home.alignRight", Z::Icon},
    {"Home", "Alignment", 0, 1, K::Button, "home.decreaseIndent", Z::Icon},
    {"Home", "Alignment", 0, 1, K::Button, "home.increaseIndent", Z::Icon},
    {"Home", "Alignment", 1, 0, K::Toggle, "home.wrapText", Z::Small},
    {"Home", "Alignment", 1, 1, K::Split, "home.mergeCenter", Z::Small, "merge"},
    // Number
    {"Home", "Number", 0, 0, K::Combo, "picker:home.numberFormat", Z::Small, "numberFormat"},
    {"Home", "Number", 0, 1, K::Split, "home.accounting", Z::Icon, "accounting"},
    {"Home", "Number", 0, 1, K::Button, "home.percent", Z::Icon},
    {"Home", "Number", 0, 1, K::Button, "home.comma", Z::Icon},
    {"Home", "Number", 0, 1, K::Button, "home.increaseDecimal", Z::Icon},
    {"Home", "Number", 0, 1, K::Button, "home.decreaseDecimal", Z::Icon},
    // Styles
    {"Home", "Styles", 0, 0, K::Menu, "picker:home.conditionalFormatting", Z::Large, "conditionalFormatting"},
    {"Home", "Styles", 1, 0, K::Gallery, "picker:home.formatAsTable", Z::Large, "tableStyles"},
    {"Home", "Styles", 2, 0, K::Gallery, "picker:home.cellStyles", Z::Large, "cellStyles"},
    // Cells
    {"Home", "Cells", 0, 0, K::Menu, "picker:home.insert", Z::Small, "insert"},
    {"Home", "Cells", 0, 1, K::Menu, "picker:home.delete", Z::Small, "delete"},
    {"Home", "Cells", 0, 2, K::Menu, "picker:home.format", Z::Small, "format"},
    // Editing
    {"Home", "Editing", 0, 0, K::Split, "formulas.autoSum", Z::Small, "autoSum"},
    {"Home", "Editing", 0, 1, K::Menu, "picker:home.fill", Z::Small, "fill"},
    {"Home", "Editing", 0, 2, K::Menu, "picker:home.clear", Z::Small, "clear"},
    {"Home", "Editing", 1, 0, K::Menu, "picker:home.sortFilter", Z::Large, "sortFilter"},
    {"Home", "Editing", 2, 0, K::Menu, "picker:home.findSelect", Z::Large, "findSelect"},
};

}  // namespace

// The span is a view, not a copy: it takes its length from the array, so a row added above is
// included with no count to update. The array has static storage duration, so a caller may keep
// the span for the life of the program, and the const element type keeps the shared table
// read-only. As the array has internal linkage, other source files can reach the rows by name only
// through this function.
std::span<const RibbonRow> home_ribbon_rows() { return kHomeRows; }

}  // namespace tabloom::gui
