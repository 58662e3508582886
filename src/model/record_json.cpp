// The model's shared JSON reading helpers: records (by callback or by
// descriptor rows), variants, widths, arrays.
#include "model/record_json.h"

#include <bitset>
#include <cassert>
#include <cfloat>

#include "model/record_codec.h"

namespace tabloom::model::record_json {

namespace {

// Searches linearly by exact, case-sensitive comparison and gives the position in `names`, so the
// order of that list is part of the contract with the caller. The error for an unknown name
// carries the whole list.
Result<std::size_t> index_of_variant(Source& src, std::string_view name,
                                     std::span<const std::string_view> names) {
  for (std::size_t i = 0; i < names.size(); ++i)
    if (names[i] == name) return i;
  return src.unknown_variant(name, std::vector<std::string_view>(names.begin(), names.end()));
}

// A record error met at the end of an array is positioned after its closing
// bracket; a failure to close leaves the record error as the one reported.
template <class MakeError>
Error after_closing_array(Source& src, MakeError make_error) {
  (void)src.end_array();
  // The error is built by a callable because its position is taken when it is made; an Error
  // passed as an argument would be made before the bracket is consumed.
  return make_error();
}

// `at_next` is true when no key was found and the source still stands before the offending
// character, false when a surplus key has already been consumed.
Error single_key_error(Source& src, bool at_next) {
  if (is_buffered(src)) return src.error("invalid value: map, expected map with a single key");
  return at_next ? src.peek_error("expected value") : src.error("expected value");
}

// The record reader shared by the callback form and the descriptor rows:
// `key(i)` and `kind(i)` describe field i, `read_field(i, src)` reads it.
template <class Key, class Kind, class ReadField>
Status read_record_core(Source& src, std::string_view what, std::size_t count, Key&& key, Kind&& kind_of,
                        ReadField&& read_field) {
  YXO_ASSIGN_OR_RETURN(Peek kind, src.peek());
  if (kind == Peek::Object) {
    // `seen` has kMaxRecordFields bits and its operator[] checks no bounds, so a record with more
    // fields needs a larger constant.
    assert(count <= kMaxRecordFields);
    YXO_TRY(src.begin_object());
    std::bitset<kMaxRecordFields> seen;
    for (;;) {
      YXO_ASSIGN_OR_RETURN(std::optional<std::string_view> name, src.next_key_view());
      if (!name) break;
      // `count` stands for "no such field". The key is settled to an index before the value is
      // read, so the view is not needed once the source moves on.
      std::size_t index = count;
      for (std::size_t i = 0; i < count; ++i) {
        if (key(i) == *name) {
          index = i;
          break;
        }
      }
      // The value of an unknown key must still be consumed, or the next key would be looked for in
      // the middle of it.
      if (index == count) {
        YXO_TRY(src.skip_value());
        continue;
      }
      // Tested before the value is read, so a repeated key never overwrites the first value.
      if (seen[index]) return src.duplicate_field(key(index));
      seen[index] = true;
      YXO_TRY(read_field(index, src));
    }
    YXO_TRY(src.end_object());
    // Reports the first missing required field in field order, whatever order the keys came in.
    // Other kinds keep what the record already holds.
    for (std::size_t i = 0; i < count; ++i)
      if (!seen[i] && kind_of(i) == FieldKind::Required) return src.missing_field(key(i));
    return core::ok_status();
  }
  if (kind == Peek::Array) {
    // Drops the trailing Extension fields from the array form: with 12 fields of which the last is
    // an Extension, `elements` is 11, both for reading and in the length error.
    std::size_t elements = count;
    while (elements > 0 && kind_of(elements - 1) == FieldKind::Extension) --elements;
    YXO_TRY(src.begin_array());
    for (std::size_t i = 0; i < elements; ++i) {
      YXO_ASSIGN_OR_RETURN(bool more, src.next_element());
      if (!more) {
        // Goes on rather than stopping, since a later field may not be a Default. With one
        // Required and two Default fields, [5] reads the first, passes over the other two and
        // closes normally.
        if (kind_of(i) == FieldKind::Default) continue;
        return after_closing_array(src, [&] { return src.invalid_length(i, length_expectation(what, elements)); });
      }
      YXO_TRY(read_field(i, src));
    }
    // "trailing characters" when more elements follow.
    return src.end_array();
  }
  return src.invalid_type(what);
}

}  // namespace

std::string length_expectation(std::string_view what, std::size_t fields) {
  std::string s(what);
  s += " with ";
  s += std::to_string(fields);
  s += fields == 1 ? " element" : " elements";
  return s;
}

bool is_buffered(const Source& src) { return dynamic_cast<const core::json::TreeSource*>(&src) != nullptr; }

Status read_record_impl(Source& src, std::string_view what, std::span<const Field> fields,
                        const std::function<Status(std::size_t, Source&)>& read_field) {
  return read_record_core(
      src, what, fields.size(), [&](std::size_t i) { return fields[i].name; },
      [&](std::size_t i) { return fields[i].kind; }, read_field);
}

Result<std::size_t> read_unit_variant(Source& src, std::span<const std::string_view> names) {
  YXO_ASSIGN_OR_RETURN(VariantHead head, open_variant(src, names));
  // A bare name has no content and no object to close, so it must leave before the peek below.
  if (head.bare) return head.index;
  YXO_ASSIGN_OR_RETURN(Peek content, src.peek());
  if (content != Peek::Null) return src.invalid_type("unit");
  YXO_TRY(src.read_null());
  YXO_TRY(close_variant(src));
  return head.index;
}

Result<VariantHead> open_variant(Source& src, std::span<const std::string_view> names) {
  YXO_ASSIGN_OR_RETURN(Peek kind, src.peek());
  if (kind == Peek::String) {
    YXO_ASSIGN_OR_RETURN(std::string name, src.read_string());
    YXO_ASSIGN_OR_RETURN(std::size_t index, index_of_variant(src, name, names));
    return VariantHead{index, true};
  }
  if (kind != Peek::Object) {
    if (is_buffered(src)) return src.invalid_type("string or map");
    return src.peek_error("expected value");
  }
  YXO_TRY(src.begin_object());
  if (!is_buffered(src)) {
    // The key must be a string: "}" is "expected value", another value a type error.
    YXO_ASSIGN_OR_RETURN(Peek key_kind, src.peek());
    if (key_kind != Peek::String) return src.invalid_type("variant identifier");
  }
  YXO_ASSIGN_OR_RETURN(std::optional<std::string_view> key, src.next_key_view());
  // Reached for an empty object, which names no variant.
  if (!key) return single_key_error(src, true);
  YXO_ASSIGN_OR_RETURN(std::size_t index, index_of_variant(src, *key, names));
  // The object is still open here. The caller reads the content and then calls close_variant, as
  // read_unit_variant does for {"A":null}.
  return VariantHead{index, false};
}

// Call it only after the variant's content has been consumed, and not for a bare head. For
// {"A":1,"B":2} it finds the key "B" and fails.
Status close_variant(Source& src) {
  YXO_ASSIGN_OR_RETURN(std::optional<std::string_view> extra, src.next_key_view());
  if (extra) return single_key_error(src, false);
  return src.end_object();
}

Error unit_variant_given(Source& src, std::string_view expected) {
  std::string msg = "invalid type: unit variant, expected ";
  msg += expected;
  return src.error(msg);
}

Result<std::uint8_t> read_u8(Source& src) {
  // The limit is enforced by the read, so the cast loses nothing: 255 is accepted and 256 is a
  // range error.
  YXO_ASSIGN_OR_RETURN(std::uint64_t v, src.read_u64("u8", 0xFF));
  return static_cast<std::uint8_t>(v);
}

Result<float> read_f32_held(Source& src) {
  YXO_ASSIGN_OR_RETURN(double d, src.read_f64());
  // The limits are tested in double before the cast, because converting a double outside the float
  // range is undefined. For example 1e39 gives FLT_MAX and -1e39 gives -FLT_MAX.
  if (d > FLT_MAX) return FLT_MAX;
  if (d < -FLT_MAX) return -FLT_MAX;
  return static_cast<float>(d);
}

Result<std::uint16_t> read_u16(Source& src) {
  YXO_ASSIGN_OR_RETURN(std::uint64_t v, src.read_u64("u16", 0xFFFF));
  return static_cast<std::uint16_t>(v);
}

Result<std::int16_t> read_i16(Source& src) {
  YXO_ASSIGN_OR_RETURN(std::int64_t v, src.read_i64("i16", INT16_MIN, INT16_MAX));
  return static_cast<std::int16_t>(v);
}

Result<bool> read_bool(Source& src) { return src.read_bool(); }

Result<std::string> read_string(Source& src) { return src.read_string(); }

Status read_fixed_array_impl(Source& src, std::size_t count,
                             const std::function<Status(std::size_t, Source&)>& read_element) {
  const std::string expectation = "an array of length " + std::to_string(count);
  YXO_ASSIGN_OR_RETURN(Peek kind, src.peek());
  if (kind != Peek::Array) return src.invalid_type(expectation);
  YXO_TRY(src.begin_array());
  for (std::size_t i = 0; i < count; ++i) {
    YXO_ASSIGN_OR_RETURN(bool more, src.next_element());
    if (!more) return after_closing_array(src, [&] { return src.invalid_length(i, expectation); });
    YXO_TRY(read_element(i, src));
  }
  // Surplus elements are skipped but counted, so that the error can give the real length: for a
  // count of 2, [1,2,3,4] ends with a total of 4. They never reach `read_element`.
  std::size_t total = count;
  for (;;) {
    YXO_ASSIGN_OR_RETURN(bool more, src.next_element());
    if (!more) break;
    YXO_TRY(src.skip_value());
    ++total;
  }
  YXO_TRY(src.end_array());
  if (total != count) return src.invalid_length(total, expectation);
  return core::ok_status();
}

Status read_tuple_impl(Source& src, std::string_view what, std::size_t count,
                       const std::function<Status(std::size_t, Source&)>& read_element) {
  YXO_ASSIGN_OR_RETURN(Peek kind, src.peek());
  if (kind != Peek::Array) return src.invalid_type(what);
  YXO_TRY(src.begin_array());
  for (std::size_t i = 0; i < count; ++i) {
    YXO_ASSIGN_OR_RETURN(bool more, src.next_element());
    if (!more)
      return after_closing_array(src, [&] { return src.invalid_length(i, length_expectation(what, count)); });
    YXO_TRY(read_element(i, src));
  }
  // Unlike the fixed array, surplus values are not counted; closing the array fails on the first
  // of them.
  return src.end_array();
}

}  // namespace tabloom::model::record_json

namespace tabloom::model::record_codec {

// `record` must point to the type the rows were built for, as nothing here checks it. Fields are
// read in place, so after an error the record may be partly filled.
Status read_rows(Source& src, std::string_view what, std::span<const RowBase> rows, void* record) {
  return record_json::read_record_core(
      src, what, rows.size(), [&](std::size_t i) { return rows[i].key; },
      [&](std::size_t i) { return rows[i].kind; },
      [&](std::size_t i, Source& in) { return rows[i].read(in, record); });
}

void write_rows(Writer& w, std::span<const RowBase> rows, const void* record) {
  w.begin_object();
  for (const RowBase& row : rows) {
    // A row without an omit test is always written. A Required row must not have one, because
    // read_rows would then refuse the object for a missing field.
    if (row.omit != nullptr && row.omit(record)) continue;
    w.key(row.key);
    row.write(w, record);
  }
  w.end_object();
}

}  // namespace tabloom::model::record_codec
