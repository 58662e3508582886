// Defined names: the workbook's named formulas, with their JSON form, and the
// test whether a formula text depends on cells or names. The lookups and the
// spelling of LAMBDA calls are Workbook members (workbook.h).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/result.h"
#include "model/shared.h"

namespace tabloom::core::json {
class Writer;
class Source;
}  // namespace tabloom::core::json

namespace tabloom::model {

struct DefinedName {
  std::string name;                    // as the user or the file spelled it
  std::optional<std::uint64_t> scope;  // none: workbook level; else a sheet index
  std::string formula;                 // formula text; a leading "=" may be present
  // Free comment, empty when there is none. Hidden workbook-level names that
  // hold an embedded store keep their JSON text here, which may be large:
  // the text is shared, never copied, when names are copied.
  SharedText comment;
  bool hidden = false;

  bool operator==(const DefinedName&) const = default;

  void write_json(core::json::Writer& w) const;
  static core::Result<DefinedName> read_json(core::json::Source& src);
};

// True when the formula text refers to cells, names, structured references
// or invokes a computed function, and also when it does not parse.
bool formula_has_references(std::string_view formula_text);

}  // namespace tabloom::model
