// Reading a worksheet's drawing part (xdr:wsDr) into the sheet's floating
// objects: pictures, shapes, members of simple groups, ink and charts with
// their annotation drawings. What cannot be modelled is skipped with a
// warning; only size and budget errors end the workbook read.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "io/xlsx/read_context.h"
#include "model/drawing.h"
#include "model/sheet.h"

namespace tabloom::io::xlsx {

// Appends the part's objects to the sheet, each with the next object id of
// the context, in document order. A missing or damaged part has already
// warned and adds nothing. Errors: TooLarge only.
XlsxResult<void> read_drawing_part(WorkbookReadContext& context, std::string_view part_name, model::Sheet& sheet);

// The sheet anchor of a twoCellAnchor, oneCellAnchor or absoluteAnchor;
// none for any other element or a cell anchor without `from`.
std::optional<model::Anchor> read_drawing_anchor(const XmlElement& anchor, const model::Sheet& sheet);

// The hyperlink of a `cNvPr` element (its hlinkClick): the target as written
// with its location, external or the sheet it leads to; none without one.
// `sheet_names_by_part` maps normalised worksheet part names to sheet names.
std::optional<model::DrawingHyperlink> read_drawing_hyperlink(
    const XmlElement* c_nv_pr, const std::vector<Relationship>& relationships,
    const std::unordered_map<std::string, std::string>& sheet_names_by_part);

// A hyperlink that leads into the package but not to a worksheet or a place
// ("#..."): the readers drop it with a warning and keep the object.
bool leads_to_unsupported_part(const model::DrawingHyperlink& hyperlink);

}  // namespace tabloom::io::xlsx
