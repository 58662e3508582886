// The drawing part text: anchors and transforms, pictures, classic and
// extended chart frames, ink strokes, object hyperlinks and media names.
#include "io/xlsx/drawing/internal/drawing_writer.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/unicode.h"
#include "io/xlsx/drawing/internal/drawing_shapes.h"
#include "io/xlsx/ink/internal/ink_strokes.h"
#include "model/line_info.h"
#include "package/drawing/element_helpers.h"
#include "package/xml/text.h"

namespace tabloom::io::xlsx {

namespace {

constexpr std::string_view kDrawingStart =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<xdr:wsDr xmlns:xdr=\"http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing\" "
    "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" "
    "xmlns:c=\"http://schemas.openxmlformats.org/drawingml/2006/chart\">";
constexpr std::string_view kDrawingEnd = "</xdr:wsDr>";
constexpr std::string_view kClientData = "<xdr:clientData/>";

// A position a file or a command left unusable counts as 0, so that every
// marker stays on the sheet's grid.
double finite_or_zero(float value) { return std::isfinite(value) ? static_cast<double>(value) : 0.0; }

void push_emu(std::string& out, double pixels) {
  package::push_decimal_u64(out, static_cast<std::uint64_t>(package::drawing::pixels_to_emu(pixels)));
}

void push_marker(std::string& out, std::string_view tag, std::uint32_t col, double col_offset,
                 std::uint32_t row, double row_offset) {
  out += '<';
  out += tag;
  out += "><xdr:col>";
  package::push_decimal_u64(out, col);
  out += "</xdr:col><xdr:colOff>";
  push_emu(out, col_offset);
  out += "</xdr:colOff><xdr:row>";
  package::push_decimal_u64(out, row);
  out += "</xdr:row><xdr:rowOff>";
  push_emu(out, row_offset);
  out += "</xdr:rowOff></";
  out += tag;
  out += '>';
}

// The sheet's column and row edges, prepared once per part: a sheet with
// many objects and many sized columns asks for them once per anchor.
struct SheetGrid {
  explicit SheetGrid(const model::Sheet& sheet)
      : cols(sheet.cols, sheet.default_col_width, model::kColLineCount),
        rows(sheet.rows, sheet.default_row_height, model::kRowLineCount) {}
  model::LineOffsets cols;
  model::LineOffsets rows;
};

std::string anchor_open(const SheetGrid& grid, const model::Anchor& anchor) {
  const double dx = finite_or_zero(anchor.dx);
  const double dy = finite_or_zero(anchor.dy);
  const double left = grid.cols.offset(anchor.cell.col) + dx;
  const double top = grid.rows.offset(anchor.cell.row) + dy;
  const double right = left + std::max(finite_or_zero(anchor.width), 0.0);
  const double bottom = top + std::max(finite_or_zero(anchor.height), 0.0);
  const std::uint32_t to_col = grid.cols.index_at(right);
  const std::uint32_t to_row = grid.rows.index_at(bottom);

  std::string out = "<xdr:twoCellAnchor";
  if (anchor.mode == model::AnchorMode::MoveOnly) out += " editAs=\"oneCell\"";
  if (anchor.mode == model::AnchorMode::Absolute) out += " editAs=\"absolute\"";
  out += '>';
  push_marker(out, "xdr:from", anchor.cell.col, dx, anchor.cell.row, dy);
  push_marker(out, "xdr:to", to_col, right - grid.cols.offset(to_col), to_row,
              bottom - grid.rows.offset(to_row));
  return out;
}

void push_id(std::string& out, std::uint32_t id) {
  out += " id=\"";
  package::push_decimal_u64(out, id);
  out += '"';
}

std::string write_picture(const DrawingPicture& entry, std::uint32_t id, std::uint32_t ordinal) {
  std::string out = "<xdr:pic><xdr:nvPicPr><xdr:cNvPr";
  push_id(out, id);
  out += " name=\"Picture ";
  package::push_decimal_u64(out, ordinal);
  out += '"';
  package::push_xml_attr(out, "descr", entry.image->alt);
  out += '>';
  if (entry.hyperlink) out += *entry.hyperlink;
  out +=
      "</xdr:cNvPr><xdr:cNvPicPr><a:picLocks noChangeAspect=\"1\"/></xdr:cNvPicPr></xdr:nvPicPr>"
      "<xdr:blipFill><a:blip r:embed=\"";
  package::push_xml_escaped_attr(out, entry.relationship_id);
  out += "\"/><a:stretch><a:fillRect/></a:stretch></xdr:blipFill><xdr:spPr>";
  out += write_xfrm(entry.image->anchor, "a:xfrm");
  out += "<a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom></xdr:spPr></xdr:pic>";
  return out;
}

// The graphic frame of a chart, referring to its part through `chart_element`.
std::string chart_frame(const model::Chart& chart, std::uint32_t id, std::uint32_t ordinal,
                        std::string_view uri, std::string_view chart_element) {
  std::string out = "<xdr:graphicFrame macro=\"\"><xdr:nvGraphicFramePr><xdr:cNvPr";
  push_id(out, id);
  out += " name=\"Chart ";
  package::push_decimal_u64(out, ordinal);
  out += "\"/><xdr:cNvGraphicFramePr/></xdr:nvGraphicFramePr>";
  out += write_xfrm(chart.anchor, "xdr:xfrm");
  out += "<a:graphic><a:graphicData uri=\"";
  out += uri;
  out += "\">";
  out += chart_element;
  out += "</a:graphicData></a:graphic></xdr:graphicFrame>";
  return out;
}

std::string write_chart(const DrawingChart& entry, std::uint32_t id, std::uint32_t ordinal) {
  const model::Chart& chart = *entry.chart;
  const std::string rid = package::xml_escape_attr(entry.relationship_id);
  if (!is_extended_chart_kind(chart.kind)) {
    return chart_frame(chart, id, ordinal, "http://schemas.openxmlformats.org/drawingml/2006/chart",
                       "<c:chart r:id=\"" + rid + "\"/>");
  }
  // Readers that know no extended charts show the fallback's notice instead.
  const auto [prefix, ns] = chartex_namespace(chart.kind);
  std::string out =
      "<mc:AlternateContent xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\">"
      "<mc:Choice xmlns:";
  out += prefix;
  out += "=\"";
  out += ns;
  out += "\" Requires=\"";
  out += prefix;
  out += "\">";
  out +=
      chart_frame(chart, id, ordinal, "http://schemas.microsoft.com/office/drawing/2014/chartex",
                  "<cx:chart xmlns:cx=\"http://schemas.microsoft.com/office/drawing/2014/chartex\" r:id=\"" +
                      rid + "\"/>");
  out +=
      "</mc:Choice><mc:Fallback><xdr:sp macro=\"\" textlink=\"\"><xdr:nvSpPr><xdr:cNvPr id=\"0\" name=\"\"/>"
      "<xdr:cNvSpPr><a:spLocks noTextEdit=\"1\"/></xdr:cNvSpPr></xdr:nvSpPr><xdr:spPr>";
  out += write_xfrm(chart.anchor, "a:xfrm");
  out +=
      "<a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom></xdr:spPr><xdr:txBody><a:bodyPr/><a:lstStyle/><a:p>"
      "<a:r><a:rPr lang=\"en-US\"/><a:t>This chart type can't be shown by this application.</a:t></a:r></a:p>"
      "</xdr:txBody></xdr:sp></mc:Fallback></mc:AlternateContent>";
  return out;
}

std::optional<std::string> write_ink(const model::Sheet& sheet, const model::Theme& theme,
                                     const DrawingInk& entry, std::uint32_t id) {
  std::optional<std::string> text = write_ink_alternate_content(
      *entry.shape, sheet, id, entry.inkml_relationship_id, entry.picture_relationship_id);
  if (!text) text = write_ink_vector_shape(*entry.shape, theme, id);
  if (!text) return std::nullopt;
  return insert_cnvpr_hyperlink(*text, id, entry.hyperlink.value_or(""));
}

// The object element of one entry; none when it has no written form.
std::optional<std::string> write_object(const model::Sheet& sheet, const model::Theme& theme,
                                        const DrawingObject& object, std::uint32_t id,
                                        std::uint32_t ordinal) {
  if (const auto* picture = std::get_if<DrawingPicture>(&object)) return write_picture(*picture, id, ordinal);
  if (const auto* chart = std::get_if<DrawingChart>(&object)) return write_chart(*chart, id, ordinal);
  if (const auto* shape = std::get_if<DrawingShape>(&object)) {
    return write_shape_element(*shape->shape, theme, id, ordinal, shape->hyperlink.value_or(""));
  }
  return write_ink(sheet, theme, std::get<DrawingInk>(object), id);
}

const model::Anchor& object_anchor(const DrawingObject& object) {
  if (const auto* picture = std::get_if<DrawingPicture>(&object)) return picture->image->anchor;
  if (const auto* chart = std::get_if<DrawingChart>(&object)) return chart->chart->anchor;
  if (const auto* shape = std::get_if<DrawingShape>(&object)) return shape->shape->anchor;
  return std::get<DrawingInk>(object).shape->anchor;
}

bool object_hidden(const DrawingObject& object) {
  if (const auto* picture = std::get_if<DrawingPicture>(&object)) return picture->image->hidden;
  if (const auto* chart = std::get_if<DrawingChart>(&object)) return chart->chart->hidden;
  if (const auto* shape = std::get_if<DrawingShape>(&object)) return shape->shape->hidden;
  return std::get<DrawingInk>(object).shape->hidden;
}

}  // namespace

std::string mark_cnvpr_hidden(std::string_view element) {
  constexpr std::string_view kNeedle = "cNvPr id=\"";
  std::string out;
  out.reserve(element.size() + 24);
  std::size_t from = 0;
  for (std::size_t at = element.find(kNeedle); at != std::string_view::npos; at = element.find(kNeedle, from)) {
    const std::size_t close = element.find('"', at + kNeedle.size());
    if (close == std::string_view::npos) break;
    out += element.substr(from, close + 1 - from);
    out += " hidden=\"1\"";
    from = close + 1;
  }
  out += element.substr(from);
  return out;
}

std::string write_drawing_part(const model::Sheet& sheet, const model::Theme& theme,
                               std::span<const DrawingObject> objects, std::vector<std::size_t>* left_out) {
  std::string out(kDrawingStart);
  const SheetGrid grid(sheet);
  for (std::size_t i = 0; i < objects.size(); ++i) {
    const auto id =
        static_cast<std::uint32_t>(std::min<std::size_t>(i + 2, std::numeric_limits<std::uint32_t>::max()));
    const auto ordinal =
        static_cast<std::uint32_t>(std::min<std::size_t>(i + 1, std::numeric_limits<std::uint32_t>::max()));
    const std::optional<std::string> element = write_object(sheet, theme, objects[i], id, ordinal);
    // An anchor must hold an object: one without is left out whole.
    if (!element) {
      if (left_out) left_out->push_back(i);
      continue;
    }
    out += anchor_open(grid, object_anchor(objects[i]));
    out += object_hidden(objects[i]) ? mark_cnvpr_hidden(*element) : *element;
    out += kClientData;
    out += kAnchorClose;
  }
  out += kDrawingEnd;
  return out;
}

std::string write_anchor_open(const model::Sheet& sheet, const model::Anchor& anchor) {
  return anchor_open(SheetGrid(sheet), anchor);
}

std::string write_xfrm(const model::Anchor& anchor, std::string_view tag) {
  std::string out = "<";
  out += tag;
  out += "><a:off x=\"0\" y=\"0\"/><a:ext cx=\"";
  push_emu(out, finite_or_zero(anchor.width));
  out += "\" cy=\"";
  push_emu(out, finite_or_zero(anchor.height));
  out += "\"/></";
  out += tag;
  out += '>';
  return out;
}

std::string insert_cnvpr_hyperlink(std::string_view element, std::uint32_t id, std::string_view hyperlink) {
  if (hyperlink.empty()) return std::string(element);
  const std::string needle = "cNvPr id=\"" + std::to_string(id) + "\"";
  const std::size_t at = element.find(needle);
  if (at == std::string_view::npos) return std::string(element);
  const std::size_t open = element.rfind('<', at);
  const std::size_t close = element.find('>', at);
  if (open == std::string_view::npos || close == std::string_view::npos) return std::string(element);
  const std::string_view tag = element.substr(open, close + 1 - open);
  const std::string_view name = package::drawing::raw_tag_name(tag);
  if (name.empty()) return std::string(element);

  std::string out(element.substr(0, open));
  const std::string_view trimmed = core::trim_white_space(tag);
  if (trimmed.ends_with("/>")) {
    out += trimmed.substr(0, trimmed.size() - 2);
    out += '>';
    out += hyperlink;
    out += "</";
    out += name;
    out += '>';
  } else {
    out += tag;
    out += hyperlink;
  }
  out += element.substr(close + 1);
  return out;
}

std::string write_hlink_click(const model::DrawingHyperlink& hyperlink,
                              std::optional<std::string_view> relationship_id) {
  std::string out = "<a:hlinkClick";
  if (relationship_id) {
    package::push_xml_attr(out, "r:id", *relationship_id);
  } else if (!hyperlink.external && hyperlink.target && !hyperlink.target->empty()) {
    const std::string_view target = *hyperlink.target;
    package::push_xml_attr(out, "location", package::drawing::target_location(target).value_or(target));
  }
  if (hyperlink.tooltip) package::push_xml_attr(out, "tooltip", *hyperlink.tooltip);
  if (hyperlink.action) package::push_xml_attr(out, "action", *hyperlink.action);
  out += "/>";
  return out;
}

std::string_view media_extension(std::string_view mime, std::span<const std::uint8_t> bytes) {
  static constexpr std::pair<std::string_view, std::string_view> kByMime[] = {
      {"image/png", "png"},   {"image/jpeg", "jpeg"}, {"image/jpg", "jpeg"},    {"image/gif", "gif"},
      {"image/bmp", "bmp"},   {"image/tiff", "tiff"}, {"image/svg+xml", "svg"}, {"image/x-emf", "emf"},
      {"image/x-wmf", "wmf"}, {"image/webp", "webp"},
  };
  const std::string lower = core::to_ascii_lower(mime);
  for (const auto& [type, extension] : kByMime) {
    if (lower == type) return extension;
  }
  const auto starts_with = [&](std::initializer_list<std::uint8_t> head) {
    return bytes.size() >= head.size() && std::equal(head.begin(), head.end(), bytes.begin());
  };
  if (starts_with({0x89, 'P', 'N', 'G'})) return "png";
  if (starts_with({0xFF, 0xD8})) return "jpeg";
  if (starts_with({'G', 'I', 'F', '8'})) return "gif";
  return "png";
}

std::string_view image_content_type(std::string_view extension) {
  static constexpr std::pair<std::string_view, std::string_view> kTypes[] = {
      {"jpeg", "image/jpeg"},   {"gif", "image/gif"},   {"bmp", "image/bmp"},   {"tiff", "image/tiff"},
      {"svg", "image/svg+xml"}, {"emf", "image/x-emf"}, {"wmf", "image/x-wmf"}, {"webp", "image/webp"},
  };
  for (const auto& [known, type] : kTypes) {
    if (extension == known) return type;
  }
  return "image/png";
}

bool is_extended_chart_kind(model::ChartKind kind) {
  switch (kind) {
    case model::ChartKind::Histogram:
    case model::ChartKind::Waterfall:
    case model::ChartKind::Funnel:
    case model::ChartKind::Treemap:
    case model::ChartKind::Sunburst:
    case model::ChartKind::BoxWhisker:
      return true;
    default:
      return false;
  }
}

std::pair<std::string_view, std::string_view> chartex_namespace(model::ChartKind kind) {
  if (kind == model::ChartKind::Funnel)
    return {"cx2", "http://schemas.microsoft.com/office/drawing/2015/10/21/chartex"};
  return {"cx1", "http://schemas.microsoft.com/office/drawing/2015/9/8/chartex"};
}

}  // namespace tabloom::io::xlsx
