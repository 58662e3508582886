// JSON form of the drawing records that place and link objects: anchors,
// drawing hyperlinks, pictures and slicers.
#include "model/b64.h"
#include "model/drawing.h"
#include "model/drawing_names.h"
#include "model/object_json.h"

namespace tabloom::model {

namespace {

using namespace object_json;
namespace dnames = drawing_names;
using core::ok_status;

namespace rc = record_codec;
using rc::D;
using rc::O;
using rc::Ext;

using Anc = Anchor;
// Keeps keys and codecs in one table per record: write_json and read_json at the end hand the same
// schema to the codec, so a change here alters what is written and what is accepted together. The
// mode goes by its name in kAnchorMode, so a renamed entry there changes the JSON text too.
constexpr auto kAnchorSchema = rc::schema<Anc>(
    "struct Anchor", rc::field<&Anc::cell, rc::Json>("cell"), rc::field<&Anc::dx, F32>("dx"),
    rc::field<&Anc::dy, F32>("dy"), rc::field<&Anc::width, F32>("width"),
    rc::field<&Anc::height, F32>("height"), rc::field<&Anc::mode, rc::Enum<dnames::kAnchorMode>>("mode", D));

using H = DrawingHyperlink;
// Of the four optional strings, internal_sheet alone carries rc::IfAbsent, which leaves its key
// out when there is no value. Moving that policy to another field changes which keys appear in the
// written text.
constexpr auto kDrawingLinkSchema =
    rc::schema<H>("struct DrawingHyperlink", rc::field<&H::target, rc::Opt<rc::Str>>("target", O),
                  rc::field<&H::external, rc::Bool>("external", D),
                  rc::field<&H::internal_sheet, rc::Opt<rc::Str>, rc::IfAbsent>("internal_sheet", D),
                  rc::field<&H::tooltip, rc::Opt<rc::Str>>("tooltip", D),
                  rc::field<&H::action, rc::Opt<rc::Str>>("action", D));

using I = Image;
// The picture bytes travel as base64 text inside the record. The anchor and the hyperlink are
// nested values with JSON forms of their own, so an edit to their schemas also shows inside each
// image.
constexpr auto kImageSchema = rc::schema<I>(
    "struct Image", rc::field<&I::id, rc::U32>("id"), rc::field<&I::anchor, rc::Json>("anchor"),
    rc::field<&I::data, rc::SharedBase64>("data"), rc::field<&I::mime, rc::Str>("mime"),
    rc::field<&I::alt, rc::Str>("alt"), rc::field<&I::hyperlink, rc::Opt<rc::Json>, rc::IfAbsent>("hyperlink", D),
    rc::field<&I::hidden, rc::Bool, rc::IfFalse>("hidden", Ext));

using Sl = Slicer;
// The selected list is an optional around a list, so a slicer with no list stays distinct from one
// whose list is empty.
constexpr auto kSlicerSchema =
    rc::schema<Sl>("struct Slicer", rc::field<&Sl::id, rc::U32>("id"),
                   rc::field<&Sl::table, rc::Str>("table"), rc::field<&Sl::column, rc::Str>("column"),
                   rc::field<&Sl::caption, rc::Str>("caption"), rc::field<&Sl::anchor, rc::Json>("anchor"),
                   rc::field<&Sl::selected, rc::Opt<rc::List<rc::Str>>>("selected", O),
                   rc::field<&Sl::columns, rc::U32>("columns"),
                   rc::field<&Sl::hidden, rc::Bool, rc::IfFalse>("hidden", Ext));

}  // namespace

// Writes into the caller's writer, which lets the same method serve a record nested in another.
void Anchor::write_json(Writer& w) const { kAnchorSchema.write(w, *this); }
Result<Anchor> Anchor::read_json(Source& src) { return kAnchorSchema.read(src); }

void DrawingHyperlink::write_json(Writer& w) const { kDrawingLinkSchema.write(w, *this); }
Result<DrawingHyperlink> DrawingHyperlink::read_json(Source& src) { return kDrawingLinkSchema.read(src); }

void Image::write_json(Writer& w) const { kImageSchema.write(w, *this); }
Result<Image> Image::read_json(Source& src) { return kImageSchema.read(src); }

void Slicer::write_json(Writer& w) const { kSlicerSchema.write(w, *this); }
Result<Slicer> Slicer::read_json(Source& src) { return kSlicerSchema.read(src); }

}  // namespace tabloom::model
