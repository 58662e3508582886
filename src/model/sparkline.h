// Sparklines: small charts drawn inside one cell, and their JSON form.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/addr.h"
#include "core/result.h"
#include "model/color.h"

namespace tabloom::core::json {
class Writer;
class Source;
}  // namespace tabloom::core::json

namespace tabloom::model {

enum class SparklineKind : std::uint8_t { Line, Column, WinLoss };
std::string_view variant_name(SparklineKind kind);

struct Sparkline {
  core::CellRef cell;  // the cell it is drawn in
  std::string source;  // A1 text of the data, with or without a sheet name
  SparklineKind kind = SparklineKind::Line;
  Color color;
  bool markers = false;  // mark every point of a line sparkline

  bool operator==(const Sparkline&) const = default;

  // All five keys, always.
  void write_json(core::json::Writer& w) const;
  // All five keys required.
  static core::Result<Sparkline> read_json(core::json::Source& src);
};

}  // namespace tabloom::model
