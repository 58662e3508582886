// The File view's page while it is shown, what one opening of it keeps,
// and the calculation drafts, which outlive it.
#pragma once

#include <optional>
#include <string>

#include "gui/state/internal/file_view_state.h"

namespace tabloom::gui {

// The File view's page ("home", "open" ...) while it is shown, what this
// opening of it keeps (made afresh when it opens), and the calculation
// drafts, which outlive it.
struct FileViewHost {
  std::optional<std::string> backstage;
  FileViewState file_view;
  CalculationDrafts calculation_drafts;
  bool backstage_enabled = true;
};

}  // namespace tabloom::gui
