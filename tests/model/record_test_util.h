// Test helpers shared by the record tests: write a record as JSON text, read
// one back, and the reader's message without its position suffix.
#pragma once

#include <string>
#include <string_view>

#include "core/json.h"
#include "core/result.h"

namespace tabloom::model::record_testing {

template <class T>
std::string write_text(const T& record, core::json::Layout layout = core::json::Layout::Compact) {
  core::json::Writer w(layout);
  record.write_json(w);
  return w.take();
}

template <class T>
core::Result<T> read_as(std::string_view text) {
  return core::json::read_document(text, [](core::json::Source& s) { return T::read_json(s); });
}

// "missing field `x` at line 1 column 5" -> "missing field `x`".
inline std::string without_position(std::string message) {
  auto at = message.rfind(" at line ");
  return at == std::string::npos ? message : message.substr(0, at);
}

// "ok" when the text reads, else the reader's message without its position.
template <class T>
std::string read_error(std::string_view text) {
  auto r = read_as<T>(text);
  return r.ok() ? std::string("ok") : without_position(r.error());
}

}  // namespace tabloom::model::record_testing
