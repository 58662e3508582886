// JSON form of the data-validation record: fourteen keys in order, every one
// required on reading but the second operand.
#include <array>

#include "core/json.h"
#include "model/record_json.h"
#include "model/validation.h"

namespace tabloom::model {

namespace {

using core::Result;
using core::Status;
using core::json::Source;
using core::json::Writer;
using record_json::Field;
using record_json::FieldKind;

constexpr std::array<std::string_view, 8> kKindNames = {"Any",  "Whole", "Decimal",    "List",
                                                        "Date", "Time",  "TextLength", "Custom"};
constexpr std::array<std::string_view, 3> kErrorStyleNames = {"Stop", "Warning", "Information"};

enum ValidationKey : std::size_t {
  kRanges,
  kKind,
  kOp,
  kF1,
  kF2,
  kAllowBlank,
  kInCellDropdown,
  kInputTitle,
  kInputMessage,
  kShowInput,
  kErrorTitle,
  kErrorMessage,
  kErrorStyle,
  kShowError,
  kValidationKeyCount
};

constexpr std::array<Field, kValidationKeyCount> kFields = {{
    {"ranges"},
    {"kind"},
    {"op"},
    {"f1"},
    {"f2", FieldKind::Optional},
    {"allow_blank"},
    {"in_cell_dropdown"},
    {"input_title"},
    {"input_message"},
    {"show_input"},
    {"error_title"},
    {"error_message"},
    {"error_style"},
    {"show_error"},
}};

Status read_into(Source& in, std::string& out) {
  YXO_ASSIGN_OR_RETURN(out, in.read_string());
  return core::ok_status();
}

Status read_into(Source& in, bool& out) {
  YXO_ASSIGN_OR_RETURN(out, in.read_bool());
  return core::ok_status();
}

Result<std::vector<core::RangeRef>> read_ranges(Source& src) {
  std::vector<core::RangeRef> out;
  YXO_TRY(src.begin_array());
  for (;;) {
    YXO_ASSIGN_OR_RETURN(bool more, src.next_element());
    if (!more) break;
    YXO_ASSIGN_OR_RETURN(core::RangeRef r, core::RangeRef::read_json(src));
    out.push_back(r);
  }
  YXO_TRY(src.end_array());
  return out;
}

Status read_validation_key(Validation& v, std::size_t index, Source& in) {
  switch (static_cast<ValidationKey>(index)) {
    case kRanges: {
      YXO_ASSIGN_OR_RETURN(v.ranges, read_ranges(in));
      return core::ok_status();
    }
    case kKind: {
      YXO_ASSIGN_OR_RETURN(std::size_t k, record_json::read_unit_variant(in, kKindNames));
      v.kind = static_cast<ValidationKind>(k);
      return core::ok_status();
    }
    case kOp: {
      YXO_ASSIGN_OR_RETURN(v.op, read_cf_operator_json(in));
      return core::ok_status();
    }
    case kF1:
      return read_into(in, v.f1);
    case kF2: {
      YXO_ASSIGN_OR_RETURN(
          v.f2, record_json::read_optional<std::string>(in, [](Source& s) { return s.read_string(); }));
      return core::ok_status();
    }
    case kAllowBlank:
      return read_into(in, v.allow_blank);
    case kInCellDropdown:
      return read_into(in, v.in_cell_dropdown);
    case kInputTitle:
      return read_into(in, v.input_title);
    case kInputMessage:
      return read_into(in, v.input_message);
    case kShowInput:
      return read_into(in, v.show_input);
    case kErrorTitle:
      return read_into(in, v.error_title);
    case kErrorMessage:
      return read_into(in, v.error_message);
    case kErrorStyle: {
      YXO_ASSIGN_OR_RETURN(std::size_t k, record_json::read_unit_variant(in, kErrorStyleNames));
      v.error_style = static_cast<ErrorStyle>(k);
      return core::ok_status();
    }
    case kShowError:
      return read_into(in, v.show_error);
    case kValidationKeyCount:
      break;
  }
  return core::ok_status();
}

}  // namespace

std::string_view as_str(ValidationKind kind) {
  const auto i = static_cast<std::size_t>(kind);
  return i < kKindNames.size() ? kKindNames[i] : std::string_view();
}

std::string_view as_str(ErrorStyle style) {
  const auto i = static_cast<std::size_t>(style);
  return i < kErrorStyleNames.size() ? kErrorStyleNames[i] : std::string_view();
}

void Validation::write_json(Writer& w) const {
  w.begin_object();
  w.key("ranges");
  w.begin_array();
  for (const core::RangeRef& r : ranges) r.write_json(w);
  w.end_array();
  w.key("kind");
  w.string(as_str(kind));
  w.key("op");
  write_cf_operator_json(op, w);
  w.key("f1");
  w.string(f1);
  w.key("f2");
  if (f2) {
    w.string(*f2);
  } else {
    w.null();
  }
  w.key("allow_blank");
  w.boolean(allow_blank);
  w.key("in_cell_dropdown");
  w.boolean(in_cell_dropdown);
  w.key("input_title");
  w.string(input_title);
  w.key("input_message");
  w.string(input_message);
  w.key("show_input");
  w.boolean(show_input);
  w.key("error_title");
  w.string(error_title);
  w.key("error_message");
  w.string(error_message);
  w.key("error_style");
  w.string(as_str(error_style));
  w.key("show_error");
  w.boolean(show_error);
  w.end_object();
}

Result<Validation> Validation::read_json(Source& src) {
  Validation out;
  YXO_TRY(record_json::read_record(src, "struct Validation", kFields, [&](std::size_t i, Source& in) {
    return read_validation_key(out, i, in);
  }));
  return out;
}

}  // namespace tabloom::model
