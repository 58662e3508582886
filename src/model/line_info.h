// Row and column records (LineInfo) and the geometry computed from them:
// sizes, edge offsets, the line at a distance, the prepared position table
// LineOffsets, and the column width in characters. Sizes are in sheet units
// (pixels at 100 % zoom); offsets along an axis are 64-bit floats.
//
// Sizes that cannot be laid out (negative, not a number, infinite; only a
// hand-made file holds them) are settled once by effective_size, which every
// operation here uses, so walks and tables always agree.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "core/addr.h"
#include "core/result.h"
#include "model/shared_map.h"

namespace tabloom::core::json {
class Writer;
class Source;
}  // namespace tabloom::core::json

namespace tabloom::model {

using StyleId = std::uint32_t;

inline constexpr float kDefaultRowHeight = 20.0f;
inline constexpr float kDefaultColWidth = 64.0f;
inline constexpr std::uint32_t kRowLineCount = core::kMaxRows;
inline constexpr std::uint32_t kColLineCount = core::kMaxCols;

// The record of one row or column. A line without a record behaves as the
// default record.
struct LineInfo {
  std::optional<float> size;  // none: the sheet's default size
  bool hidden = false;        // counts as size 0
  bool outline_hidden = false;
  bool outline_hidden_was_manual = false;
  std::uint8_t outline = 0;
  bool collapsed = false;
  std::optional<StyleId> style;
  bool custom = false;

  bool operator==(const LineInfo&) const = default;

  // All eight keys; an absent size or style, and a size that is not finite,
  // as null.
  void write_json(core::json::Writer& w) const;
  // "hidden", "outline" and "collapsed" required; "size" and "style" default
  // to none, the other flags to false. Also the array form of 7 or 8 values.
  static core::Result<LineInfo> read_json(core::json::Source& src);
};

// Records of one axis keyed by 0-based row or column index, ordered. The
// records are one block shared between copies (a sheet copied for an edit,
// an undo snapshot), so a formatted range of a million rows is not copied
// again by every later edit of the sheet.
using LineMap = SharedMap<std::uint32_t, LineInfo>;

// A size as laid out: not a number or negative gives 0, above the largest
// 32-bit float (infinity) gives the largest 32-bit float.
float effective_size(float size);
// Effective size of a line: 0 when hidden, else its size or the default.
float line_size(const LineMap& lines, std::uint32_t index, float default_size);
// The record's hidden flag; false without a record (outline state not consulted).
bool line_hidden(const LineMap& lines, std::uint32_t index);
// Distance of the line's leading edge from the sheet's edge. Records at or
// beyond `line_count` are ignored. Visits only the records.
double line_offset(const LineMap& lines, std::uint32_t index, float default_size,
                   std::uint32_t line_count);
// The line that contains the distance x: 0 for x <= 0 (or not a number),
// never beyond line_count - 1. Visits only the records.
std::uint32_t line_at_offset(const LineMap& lines, double x, float default_size, std::uint32_t line_count);

// A prepared position table of one axis, built once and queried in
// logarithmic time. Agrees exactly with line_offset and line_at_offset.
class LineOffsets {
 public:
  struct Entry {
    double offset;
    std::uint32_t index;
    double size;
  };

  LineOffsets(const LineMap& lines, float default_size, std::uint32_t line_count);

  double offset(std::uint32_t index) const;
  std::uint32_t index_at(double x) const;
  // Lines of positive size from first to last (inclusive, capped at the
  // last line), ascending; runs of hidden lines are skipped by search.
  std::vector<std::uint32_t> visible_in(std::uint32_t first, std::uint32_t last) const;

  const std::vector<Entry>& entries() const { return entries_; }
  double default_size() const { return default_size_; }
  std::uint32_t line_count() const { return line_count_; }

 private:
  std::vector<Entry> entries_;
  double default_size_;
  std::uint32_t line_count_;
};

// A column width in sheet units as characters with two decimals: 64 gives
// 8.43, 12 gives 1.0.
double pixels_to_char_width(double px);
// The width reported where no sheet is at hand (also that of the default 64.0).
inline constexpr double kDefaultCharWidth = 8.43;

// A 32-bit float written as the shortest decimal that reads back as the same
// float ("64.0", "0.1"); not finite as null.
void write_f32_json(core::json::Writer& w, float value);

// The `cols` / `rows` object of a sheet: one key per record, the index as
// decimal text, ascending. Reading takes any decimal key from 0 to
// 4294967295 (not compared with the sheet); a repeated index keeps the later
// record.
void write_line_map_json(core::json::Writer& w, const LineMap& lines);
core::Result<LineMap> read_line_map_json(core::json::Source& src);

}  // namespace tabloom::model
