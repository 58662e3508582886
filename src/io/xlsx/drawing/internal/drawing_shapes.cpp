// Sheet shapes as DrawingML: the preset by kind, solid fill and outline,
// and the text body with its paragraph and run properties.
#include "io/xlsx/drawing/internal/drawing_shapes.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "io/xlsx/drawing/internal/drawing_color.h"
#include "io/xlsx/drawing/internal/drawing_writer.h"
#include "io/xlsx/ink/internal/ink_strokes.h"
#include "package/xml/text.h"

namespace tabloom::io::xlsx {

namespace {

using model::ShapeKind;

std::string_view preset_of(ShapeKind kind) {
  switch (kind) {
    case ShapeKind::RoundedRectangle:
      return "roundRect";
    case ShapeKind::Ellipse:
      return "ellipse";
    case ShapeKind::Triangle:
      return "triangle";
    case ShapeKind::Line:
    case ShapeKind::Arrow:
      return "line";
    case ShapeKind::Rectangle:
    case ShapeKind::TextBox:
    case ShapeKind::Icon:
    case ShapeKind::Ink:
      break;
  }
  return "rect";
}

void push_solid_fill(std::string& out, std::string_view color_element) {
  out += "<a:solidFill>";
  out += color_element;
  out += "</a:solidFill>";
}

void write_outline(std::string& out, const model::Shape& shape, const model::Theme& theme) {
  if (shape.format.no_line) {
    out += "<a:ln><a:noFill/></a:ln>";
    return;
  }
  const std::optional<std::string> color = rgb_hex_of_color(shape.line, theme);
  const bool arrow = shape.kind == ShapeKind::Arrow;
  if (!color && !arrow) return;
  out += "<a:ln w=\"9525\">";
  push_solid_fill(out, color ? *color : "<a:srgbClr val=\"000000\"/>");
  if (arrow) out += "<a:tailEnd type=\"triangle\"/>";
  out += "</a:ln>";
}

std::string_view body_anchor(const model::Shape& shape) {
  if (!shape.format.anchor) return shape.kind == ShapeKind::TextBox ? " anchor=\"t\"" : "";
  switch (*shape.format.anchor) {
    case model::ShapeTextAnchor::Top:
      return " anchor=\"t\"";
    case model::ShapeTextAnchor::Middle:
      return " anchor=\"ctr\"";
    case model::ShapeTextAnchor::Bottom:
      break;
  }
  return " anchor=\"b\"";
}

std::string paragraph_properties(const model::ShapeFormat& format) {
  std::string attributes;
  if (format.align) {
    switch (*format.align) {
      case model::ShapeTextAlign::Left:
        attributes = " algn=\"l\"";
        break;
      case model::ShapeTextAlign::Center:
        attributes = " algn=\"ctr\"";
        break;
      case model::ShapeTextAlign::Right:
        attributes = " algn=\"r\"";
        break;
    }
  }
  if (format.rtl) attributes += " rtl=\"1\"";
  if (attributes.empty()) return {};
  return "<a:pPr" + attributes + "/>";
}

// Character data of one line; a carriage return goes as a reference, since
// a reader would turn a literal one into a line feed.
void push_line(std::string& out, std::string_view line) { package::push_xml_text_keeping_cr(out, line); }

void write_text_body(std::string& out, const model::Shape& shape, const model::Theme& theme) {
  if (shape.text.empty() && !shape.text_link) return;
  out += "<xdr:txBody><a:bodyPr wrap=\"square\" rtlCol=\"0\"";
  out += body_anchor(shape);
  out += "/><a:lstStyle/>";
  const std::string p_pr = paragraph_properties(shape.format);
  const auto [attributes, children] = write_run_properties(shape.format, theme);
  std::string_view rest = shape.text;
  while (true) {
    const std::size_t end = rest.find('\n');
    const std::string_view line = rest.substr(0, end);
    out += "<a:p>";
    out += p_pr;
    if (shape.text_link) {
      out += "<a:fld id=\"{00000000-0000-0000-0000-000000000000}\" type=\"TxLink\"><a:rPr lang=\"en-US\"";
      out += attributes;
      out += '>';
      out += children;
      out += "</a:rPr><a:pPr/><a:t>";
      push_line(out, line);
      out += "</a:t></a:fld>";
    } else if (line.empty()) {
      out += "<a:endParaRPr lang=\"en-US\"";
      out += attributes;
      out += "/>";
    } else {
      out += "<a:r><a:rPr lang=\"en-US\"";
      out += attributes;
      if (children.empty()) {
        out += "/>";
      } else {
        out += '>';
        out += children;
        out += "</a:rPr>";
      }
      out += "<a:t>";
      push_line(out, line);
      out += "</a:t></a:r>";
    }
    out += "</a:p>";
    if (end == std::string_view::npos) break;
    rest.remove_prefix(end + 1);
  }
  out += "</xdr:txBody>";
}

std::optional<std::string> write_ink_shape(const model::Shape& shape, const model::Theme& theme,
                                           std::uint32_t id, std::string_view hyperlink) {
  if (shape.format.no_line) return std::nullopt;
  const std::optional<std::string> text = write_ink_vector_shape(shape, theme, id);
  if (!text) return std::nullopt;
  return insert_cnvpr_hyperlink(*text, id, hyperlink);
}

}  // namespace

std::optional<std::string> write_shape_element(const model::Shape& shape, const model::Theme& theme,
                                               std::uint32_t id, std::uint32_t ordinal,
                                               std::string_view hyperlink) {
  if (shape.kind == ShapeKind::Ink) return write_ink_shape(shape, theme, id, hyperlink);
  std::string out = "<xdr:sp macro=\"\"";
  package::push_xml_attr(out, "textlink", shape.text_link.value_or(""));
  out += "><xdr:nvSpPr><xdr:cNvPr id=\"";
  package::push_decimal_u64(out, id);
  out += "\" name=\"";
  if (shape.name) {
    package::push_xml_escaped_attr(out, *shape.name);
  } else {
    out += "Shape ";
    package::push_decimal_u64(out, ordinal);
  }
  out += "\">";
  out += hyperlink;
  out += "</xdr:cNvPr><xdr:cNvSpPr";
  if (shape.kind == ShapeKind::TextBox) out += " txBox=\"1\"";
  out += "/></xdr:nvSpPr><xdr:spPr>";
  out += write_xfrm(shape.anchor, "a:xfrm");
  out += "<a:prstGeom prst=\"";
  out += preset_of(shape.kind);
  out += "\"><a:avLst/></a:prstGeom>";
  if (const auto fill = rgb_hex_of_color(shape.fill, theme)) push_solid_fill(out, *fill);
  write_outline(out, shape, theme);
  out += "</xdr:spPr>";
  write_text_body(out, shape, theme);
  out += "</xdr:sp>";
  return out;
}

std::pair<std::string, std::string> write_run_properties(const model::ShapeFormat& format,
                                                         const model::Theme& theme) {
  std::string attributes;
  if (format.font_size && std::isfinite(*format.font_size)) {
    const double size = std::clamp(static_cast<double>(*format.font_size), 1.0, 4000.0) * 100.0;
    package::push_xml_attr_u64(attributes, "sz", static_cast<std::uint64_t>(std::llround(size)));
  }
  if (format.bold) attributes += " b=\"1\"";
  if (format.italic) attributes += " i=\"1\"";

  std::string children;
  if (format.text_outline) {
    if (const auto color = rgb_hex_of_color(format.text_outline->first, theme)) {
      // A width that is not a number takes the 0.75 points a reader assumes.
      const float width = format.text_outline->second;
      const double points = std::isfinite(width) ? std::clamp(static_cast<double>(width), 0.0, 100.0) : 0.75;
      children += "<a:ln";
      package::push_xml_attr_u64(children, "w", static_cast<std::uint64_t>(std::llround(points * 12700.0)));
      children += '>';
      push_solid_fill(children, *color);
      children += "</a:ln>";
    }
  }
  if (format.text_color) {
    if (const auto color = rgb_hex_of_color(*format.text_color, theme)) push_solid_fill(children, *color);
  }
  if (format.font) {
    children += "<a:latin";
    package::push_xml_attr(children, "typeface", *format.font);
    children += "/>";
  }
  return {std::move(attributes), std::move(children)};
}

}  // namespace tabloom::io::xlsx
