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

// Whose is the order of a line's right-to-left pieces: the painter's, each
// line ordered by itself (Unordered), or the layout's, every line of a
// paragraph in the direction given for the whole text.
enum class TextDirection : std::uint8_t { Unordered, LeftToRight, RightToLeft };

// A piece of a line in one direction, as the painter is to draw it: its
// text, its width, the bytes [begin, end) of the measured text it shows and
// whether it reads right to left.
struct LineRun {
  std::string text;
  float width = 0.0f;
  std::size_t begin = 0, end = 0;
  bool right_to_left = false;
};

struct MeasuredLine {
  std::string text;
  float width = 0.0f;
  // When the layout orders the line and it holds pieces of both directions:
  // its pieces left to right as shown (their widths add up to the line's);
  // empty when the line draws as one run. A right-to-left piece of neutral
  // characters only (no letter to set its direction) comes reversed, its
  // brackets mirrored, so that any painter draws it as it stands.
  std::vector<LineRun> runs;
  // The bytes [begin, end) of the measured text the line shows (its
  // spaces at a break left out).
  std::size_t begin = 0, end = 0;
  // Whether the layout ordered the line from the paragraph's levels (a
  // direction was given and the paragraph holds no embedding of its own),
  // and, when it did and `runs` is empty, whether its one run reads right
  // to left.
  bool ordered = false;
  bool right_to_left = false;
};

struct MeasuredText {
  std::vector<MeasuredLine> lines;
  FontMetrics metrics;
  float width = 0.0f;  // the widest line
  float height() const { return metrics.line_height * static_cast<float>(lines.size()); }
};

// Breaks the text at line feeds and, when wrap_width > 0, where Unicode line
// breaking allows so that each line fits (a piece wider than the line is
// split between character clusters). wrap_width <= 0 keeps each paragraph
// on one line. With a direction, each paragraph's bidirectional levels are
// resolved over the whole paragraph in that direction and each line is
// ordered from them after breaking (a paragraph with an embedding, override
// or isolate of its own is left to the painter, line by line).
MeasuredText measure_text(std::string_view text, const FontSpec& font, float wrap_width, const TextMeasure& measure,
                          TextDirection direction = TextDirection::Unordered);

// At most `capacity` entries, in two generations: when the newer one fills
// half the capacity the older is dropped, so what the last frames used stays.
// Not thread-safe: one cache per painting thread.
class LayoutCache {
 public:
  explicit LayoutCache(std::size_t capacity = 4096) : capacity_(std::max<std::size_t>(capacity, 2)) {}
  const MeasuredText& get(std::string_view text, const FontSpec& font, float wrap_width, const TextMeasure& measure,
                          TextDirection direction = TextDirection::Unordered);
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
    TextDirection direction;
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
