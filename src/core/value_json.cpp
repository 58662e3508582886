// JSON form of Value, Array and CellError: {"t": variant, "v": content}.
#include <array>
#include <string>
#include <vector>

#include "core/json.h"
#include "core/value.h"

namespace tabloom::core {

namespace {

// Converts cell values to and from their tagged JSON form. Writing puts a whole tree of nested
// arrays through one loop with its own stack. Reading goes the other way by recursion: a value
// reads its tag, the tag picks how the content is read, and array content reads each element as a
// value again. Content met before its tag is buffered and replayed through a tree source, so the
// helpers work on both direct and buffered input and sometimes choose their error by which one
// they have. The first failure ends the read and is passed up as the result.
constexpr std::string_view kValueExpectation = "adjacently tagged enum Value";
constexpr std::string_view kArrayExpectation = "struct Array";

// The order must follow the numeric values of ValueKind, because positions in this list are cast
// straight to the enum: "Text" is at 2 and ValueKind::Text is 2. A new kind also needs the two
// messages that spell out the names or the count by hand.
const std::vector<std::string_view>& value_variant_names() {
  static const std::vector<std::string_view> names = {"Empty", "Number", "Text", "Bool", "Error", "Array"};
  return names;
}

// Built once from variant_name() for the values 0 to 10, so a position in the list is also the
// enum value. An error added without raising kCellErrorCount would be missing here and could not
// be read back.
const std::vector<std::string_view>& error_variant_names() {
  static const std::vector<std::string_view> names = [] {
    std::vector<std::string_view> v;
    for (int i = 0; i < kCellErrorCount; ++i) v.push_back(variant_name(static_cast<CellError>(i)));
    return v;
  }();
  return names;
}

// A record error raised at the end of an array is positioned after its
// closing bracket, so the bracket is consumed first (a failure to close
// leaves the record error as the one reported).
template <class MakeError>
Error after_closing_array(json::Source& src, MakeError make_error) {
  (void)src.end_array();
  return make_error();
}

// Tells replayed content from direct input by the dynamic type of the source. It decides the
// wording of some errors and whether a numeric tag is accepted.
bool is_buffered(const json::Source& src) { return dynamic_cast<const json::TreeSource*>(&src) != nullptr; }

// Exact, case-sensitive match: "number" does not find "Number". The position found is the enum
// value for both name lists.
Result<int> index_of_variant(json::Source& src, std::string_view name, const std::vector<std::string_view>& names) {
  for (std::size_t i = 0; i < names.size(); ++i)
    if (names[i] == name) return static_cast<int>(i);
  return src.unknown_variant(name, names);
}

// A variant without data: its name as a string, or an object whose only
// member is the name with the value null.
Result<int> read_unit_variant(json::Source& src, const std::vector<std::string_view>& names) {
  YXO_ASSIGN_OR_RETURN(json::Peek kind, src.peek());
  if (kind == json::Peek::String) {
    YXO_ASSIGN_OR_RETURN(std::string name, src.read_string());
    return index_of_variant(src, name, names);
  }
  // Neither form fits. Buffered content is reported as a type mismatch, direct input as a
  // syntax-style error at the current position.
  if (kind != json::Peek::Object) {
    if (is_buffered(src)) return src.invalid_type("string or map");
    return src.peek_error("expected value");
  }
  YXO_TRY(src.begin_object());
  YXO_ASSIGN_OR_RETURN(std::optional<std::string_view> key, src.next_key_view());
  if (!key) return is_buffered(src) ? src.error("invalid value: map, expected map with a single key")
                                    : src.peek_error("expected value");
  // The name is resolved before the content is looked at, so an unknown name is reported even when
  // its content is wrong too.
  YXO_ASSIGN_OR_RETURN(int index, index_of_variant(src, *key, names));
  YXO_ASSIGN_OR_RETURN(json::Peek content, src.peek());
  if (content != json::Peek::Null) return src.invalid_type("unit");
  YXO_TRY(src.read_null());
  // A second member is refused here. {"Div0": null} gives index 1, while {"Div0": null, "NA":
  // null} fails although both names are known.
  YXO_ASSIGN_OR_RETURN(std::optional<std::string_view> extra, src.next_key_view());
  if (extra) return is_buffered(src) ? src.error("invalid value: map, expected map with a single key")
                                     : src.error("expected value");
  YXO_TRY(src.end_object());
  return index;
}

Result<ValueKind> read_tag(json::Source& src) {
  YXO_ASSIGN_OR_RETURN(int index, read_unit_variant(src, value_variant_names()));
  return static_cast<ValueKind>(index);
}

// The tag as the first element of the array form: a name, or from buffered
// content also the variant index.
Result<ValueKind> read_tag_element(json::Source& src) {
  YXO_ASSIGN_OR_RETURN(json::Peek kind, src.peek());
  if (kind == json::Peek::String) {
    YXO_ASSIGN_OR_RETURN(std::string name, src.read_string());
    YXO_ASSIGN_OR_RETURN(int index, index_of_variant(src, name, value_variant_names()));
    return static_cast<ValueKind>(index);
  }
  // Happens for values nested in buffered content. In {"v": {"rows": 1, "cols": 1, "data": [[1,
  // 2.5]]}, "t": "Array"} the element [1, 2.5] is replayed from the tree, and its tag 1 means
  // Number. With "t" first the same element is refused.
  if (kind == json::Peek::Number && is_buffered(src)) {
    YXO_ASSIGN_OR_RETURN(json::Number n, src.read_number());
    if (n.kind == json::Number::Kind::U64) {
      // Compared as an unsigned 64-bit number before the cast, which would otherwise cut a large
      // index down to the enum's single byte.
      if (n.u < value_variant_names().size()) return static_cast<ValueKind>(n.u);
      return src.invalid_value("integer `" + std::to_string(n.u) + "`", "variant index 0 <= i < 6");
    }
    // The number has already been taken from src, so a tree holding just that number is asked for
    // the type error instead.
    json::TreeSource again{json::JsonValue(n), &src};
    return again.invalid_type("variant identifier");
  }
  return src.invalid_type("variant identifier");
}

// The reader refuses arrays that break the shape invariant every other part
// of the program relies on.
bool shape_ok(std::uint64_t rows, std::uint64_t cols, std::size_t n) {
  // The overflow test matters: 4294967296 by 4294967296 wraps to 0 in 64 bits and would otherwise
  // match an empty data list.
  std::uint64_t product = 0;
  return rows > 0 && cols > 0 && !__builtin_mul_overflow(rows, cols, &product) && product == n;
}

// Call only after shape_ok() has failed. With zero dimensions and overflow ruled out, a wrong
// element count is the one cause left: 2 by 3 with 5 elements reports that 6 are needed and 5 were
// found.
Error shape_error(json::Source& src, std::size_t rows, std::size_t cols, std::size_t n) {
  if (rows == 0 || cols == 0) return src.error("invalid array: rows and cols must be at least 1, found " +
                                               std::to_string(rows) + " by " + std::to_string(cols));
  std::size_t needed = 0;
  if (__builtin_mul_overflow(rows, cols, &needed))
    return src.error("invalid array: " + std::to_string(rows) + " rows by " + std::to_string(cols) +
                     " columns is too large");
  return src.error("invalid array: " + std::to_string(rows) + " rows by " + std::to_string(cols) +
                   " columns need " + std::to_string(needed) + " elements, found " + std::to_string(n));
}

Result<std::vector<Value>> read_array_data(json::Source& src) {
  YXO_ASSIGN_OR_RETURN(json::Peek kind, src.peek());
  if (kind != json::Peek::Array) return src.invalid_type("a sequence");
  YXO_TRY(src.begin_array());
  std::vector<Value> data;
  for (;;) {
    YXO_ASSIGN_OR_RETURN(bool more, src.next_element());
    if (!more) break;
    // Nested arrays recurse here, through Value::read_json and Array::read_json, so each inner
    // array has passed its own shape check before it is stored.
    YXO_ASSIGN_OR_RETURN(Value v, Value::read_json(src));
    data.push_back(std::move(v));
  }
  YXO_TRY(src.end_array());
  return data;
}

// Writes nested arrays with an explicit stack, so a value nested deeply in
// memory never recurses once per level.
void write_value_iterative(const Value& root, json::Writer& w) {
  // An array whose "data" list is still open, with the row-major index of the next cell to write.
  // The pointer refers into the tree under root, which must stay unchanged during the walk.
  struct Frame {
    const Array* array;
    std::size_t next;
  };
  std::vector<Frame> stack;
  // Writes a scalar completely. For an array it writes the opening part only, leaves two objects
  // and one list open, and pushes a frame; the loop below closes those three once the cells are
  // done.
  auto write_one = [&](const Value& v) {
    w.begin_object();
    w.key("t");
    w.string(variant_name(v.kind()));
    switch (v.kind()) {
      // Empty has no "v" member; Value::read_json accepts that for this kind alone.
      case ValueKind::Empty: w.end_object(); return;
      case ValueKind::Number: w.key("v"); w.number(v.number_value()); w.end_object(); return;
      case ValueKind::Text: w.key("v"); w.string(v.text_value()); w.end_object(); return;
      case ValueKind::Bool: w.key("v"); w.boolean(v.bool_value()); w.end_object(); return;
      case ValueKind::Error: w.key("v"); write_json(v.error_value(), w); w.end_object(); return;
      case ValueKind::Array: {
        const Array& a = v.array_value();
        w.key("v");
        w.begin_object();
        w.key("rows");
        w.number(static_cast<std::uint64_t>(a.rows()));
        w.key("cols");
        w.number(static_cast<std::uint64_t>(a.cols()));
        w.key("data");
        w.begin_array();
        stack.push_back({&a, 0});
        return;
      }
    }
  };
  write_one(root);
  while (!stack.empty()) {
    Frame& top = stack.back();
    // Counts every cell of the written shape, held or not. A lazy 1000 by 2 array with a 3 by 2
    // stored block has 6 held and 1994 implicit cells, so 2000 are written, the implicit ones as
    // the fill.
    if (top.next == top.array->held_count() + top.array->implicit_count()) {
      stack.pop_back();
      w.end_array();   // data
      w.end_object();  // the Array content
      w.end_object();  // the Value holding it
      continue;
    }
    // The index advances before write_one runs, because write_one may push a frame and move the
    // stack's storage, leaving top dangling. Do not use top after this call.
    write_one(top.array->at(top.next++));
  }
}

}  // namespace

// Same lookup as index_of_variant, but without a source, so the error is made from the name alone.
Result<ValueKind> Value::from_variant_name(std::string_view name) {
  const auto& names = value_variant_names();
  for (std::size_t i = 0; i < names.size(); ++i)
    if (names[i] == name) return static_cast<ValueKind>(i);
  return make_error("unknown variant `" + std::string(name) + "`, expected one of `Empty`, `Number`, `Text`, "
                    "`Bool`, `Error`, `Array`");
}

Result<CellError> cell_error_from_variant_name(std::string_view name) {
  const auto& names = error_variant_names();
  for (std::size_t i = 0; i < names.size(); ++i)
    if (names[i] == name) return static_cast<CellError>(i);
  std::string list;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i) list += ", ";
    list += "`" + std::string(names[i]) + "`";
  }
  return make_error("unknown variant `" + std::string(name) + "`, expected one of " + list);
}

void write_json(CellError e, json::Writer& w) { w.string(variant_name(e)); }

// Accepts both "Div0" and {"Div0": null}, though write_json produces only the string.
Result<CellError> read_cell_error_json(json::Source& src) {
  YXO_ASSIGN_OR_RETURN(int index, read_unit_variant(src, error_variant_names()));
  return static_cast<CellError>(index);
}

void Value::write_json(json::Writer& w) const { write_value_iterative(*this, w); }

void Array::write_json(json::Writer& w) const {
  w.begin_object();
  w.key("rows");
  w.number(static_cast<std::uint64_t>(rows_));
  w.key("cols");
  w.number(static_cast<std::uint64_t>(cols_));
  w.key("data");
  w.begin_array();
  const std::uint64_t n = data_.size() + implicit_count();
  for (std::uint64_t i = 0; i < n; ++i) at(i).write_json(w);
  w.end_array();
  w.end_object();
}

// Reads the content once the kind is known. The source is either the caller's own or a tree over a
// buffered "v".
Result<Value> Value::read_content(json::Source& src, ValueKind kind) {
  switch (kind) {
    case ValueKind::Empty: {
      YXO_ASSIGN_OR_RETURN(json::Peek p, src.peek());
      // An explicit null is required when content is present: {"t": "Empty", "v": 0} is an error,
      // not an ignored member.
      if (p != json::Peek::Null) return src.invalid_type("unit variant Value::Empty");
      YXO_TRY(src.read_null());
      return Value();
    }
    case ValueKind::Number: {
      YXO_ASSIGN_OR_RETURN(double x, src.read_f64());
      // Value::number would turn -0 into 0 here, so the value would not survive a write and a
      // read.
      return Value::number_as_read(x);
    }
    case ValueKind::Text: {
      YXO_ASSIGN_OR_RETURN(json::Peek p, src.peek());
      if (p != json::Peek::String) return src.invalid_type("a string");
      YXO_ASSIGN_OR_RETURN(std::string s, src.read_string());
      return Value::text_from_string(std::move(s));
    }
    case ValueKind::Bool: {
      YXO_ASSIGN_OR_RETURN(json::Peek p, src.peek());
      if (p != json::Peek::Bool) return src.invalid_type("a boolean");
      YXO_ASSIGN_OR_RETURN(bool b, src.read_bool());
      return Value::boolean(b);
    }
    case ValueKind::Error: {
      YXO_ASSIGN_OR_RETURN(CellError e, read_cell_error_json(src));
      return Value::error(e);
    }
    case ValueKind::Array: {
      YXO_ASSIGN_OR_RETURN(Array a, Array::read_json(src));
      return Value::from_array(std::move(a));
    }
  }
  // Each enumerator returns above, so this is reached only by a kind cast from a number outside
  // the enum.
  return src.error("invalid value kind");
}

Result<Value> Value::read_json(json::Source& src) {
  YXO_ASSIGN_OR_RETURN(json::Peek kind, src.peek());
  if (kind == json::Peek::Array) {
    YXO_TRY(src.begin_array());
    // Record errors are positioned after the closing bracket.
    YXO_ASSIGN_OR_RETURN(bool has_tag, src.next_element());
    if (!has_tag) return after_closing_array(src, [&] { return src.invalid_length(0, kValueExpectation); });
    YXO_ASSIGN_OR_RETURN(ValueKind tag, read_tag_element(src));
    YXO_ASSIGN_OR_RETURN(bool has_content, src.next_element());
    // The array form needs its content even for Empty: ["Empty", null] is read, ["Empty"] fails
    // with length 1. The object form may leave "v" out.
    if (!has_content) return after_closing_array(src, [&] { return src.invalid_length(1, kValueExpectation); });
    YXO_ASSIGN_OR_RETURN(Value v, read_content(src, tag));
    YXO_TRY(src.end_array());
    return v;
  }
  if (kind != json::Peek::Object) return src.invalid_type(kValueExpectation);

  YXO_TRY(src.begin_object());
  std::optional<ValueKind> tag;
  std::optional<Value> content;
  std::optional<json::JsonValue> buffered;  // "v" met before "t"
  for (;;) {
    YXO_ASSIGN_OR_RETURN(std::optional<std::string_view> next, src.next_key_view());
    if (!next) break;
    const std::string_view key = *next;
    if (key == "t") {
      if (tag) return src.duplicate_field("t");
      YXO_ASSIGN_OR_RETURN(tag, read_tag(src));
      if (buffered) {
        json::TreeSource tree(*buffered, &src);
        YXO_ASSIGN_OR_RETURN(content, read_content(tree, *tag));
        buffered.reset();
      }
    } else if (key == "v") {
      // An earlier "v" is either decoded in content or still waiting in buffered, so both must be
      // tested to catch a duplicate.
      if (content || buffered) return src.duplicate_field("v");
      if (tag) {
        YXO_ASSIGN_OR_RETURN(content, read_content(src, *tag));
      } else {
        // Without the tag the content cannot be interpreted yet, so it is kept whole until "t"
        // arrives.
        YXO_ASSIGN_OR_RETURN(buffered, src.take_value());
      }
    } else {
      YXO_TRY(src.skip_value());
    }
  }
  YXO_TRY(src.end_object());
  if (!tag) return src.missing_field("t");
  // Once a tag is known nothing is left in buffered, as the "t" branch decodes it at once. No
  // content therefore means that "v" was absent.
  if (!content) {
    if (*tag != ValueKind::Empty) return src.missing_field("v");
    content = Value();
  }
  return std::move(*content);
}

// Takes [rows, cols, data] in that fixed order, or an object with the three members in any order
// and unknown ones skipped.
Result<Array> Array::read_json(json::Source& src) {
  YXO_ASSIGN_OR_RETURN(json::Peek kind, src.peek());
  // Optionals keep an absent member apart from a zero one: absent rows give a missing-field error,
  // while rows of 0 go on to the shape check.
  std::optional<std::uint64_t> rows, cols;
  std::optional<std::vector<Value>> data;
  if (kind == json::Peek::Array) {
    constexpr std::string_view kLength = "struct Array with 3 elements";
    YXO_TRY(src.begin_array());
    YXO_ASSIGN_OR_RETURN(bool more, src.next_element());
    if (!more) return after_closing_array(src, [&] { return src.invalid_length(0, kLength); });
    YXO_ASSIGN_OR_RETURN(rows, src.read_u64("usize"));
    YXO_ASSIGN_OR_RETURN(more, src.next_element());
    if (!more) return after_closing_array(src, [&] { return src.invalid_length(1, kLength); });
    YXO_ASSIGN_OR_RETURN(cols, src.read_u64("usize"));
    YXO_ASSIGN_OR_RETURN(more, src.next_element());
    if (!more) return after_closing_array(src, [&] { return src.invalid_length(2, kLength); });
    YXO_ASSIGN_OR_RETURN(data, read_array_data(src));
    YXO_TRY(src.end_array());
    if (!shape_ok(*rows, *cols, data->size())) return shape_error(src, *rows, *cols, data->size());
  } else if (kind == json::Peek::Object) {
    YXO_TRY(src.begin_object());
    for (;;) {
      YXO_ASSIGN_OR_RETURN(std::optional<std::string> next, src.next_key());
      if (!next) break;
      const std::string_view key = *next;
      if (key == "rows") {
        if (rows) return src.duplicate_field("rows");
        YXO_ASSIGN_OR_RETURN(rows, src.read_u64("usize"));
      } else if (key == "cols") {
        if (cols) return src.duplicate_field("cols");
        YXO_ASSIGN_OR_RETURN(cols, src.read_u64("usize"));
      } else if (key == "data") {
        if (data) return src.duplicate_field("data");
        YXO_ASSIGN_OR_RETURN(data, read_array_data(src));
      } else {
        YXO_TRY(src.skip_value());
      }
    }
    YXO_TRY(src.end_object());
    if (!rows) return src.missing_field("rows");
    if (!cols) return src.missing_field("cols");
    if (!data) return src.missing_field("data");
    // The shape can be checked only after the last member, since "data" may come before "rows" or
    // "cols".
    if (!shape_ok(*rows, *cols, data->size())) return shape_error(src, *rows, *cols, data->size());
  } else {
    return src.invalid_type(kArrayExpectation);
  }
  // Both branches have passed shape_ok(), so skipping the constructor's check still gives a
  // well-formed array.
  return Array::unchecked(*rows, *cols, std::move(*data));
}

}  // namespace tabloom::core
