// Internal helpers of the model's JSON readers: records in object or array
// form, enumerations by variant name, integers of a given width and
// fixed-length arrays, with the reader's standard error texts. Included only
// by .cpp files (it pulls in the JSON module).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"
#include "core/result.h"

namespace tabloom::model::record_json {

using core::Error;
using core::Result;
using core::Status;
using core::json::Peek;
using core::json::Source;

// How a field is settled when the record does not give it.
enum class FieldKind : std::uint8_t {
  Required,  // missing key: "missing field"; missing element: "invalid length"
  Optional,  // missing key: absent; missing element: "invalid length"
  Default,   // missing key or element: the default already in the record
  // A key of this program's own after the record's fields: read from the
  // object form only (missing: the default), never an element of the array
  // form nor counted in its length. Rows of this kind come last.
  Extension,
};

inline constexpr std::size_t kMaxRecordFields = 256;

struct Field {
  std::string_view name;
  FieldKind kind = FieldKind::Required;
};

// "struct Font with 10 elements" ("with 1 element" for one field).
std::string length_expectation(std::string_view what, std::size_t fields);

// True for a source that replays a buffered tree (its errors have no position
// and some texts differ, as the tree reader words them).
bool is_buffered(const Source& src);

// Reads a record (at most kMaxRecordFields fields) given as an object (keys in any order, unknown keys
// skipped, duplicates refused) or as an array of its field values in field order. `what` names it in the
// errors ("struct Style", "struct variant PasswordHash::Iterated"). The record under construction holds every
// field's default or absent value beforehand; `read_field(index, src)` reads
// the value of field `index` into it.
Status read_record_impl(Source& src, std::string_view what, std::span<const Field> fields,
                        const std::function<Status(std::size_t, Source&)>& read_field);

template <class ReadField>
Status read_record(Source& src, std::string_view what, std::span<const Field> fields,
                   ReadField&& read_field) {
  return read_record_impl(src, what, fields, std::function<Status(std::size_t, Source&)>(read_field));
}

// A variant without data: its name as a string, or an object whose only key
// is the name with the value null. Gives the index of the name in `names`.
Result<std::size_t> read_unit_variant(Source& src, std::span<const std::string_view> names);

// The opening of an externally tagged enumeration whose variants may carry
// data: a bare string (a unit variant), or an object whose single key names
// the variant, positioned at the variant's content. `close_variant` then
// checks that the object holds nothing else.
struct VariantHead {
  std::size_t index = 0;
  bool bare = false;  // given as a string: no content follows
};
Result<VariantHead> open_variant(Source& src, std::span<const std::string_view> names);
Status close_variant(Source& src);
// "invalid type: unit variant, expected {expected}" for a data variant given
// as a bare string ("newtype variant", "tuple variant", "struct variant").
Error unit_variant_given(Source& src, std::string_view expected);

// Integers of a given width with the reader's range errors ("u8", "u16", "i16").
Result<std::uint8_t> read_u8(Source& src);
Result<std::uint16_t> read_u16(Source& src);
Result<std::int16_t> read_i16(Source& src);
Result<bool> read_bool(Source& src);
// Any number as a 32-bit float; beyond the float range it is held at the
// largest finite float of its sign, so that it is written back as a number
// and the file reads again.
Result<float> read_f32_held(Source& src);
Result<std::string> read_string(Source& src);

// A JSON array of exactly `count` elements read by `read_element(index, src)`;
// any other length fails with "invalid length {n}, expected an array of
// length {count}", {n} the number of elements the array holds.
Status read_fixed_array_impl(Source& src, std::size_t count,
                             const std::function<Status(std::size_t, Source&)>& read_element);
template <class ReadElement>
Status read_fixed_array(Source& src, std::size_t count, ReadElement&& read_element) {
  return read_fixed_array_impl(src, count, std::function<Status(std::size_t, Source&)>(read_element));
}

// A tuple given as a JSON array of exactly `count` values: another kind of
// value fails with the type error expecting `what`, a shorter array with
// "invalid length {n}, expected {what} with {count} elements", a longer one
// with "trailing characters".
Status read_tuple_impl(Source& src, std::string_view what, std::size_t count,
                       const std::function<Status(std::size_t, Source&)>& read_element);
template <class ReadElement>
Status read_tuple(Source& src, std::string_view what, std::size_t count, ReadElement&& read_element) {
  return read_tuple_impl(src, what, count, std::function<Status(std::size_t, Source&)>(read_element));
}

// An optional value: null gives absent, anything else `read_inner`.
template <class T, class ReadInner>
Result<std::optional<T>> read_optional(Source& src, ReadInner&& read_inner) {
  YXO_ASSIGN_OR_RETURN(Peek kind, src.peek());
  if (kind == Peek::Null) {
    YXO_TRY(src.read_null());
    return std::optional<T>();
  }
  YXO_ASSIGN_OR_RETURN(T value, read_inner(src));
  return std::optional<T>(std::move(value));
}

// A JSON array (a wrong kind is refused as "a sequence"), each element read
// by `read_element`.
template <class T, class ReadElement>
Result<std::vector<T>> read_list(Source& src, ReadElement&& read_element) {
  std::vector<T> out;
  YXO_TRY(src.begin_array());
  for (;;) {
    YXO_ASSIGN_OR_RETURN(bool more, src.next_element());
    if (!more) break;
    YXO_ASSIGN_OR_RETURN(T element, read_element(src));
    out.push_back(std::move(element));
  }
  YXO_TRY(src.end_array());
  return out;
}

}  // namespace tabloom::model::record_json
