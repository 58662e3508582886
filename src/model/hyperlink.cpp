// Hyperlinks: the in-memory JSON value of a cell's link.
#include "model/hyperlink.h"

#include "core/json.h"

namespace tabloom::model {

core::json::JsonValue Hyperlink::to_json_value() const {
  using core::json::JsonValue;
  JsonValue obj = JsonValue::object();
  auto& m = obj.members();
  // Keys in ascending byte order.
  m.emplace_back("external", JsonValue(external));
  m.emplace_back("target", JsonValue(target));
  m.emplace_back("tooltip", tooltip ? JsonValue(*tooltip) : JsonValue());
  return obj;
}

}  // namespace tabloom::model
