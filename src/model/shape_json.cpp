// JSON form of shapes with their text format and ink brush.
#include "model/drawing.h"
#include "model/drawing_names.h"
#include "model/object_json.h"

namespace tabloom::model {

namespace {

using namespace object_json;
namespace dnames = drawing_names;
namespace rc = record_codec;
using rc::D;
using rc::Ext;

using SF = ShapeFormat;
// Each row ties a key to a member and its codec. Row order is also the element order of the array
// form, so inserting or moving a row changes what an existing array means. The rows here are all
// marked D, so keys left out keep the defaults of ShapeFormat.
constexpr auto kFormatSchema = rc::schema<SF>(
    "struct ShapeFormat", rc::field<&SF::no_line, rc::Bool>("no_line", D),
    rc::field<&SF::font_size, OptF32>("font_size", D), rc::field<&SF::bold, rc::Bool>("bold", D),
    rc::field<&SF::italic, rc::Bool>("italic", D), rc::field<&SF::font, rc::Opt<rc::Str>>("font", D),
    rc::field<&SF::text_color, rc::Opt<rc::Json>>("text_color", D),
    rc::field<&SF::text_outline, rc::Opt<rc::Array2<rc::Json, F32>>>("text_outline", D),
    rc::field<&SF::align, rc::Opt<rc::Enum<dnames::kShapeTextAlign>>>("align", D),
    rc::field<&SF::anchor, rc::Opt<rc::Enum<dnames::kShapeTextAnchor>>>("anchor", D),
    rc::field<&SF::rtl, rc::Bool>("rtl", D));

using IS = InkStyle;
// Of these rows only `texture` carries IfAbsent. A new row belongs at the end, where it leaves the
// positions of the earlier elements in the array form unchanged.
constexpr auto kInkStyleSchema = rc::schema<IS>(
    "struct InkStyle", rc::field<&IS::tool, rc::Enum<dnames::kInkTool>>("tool", D),
    rc::field<&IS::width_cm, F32>("width_cm", D), rc::field<&IS::height_cm, F32>("height_cm", D),
    rc::field<&IS::effect, rc::Opt<rc::Enum<dnames::kInkEffect>>>("effect", D),
    rc::field<&IS::anchor, rc::Array2<F32, F32>>("anchor", D), rc::field<&IS::scale, F32>("scale", D),
    rc::field<&IS::texture, rc::Opt<rc::Str>, rc::IfAbsent>("texture", D),
    rc::field<&IS::pressure, rc::List<rc::U16>>("pressure", D), rc::field<&IS::order, rc::U32>("order", D),
    rc::field<&IS::key, rc::Opt<rc::Str>>("key", D));

using SH = Shape;
// `hidden` is an extension and has to stay last: read_record_core strips only trailing extensions,
// which leaves 11 elements for the array form. An array ending after `text` is accepted, since the
// rows that follow have defaults; one ending before it fails with "invalid length 7, expected
// struct Shape with 11 elements".
constexpr auto kShapeSchema = rc::schema<SH>(
    "struct Shape", rc::field<&SH::id, rc::U32>("id"), rc::field<&SH::name, rc::Opt<rc::Str>>("name", D),
    rc::field<&SH::text_link, rc::Opt<rc::Str>>("text_link", D),
    rc::field<&SH::kind, rc::Enum<dnames::kShapeKind>>("kind"), rc::field<&SH::anchor, rc::Json>("anchor"),
    rc::field<&SH::fill, rc::Json>("fill"), rc::field<&SH::line, rc::Json>("line"),
    rc::field<&SH::text, rc::Str>("text"), rc::field<&SH::format, rc::Json>("format", D),
    rc::field<&SH::ink, rc::Opt<rc::Json>>("ink", D),
    rc::field<&SH::hyperlink, rc::Opt<rc::Json>, rc::IfAbsent>("hyperlink", D),
    rc::field<&SH::hidden, rc::Bool, rc::IfFalse>("hidden", Ext));

}  // namespace

// Writing and reading go through the same schema, so a key cannot be renamed in one direction
// only.
void ShapeFormat::write_json(Writer& w) const { kFormatSchema.write(w, *this); }
Result<ShapeFormat> ShapeFormat::read_json(Source& src) { return kFormatSchema.read(src); }

void InkStyle::write_json(Writer& w) const { kInkStyleSchema.write(w, *this); }
Result<InkStyle> InkStyle::read_json(Source& src) { return kInkStyleSchema.read(src); }

void Shape::write_json(Writer& w) const { kShapeSchema.write(w, *this); }
Result<Shape> Shape::read_json(Source& src) { return kShapeSchema.read(src); }

}  // namespace tabloom::model
