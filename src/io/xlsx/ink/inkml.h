// Ink strokes as InkML parts: the set of InkML parts a package declares, an
// ink content part of a drawing read into an ink shape, and a stroke written
// as an InkML document.
#pragma once

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "io/xlsx/read_context.h"
#include "model/drawing.h"

namespace tabloom::io::xlsx {

// Normalised names of the parts whose content type is "application/inkml+xml";
// none when the content types cannot be read.
using InkPartNames = std::set<std::string>;
std::optional<InkPartNames> read_inkml_part_names(package::Package& package);

// The ink shape (id 0, no hyperlink) of a drawing's contentPart element;
// none when the part is missing, undeclared or unusable.
std::optional<model::Shape> read_inkml(WorkbookReadContext& context, const std::vector<Relationship>& drawing_relationships,
                                       const XmlElement& content_part, const std::optional<InkPartNames>& ink_parts,
                                       const model::Anchor& anchor);

}  // namespace tabloom::io::xlsx
