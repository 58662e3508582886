// JSON form of the hyperlink record: target, tooltip (null when absent) and
// the external flag.
#include <array>

#include "core/json.h"
#include "model/hyperlink.h"
#include "model/record_json.h"

namespace tabloom::model {

namespace {

using core::Result;
using core::Status;
using core::json::Source;
using core::json::Writer;
using record_json::Field;
using record_json::FieldKind;

constexpr std::array<Field, 3> kFields = {
    {{"target"}, {"tooltip", FieldKind::Optional}, {"external", FieldKind::Default}}};

}  // namespace

void Hyperlink::write_json(Writer& w) const {
  w.begin_object();
  w.key("target");
  w.string(target);
  w.key("tooltip");
  if (tooltip) {
    w.string(*tooltip);
  } else {
    w.null();
  }
  w.key("external");
  w.boolean(external);
  w.end_object();
}

Result<Hyperlink> Hyperlink::read_json(Source& src) {
  Hyperlink out;
  YXO_TRY(
      record_json::read_record(src, "struct Hyperlink", kFields, [&](std::size_t i, Source& in) -> Status {
        switch (i) {
          case 0: {
            YXO_ASSIGN_OR_RETURN(out.target, in.read_string());
            return core::ok_status();
          }
          case 1: {
            YXO_ASSIGN_OR_RETURN(out.tooltip, record_json::read_optional<std::string>(
                                                  in, [](Source& s) { return s.read_string(); }));
            return core::ok_status();
          }
          default: {
            YXO_ASSIGN_OR_RETURN(out.external, in.read_bool());
            return core::ok_status();
          }
        }
      }));
  return out;
}

}  // namespace tabloom::model
