// The workbook theme: a name, twelve slot colours and the heading and body
// font families, with the built-in default theme and the JSON form.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "core/result.h"

namespace tabloom::core::json {
class Writer;
class Source;
}  // namespace tabloom::core::json

namespace tabloom::model {

inline constexpr std::size_t kThemeSlotCount = 12;

// Slot order: lt1, dk1, lt2, dk2, accent1..accent6, hlink, folHlink (light 1
// first, although the theme part lists dk1 first).
struct Theme {
  std::string name;
  std::array<std::uint32_t, kThemeSlotCount> colors{};  // 0xRRGGBB
  std::string major_font;
  std::string minor_font;

  // "Loom" with the built-in colours and Calibri for both fonts.
  static Theme default_theme();

  bool operator==(const Theme&) const = default;

  void write_json(core::json::Writer& w) const;
  static core::Result<Theme> read_json(core::json::Source& src);
};

}  // namespace tabloom::model
