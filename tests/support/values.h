// A readable form of a value for test failure messages, shared by the test
// programs: 1, "a", TRUE, #N/A, {1,2;3,4}, <empty>.
#pragma once

#include <string>

#include "core/general_number.h"
#include "core/value.h"

namespace tabloom::test_support {

inline std::string show(const core::Value& v) {
  switch (v.kind()) {
    case core::ValueKind::Empty: return "<empty>";
    case core::ValueKind::Number: return core::format_general_number(v.number_value());
    case core::ValueKind::Text: return "\"" + std::string(v.text_value()) + "\"";
    case core::ValueKind::Bool: return v.bool_value() ? "TRUE" : "FALSE";
    case core::ValueKind::Error: return std::string(core::as_str(v.error_value()));
    case core::ValueKind::Array: {
      // Elements of an array are scalars, so this does not nest.
      const core::Array& a = v.array_value();
      std::string out = "{";
      for (std::size_t r = 0; r < a.rows(); ++r) {
        if (r > 0) out += ";";
        for (std::size_t c = 0; c < a.cols(); ++c) {
          if (c > 0) out += ",";
          out += show(*a.get(r, c));
        }
      }
      return out + "}";
    }
  }
  return "?";
}

}  // namespace tabloom::test_support
