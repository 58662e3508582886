// Shared pieces of the chart tests: a text measure with a fixed advance per
// character, so that every coordinate is exact, and small workbook builders.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "chart/scene.h"
#include "core/value.h"
#include "model/workbook.h"

namespace tabloom::chart::testing {

// Every character (UTF-8 code point) advances 0.5 x size points; bold 0.6 x size.
class FixedMeasure final : public TextMeasure {
 public:
  float measure(std::string_view text, float size, bool bold) const override {
    std::size_t chars = 0;
    for (char c : text) chars += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return static_cast<float>(chars) * size * (bold ? 0.6f : 0.5f);
  }
};

inline void put(model::Workbook& wb, std::uint32_t row, std::uint32_t col, core::Value v, std::size_t sheet = 0) {
  wb.sheet_mut(sheet)->set_cell(row, col, model::Cell::from_value(std::move(v)));
}

inline void put_numbers(model::Workbook& wb, std::uint32_t row, std::uint32_t col, const std::vector<double>& xs) {
  for (std::size_t i = 0; i < xs.size(); ++i) put(wb, row + static_cast<std::uint32_t>(i), col, core::Value::number(xs[i]));
}

template <class T>
std::vector<const T*> prims_of(const ChartScene& scene) {
  std::vector<const T*> out;
  for (const ChartPrim& p : scene) {
    if (const T* t = std::get_if<T>(&p)) out.push_back(t);
  }
  return out;
}

inline std::vector<std::string> texts_of(const ChartScene& scene) {
  std::vector<std::string> out;
  for (const Text* t : prims_of<Text>(scene)) out.push_back(t->text);
  return out;
}

}  // namespace tabloom::chart::testing
