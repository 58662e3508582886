// The sheet-feature records a Sheet holds (tables, filters, drawings,
// charts, comments, validations, conditional formats, PivotTables,
// protection, page setup) gathered in one header, plus the in-cell picture
// and the cell-keyed map types they share.
#pragma once

#include <algorithm>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "core/addr.h"
#include "core/result.h"
#include "model/autofilter.h"
#include "model/chart.h"
#include "model/comment.h"
#include "model/cond_format.h"
#include "model/drawing.h"
#include "model/hyperlink.h"
#include "model/pivot_table.h"
#include "model/print_settings.h"
#include "model/shared.h"
#include "model/shared_cell_map.h"
#include "model/sheet_protection.h"
#include "model/sparkline.h"
#include "model/table.h"
#include "model/validation.h"

namespace tabloom::core::json {
class Writer;
class Source;
}  // namespace tabloom::core::json

namespace tabloom::model {

// A picture shown inside a cell. The bytes are shared: copying a sheet never
// copies them.
struct CellPicture {
  SharedBytes data;  // the image file; null reads as no bytes
  std::string mime;
  std::string alt;

  std::span<const std::uint8_t> bytes() const {
    return data ? std::span<const std::uint8_t>(*data) : std::span<const std::uint8_t>();
  }
  bool operator==(const CellPicture& other) const {
    if (mime != other.mime || alt != other.alt) return false;
    auto a = bytes();
    auto b = other.bytes();
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
  }

  // {"data": Base64 text, "mime": ..., "alt": ...}.
  void write_json(core::json::Writer& w) const;
  // All three keys required; "data" refused with "invalid base64" when it
  // does not decode.
  static core::Result<CellPicture> read_json(core::json::Source& src);
};

}  // namespace tabloom::model
