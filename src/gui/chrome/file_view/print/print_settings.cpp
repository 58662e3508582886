// The Print page's settings: the print panel's choices and the sheet's page setup.
#include "gui/chrome/file_view/print/internal/print_settings.h"

#include <algorithm>
#include <cmath>

#include "engine/document.h"
#include "engine/engine.h"
#include "gui/chrome/file_view/internal/file_view.h"
#include "gui/internal/app_commands.h"
#include "gui/print/internal/print_panel.h"
#include "model/sheet.h"
#include "model/workbook.h"

namespace tabloom::gui {

namespace {

using core::json::JsonValue;

// The positions are the numbers that duplex_index returns and set_duplex_index takes, so all three
// must change together.
constexpr std::string_view kDuplexLabels[kDuplexChoices] = {"Printer default", "One-sided", "Two-sided: long edge",
                                                            "Two-sided: short edge"};

// The margins of each preset, as `pageLayout.margins` sets them (inches).
constexpr model::PageMargins kPresetMargins[] = {
    {0.7f, 0.7f, 0.75f, 0.75f, 0.3f, 0.3f},
    {1.0f, 1.0f, 1.0f, 1.0f, 0.5f, 0.5f},
    {0.25f, 0.25f, 0.75f, 0.75f, 0.3f, 0.3f},
};

bool same_margins(const model::PageMargins& a, const model::PageMargins& b) {
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::abs(a[i] - b[i]) > 0.005f) return false;
  return true;
}

// The one way from this panel to the sheet's page setup. The open cell edit is stored before the
// command runs, and if that fails the sheet's setup is left as it was.
void run_page_command(FileViewContext& c, std::string_view id, JsonValue params) {
  if (!store_open_cell_edit(c)) return;
  c.commands.execute_and_report(id, std::move(params));
}

}  // namespace

// An index past the end gives the last label instead of reading outside the table.
std::string_view duplex_label(std::size_t index) { return kDuplexLabels[std::min(index, kDuplexChoices - 1)]; }

std::size_t duplex_index(const PrintPanel& panel) {
  if (!panel.duplex) return 0;
  switch (*panel.duplex) {
    case Duplex::OneSided:
      return 1;
    case Duplex::LongEdge:
      return 2;
    case Duplex::ShortEdge:
      return 3;
  }
  return 0;
}

void set_duplex_index(PrintPanel& panel, std::size_t index) {
  static constexpr Duplex kDuplex[] = {Duplex::OneSided, Duplex::LongEdge, Duplex::ShortEdge};
  // Entry 0 is stored as no value, which duplex_index reads back as 0. An index out of range is
  // treated the same way.
  if (index == 0 || index >= kDuplexChoices) {
    panel.duplex.reset();
  } else {
    // The array lacks the default entry, hence the shift by one: index 2 takes kDuplex[1], the
    // long edge.
    panel.duplex = kDuplex[index - 1];
  }
}

// The clamp comes before the cast, so -1 becomes 1 and not a huge unsigned number.
void set_print_copies(PrintPanel& panel, int copies) { panel.copies = static_cast<std::uint32_t>(std::clamp(copies, 1, 999)); }

std::string printer_shown(const PrintPanel& panel) {
  return panel.printer && !panel.printer->empty() ? *panel.printer : std::string("Select a printer");
}

// Without a document or an active sheet the struct's defaults are returned, which show Letter,
// portrait and the first entry of both preset lists.
SheetPrintChoices sheet_print_choices(const engine::Engine& engine) {
  SheetPrintChoices out;
  const engine::Document* doc = engine.active_document();
  const model::Sheet* sheet = doc != nullptr ? doc->workbook->active() : nullptr;
  if (sheet == nullptr) return out;
  const model::PrintSettings& p = sheet->print;
  out.landscape = p.orientation == model::Orientation::Landscape;
  out.paper = p.paper;
  // Stays -1 unless a preset matches, so margins of the sheet's own are not shown as a preset.
  out.margins = -1;
  for (std::size_t i = 0; i < std::size(kPresetMargins); ++i)
    if (same_margins(p.margins, kPresetMargins[i])) out.margins = static_cast<int>(i);
  // A fit setting outranks the scale: a sheet with scale 100 and a fit of 2 by 1 shows -1, not "No
  // Scaling". In the pair, the first number is pages across and the second pages down, with 0 for
  // no limit.
  out.scaling = -1;
  if (!p.fit_to && p.scale == 100) out.scaling = 0;
  if (p.fit_to && p.fit_to->first == 1 && p.fit_to->second == 0) out.scaling = 1;
  if (p.fit_to && p.fit_to->first == 0 && p.fit_to->second == 1) out.scaling = 2;
  return out;
}

std::span<const std::string_view> print_paper_names() {
  static constexpr std::string_view kPapers[] = {"Letter", "Legal", "A4", "A3", "A5", "Tabloid", "Executive", "B5"};
  return kPapers;
}

std::span<const PrintMarginPreset> print_margin_presets() {
  // Must keep the order of kPresetMargins, since the index found there by sheet_print_choices
  // selects the entry here.
  static constexpr PrintMarginPreset kPresets[] = {{"Normal Margins", "normal"}, {"Wide Margins", "wide"}, {"Narrow Margins", "narrow"}};
  return kPresets;
}

std::span<const std::string_view> print_scaling_presets() {
  // The positions are the case numbers of set_sheet_scaling and the values of
  // SheetPrintChoices::scaling.
  static constexpr std::string_view kScaling[] = {"No Scaling", "Fit All Columns on One Page", "Fit All Rows on One Page"};
  return kScaling;
}

void set_sheet_orientation(FileViewContext& c, bool landscape) {
  JsonValue p = JsonValue::object();
  p.set("orientation", landscape ? "landscape" : "portrait");
  run_page_command(c, "pageLayout.orientation", std::move(p));
}

void set_sheet_paper(FileViewContext& c, std::string_view paper) {
  JsonValue p = JsonValue::object();
  p.set("paper", std::string(paper));
  run_page_command(c, "pageLayout.size", std::move(p));
}

void set_sheet_margins(FileViewContext& c, std::size_t preset) {
  const std::span<const PrintMarginPreset> presets = print_margin_presets();
  // Also catches the -1 of margins without a preset, which becomes a very large number as size_t.
  if (preset >= presets.size()) return;
  JsonValue p = JsonValue::object();
  p.set("preset", std::string(presets[preset].preset));
  run_page_command(c, "pageLayout.margins", std::move(p));
}

// Sends either a scale or a pair of page counts, the same pairs that sheet_print_choices
// recognises. Any other index runs no command, so no undo step arises.
void set_sheet_scaling(FileViewContext& c, std::size_t preset) {
  JsonValue p = JsonValue::object();
  switch (preset) {
    case 0:
      p.set("scale", std::uint64_t{100});
      break;
    case 1:
      p.set("width", std::uint64_t{1});
      p.set("height", std::uint64_t{0});
      break;
    case 2:
      p.set("width", std::uint64_t{0});
      p.set("height", std::uint64_t{1});
      break;
    default:
      return;
  }
  run_page_command(c, "pageLayout.scaleToFit", std::move(p));
}

}  // namespace tabloom::gui
