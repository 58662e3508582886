// The parts a sheet's drawing brings into a save: media parts of pictures,
// classic and extended chart parts with their style and colour parts, InkML
// parts with their fallback pictures, and the drawing part that anchors them,
// with the relationships between them and the object hyperlinks.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "io/xlsx/package_writer.h"
#include "model/drawing.h"
#include "model/workbook.h"

namespace tabloom::io::xlsx {

// Writes the drawing of the sheet and everything it refers to into the
// package, relates the drawing from `sheet_relationships` and returns that
// relationship's id for the worksheet's `drawing` element; none when the
// sheet has no picture, chart or shape. What cannot be written is left out
// and told in the package's warnings.
std::optional<std::string> write_drawing_parts(const model::Workbook& workbook, std::size_t sheet_index,
                                               PackageWriter& package, Relationships& sheet_relationships);

// The a:hlinkClick text of an object's hyperlink, adding the hyperlink
// relationship it needs to the drawing's list: an external target, or the
// worksheet part of the internal sheet (with "#" and the cell when the target
// names one). None when the link cannot be written: its internal sheet no
// longer exists, or it points to a path that is not marked external.
std::optional<std::string> drawing_hyperlink_xml(const model::Workbook& workbook,
                                                 Relationships& drawing_relationships,
                                                 const model::DrawingHyperlink& hyperlink);

}  // namespace tabloom::io::xlsx
