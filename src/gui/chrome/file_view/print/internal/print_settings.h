// The print settings panel of the Print page, toolkit-free: the printer,
// copies, sides and colour of the next job (the print panel's own choices,
// used by the next print), and the active sheet's orientation, paper,
// margins and scaling, each changed by the command the Page Layout tab's
// menus run, so that one undo step takes it back and the preview follows.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace tabloom::engine {
class Engine;
}  // namespace tabloom::engine

namespace tabloom::gui {

struct FileViewContext;
class PrintPanel;

// The duplex drop-down's entries in order: printer default, one-sided,
// long edge, short edge.
inline constexpr std::size_t kDuplexChoices = 4;
std::string_view duplex_label(std::size_t index);
std::size_t duplex_index(const PrintPanel& panel);
void set_duplex_index(PrintPanel& panel, std::size_t index);
// Copies held to 1..999.
void set_print_copies(PrintPanel& panel, int copies);
// The closed text of the printer drop-down: the chosen printer, or "Select a printer".
std::string printer_shown(const PrintPanel& panel);

// The active sheet's page setup as the panel's drop-downs show it.
struct SheetPrintChoices {
  bool landscape = false;
  std::string paper = "Letter";
  int margins = 0;  // into print_margin_presets(); -1 for margins of the sheet's own
  int scaling = 0;  // into print_scaling_presets(); -1 for another scale or fit
};
SheetPrintChoices sheet_print_choices(const engine::Engine& engine);

std::span<const std::string_view> print_paper_names();
// (label, the `pageLayout.margins` preset).
struct PrintMarginPreset {
  std::string_view label;
  std::string_view preset;
};
std::span<const PrintMarginPreset> print_margin_presets();
std::span<const std::string_view> print_scaling_presets();  // "No Scaling", "Fit All Columns on One Page", ...

void set_sheet_orientation(FileViewContext& c, bool landscape);
void set_sheet_paper(FileViewContext& c, std::string_view paper);
void set_sheet_margins(FileViewContext& c, std::size_t preset);
void set_sheet_scaling(FileViewContext& c, std::size_t preset);

}  // namespace tabloom::gui
