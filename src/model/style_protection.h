// The protection flags of a cell style; they take effect only while the
// cell's sheet is protected.
#pragma once

#include <cstdint>

#include "core/result.h"

namespace tabloom::core::json {
class Writer;
class Source;
}  // namespace tabloom::core::json

namespace tabloom::model {

struct Protection {
  bool locked = true;   // cells are locked unless their style says otherwise
  bool hidden = false;  // the formula is not shown

  bool operator==(const Protection&) const = default;
  std::uint64_t hash() const { return (locked ? 1u : 0u) | (hidden ? 2u : 0u); }

  void write_json(core::json::Writer& w) const;
  // Both keys required.
  static core::Result<Protection> read_json(core::json::Source& src);
};

}  // namespace tabloom::model
