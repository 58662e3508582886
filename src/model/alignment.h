// The alignment of a cell style: horizontal and vertical alignment, wrap,
// shrink, indent, reading order and text rotation.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "core/result.h"

namespace tabloom::core::json {
class Writer;
class Source;
}  // namespace tabloom::core::json

namespace tabloom::model {

enum class HAlign : std::uint8_t { General, Left, Center, Right, Fill, Justify, CenterAcross, Distributed };
enum class VAlign : std::uint8_t { Top, Center, Bottom, Justify, Distributed };
enum class ReadingOrder : std::uint8_t { Context, LeftToRight, RightToLeft };

std::string_view variant_name(HAlign h);
std::string_view variant_name(VAlign v);
std::string_view variant_name(ReadingOrder r);

struct Alignment {
  HAlign h = HAlign::General;
  VAlign v = VAlign::Bottom;
  bool wrap = false;
  bool shrink = false;
  std::uint8_t indent = 0;
  std::optional<ReadingOrder> reading_order;  // absent differs from Context
  // -90..90 degrees (positive rises) or 255 for stacked text; any other value
  // is stored as given.
  std::int16_t rotation = 0;

  bool operator==(const Alignment&) const = default;
  std::uint64_t hash() const;

  void write_json(core::json::Writer& w) const;
  // Every key required except "reading_order" (missing or null: absent).
  static core::Result<Alignment> read_json(core::json::Source& src);
};

}  // namespace tabloom::model
