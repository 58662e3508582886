// Ink strokes in a saved drawing: the InkML document with its fallback
// picture, the alternate-content block that shows the InkML part to readers
// that know it and the picture to the others, and the freeform shape a
// stroke is written as when it cannot be InkML.
#include "io/xlsx/ink/internal/ink_strokes.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "io/xlsx/ink/internal/inkml.h"
#include "package/drawing/element_helpers.h"
#include "package/xml/text.h"

namespace tabloom::io::xlsx {

namespace {

// Gives a stroke one of two forms. For the InkML form, write_inkml makes the contents of the two
// parts, and write_ink_alternate_content makes the drawing fragment that points at them through
// relationship ids supplied by the caller. write_ink_vector_shape needs no extra part and puts the
// points straight into the drawing. Each function tests its input before it builds any markup and
// answers with nothing instead of a partial result. Sizes and positions arrive in pixels and leave
// in EMU.
constexpr double kMaxStrokePosition = 1'000'000'000.0;
// Rows and columns are counted from 0 and tested with >=, so the last row accepted is 1,048,575
// and the last column 16,383.
constexpr std::uint32_t kSheetRows = 1'048'576;
constexpr std::uint32_t kSheetColumns = 16'384;
constexpr std::uint8_t kDefaultVectorWidth = 2;
constexpr std::uint32_t kMaxVectorWidth = 40;
constexpr std::uint32_t kThickVectorWidth = 8;  // thicker strokes are drawn half transparent

// The longest 64-bit value, the minimum, takes 20 characters with its sign, so 24 bytes are
// enough.
void push_i64(std::string& out, std::int64_t v) {
  char buf[24];
  const auto r = std::to_chars(buf, buf + sizeof buf, v);
  out.append(buf, r.ptr);
}

bool anchor_box_finite(const model::Anchor& a) {
  return std::isfinite(a.width) && std::isfinite(a.height) && std::isfinite(a.dx) && std::isfinite(a.dy);
}

// A size in EMU of at least 1.
std::int64_t extent_emu(float pixels) { return std::max<std::int64_t>(package::drawing::pixels_to_emu(pixels), 1); }

// A point coordinate in EMU, negative values kept, saturated to 64 bits.
std::int64_t point_emu(double pixels) {
  const double emu = std::round(pixels * package::drawing::kEmuPerPixel);
  // The literal is 2^63, one more than the largest 64-bit value, hence >= and not >. Converting a
  // double outside the range to an integer is undefined, so both ends are caught before the cast.
  if (emu >= 9.2233720368547758e18) return std::numeric_limits<std::int64_t>::max();
  if (emu <= -9.2233720368547758e18) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(emu);
}

// The stroke width of the vector form: the red component of an RGB fill, at least 1.
std::uint32_t vector_stroke_width(const model::Color& fill) {
  if (fill.kind != model::ColorKind::Rgb) return kDefaultVectorWidth;
  // The red byte holds a width in pixels, not a colour; read_inkml_document stores it there. A
  // fill of 0x0C0000 gives 12, and 0x000000 gives 1.
  return std::max<std::uint32_t>((fill.value >> 16) & 0xFF, 1);
}

}  // namespace

bool ink_coordinate_ok(double v) { return std::isfinite(v) && std::fabs(v) <= model::kMaxInkCoordinate; }

std::optional<InkmlStroke> write_inkml(const model::Shape& shape, const model::Theme& theme) {
  if (shape.kind != model::ShapeKind::Ink || !shape.ink || !ink_style_writable(*shape.ink)) return std::nullopt;
  const model::Anchor& a = shape.anchor;
  // Written as !(width > 0), the test refuses zero and negative sizes alike. The offsets may be 0
  // but not negative, and NaN, which would pass the "less than" tests, is already out through
  // anchor_box_finite.
  if (!anchor_box_finite(a) || !(a.width > 0.0f) || !(a.height > 0.0f) || a.width > model::kMaxInkCoordinate ||
      a.height > model::kMaxInkCoordinate || a.dx < 0.0f || a.dy < 0.0f || a.cell.row >= kSheetRows ||
      a.cell.col >= kSheetColumns) {
    return std::nullopt;
  }
  // A theme colour is resolved here once, so the picture and the document show the same RGB value.
  const std::optional<model::RgbTriple> color = shape.line.resolve(theme);
  if (!color) return std::nullopt;
  // This also refuses a pressure list whose length differs from the number of points.
  const std::optional<std::vector<model::InkPoint>> points = parse_ink_path(shape);
  if (!points) return std::nullopt;
  // Both parts are needed, because the alternate-content block refers to each of them; if either
  // fails, the stroke has no InkML form.
  std::optional<std::vector<std::uint8_t>> png = render_ink_fallback_png(shape, *shape.ink, *color, *points);
  if (!png) return std::nullopt;
  std::optional<std::string> document = write_inkml_document(*shape.ink, *color, *points);
  if (!document) return std::nullopt;
  return InkmlStroke{std::move(*document), std::move(*png)};
}

std::optional<std::string> write_ink_alternate_content(const model::Shape& shape, const model::Sheet& sheet,
                                                       std::uint32_t object_id, std::string_view inkml_relationship_id,
                                                       std::string_view picture_relationship_id) {
  const model::Anchor& a = shape.anchor;
  if (!shape.ink || !anchor_box_finite(a) || !(a.width > 0.0f) || !(a.height > 0.0f)) return std::nullopt;
  // The position counts from the sheet's origin: a column that starts at 128 px with a dx of 5
  // gives x = 133.
  const double x = sheet.col_offset(a.cell.col) + static_cast<double>(a.dx);
  const double y = sheet.row_offset(a.cell.row) + static_cast<double>(a.dy);
  if (!std::isfinite(x) || !std::isfinite(y) || x > kMaxStrokePosition || y > kMaxStrokePosition) {
    return std::nullopt;
  }
  std::string id;
  push_i64(id, object_id);
  // Built once, as the content part and the fallback picture must have the same size.
  std::string extent = "<a:ext cx=\"";
  push_i64(extent, extent_emu(a.width));
  extent += "\" cy=\"";
  push_i64(extent, extent_emu(a.height));
  extent += "\"/>";

  std::string out =
      "<mc:AlternateContent xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\">"
      "<mc:Choice xmlns:xdr14=\"http://schemas.microsoft.com/office/excel/2010/spreadsheetDrawing\" "
      "xmlns:aink=\"http://schemas.microsoft.com/office/drawing/2016/ink\" Requires=\"xdr14 aink\">"
      "<xdr:contentPart r:id=\"";
  package::push_xml_escaped_attr(out, inkml_relationship_id);
  // The object id appears in both branches, which is possible because a reader uses only one of
  // them. The creationId carries the stroke's key, which read_inkml picks up from the same
  // element. A stroke without a key gets a new one in the fragment alone; the shape is not
  // changed.
  out += "\"><xdr14:nvContentPartPr><xdr14:cNvPr id=\"" + id + "\" name=\"Ink " + id +
         "\"><a:extLst><a:ext uri=\"{FF2B5EF4-FFF2-40B4-BE49-F238E27FC236}\">"
         "<a16:creationId xmlns:a16=\"http://schemas.microsoft.com/office/drawing/2014/main\" id=\"";
  package::push_xml_escaped_attr(out, shape.ink->key ? *shape.ink->key : model::ink_guid_or_new());
  out +=
      "\"/></a:ext></a:extLst></xdr14:cNvPr><xdr14:cNvContentPartPr/></xdr14:nvContentPartPr>"
      "<xdr14:nvPr macro=\"\"/><xdr14:xfrm><a:off x=\"";
  push_i64(out, package::drawing::pixels_to_emu(x));
  out += "\" y=\"";
  push_i64(out, package::drawing::pixels_to_emu(y));
  out += "\"/>" + extent + "</xdr14:xfrm></xdr:contentPart></mc:Choice>";
  // The picture's offset stays 0,0, since the anchor around the fragment places it. The stretch
  // fills the whole extent whatever pixel size the PNG has.
  out += "<mc:Fallback><xdr:pic><xdr:nvPicPr><xdr:cNvPr id=\"" + id + "\" name=\"Ink fallback " + id +
         "\"/><xdr:cNvPicPr><a:picLocks noChangeAspect=\"1\"/></xdr:cNvPicPr></xdr:nvPicPr>"
         "<xdr:blipFill><a:blip r:embed=\"";
  package::push_xml_escaped_attr(out, picture_relationship_id);
  out += "\"/><a:stretch><a:fillRect/></a:stretch></xdr:blipFill>"
         "<xdr:spPr><a:xfrm><a:off x=\"0\" y=\"0\"/>" +
         extent +
         "</a:xfrm><a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom></xdr:spPr></xdr:pic></mc:Fallback>"
         "</mc:AlternateContent>";
  return out;
}

std::optional<std::string> write_ink_vector_shape(const model::Shape& shape, const model::Theme& theme,
                                                  std::uint32_t object_id) {
  // The vector form consists of nothing but its line, so a shape with the line switched off has
  // nothing to draw.
  if (shape.kind != model::ShapeKind::Ink || shape.format.no_line) return std::nullopt;
  const std::uint32_t width = vector_stroke_width(shape.fill);
  if (width > kMaxVectorWidth) return std::nullopt;
  const model::Anchor& a = shape.anchor;
  // The offsets only have to be finite: they are not written here, as the anchor around the shape
  // holds them.
  if (!ink_coordinate_ok(a.width) || !ink_coordinate_ok(a.height) || !(a.width > 0.0f) || !(a.height > 0.0f) ||
      !std::isfinite(a.dx) || !std::isfinite(a.dy)) {
    return std::nullopt;
  }
  // The pressure list plays no part in the vector form.
  const std::optional<std::vector<model::InkPoint>> points = model::parse_ink_points(shape.text);
  const std::optional<std::string> color = shape.line.to_hex(theme);
  if (!points || !color) return std::nullopt;

  std::string id;
  push_i64(id, object_id);
  std::string out = "<xdr:sp macro=\"\" textlink=\"\"><xdr:nvSpPr><xdr:cNvPr id=\"" + id + "\" name=\"Ink " + id +
                    "\"/><xdr:cNvSpPr/></xdr:nvSpPr><xdr:spPr><a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"";
  push_i64(out, package::drawing::pixels_to_emu(a.width));
  out += "\" cy=\"";
  push_i64(out, package::drawing::pixels_to_emu(a.height));
  out += "\"/></a:xfrm><a:custGeom><a:avLst/><a:gdLst/><a:ahLst/><a:cxnLst/><a:pathLst><a:path w=\"";
  // The path's own coordinate space is the box in EMU, the unit of the points too, so the points
  // are not scaled. The minimum of 1 keeps that space from having a zero side.
  push_i64(out, extent_emu(a.width));
  out += "\" h=\"";
  push_i64(out, extent_emu(a.height));
  out += "\" fill=\"none\">";
  for (std::size_t i = 0; i < points->size(); ++i) {
    // The first point only sets the start; each later one draws a line from the point before it.
    const std::string_view command = i == 0 ? "moveTo" : "lnTo";
    out += "<a:";
    out += command;
    out += "><a:pt x=\"";
    push_i64(out, point_emu((*points)[i].x));
    out += "\" y=\"";
    push_i64(out, point_emu((*points)[i].y));
    out += "\"/></a:";
    out += command;
    out += '>';
  }
  out += "</a:path></a:pathLst></a:custGeom><a:noFill/><a:ln w=\"";
  // A pixel is 9525 EMU at 96 dpi: the default width of 2 becomes 19050, the widest one of 40
  // becomes 381000.
  push_i64(out, std::int64_t{width} * 9525);
  out += "\" cap=\"flat\"><a:solidFill><a:srgbClr val=\"";
  out.append(*color, 1);  // without the leading "#"
  out += "\">";
  // Alpha counts in thousandths of a percent, so 45000 is 45% opaque. A width of 8 is still solid,
  // 9 is not.
  if (width > kThickVectorWidth) out += "<a:alpha val=\"45000\"/>";
  out += "</a:srgbClr></a:solidFill><a:miter/></a:ln></xdr:spPr></xdr:sp>";
  return out;
}

}  // namespace tabloom::io::xlsx
