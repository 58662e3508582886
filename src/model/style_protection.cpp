// JSON form of the cell protection flags.
#include "model/style_protection.h"

#include "core/json.h"
#include "model/record_json.h"

namespace tabloom::model {

void Protection::write_json(core::json::Writer& w) const {
  w.begin_object();
  w.key("locked");
  w.boolean(locked);
  w.key("hidden");
  w.boolean(hidden);
  w.end_object();
}

core::Result<Protection> Protection::read_json(core::json::Source& src) {
  using namespace record_json;
  static constexpr Field kFields[] = {{"locked"}, {"hidden"}};
  Protection p;
  YXO_TRY(read_record(src, "struct Protection", kFields, [&](std::size_t field, Source& s) -> Status {
    bool& flag = field == 0 ? p.locked : p.hidden;
    YXO_ASSIGN_OR_RETURN(flag, read_bool(s));
    return core::ok_status();
  }));
  return p;
}

}  // namespace tabloom::model
