// Variant names of the drawing enumerations, in declaration order: the JSON
// form writes them and the readers match them (and list them in errors).
#pragma once

#include <array>
#include <string_view>

namespace tabloom::model::drawing_names {

inline constexpr std::array<std::string_view, 3> kAnchorMode = {"MoveAndSize", "MoveOnly", "Absolute"};
inline constexpr std::array<std::string_view, 9> kShapeKind = {
    "Rectangle", "RoundedRectangle", "Ellipse", "Triangle", "Line", "Arrow", "TextBox", "Icon", "Ink"};
inline constexpr std::array<std::string_view, 3> kShapeTextAlign = {"Left", "Center", "Right"};
inline constexpr std::array<std::string_view, 3> kShapeTextAnchor = {"Top", "Middle", "Bottom"};
inline constexpr std::array<std::string_view, 5> kInkTool = {"pen", "pencil", "highlighter", "fountainPen",
                                                             "brushPen"};
inline constexpr std::array<std::string_view, 8> kInkEffect = {"rainbow",  "galaxy", "lava",   "ocean",
                                                               "roseGold", "gold",   "silver", "bronze"};

}  // namespace tabloom::model::drawing_names
