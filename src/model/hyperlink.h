// A link attached to one cell: its target, screen tip and whether it leads
// outside the workbook; the JSON form and the in-memory value that cell
// inspection results carry.
#pragma once

#include <optional>
#include <string>

#include "core/result.h"

namespace tabloom::core::json {
class Writer;
class Source;
class JsonValue;
}  // namespace tabloom::core::json

namespace tabloom::model {

struct Hyperlink {
  // A web or mail address, a file name, or a place in this workbook ("#...",
  // a defined name, Sheet2!A1).
  std::string target;
  std::optional<std::string> tooltip;
  bool external = false;

  bool operator==(const Hyperlink&) const = default;

  // Three keys; tooltip as null when absent.
  void write_json(core::json::Writer& w) const;
  // target required, tooltip optional, external false when missing; object
  // or array of two or three values.
  static core::Result<Hyperlink> read_json(core::json::Source& src);
  // {"external", "target", "tooltip"} as an in-memory value.
  core::json::JsonValue to_json_value() const;
};

}  // namespace tabloom::model
