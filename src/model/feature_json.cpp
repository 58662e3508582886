// Shared helpers of the sheet-feature JSON forms: tuples, lists, optionals
// and sorted in-memory values.
#include "model/feature_json.h"

#include <algorithm>

#include "model/record_json.h"

namespace tabloom::model::feature_json {

using core::json::JsonValue;
using core::json::Peek;

// Calls read_element with index 0 and then 1, and each call has to consume exactly one value. Only
// two elements are asked for, so a third one makes end_array fail.
Status read_tuple2_impl(Source& src, const std::function<Status(std::size_t, Source&)>& read_element) {
  YXO_ASSIGN_OR_RETURN(Peek kind, src.peek());
  if (kind != Peek::Array) return src.invalid_type(kTuple2);
  YXO_TRY(src.begin_array());
  for (std::size_t i = 0; i < 2; ++i) {
    YXO_ASSIGN_OR_RETURN(bool more, src.next_element());
    if (!more) {
      // Reported after the closing bracket, as the record readers do.
      (void)src.end_array();
      return src.invalid_length(i, kTuple2);
    }
    YXO_TRY(read_element(i, src));
  }
  return src.end_array();
}

Result<std::vector<std::string>> read_string_list(Source& src) {
  return read_list<std::string>(src, [](Source& in) { return in.read_string(); });
}

// Counterpart of write_optional_string: null reads as no value, while an empty string stays a
// value.
Result<std::optional<std::string>> read_optional_string(Source& src) {
  return record_json::read_optional<std::string>(src, [](Source& in) { return in.read_string(); });
}

Result<std::optional<std::uint32_t>> read_optional_u32(Source& src) {
  return record_json::read_optional<std::uint32_t>(src, [](Source& in) { return in.read_u32(); });
}

void write_optional_string(Writer& w, const std::optional<std::string>& s) {
  if (s) {
    w.string(*s);
  } else {
    w.null();
  }
}

void write_optional_u32(Writer& w, const std::optional<std::uint32_t>& v) {
  if (v) {
    w.number(*v);
  } else {
    w.null();
  }
}

// Builds the value by writing compact text and parsing it back, then sorts each object in place.
// Arrays keep their order, since position carries meaning there.
JsonValue sorted_value(const std::function<void(Writer&)>& write) {
  Writer w(core::json::Layout::Compact);
  write(w);
  Result<JsonValue> parsed = core::json::parse(w.str());
  // There is no error channel here: text that does not parse yields a default JsonValue.
  if (!parsed.ok()) return JsonValue();
  JsonValue root = std::move(parsed).value();
  // Every object of the tree, visited with an explicit stack.
  std::vector<JsonValue*> stack{&root};
  while (!stack.empty()) {
    JsonValue* v = stack.back();
    stack.pop_back();
    if (v->is_object()) {
      // Members are sorted before pointers to their values are pushed. Sorting afterwards would
      // move the values and leave the stacked pointers at the wrong ones. The stable sort keeps
      // repeated keys in written order.
      std::stable_sort(
          v->members().begin(), v->members().end(),
          [](const JsonValue::Member& a, const JsonValue::Member& b) { return a.first < b.first; });
      for (auto& m : v->members()) stack.push_back(&m.second);
    } else if (v->is_array()) {
      for (auto& item : v->items()) stack.push_back(&item);
    }
  }
  return root;
}

}  // namespace tabloom::model::feature_json
