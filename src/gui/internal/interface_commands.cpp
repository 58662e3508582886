// The rows of the interface's own commands.
#include "gui/internal/interface_commands.h"

namespace tabloom::gui {

namespace {

// In the order `app.commands` lists them; the unlisted ones last.
constexpr InterfaceCommand kInterfaceCommands[] = {
    {"ui.ribbonTab", "Ribbon Tab", "", true},
    {"view.collapseRibbon", "Collapse Ribbon", "", true},
    {"view.darkMode", "Dark Mode", "", true},
    {"view.theme", "Display Theme", "", true},
    {"view.animations", "Animations", "{on?: bool} (toggles without it) \u2192 {on}", true},
    {"options.autoComplete", "Enable AutoComplete for cell values",
     "{on?: bool} (toggles without it) \u2192 {on}", true},
    {"options.csvAsText", "Import CSV/TSV/TXT fields as text", "{on?: bool} (toggles without it) \u2192 {on}",
     true},
    {"view.interfaceScale", "Interface Size", "{percent: 75\u2013200 | \"auto\"} (100 = auto; clamped)", true},
    {"view.gridScale", "Cell Grid Size",
     "{percent: 50\u2013300 | \"default\"} (independent of workbook/interface zoom; clamped)", true},
    {"ui.dialog", "Open Dialog", "", true},
    {"ui.fonts", "Fonts",
     "\u2192 {families, installed, scanning, scripts: [{family, file, face}], inUse, "
     "glyphs: {pending, language, pictures, wanted}, familyFiles: {family: file}}",
     true},
    {"ui.backstage", "File (Backstage view)", "{page?: home|new|open|info|saveAs|print|export|options|close}",
     true},
    {"ui.printSettings", "Print Settings",
     "{printer?: discovered name, copies?: 1..999, duplex?: printerDefault|off|longEdge|shortEdge|null, "
     "grayscale?: bool, collate?: bool, refresh?: bool} \u2192 "
     "{printer,copies,duplex,grayscale,collate,printers,ready,busy,discovering,"
     "status,detail}; {} inspects without submitting",
     true},
    {"ui.printSubmit", "Submit Print Job",
     "existing file.print sheet/pagination params \u2192 {printing,bytes,pending}; submits without opening a "
     "dialog",
     true},
    {"app.language.set", "Interface Language",
     "{language: \"en\"|\"zh\"|\"ja\"|\"ko\"|\"ru\"|\"pt\"|\"de\"|\"cs\"} (alias: code)", true},
    {"app.language.english", "Interface Language: English", "", true},
    {"app.language.japanese", "Interface Language: Japanese", "", true},
    {"app.region.get", "Regional Format", "\u2192 {region}", true},
    {"app.region.set", "Regional Format",
     "{region: supported locale tag, e.g. en-US, de-DE, fr-CH} (alias: locale)", true},
    {"ui.headerFooter.edit", "Header & Footer", "{footer?: bool} (enters the Page Layout view and edits the first printed page's header or footer) \u2192 {open, key?, section?, caret?, texts?}", true},
    {"ui.headerFooter.insert", "Insert Header & Footer Element", "{tag: \"&[Page]\"|\"&[Pages]\"|\"&[Date]\"|\"&[Time]\"|\"&[Path]\"|\"&[File]\"|\"&[Tab]\"|\"&[Picture]\"} (at the editor's caret)", true},
    {"ui.headerFooter.preset", "Header & Footer Preset", "{index: 0\u20136, footer?: bool} (replaces the band for the edited page's kind)", true},
    {"ui.headerFooter.goTo", "Go to Header or Footer", "{footer: bool}", true},
    {"ui.headerFooter.option", "Header & Footer Options", "{differentFirst?: bool|\"toggle\", differentOddEven?: bool|\"toggle\"}", true},
    {"ui.headerFooter.close", "Close Header & Footer", "{store?: bool} (true: store what was typed)", true},
    {"view.expandFormulaBar", "Expand Formula Bar", "", false},
    {"ui.message.dismiss", "Dismiss Message", "", false},
    {"ui.notice", "Notice", "", false},
    {"ui.notice.dismiss", "Dismiss Notice", "", false},
};

// Ids are compared exactly, case included. The lookup goes by id because labels are not unique:
// "app.region.get" and "app.region.set" are both labelled "Regional Format". Null means that the
// id is not an interface command.
const InterfaceCommand* find_interface_command(std::string_view id) {
  for (const InterfaceCommand& c : kInterfaceCommands) {
    // The loop variable has to stay a reference: the address returned is then that of the table's
    // row, which lives as long as the program, and not that of a copy that ends with the loop.
    if (c.id == id) return &c;
  }
  return nullptr;
}

}  // namespace

// The span covers the whole table, unlisted rows such as "ui.notice" included, so a caller that
// prints a listing has to test `listed` itself. It views static storage and can be kept.
std::span<const InterfaceCommand> interface_commands() { return kInterfaceCommands; }

// Unlisted commands have labels here as well: "ui.notice" gives "Notice", and "view.darkMode"
// gives "Dark Mode", while "view.DarkMode" gives none. The returned view points at a string
// literal, so it stays valid after the call.
std::optional<std::string_view> interface_command_label(std::string_view id) {
  const InterfaceCommand* c = find_interface_command(id);
  // The label is wrapped explicitly because a string_view and nullopt have no common type, and the
  // conditional would not compile without it.
  return c != nullptr ? std::optional<std::string_view>(c->label) : std::nullopt;
}

// True for unlisted rows too; `listed` governs the listing and not whether an id belongs to the
// interface. Going through the same lookup keeps this answer in step with interface_command_label:
// an id has a label exactly when this is true.
bool is_interface_command(std::string_view id) { return find_interface_command(id) != nullptr; }

}  // namespace tabloom::gui
