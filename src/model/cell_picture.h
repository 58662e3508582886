// A picture shown inside a cell, kept by a sheet in a cell-keyed map.
#pragma once

#include <algorithm>
#include <cstdint>
#include <span>
#include <string>

#include "core/result.h"
#include "model/shared.h"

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
