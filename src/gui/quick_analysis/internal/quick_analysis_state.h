// The Quick Analysis button's memory, kept by the application object: the
// selection it belongs to and the popup's tab and open state.
#pragma once

#include <cstdint>

#include "core/addr.h"

namespace tabloom::gui::quick_analysis {

enum class QuickAnalysisTab : std::uint8_t { Formatting, Charts, Totals, Tables };

// What the window's fonts make of the labels: the interface size, and the
// widths in pixels of the button's label and of the widest tab's, which the
// button and the tabs grow to hold.
struct QuickAnalysisSizes {
  float scale = 1;
  float button_label = 0;
  float widest_tab = 0;
};

// The first three fields are the key: one selection on one sheet of one document.
struct QuickAnalysisState {
  std::uint64_t document = 0;
  std::uint64_t sheet = 0;
  core::RangeRef range;
  QuickAnalysisTab tab = QuickAnalysisTab::Formatting;
  bool open = false;
  QuickAnalysisSizes sizes;  // set by the window as it draws
};

}  // namespace tabloom::gui::quick_analysis
