// JSON form of the cell protection flags.
#include "model/style_protection.h"

#include "core/json.h"
#include "model/record_codec.h"

namespace tabloom::model {

namespace {

namespace rc = record_codec;
// Maps the two protection flags to JSON booleans under the keys "locked" and "hidden"; reading and
// writing both go through this one constant schema, so a key changed here changes in both
// directions at once.
constexpr auto kStyleProtectionSchema = rc::schema<Protection>("struct Protection",
                                                rc::field<&Protection::locked, rc::Bool>("locked"),
                                                rc::field<&Protection::hidden, rc::Bool>("hidden"));

}  // namespace

void Protection::write_json(core::json::Writer& w) const { kStyleProtectionSchema.write(w, *this); }

core::Result<Protection> Protection::read_json(core::json::Source& src) { return kStyleProtectionSchema.read(src); }

}  // namespace tabloom::model
