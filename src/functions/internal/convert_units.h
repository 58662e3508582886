// The unit table of CONVERT: 103 units in thirteen categories, each known
// under one or more case-sensitive names, with the decimal and binary
// prefixes a unit accepts; and the conversion between two unit names.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "core/value.h"

namespace tabloom::functions {

enum class UnitCategory : std::uint8_t {
  Mass = 0,
  Distance,
  Time,
  Pressure,
  Force,
  Energy,
  Power,
  Magnetism,
  Temperature,
  Volume,
  Area,
  Information,
  Speed,
};

// None: no prefix; Decimal: decimal prefixes raised to `power` (2 for square
// and 3 for cubic units); Binary: decimal prefixes and the binary ones.
enum class PrefixRule : std::uint8_t { None = 0, Decimal, Binary };

struct UnitDef {
  std::array<std::string_view, 3> names;  // the first is the canonical name; unused entries empty
  PrefixRule prefixes = PrefixRule::None;
  std::uint8_t power = 1;
  double factor = 1.0;  // in the category's unit of factor 1; 1 for every temperature
  UnitCategory category = UnitCategory::Mass;

  std::string_view canonical_name() const { return names[0]; }
};

// The 103 units in table order.
std::span<const UnitDef> unit_table();

struct UnitMatch {
  const UnitDef* unit = nullptr;
  double prefix_factor = 1.0;
};

// The unit a name denotes, with its prefix's factor (1 without prefix):
// "^2" and "^3" read as "2" and "3"; exact names first, then binary
// prefixes, then decimal prefixes in their fixed order.
std::optional<UnitMatch> lookup_unit(std::string_view name);

// x converted from one unit name to another; #N/A for an unknown name or
// units of different categories. The quotient is returned as computed (it
// may be infinite); the caller decides what an overflow gives.
core::CellResult<double> convert_between_units(double x, std::string_view from, std::string_view to);

}  // namespace tabloom::functions
