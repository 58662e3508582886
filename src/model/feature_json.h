// Internal helpers of the sheet-feature JSON forms: pairs read as two-element
// tuples, lists, optional values written as null, and the in-memory JSON
// value of a record with its keys in ascending byte order. Included only by
// .cpp files (it pulls in the JSON module).
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"
#include "core/result.h"
#include "model/record_json.h"

namespace tabloom::model::feature_json {

using core::Result;
using core::Status;
using core::json::Source;
using core::json::Writer;

inline constexpr std::string_view kTuple2 = "a tuple of size 2";

// A JSON array of exactly two values: another kind of value is the type
// error expecting "a tuple of size 2", a shorter array "invalid length {n},
// expected a tuple of size 2" ({n} the values given), a longer one
// "trailing characters".
Status read_tuple2_impl(Source& src, const std::function<Status(std::size_t, Source&)>& read_element);
template <class ReadElement>
Status read_tuple2(Source& src, ReadElement&& read_element) {
  return read_tuple2_impl(src, std::function<Status(std::size_t, Source&)>(read_element));
}

using record_json::read_list;

Result<std::vector<std::string>> read_string_list(Source& src);
Result<std::optional<std::string>> read_optional_string(Source& src);
Result<std::optional<std::uint32_t>> read_optional_u32(Source& src);

void write_optional_string(Writer& w, const std::optional<std::string>& s);
void write_optional_u32(Writer& w, const std::optional<std::uint32_t>& v);

// The record as `write` writes it, as an in-memory value whose objects hold
// their keys in ascending byte order (the form of command results).
core::json::JsonValue sorted_value(const std::function<void(Writer&)>& write);

}  // namespace tabloom::model::feature_json
