// A sheet's background picture: an ordinary picture of the sheet at A1,
// told from the others by its alternative text.
#pragma once

#include <algorithm>
#include <string_view>

#include "model/drawing.h"
#include "model/sheet.h"

namespace tabloom::engine {

// The alternative text that marks a sheet's background picture.
inline constexpr std::string_view kSheetBackgroundAlt = "Sheet background";

// Whether the sheet has a background picture.
inline bool has_sheet_background(const model::Sheet& sheet) {
  return std::any_of(sheet.images.begin(), sheet.images.end(),
                     [](const model::Image& image) { return image.alt == kSheetBackgroundAlt; });
}

}  // namespace tabloom::engine
