// Reading a chart's annotation drawing (its user shapes: text boxes, arrows,
// pictures placed relative to the chart frame) into ordinary sheet shapes
// and pictures over the chart, under fixed limits per part and per workbook.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "io/xlsx/read_context.h"
#include "model/chart.h"
#include "model/drawing.h"
#include "model/sheet.h"

namespace tabloom::io::xlsx {

inline constexpr std::uint64_t kMaxUserShapesPartBytes = 4'194'304;
inline constexpr std::size_t kMaxUserShapeObjects = 256;
inline constexpr std::uint64_t kMaxUserShapePictureBytes = 16'777'216;
inline constexpr std::uint64_t kMaxUserShapePictureBytesPerWorkbook = 134'217'728;

// Appends the shapes and pictures of the chart part's user-shapes drawing
// to the sheet, anchored where they lie over `chart`. Problems become
// warnings; errors: TooLarge while reading the user-shapes part itself.
XlsxResult<void> read_chart_user_shapes(WorkbookReadContext& context, std::string_view chart_part,
                                        const model::Chart& chart, model::Sheet& sheet);

// The sheet anchor (mode MoveAndSize) of a relSizeAnchor or absSizeAnchor
// over a chart at `chart_anchor`; none for another element or values out
// of range.
std::optional<model::Anchor> read_chart_user_shape_anchor(const model::Sheet& sheet,
                                                          const model::Anchor& chart_anchor,
                                                          const XmlElement& element);

}  // namespace tabloom::io::xlsx
