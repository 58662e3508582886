// Ink strokes as InkML parts: the set of InkML parts a package declares, an
// ink content part of a drawing read into an ink shape, the stroke path kept
// in the model, and a stroke written as an InkML document.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "io/xlsx/read_context.h"
#include "model/color.h"
#include "model/drawing.h"

namespace tabloom::io::xlsx {

inline constexpr std::string_view kInkmlContentType = "application/inkml+xml";
// InkML lengths are centimetres; the model's are pixels at 96 to the inch.
inline constexpr double kInkmlPixelsPerCm = 37.79527559055118;
inline constexpr std::uint64_t kMaxInkmlPartBytes = 4'194'304;
inline constexpr std::uint64_t kMaxContentTypesBytes = 8'388'608;

// Normalised names of the parts whose content type is "application/inkml+xml";
// none when the content types cannot be read.
using InkPartNames = std::set<std::string>;
std::optional<InkPartNames> read_inkml_part_names(package::Package& package);

// The ink shape (id 0, no hyperlink) of a drawing's contentPart element;
// none when the part is missing, undeclared or unusable. A stroke is taken
// whole or not at all, and nothing is reported: the caller falls back to the
// block's picture with its own warning.
std::optional<model::Shape> read_inkml(WorkbookReadContext& context, const std::vector<Relationship>& drawing_relationships,
                                       const XmlElement& content_part, const std::optional<InkPartNames>& ink_parts,
                                       const model::Anchor& anchor);

// Whether a brush may be written as InkML so that it reads back: tip sizes
// 0.001..100 cm, scale 0.001..1000, anchor within +-100,000, at most 20,000
// pressure values, and a key that is absent or a braced GUID.
bool ink_style_writable(const model::InkStyle& style);

// The points (px from the box's top-left corner) of a stroke's text "x,y;x,y";
// none for a malformed point, fewer than 2 or more than 20,000 points, or a
// pressure list that is neither empty nor one value per point.
std::optional<std::vector<model::InkPoint>> parse_ink_path(const model::Shape& shape);

// The InkML document of one stroke in 1/1000 cm; none when a coordinate does
// not fit a signed 32-bit value, or when the document would not read back as
// the stroke (a brush that is not writable, fewer than 2 or more than 20,000
// points, a pressure list of another length).
std::optional<std::string> write_inkml_document(const model::InkStyle& style, model::RgbTriple color,
                                                std::span<const model::InkPoint> points);

}  // namespace tabloom::io::xlsx
