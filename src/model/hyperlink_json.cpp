// JSON form of the hyperlink record: target, tooltip (null when absent) and
// the external flag.
#include "core/json.h"
#include "model/hyperlink.h"
#include "model/record_codec.h"

namespace tabloom::model {

namespace {

namespace rc = record_codec;
using rc::FieldKind;

constexpr auto kHyperlinkSchema =
    rc::schema<Hyperlink>("struct Hyperlink", rc::field<&Hyperlink::target, rc::Str>("target"),
                          rc::field<&Hyperlink::tooltip, rc::Opt<rc::Str>>("tooltip", FieldKind::Optional),
                          rc::field<&Hyperlink::external, rc::Bool>("external", FieldKind::Default));

}  // namespace

void Hyperlink::write_json(core::json::Writer& w) const { kHyperlinkSchema.write(w, *this); }

core::Result<Hyperlink> Hyperlink::read_json(core::json::Source& src) { return kHyperlinkSchema.read(src); }

}  // namespace tabloom::model
