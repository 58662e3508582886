// Coercions of a Value to a number, a boolean, a text or a scalar. An Array
// stands for its first element; nested arrays are walked in a loop.
#include "core/general_number.h"
#include "core/typed_input.h"
#include "core/unicode.h"
#include "core/value.h"

namespace tabloom::core {

namespace {

// The first non-array value reached through first elements, or nullptr when
// some array on the way has no elements.
const Value* first_scalar(const Value& v) {
  const Value* current = &v;
  while (current->is_array()) {
    current = current->array_value().first();
    if (current == nullptr) return nullptr;
  }
  return current;
}

}  // namespace

CellResult<double> Value::to_number_in(DateSystem ds) const {
  const Value* v = first_scalar(*this);
  if (v == nullptr) return 0.0;
  switch (v->kind()) {
    case ValueKind::Number:
      return v->number_value();
    case ValueKind::Bool:
      return v->bool_value() ? 1.0 : 0.0;
    case ValueKind::Error:
      return v->error_value();
    case ValueKind::Text: {
      const std::optional<double> read = parse_numeric_text(v->text_value(), ds);
      if (!read) return CellError::Value;
      return *read;
    }
    case ValueKind::Empty:
    case ValueKind::Array:
      break;
  }
  return 0.0;
}

CellResult<bool> Value::to_bool() const {
  const Value* v = first_scalar(*this);
  if (v == nullptr) return false;
  switch (v->kind()) {
    case ValueKind::Number:
      return v->number_value() != 0.0;
    case ValueKind::Bool:
      return v->bool_value();
    case ValueKind::Error:
      return v->error_value();
    case ValueKind::Text: {
      const std::string_view text = v->text_value();
      if (equals_ascii_ci(text, "TRUE")) return true;
      if (equals_ascii_ci(text, "FALSE")) return false;
      return CellError::Value;
    }
    case ValueKind::Empty:
    case ValueKind::Array:
      break;
  }
  return false;
}

CellResult<std::string> Value::display_text() const {
  const Value* v = first_scalar(*this);
  if (v == nullptr) return std::string();
  switch (v->kind()) {
    case ValueKind::Number:
      return format_general_number(v->number_value());
    case ValueKind::Text:
      return std::string(v->text_value());
    case ValueKind::Bool:
      return std::string(v->bool_value() ? "TRUE" : "FALSE");
    case ValueKind::Error:
      return v->error_value();
    case ValueKind::Empty:
    case ValueKind::Array:
      break;
  }
  return std::string();
}

std::string Value::to_text() const {
  if (is_error()) return std::string(as_str(error_value()));
  // An error reached through an array's first element shows as nothing.
  CellResult<std::string> shown = display_text();
  return shown.ok() ? std::move(shown.value()) : std::string();
}

// One level only: a first element that is itself an array comes back as it
// is, and callers such as TEXT rely on seeing it.
Value Value::to_scalar() const {
  if (kind_ != ValueKind::Array) return *this;
  const Array& a = array_value();
  const Value* first = a.first();
  return first == nullptr ? Value() : *first;
}

}  // namespace tabloom::core
