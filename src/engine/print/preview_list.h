// The print preview's page list: one entry per printed page with its sheet,
// cells, scale, paper and header and footer texts. A pure function of a
// workbook snapshot, so the desktop program can lay it out on a worker.
#pragma once

#include "core/json.h"
#include "engine/print/pages.h"
#include "engine/print/render.h"

namespace tabloom::model {
struct Workbook;
}

namespace tabloom::engine::print {

// {"pages": n, "pageList": [{page, sheet, range, rows, columns, scale,
// paper, orientation, width, height, headerFooter}...]}.
core::json::JsonValue print_preview_list(const model::Workbook& workbook, const PrintRequest& request,
                                         const PrintDocumentInfo& info);

}  // namespace tabloom::engine::print
