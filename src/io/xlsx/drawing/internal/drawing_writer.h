// The drawing part of a worksheet (xdr:wsDr) written from the sheet's
// pictures, charts, shapes and ink strokes, and the small helpers that the
// drawing, chart and worksheet writers share: anchors, transforms, run
// properties, object hyperlinks, media names and the extended chart kinds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "model/chart.h"
#include "model/drawing.h"
#include "model/sheet.h"
#include "model/theme.h"

namespace tabloom::io::xlsx {

// One entry of the list the worksheet writer hands to write_drawing_part.
// The records are borrowed from the sheet and must outlive the call; a
// hyperlink is the prepared a:hlinkClick text (drawing_hyperlink_xml).
struct DrawingPicture {
  const model::Image* image = nullptr;
  std::string relationship_id;  // of the media part
  std::optional<std::string> hyperlink;
};
struct DrawingChart {
  const model::Chart* chart = nullptr;
  std::string relationship_id;  // of the chart or chartEx part
};
struct DrawingShape {
  const model::Shape* shape = nullptr;
  std::optional<std::string> hyperlink;
};
struct DrawingInk {
  const model::Shape* shape = nullptr;
  std::string inkml_relationship_id;
  std::string picture_relationship_id;  // of the fallback PNG
  std::optional<std::string> hyperlink;
};
using DrawingObject = std::variant<DrawingPicture, DrawingChart, DrawingShape, DrawingInk>;

// The whole drawing part. The entry at position i gets the drawing id i + 2
// and the ordinal i + 1 (in "Picture 3", "Chart 4"). An ink stroke that has
// no written form (neither its ink frame nor its freeform shape) is left
// out, anchor and all, and its position is appended to `left_out` when
// given. Never fails.
std::string write_drawing_part(const model::Sheet& sheet, const model::Theme& theme,
                               std::span<const DrawingObject> objects,
                               std::vector<std::size_t>* left_out = nullptr);

// `<xdr:twoCellAnchor ...><xdr:from>...</xdr:from><xdr:to>...</xdr:to>`, the
// `to` marker computed from the anchor's size over the sheet's current column
// widths and row heights, whatever the anchor's mode. Close it with
// kAnchorClose.
std::string write_anchor_open(const model::Sheet& sheet, const model::Anchor& anchor);
inline constexpr std::string_view kAnchorClose = "</xdr:twoCellAnchor>";

// A transform at offset 0,0 with the anchor's size: the position lives in
// the anchor. `tag` is "xdr:xfrm" or "a:xfrm".
std::string write_xfrm(const model::Anchor& anchor, std::string_view tag);

// (attribute text, child elements text) of a run's a:rPr for the format.
std::pair<std::string, std::string> write_run_properties(const model::ShapeFormat& format,
                                                         const model::Theme& theme);

// The element text with the hyperlink put inside the start tag of the first
// `cNvPr id="{id}"` (an empty-element tag is opened and closed around it);
// unchanged for an empty hyperlink or when that tag is not found.
std::string insert_cnvpr_hyperlink(std::string_view element, std::uint32_t id, std::string_view hyperlink);

// The element text with ` hidden="1"` after the id of every `cNvPr id="..."`
// (an ink stroke's frame and its fallback picture alike).
std::string mark_cnvpr_hidden(std::string_view element);

// `<a:hlinkClick .../>`: r:id when a relationship id is given, otherwise a
// location for an internal link with a target; then tooltip and action.
std::string write_hlink_click(const model::DrawingHyperlink& hyperlink,
                              std::optional<std::string_view> relationship_id);

// The file extension of a media part: from the MIME type, else sniffed from
// the bytes (PNG, JPEG, GIF), else "png".
std::string_view media_extension(std::string_view mime, std::span<const std::uint8_t> bytes);
// The Default content type of a media extension ("image/png" for unknown ones).
std::string_view image_content_type(std::string_view extension);

// Histogram, waterfall, funnel, treemap, sunburst and box-and-whisker charts
// are written as extended charts (cx:chartSpace).
bool is_extended_chart_kind(model::ChartKind kind);
// (prefix, namespace URI) an extended chart's mc:Choice requires.
std::pair<std::string_view, std::string_view> chartex_namespace(model::ChartKind kind);

}  // namespace tabloom::io::xlsx
