// Text broken into lines and measured, kept in a bounded cache keyed by the
// text, the font and the wrap width, so that a frame that paints the same
// cells as the last one measures nothing again.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "view/cell_display.h"
#include "view/text_measure.h"

namespace tabloom::view {

struct MeasuredLine {
  std::string text;
  float width = 0.0f;
};

struct MeasuredText {
  std::vector<MeasuredLine> lines;
  FontMetrics metrics;
  float width = 0.0f;  // the widest line
  float height() const { return metrics.line_height * static_cast<float>(lines.size()); }
};

// Breaks the text at line feeds and, when wrap_width > 0, greedily at spaces
// so that each line fits (a word wider than the line is broken between
// characters). wrap_width <= 0 keeps each paragraph on one line.
MeasuredText measure_text(std::string_view text, const FontSpec& font, float wrap_width, const TextMeasure& measure);

// At most `capacity` entries, in two generations: when the newer one fills
// half the capacity the older is dropped, so what the last frames used stays.
// Not thread-safe: one cache per painting thread.
class LayoutCache {
 public:
  explicit LayoutCache(std::size_t capacity = 4096) : capacity_(std::max<std::size_t>(capacity, 2)) {}
  const MeasuredText& get(std::string_view text, const FontSpec& font, float wrap_width, const TextMeasure& measure);
  std::size_t size() const { return current_.size() + previous_.size(); }
  // Forgets every text laid out: the fonts that measured them have changed
  // (a font atlas built again with a workbook's families).
  void forget_layouts() {
    current_.clear();
    previous_.clear();
  }
  std::size_t misses() const { return misses_; }

  // What `cell_display_text` gives for a number through a format code other
  // than General (whose text depends on the room, as a formula shown does),
  // remembered in the same way: formatting a number costs more than laying
  // its text out, and a frame shows what the last one showed.
  const CellDisplay& number_display(double number, std::string_view format_code, const DisplayOptions& options);
  std::size_t display_misses() const { return display_misses_; }

 private:
  struct Key {
    std::string text;
    FontSpec font;
    float wrap_width;
    bool operator==(const Key&) const = default;
  };
  struct KeyHash {
    std::size_t operator()(const Key& k) const;
  };
  using Map = std::unordered_map<Key, MeasuredText, KeyHash>;
  struct DisplayKey {
    std::uint64_t bits;
    std::string code;
    std::uint32_t options;
    bool operator==(const DisplayKey&) const = default;
  };
  struct DisplayKeyHash {
    std::size_t operator()(const DisplayKey& k) const;
  };
  using DisplayMap = std::unordered_map<DisplayKey, CellDisplay, DisplayKeyHash>;
  std::size_t capacity_;
  std::size_t misses_ = 0;
  std::size_t display_misses_ = 0;
  Map current_;
  Map previous_;
  DisplayMap displays_;
  DisplayMap previous_displays_;
};

}  // namespace tabloom::view
