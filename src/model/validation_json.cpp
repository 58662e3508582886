// JSON form of the data-validation record: fourteen keys in order, every one
// required on reading but the second operand.
#include <array>

#include "core/json.h"
#include "model/record_codec.h"
#include "model/validation.h"

namespace tabloom::model {

namespace {

namespace rc = record_codec;
using core::Status;
using core::json::Source;
using core::json::Writer;
using rc::FieldKind;

// Shared by as_str and the "kind" codec, and indexed by the enum's value: List is 3 and gives
// "List". These are the JSON spellings; the OOXML ones differ in case and in having no name for
// Any.
constexpr std::array<std::string_view, 8> kKindNames = {"Any",  "Whole", "Decimal",    "List",
                                                        "Date", "Time",  "TextLength", "Custom"};
constexpr std::array<std::string_view, 3> kErrorStyleNames = {"Stop", "Warning", "Information"};

// The comparison, in the conditional-format form.
struct Operator {
  // Adapts the conditional-format functions to the codec shape, so that both features spell a
  // comparison alike. Note that write_cf_operator_json takes the value first and the writer
  // second.
  static Status read(Source& s, CfOperator& v) {
    YXO_ASSIGN_OR_RETURN(v, read_cf_operator_json(s));
    return core::ok_status();
  }
  static void write(Writer& w, CfOperator v) { write_cf_operator_json(v, w); }
};

using V = Validation;
// The order of the entries is part of the format: it is the order of the keys, and reading also
// accepts an array of fourteen values, where only the position tells them apart. A new field in
// the middle would shift those behind it. Only f2 is marked Optional, since most comparisons have
// a single operand.
constexpr auto kValidationSchema = rc::schema<V>(
    "struct Validation", rc::field<&V::ranges, rc::List<rc::Json>>("ranges"),
    rc::field<&V::kind, rc::Enum<kKindNames>>("kind"), rc::field<&V::op, Operator>("op"),
    rc::field<&V::f1, rc::Str>("f1"), rc::field<&V::f2, rc::Opt<rc::Str>>("f2", FieldKind::Optional),
    rc::field<&V::allow_blank, rc::Bool>("allow_blank"),
    rc::field<&V::in_cell_dropdown, rc::Bool>("in_cell_dropdown"),
    rc::field<&V::input_title, rc::Str>("input_title"), rc::field<&V::input_message, rc::Str>("input_message"),
    rc::field<&V::show_input, rc::Bool>("show_input"), rc::field<&V::error_title, rc::Str>("error_title"),
    rc::field<&V::error_message, rc::Str>("error_message"),
    rc::field<&V::error_style, rc::Enum<kErrorStyleNames>>("error_style"),
    rc::field<&V::show_error, rc::Bool>("show_error"));

}  // namespace

// A value outside the enum gives an empty view, so the array is not read past its end.
std::string_view as_str(ValidationKind kind) {
  const auto i = static_cast<std::size_t>(kind);
  return i < kKindNames.size() ? kKindNames[i] : std::string_view();
}

std::string_view as_str(ErrorStyle style) {
  const auto i = static_cast<std::size_t>(style);
  return i < kErrorStyleNames.size() ? kErrorStyleNames[i] : std::string_view();
}

void Validation::write_json(Writer& w) const { kValidationSchema.write(w, *this); }

core::Result<Validation> Validation::read_json(Source& src) { return kValidationSchema.read(src); }

}  // namespace tabloom::model
