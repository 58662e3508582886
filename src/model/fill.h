// The fill of a cell style: a pattern with foreground and background colours,
// or a linear or path gradient of 2 to 8 stops kept inline.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "core/result.h"
#include "model/color.h"

namespace tabloom::model {

enum class PatternType : std::uint8_t {
  None,
  Solid,
  Gray50,
  Gray75,
  Gray25,
  Gray125,
  Gray0625,
  DarkHorizontal,
  DarkVertical,
  DarkDown,
  DarkUp,
  DarkGrid,
  DarkTrellis,
  LightHorizontal,
  LightVertical,
  LightDown,
  LightUp,
  LightGrid,
  LightTrellis,
};

enum class GradientKind : std::uint8_t { Linear, Path };

std::string_view variant_name(PatternType p);
std::string_view variant_name(GradientKind k);

// Gradient geometry units: angles in 1/60,000 degree, positions and edges in
// 1/100,000 of the extent.
inline constexpr std::uint32_t kMaxGradientAngle = 21'600'000;
inline constexpr std::uint32_t kGradientExtent = 100'000;
inline constexpr std::size_t kMaxGradientStops = 8;

struct GradientStop {
  std::uint32_t position = 0;  // 0..100,000
  Color color;

  bool operator==(const GradientStop&) const = default;

  void write_json(core::json::Writer& w) const;
  static core::Result<GradientStop> read_json(core::json::Source& src);
};

// Serves both kinds: `angle` for Linear, the fill-to rectangle for Path.
struct LinearGradient {
  GradientKind kind = GradientKind::Linear;
  std::uint32_t angle = 0;
  std::uint32_t left = 0;
  std::uint32_t right = 0;
  std::uint32_t top = 0;
  std::uint32_t bottom = 0;
  std::array<GradientStop, kMaxGradientStops> stops{};
  std::uint8_t stop_count = 0;

  // Linear at angle 0: FFFFFF at 0 and 4472C4 at 100,000.
  static LinearGradient default_gradient();

  // None when the angle exceeds 21,600,000, fewer than 2 or more than 8 stops
  // are given, a stop lies beyond 100,000 or is Auto, or fewer than 2 distinct
  // positions remain (of equal positions the later stop wins).
  static std::optional<LinearGradient> linear(std::uint32_t angle, std::span<const GradientStop> stops);
  // As linear at angle 0, as a path to the given rectangle; none when an edge
  // exceeds 100,000.
  static std::optional<LinearGradient> path(std::span<const GradientStop> stops, std::uint32_t left,
                                            std::uint32_t right, std::uint32_t top, std::uint32_t bottom);

  // The used stops: the first min(stop_count, 8) entries.
  std::span<const GradientStop> used_stops() const;

  // Every field, the unused stop entries included.
  bool operator==(const LinearGradient&) const = default;
  std::uint64_t hash() const;

  void write_json(core::json::Writer& w) const;
  // Taken as read: no ordering, colour or count checks.
  static core::Result<LinearGradient> read_json(core::json::Source& src);
};

struct Fill {
  PatternType pattern = PatternType::None;
  Color fg;
  Color bg;
  std::optional<LinearGradient> gradient;

  static Fill default_fill() { return Fill{}; }
  static Fill solid(Color color) { return Fill{PatternType::Solid, color, Color{}, std::nullopt}; }
  static Fill with_gradient(const LinearGradient& g) { return Fill{PatternType::None, Color{}, Color{}, g}; }

  bool operator==(const Fill&) const = default;
  std::uint64_t hash() const;

  void write_json(core::json::Writer& w) const;
  // "gradient" may be missing or null.
  static core::Result<Fill> read_json(core::json::Source& src);
};

}  // namespace tabloom::model
