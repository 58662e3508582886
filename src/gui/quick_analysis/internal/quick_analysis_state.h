// The Quick Analysis button's memory, kept by the application object: the
// selection it belongs to and the popup's tab and open state.
#pragma once

#include <cstdint>

#include "core/addr.h"

namespace tabloom::gui::quick_analysis {

enum class QuickAnalysisTab : std::uint8_t { Formatting, Charts, Totals, Tables };

// The first three fields are the key: one selection on one sheet of one document.
struct QuickAnalysisState {
  std::uint64_t document = 0;
  std::uint64_t sheet = 0;
  core::RangeRef range;
  QuickAnalysisTab tab = QuickAnalysisTab::Formatting;
  bool open = false;
};

}  // namespace tabloom::gui::quick_analysis
