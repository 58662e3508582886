// JSON form of shapes with their text format and ink brush.
#include "model/drawing.h"
#include "model/drawing_names.h"
#include "model/object_json.h"

namespace tabloom::model {

namespace {

using namespace object_json;
namespace names = drawing_names;

}  // namespace

// ---- ShapeFormat ----

void ShapeFormat::write_json(Writer& w) const {
  w.begin_object();
  w.key("no_line");
  w.boolean(no_line);
  w.key("font_size");
  write_opt_f32(w, font_size);
  w.key("bold");
  w.boolean(bold);
  w.key("italic");
  w.boolean(italic);
  w.key("font");
  write_opt_string(w, font);
  w.key("text_color");
  write_opt_color(w, text_color);
  w.key("text_outline");
  if (text_outline) {
    w.begin_array();
    text_outline->first.write_json(w);
    write_f32(w, text_outline->second);
    w.end_array();
  } else {
    w.null();
  }
  w.key("align");
  write_opt_variant(w, names::kShapeTextAlign, align);
  w.key("anchor");
  write_opt_variant(w, names::kShapeTextAnchor, anchor);
  w.key("rtl");
  w.boolean(rtl);
  w.end_object();
}

namespace {

Result<std::pair<Color, float>> read_text_outline(Source& src) {
  std::pair<Color, float> outline;
  YXO_TRY(record_json::read_fixed_array(src, 2, [&](std::size_t i, Source& s) -> Status {
    if (i == 0) return read_into(s, outline.first, Color::read_json);
    return read_into(s, outline.second, read_f32);
  }));
  return outline;
}

}  // namespace

Result<ShapeFormat> ShapeFormat::read_json(Source& src) {
  static constexpr Field kFields[] = {
      {"no_line", FieldKind::Default},      {"font_size", FieldKind::Default},
      {"bold", FieldKind::Default},         {"italic", FieldKind::Default},
      {"font", FieldKind::Default},         {"text_color", FieldKind::Default},
      {"text_outline", FieldKind::Default}, {"align", FieldKind::Default},
      {"anchor", FieldKind::Default},       {"rtl", FieldKind::Default}};
  ShapeFormat f;
  YXO_TRY(record_json::read_record(
      src, "struct ShapeFormat", kFields, [&](std::size_t field, Source& s) -> Status {
        switch (field) {
          case 0:
            return read_into(s, f.no_line, record_json::read_bool);
          case 1:
            return read_into(s, f.font_size,
                             [](Source& x) { return record_json::read_optional<float>(x, read_f32); });
          case 2:
            return read_into(s, f.bold, record_json::read_bool);
          case 3:
            return read_into(s, f.italic, record_json::read_bool);
          case 4:
            return read_into(s, f.font, read_opt_string);
          case 5:
            return read_into(s, f.text_color, read_opt_color);
          case 6:
            return read_into(s, f.text_outline, [](Source& x) {
              return record_json::read_optional<std::pair<Color, float>>(x, read_text_outline);
            });
          case 7:
            return read_into(s, f.align, [](Source& x) {
              return read_opt_variant<ShapeTextAlign>(x, names::kShapeTextAlign);
            });
          case 8:
            return read_into(s, f.anchor, [](Source& x) {
              return read_opt_variant<ShapeTextAnchor>(x, names::kShapeTextAnchor);
            });
          default:
            return read_into(s, f.rtl, record_json::read_bool);
        }
      }));
  return f;
}

// ---- InkStyle ----

void InkStyle::write_json(Writer& w) const {
  w.begin_object();
  w.key("tool");
  write_variant(w, names::kInkTool, tool);
  w.key("width_cm");
  write_f32(w, width_cm);
  w.key("height_cm");
  write_f32(w, height_cm);
  w.key("effect");
  write_opt_variant(w, names::kInkEffect, effect);
  w.key("anchor");
  w.begin_array();
  write_f32(w, anchor.first);
  write_f32(w, anchor.second);
  w.end_array();
  w.key("scale");
  write_f32(w, scale);
  if (texture) {
    w.key("texture");
    w.string(*texture);
  }
  w.key("pressure");
  w.begin_array();
  for (std::uint16_t p : pressure) w.number(std::uint32_t{p});
  w.end_array();
  w.key("order");
  w.number(order);
  w.key("key");
  write_opt_string(w, key);
  w.end_object();
}

namespace {

Result<std::pair<float, float>> read_float_pair(Source& src) {
  std::pair<float, float> pair;
  YXO_TRY(record_json::read_fixed_array(src, 2, [&](std::size_t i, Source& s) -> Status {
    return read_into(s, i == 0 ? pair.first : pair.second, read_f32);
  }));
  return pair;
}

}  // namespace

Result<InkStyle> InkStyle::read_json(Source& src) {
  static constexpr Field kFields[] = {{"tool", FieldKind::Default},      {"width_cm", FieldKind::Default},
                                      {"height_cm", FieldKind::Default}, {"effect", FieldKind::Default},
                                      {"anchor", FieldKind::Default},    {"scale", FieldKind::Default},
                                      {"texture", FieldKind::Default},   {"pressure", FieldKind::Default},
                                      {"order", FieldKind::Default},     {"key", FieldKind::Default}};
  InkStyle ink;
  YXO_TRY(
      record_json::read_record(src, "struct InkStyle", kFields, [&](std::size_t field, Source& s) -> Status {
        switch (field) {
          case 0:
            return read_into(s, ink.tool,
                             [](Source& x) { return read_variant<InkTool>(x, names::kInkTool); });
          case 1:
            return read_into(s, ink.width_cm, read_f32);
          case 2:
            return read_into(s, ink.height_cm, read_f32);
          case 3:
            return read_into(s, ink.effect,
                             [](Source& x) { return read_opt_variant<InkEffect>(x, names::kInkEffect); });
          case 4:
            return read_into(s, ink.anchor, read_float_pair);
          case 5:
            return read_into(s, ink.scale, read_f32);
          case 6:
            return read_into(s, ink.texture, read_opt_string);
          case 7:
            return read_into(s, ink.pressure,
                             [](Source& x) { return read_list<std::uint16_t>(x, record_json::read_u16); });
          case 8:
            return read_into(s, ink.order, [](Source& x) { return x.read_u32(); });
          default:
            return read_into(s, ink.key, read_opt_string);
        }
      }));
  return ink;
}

// ---- Shape ----

void Shape::write_json(Writer& w) const {
  w.begin_object();
  w.key("id");
  w.number(id);
  w.key("name");
  write_opt_string(w, name);
  w.key("text_link");
  write_opt_string(w, text_link);
  w.key("kind");
  write_variant(w, names::kShapeKind, kind);
  w.key("anchor");
  anchor.write_json(w);
  w.key("fill");
  fill.write_json(w);
  w.key("line");
  line.write_json(w);
  w.key("text");
  w.string(text);
  w.key("format");
  format.write_json(w);
  w.key("ink");
  if (ink) {
    ink->write_json(w);
  } else {
    w.null();
  }
  if (hyperlink) {
    w.key("hyperlink");
    hyperlink->write_json(w);
  }
  w.end_object();
}

Result<Shape> Shape::read_json(Source& src) {
  static constexpr Field kFields[] = {{"id"},
                                      {"name", FieldKind::Default},
                                      {"text_link", FieldKind::Default},
                                      {"kind"},
                                      {"anchor"},
                                      {"fill"},
                                      {"line"},
                                      {"text"},
                                      {"format", FieldKind::Default},
                                      {"ink", FieldKind::Default},
                                      {"hyperlink", FieldKind::Default}};
  Shape sh;
  YXO_TRY(record_json::read_record(src, "struct Shape", kFields, [&](std::size_t field, Source& s) -> Status {
    switch (field) {
      case 0:
        return read_into(s, sh.id, [](Source& x) { return x.read_u32(); });
      case 1:
        return read_into(s, sh.name, read_opt_string);
      case 2:
        return read_into(s, sh.text_link, read_opt_string);
      case 3:
        return read_into(s, sh.kind, [](Source& x) { return read_variant<ShapeKind>(x, names::kShapeKind); });
      case 4:
        return read_into(s, sh.anchor, Anchor::read_json);
      case 5:
        return read_into(s, sh.fill, Color::read_json);
      case 6:
        return read_into(s, sh.line, Color::read_json);
      case 7:
        return read_into(s, sh.text, record_json::read_string);
      case 8:
        return read_into(s, sh.format, ShapeFormat::read_json);
      case 9:
        return read_into(s, sh.ink, [](Source& x) {
          return record_json::read_optional<InkStyle>(x, InkStyle::read_json);
        });
      default:
        return read_into(s, sh.hyperlink, [](Source& x) {
          return record_json::read_optional<DrawingHyperlink>(x, DrawingHyperlink::read_json);
        });
    }
  }));
  return sh;
}

}  // namespace tabloom::model
