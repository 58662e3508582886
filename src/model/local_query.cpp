// The JSON form of the saved local query record: one row table per record
// (the definition and each step variant) drives both the writer and the
// strict reader, which refuses unknown keys and reads the array form by
// position.
#include "model/local_query.h"

#include <array>
#include <bitset>
#include <cmath>
#include <span>
#include <string_view>

#include "core/unicode.h"
#include "model/record_codec.h"

namespace tabloom::model::local_query {

namespace {

using core::Error;
using core::Result;
using core::Status;
using core::json::JsonValue;
using core::json::Peek;
using core::json::Source;
using core::json::TreeSource;
using core::json::Writer;
using record_codec::field;
using record_codec::List;
using record_codec::RowBase;
using record_codec::Str;
using record_json::FieldKind;

// A name's position is the numeric value of its StepOp: read_op casts the index it finds here back
// to the enum, and step_op_name indexes with the enum. "trim" at index 2 is therefore
// StepOp::Trim, and a change to either list needs the same change in the other.
constexpr std::array<std::string_view, 8> kOpNames = {"select",  "rename", "trim",     "replace",
                                                      "filter",  "sort",   "distinct", "removeBlankRows"};
// Same order as Comparison, because ComparisonCodec casts the index found here: "gte" at index 3
// becomes Comparison::Gte.
constexpr std::array<std::string_view, 6> kComparisonNames = {"eq", "ne", "gt", "gte", "lt", "lte"};

// Any JSON value, kept as read.
struct AnyJson {
  static Status read(Source& s, JsonValue& v) {
    YXO_ASSIGN_OR_RETURN(v, s.take_value());
    return core::ok_status();
  }
  static void write(Writer& w, const JsonValue& v) { w.value(v); }
};

// A comparison: its name, or an object whose one key is the name with null
// or an empty object as its content.
struct ComparisonCodec {
  static Status read(Source& s, Comparison& v) {
    YXO_ASSIGN_OR_RETURN(record_json::VariantHead head, record_json::open_variant(s, kComparisonNames));
    v = static_cast<Comparison>(head.index);
    // A bare name has nothing left to read. The object form still has its content pending, which
    // must be consumed before close_variant: {"gt": {}} and {"gt": null} both end there as Gt.
    if (head.bare) return core::ok_status();
    YXO_ASSIGN_OR_RETURN(Peek content, s.peek());
    if (content == Peek::Object) {
      YXO_TRY(s.begin_object());
      // Asking for a key is the test for emptiness: a first key of whatever name is refused, and
      // only its absence leads on to end_object.
      YXO_ASSIGN_OR_RETURN(std::optional<std::string> key, s.next_key());
      if (key) return s.error("invalid type: map, expected unit");
      YXO_TRY(s.end_object());
    } else if (content == Peek::Null) {
      YXO_TRY(s.read_null());
    } else {
      return s.invalid_type("unit");
    }
    return record_json::close_variant(s);
  }
  static void write(Writer& w, Comparison v) { w.string(comparison_name(v)); }
};

// Shared by select, trim and distinct. In this and the following tables the row order is both the
// order of keys written and the order of elements in the array form, so moving a row changes what
// stored arrays mean.
constexpr std::array<RowBase, 1> kColumnsRows = {field<&Step::columns, List<Str>>("columns").base};
constexpr std::array<RowBase, 2> kRenameRows = {field<&Step::column, Str>("column").base,
                                                field<&Step::to, Str>("to").base};
// The key "to" fills Step::replacement here, not Step::to as in a rename, because a replacement
// may be any JSON value while a new header is text.
constexpr std::array<RowBase, 3> kReplaceRows = {field<&Step::column, Str>("column").base,
                                                 field<&Step::from, AnyJson>("from").base,
                                                 field<&Step::replacement, AnyJson>("to").base};
constexpr std::array<RowBase, 3> kFilterRows = {field<&Step::column, Str>("column").base,
                                                field<&Step::comparison, ComparisonCodec>("comparison").base,
                                                field<&Step::value, AnyJson>("value").base};
// "descending" may be left out and then keeps the Step's false. It stands last because the array
// form can only omit fields from the end.
constexpr std::array<RowBase, 2> kSortRows = {field<&Step::column, Str>("column").base,
                                              field<&Step::descending, record_codec::Bool>(
                                                  "descending", FieldKind::Default)
                                                  .base};

// The span does not own its rows; it views the constant tables above, which live as long as the
// program, so the struct can be returned by value.
struct VariantRows {
  std::span<const RowBase> rows;
  std::string_view what;  // the record in the too-short message
};

// Ties an operation to its fields for reading and writing alike. RemoveBlankRows leaves the switch
// for the final return, whose empty span means that there are no fields.
VariantRows variant_rows(StepOp op) {
  switch (op) {
    case StepOp::Select:
      return {kColumnsRows, "struct variant Step::Select"};
    case StepOp::Rename:
      return {kRenameRows, "struct variant Step::Rename"};
    case StepOp::Trim:
      return {kColumnsRows, "struct variant Step::Trim"};
    case StepOp::Replace:
      return {kReplaceRows, "struct variant Step::Replace"};
    case StepOp::Filter:
      return {kFilterRows, "struct variant Step::Filter"};
    case StepOp::Sort:
      return {kSortRows, "struct variant Step::Sort"};
    case StepOp::Distinct:
      return {kColumnsRows, "struct variant Step::Distinct"};
    case StepOp::RemoveBlankRows:
      break;
  }
  return {{}, "unit variant Step::RemoveBlankRows"};
}

// "`a`", "`a` or `b`", "one of `a`, `b`, `c`".
std::string name_list(std::span<const RowBase> rows) {
  std::string out = rows.size() >= 3 ? "one of " : "";
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (i > 0) out += rows.size() == 2 ? " or " : ", ";
    out += '`';
    out += rows[i].key;
    out += '`';
  }
  return out;
}

// The noun brings its own leading space: 2 with " in sequence" gives "2 elements in sequence", 1
// gives "1 element in sequence".
std::string count_text(std::size_t n, std::string_view noun) {
  return std::to_string(n) + (n == 1 ? " element" : " elements") + std::string(noun);
}

// The limits and messages for a record given as an array. `required` counts from the front, so it
// fits only tables whose omissible rows come last.
struct ArrayForm {
  std::size_t required = 0;     // fewer elements: the too-short message
  std::string too_short;        // its expectation
  std::string too_long;         // the expectation when elements are left over
};

// Reads a record whose keys must all be known (an object) or whose fields
// come in row order (an array).
Status read_strict(Source& src, std::span<const RowBase> rows, const ArrayForm& form, void* record) {
  // The record is untyped, so it must point to the struct whose members the rows name: a Step for
  // the step tables, a Definition for kDefinitionRows.
  YXO_ASSIGN_OR_RETURN(Peek kind, src.peek());
  if (kind == Peek::Object) {
    YXO_TRY(src.begin_object());
    // One flag for each row, so a table may have at most eight; the largest here has six.
    std::bitset<8> seen;
    for (;;) {
      YXO_ASSIGN_OR_RETURN(std::optional<std::string> key, src.next_key());
      if (!key) break;
      // rows.size() stands for "not found", since no row has that index.
      std::size_t index = rows.size();
      for (std::size_t i = 0; i < rows.size(); ++i) {
        if (rows[i].key == *key) index = i;
      }
      if (index == rows.size()) return src.error("unknown field `" + *key + "`, expected " + name_list(rows));
      // A repeated key is not refused by this loop: the flag is set again and the value is read
      // through the same row.
      seen[index] = true;
      YXO_TRY(rows[index].read(src, record));
    }
    YXO_TRY(src.end_object());
    // Absence can be judged only after the last key. The first missing row in table order is
    // reported; rows of the other kinds leave the record's existing value in place.
    for (std::size_t i = 0; i < rows.size(); ++i) {
      if (!seen[i] && rows[i].kind == FieldKind::Required) return src.missing_field(rows[i].key);
    }
    return core::ok_status();
  }
  // Only arrays reach here: the callers refuse the other kinds first.
  YXO_TRY(src.begin_array());
  std::size_t given = 0;
  for (; given < rows.size(); ++given) {
    YXO_ASSIGN_OR_RETURN(bool more, src.next_element());
    if (!more) break;
    YXO_TRY(rows[given].read(src, record));
  }
  // For ["rename","A"] the caller passes only ["A"]: one element is given, two are required, and
  // the error reports length 1.
  if (given < form.required) return src.invalid_length(given, form.too_short);
  std::size_t total = given;
  // Leftovers are looked for only when each row got an element; otherwise the loop above has
  // already met the end of the array. They are skipped but counted, so the error gives the full
  // length: three values for the two rename rows report 3.
  if (given == rows.size()) {
    for (;;) {
      YXO_ASSIGN_OR_RETURN(bool more, src.next_element());
      if (!more) break;
      YXO_TRY(src.skip_value());
      ++total;
    }
  }
  if (total > rows.size()) return src.invalid_length(total, form.too_long);
  return src.end_array();
}

// Opens a reader on the offending value itself, so that the message describes that value and not
// whatever the outer source stands at.
Error type_error(const JsonValue& v, std::string_view expected) {
  TreeSource src(v);
  return src.invalid_type(expected);
}

// The comparison is exact, so "Trim" is an unknown variant.
Result<StepOp> read_op(const JsonValue& v) {
  if (!v.is_string()) return type_error(v, "variant identifier");
  for (std::size_t i = 0; i < kOpNames.size(); ++i) {
    if (kOpNames[i] == v.as_string()) return static_cast<StepOp>(i);
  }
  TreeSource src(v);
  return src.unknown_variant(v.as_string(), std::vector<std::string_view>(kOpNames.begin(), kOpNames.end()));
}

Result<Step> read_step(Source& s) {
  // The step is taken as a whole tree because the operation decides which rows apply, and "op" may
  // follow its fields, as in {"column":"A","to":"B","op":"rename"}.
  YXO_ASSIGN_OR_RETURN(JsonValue whole, s.take_value());
  Step step;
  JsonValue fields;
  if (whole.is_object()) {
    const JsonValue* op = whole.find("op");
    if (op == nullptr) return s.missing_field("op");
    YXO_ASSIGN_OR_RETURN(step.op, read_op(*op));
    fields = JsonValue::object();
    // "op" must be left out, since read_strict refuses keys without a row. The other members are
    // moved, so `whole` is not read again after this.
    for (JsonValue::Member& m : whole.members()) {
      if (m.first != "op") fields.members().push_back(std::move(m));
    }
    // A step without fields takes no notice of other entries.
    if (step.op == StepOp::RemoveBlankRows) return step;
  } else if (whole.is_array()) {
    if (whole.items().empty()) return s.missing_field("op");
    YXO_ASSIGN_OR_RETURN(step.op, read_op(whole.items().front()));
    // The first element named the operation and the rest are its fields by position:
    // ["filter","Qty","gt",5] leaves ["Qty","gt",5] for the filter rows.
    fields = JsonValue::array();
    for (std::size_t i = 1; i < whole.items().size(); ++i) fields.push_back(std::move(whole.items()[i]));
  } else {
    return type_error(whole, "internally tagged enum Step");
  }
  const VariantRows variant = variant_rows(step.op);
  // Gives 3 for filter and 1 for sort. An array step of RemoveBlankRows also comes here, with no
  // rows and 0 required, so ["removeBlankRows",1] is refused for its one leftover element.
  std::size_t required = 0;
  for (const RowBase& row : variant.rows) required += row.kind == FieldKind::Required ? 1 : 0;
  const ArrayForm form{required, record_json::length_expectation(variant.what, variant.rows.size()),
                       count_text(variant.rows.size(), " in sequence")};
  TreeSource src(fields);
  YXO_TRY(read_strict(src, variant.rows, form, &step));
  return step;
}

void write_step(Writer& w, const Step& step) {
  w.begin_object();
  w.key("op");
  w.string(step_op_name(step.op));
  // Each row of the operation is written, defaults included: a sort step carries "descending" even
  // when it is false.
  for (const RowBase& row : variant_rows(step.op).rows) {
    w.key(row.key);
    row.write(w, &step);
  }
  w.end_object();
}

// Adapts the two step functions to the read and write pair that List uses for its elements.
struct StepCodec {
  static Status read(Source& s, Step& v) {
    YXO_ASSIGN_OR_RETURN(v, read_step(s));
    return core::ok_status();
  }
  static void write(Writer& w, const Step& v) { write_step(w, v); }
};
using StepsCodec = List<StepCodec>;

constexpr std::array<RowBase, 6> kDefinitionRows = {
    field<&Definition::source_sheet, Str>("sourceSheet").base,
    field<&Definition::range, Str>("range").base,
    field<&Definition::destination_sheet, Str>("destinationSheet").base,
    field<&Definition::at, Str>("at").base,
    field<&Definition::steps, StepsCodec>("steps", FieldKind::Default).base,
    field<&Definition::output_range, record_codec::Opt<Str>, record_codec::IfAbsent>("outputRange",
                                                                                    FieldKind::Default)
        .base,
};
// The number of Required rows at the front of kDefinitionRows, kept by hand: it must change
// together with them. The array form may stop after "at".
constexpr std::size_t kDefinitionRequired = 4;

}  // namespace

// A value outside the enum gives the first name, "select", instead of an index past the table.
std::string_view step_op_name(StepOp op) {
  const auto i = static_cast<std::size_t>(op);
  return i < kOpNames.size() ? kOpNames[i] : kOpNames[0];
}

std::string_view comparison_name(Comparison comparison) {
  const auto i = static_cast<std::size_t>(comparison);
  return i < kComparisonNames.size() ? kComparisonNames[i] : kComparisonNames[0];
}

std::string Definition::write_json() const {
  Writer w;
  record_codec::write_rows(w, kDefinitionRows, this);
  return w.take();
}

JsonValue Definition::to_json_value() const {
  Result<JsonValue> parsed = core::json::parse(write_json());
  // The writer's own text always parses.
  JsonValue out = parsed.ok() ? std::move(parsed).value() : JsonValue::object();
  out.order_keys_deep();
  return out;
}

Result<Definition> Definition::read_json(const JsonValue& document) {
  // The keys are ordered on a copy, as the document is const. With a fixed order, which of several
  // errors gets reported does not depend on how the keys were arranged.
  JsonValue ordered = document;
  ordered.order_keys_deep();
  Definition out;
  TreeSource src(ordered);
  if (!ordered.is_object() && !ordered.is_array()) return src.invalid_type("struct Definition");
  const ArrayForm form{kDefinitionRequired,
                       record_json::length_expectation("struct Definition", kDefinitionRows.size()),
                       "fewer elements in array"};
  YXO_TRY(read_strict(src, kDefinitionRows, form, &out));
  return out;
}

Result<core::Value> json_scalar_to_value(const JsonValue& operand) {
  constexpr std::string_view kNotScalar = "Use a scalar text, number, boolean or null value";
  switch (operand.kind()) {
    case JsonValue::Kind::Null:
      return core::Value();
    case JsonValue::Kind::Bool:
      return core::Value::boolean(operand.as_bool());
    case JsonValue::Kind::Number: {
      const double x = operand.as_number().as_f64();
      if (!std::isfinite(x)) return core::make_error("Use a finite number");
      return core::Value::number(x);
    }
    case JsonValue::Kind::String:
      // Counted in UTF-16 units, not bytes or characters: a character outside the basic plane
      // counts as two, so 16,384 of them make 32,768 and are refused.
      if (core::utf16_length(operand.as_string()) > 32'767) return core::make_error(std::string(kNotScalar));
      return core::Value::text(operand.as_string());
    case JsonValue::Kind::Array:
    case JsonValue::Kind::Object:
      break;
  }
  return core::make_error(std::string(kNotScalar));
}

}  // namespace tabloom::model::local_query
