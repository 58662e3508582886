// Text operations on legacy VML drawings: finding the shapes, removing the
// note shapes a kept drawing carried, and merging a kept drawing with the
// drawing written for a sheet's notes. VML is handled as text, not parsed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tabloom::io::xlsx {

// (start, end): from the "<" of "<v:shape" to just past its "/>" or "</v:shape>".
using VmlShapeRange = std::pair<std::size_t, std::size_t>;

std::vector<VmlShapeRange> vml_shape_ranges(std::string_view text);
// The text without the shapes that contain ObjectType="Note".
std::string remove_note_shapes(std::string_view text);
// The numbers of every "_x0000_s" id in the text.
std::vector<std::uint32_t> vml_shape_numbers(std::string_view text);
// The kept drawing with the written drawing's shapes renumbered into a fresh
// id block (and the note shape type when the kept one lacks it).
std::string merge_vml_drawings(std::string_view kept, std::string_view written);

}  // namespace tabloom::io::xlsx
