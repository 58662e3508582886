// Reading a worksheet's view settings: shown elements, view mode, zoom,
// frozen panes, scroll position and selection.
#pragma once

#include "io/xlsx/read_context.h"
#include "model/sheet.h"

namespace tabloom::io::xlsx {

// Reads the first `sheetView` of a `sheetViews` element; no warnings.
void read_sheet_views(const XmlElement& sheet_views, model::Sheet& sheet);

}  // namespace tabloom::io::xlsx
