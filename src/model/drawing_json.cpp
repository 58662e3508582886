// JSON form of the drawing records that place and link objects: anchors,
// drawing hyperlinks, pictures and slicers.
#include "model/b64.h"
#include "model/drawing.h"
#include "model/drawing_names.h"
#include "model/object_json.h"

namespace tabloom::model {

namespace {

using namespace object_json;
namespace names = drawing_names;
using core::ok_status;

void write_opt_hyperlink_field(Writer& w, const std::optional<DrawingHyperlink>& link) {
  if (!link) return;
  w.key("hyperlink");
  link->write_json(w);
}

Result<std::optional<DrawingHyperlink>> read_opt_hyperlink(Source& src) {
  return record_json::read_optional<DrawingHyperlink>(
      src, [](Source& s) { return DrawingHyperlink::read_json(s); });
}

}  // namespace

// ---- Anchor ----

void Anchor::write_json(Writer& w) const {
  w.begin_object();
  w.key("cell");
  cell.write_json(w);
  w.key("dx");
  write_f32(w, dx);
  w.key("dy");
  write_f32(w, dy);
  w.key("width");
  write_f32(w, width);
  w.key("height");
  write_f32(w, height);
  w.key("mode");
  write_variant(w, names::kAnchorMode, mode);
  w.end_object();
}

Result<Anchor> Anchor::read_json(Source& src) {
  static constexpr Field kFields[] = {{"cell"},  {"dx"},     {"dy"},
                                      {"width"}, {"height"}, {"mode", FieldKind::Default}};
  Anchor a;
  YXO_TRY(
      record_json::read_record(src, "struct Anchor", kFields, [&](std::size_t field, Source& s) -> Status {
        switch (field) {
          case 0:
            return read_into(s, a.cell, [](Source& x) { return core::CellRef::read_json(x); });
          case 1:
            return read_into(s, a.dx, read_f32);
          case 2:
            return read_into(s, a.dy, read_f32);
          case 3:
            return read_into(s, a.width, read_f32);
          case 4:
            return read_into(s, a.height, read_f32);
          default:
            return read_into(s, a.mode,
                             [](Source& x) { return read_variant<AnchorMode>(x, names::kAnchorMode); });
        }
      }));
  return a;
}

// ---- DrawingHyperlink ----

void DrawingHyperlink::write_json(Writer& w) const {
  w.begin_object();
  w.key("target");
  write_opt_string(w, target);
  w.key("external");
  w.boolean(external);
  if (internal_sheet) {
    w.key("internal_sheet");
    w.string(*internal_sheet);
  }
  w.key("tooltip");
  write_opt_string(w, tooltip);
  w.key("action");
  write_opt_string(w, action);
  w.end_object();
}

Result<DrawingHyperlink> DrawingHyperlink::read_json(Source& src) {
  static constexpr Field kFields[] = {{"target", FieldKind::Optional},
                                      {"external", FieldKind::Default},
                                      {"internal_sheet", FieldKind::Default},
                                      {"tooltip", FieldKind::Default},
                                      {"action", FieldKind::Default}};
  DrawingHyperlink h;
  YXO_TRY(record_json::read_record(src, "struct DrawingHyperlink", kFields,
                                   [&](std::size_t field, Source& s) -> Status {
                                     switch (field) {
                                       case 0:
                                         return read_into(s, h.target, read_opt_string);
                                       case 1:
                                         return read_into(s, h.external, record_json::read_bool);
                                       case 2:
                                         return read_into(s, h.internal_sheet, read_opt_string);
                                       case 3:
                                         return read_into(s, h.tooltip, read_opt_string);
                                       default:
                                         return read_into(s, h.action, read_opt_string);
                                     }
                                   }));
  return h;
}

// ---- Image ----

void Image::write_json(Writer& w) const {
  w.begin_object();
  w.key("id");
  w.number(id);
  w.key("anchor");
  anchor.write_json(w);
  w.key("data");
  serialize_base64(bytes(), w);
  w.key("mime");
  w.string(mime);
  w.key("alt");
  w.string(alt);
  write_opt_hyperlink_field(w, hyperlink);
  w.end_object();
}

Result<Image> Image::read_json(Source& src) {
  static constexpr Field kFields[] = {{"id"},   {"anchor"}, {"data"},
                                      {"mime"}, {"alt"},    {"hyperlink", FieldKind::Default}};
  Image img;
  YXO_TRY(record_json::read_record(src, "struct Image", kFields, [&](std::size_t field, Source& s) -> Status {
    switch (field) {
      case 0:
        return read_into(s, img.id, [](Source& x) { return x.read_u32(); });
      case 1:
        return read_into(s, img.anchor, Anchor::read_json);
      case 2: {
        YXO_ASSIGN_OR_RETURN(Bytes bytes, deserialize_base64(s));
        img.data = make_shared_bytes(std::move(bytes));
        return ok_status();
      }
      case 3:
        return read_into(s, img.mime, record_json::read_string);
      case 4:
        return read_into(s, img.alt, record_json::read_string);
      default:
        return read_into(s, img.hyperlink, read_opt_hyperlink);
    }
  }));
  return img;
}

// ---- Slicer ----

void Slicer::write_json(Writer& w) const {
  w.begin_object();
  w.key("id");
  w.number(id);
  w.key("table");
  w.string(table);
  w.key("column");
  w.string(column);
  w.key("caption");
  w.string(caption);
  w.key("anchor");
  anchor.write_json(w);
  w.key("selected");
  if (selected) {
    write_list(w, *selected, [](Writer& ww, const std::string& item) { ww.string(item); });
  } else {
    w.null();
  }
  w.key("columns");
  w.number(columns);
  w.end_object();
}

Result<Slicer> Slicer::read_json(Source& src) {
  static constexpr Field kFields[] = {
      {"id"}, {"table"}, {"column"}, {"caption"}, {"anchor"}, {"selected", FieldKind::Optional}, {"columns"}};
  Slicer sl;
  YXO_TRY(
      record_json::read_record(src, "struct Slicer", kFields, [&](std::size_t field, Source& s) -> Status {
        switch (field) {
          case 0:
            return read_into(s, sl.id, [](Source& x) { return x.read_u32(); });
          case 1:
            return read_into(s, sl.table, record_json::read_string);
          case 2:
            return read_into(s, sl.column, record_json::read_string);
          case 3:
            return read_into(s, sl.caption, record_json::read_string);
          case 4:
            return read_into(s, sl.anchor, Anchor::read_json);
          case 5:
            return read_into(s, sl.selected, [](Source& x) {
              return record_json::read_optional<std::vector<std::string>>(
                  x, [](Source& y) { return read_list<std::string>(y, record_json::read_string); });
            });
          default:
            return read_into(s, sl.columns, [](Source& x) { return x.read_u32(); });
        }
      }));
  return sl;
}

}  // namespace tabloom::model
