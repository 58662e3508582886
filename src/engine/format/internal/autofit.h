// Column autofit: the widest display line of each column's stored cells and
// spilled values, measured through a replaceable text-measuring service
// (by default the system fonts' metrics, else an estimate).
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string_view>
#include <utility>
#include <vector>

#include "model/font.h"

namespace tabloom::model {
struct Workbook;
struct Sheet;
}  // namespace tabloom::model

namespace tabloom::engine {

// Width of one line of text in sheet units for a font.
using TextMeasure = std::function<float(std::string_view line, const model::Font& font)>;

// The estimate from character classes (no font engine).
float estimated_text_width(std::string_view line, const model::Font& font);

// Replaces the measuring service on this thread while it lives (the programs
// install a font engine's metrics; tests install their own).
class ScopedTextMeasure {
 public:
  explicit ScopedTextMeasure(TextMeasure measure);
  ~ScopedTextMeasure();
  ScopedTextMeasure(const ScopedTextMeasure&) = delete;
  ScopedTextMeasure& operator=(const ScopedTextMeasure&) = delete;

 private:
  TextMeasure previous_;
};

// The measuring service in force on this thread.
const TextMeasure& text_measure();

// For each column of the spans (inclusive pairs) that shows something: the
// widest line plus padding, indent and filter button, in sheet units.
// Columns showing nothing are absent.
std::map<std::uint32_t, float> fitted_column_widths(const model::Workbook& workbook, const model::Sheet& sheet,
                                                    const std::vector<std::pair<std::uint32_t, std::uint32_t>>& spans);

}  // namespace tabloom::engine
