// Floating objects of a worksheet: the anchor that places them, pictures,
// shapes (text boxes, icons and ink strokes), their hyperlinks and text
// format, the ink brush, slicers; the ink stroke keys and the point text of a
// stroke; the JSON form of every record.
//
// Positions and sizes are pixels at 96 to the inch (9,525 EMU, 0.75 point).
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/addr.h"
#include "core/result.h"
#include "model/color.h"
#include "model/ink_kinds.h"
#include "model/shared.h"

namespace tabloom::core::json {
class Writer;
class Source;
}  // namespace tabloom::core::json

namespace tabloom::model {

enum class AnchorMode : std::uint8_t { MoveAndSize, MoveOnly, Absolute };
std::string_view variant_name(AnchorMode mode);

// Where a floating object lies: measured from the top-left corner of `cell`.
// Values are kept as read; consumers settle negative or non-finite sizes.
struct Anchor {
  core::CellRef cell;
  float dx = 0.0f;
  float dy = 0.0f;
  float width = 0.0f;
  float height = 0.0f;
  AnchorMode mode = AnchorMode::MoveAndSize;

  bool operator==(const Anchor&) const = default;

  void write_json(core::json::Writer& w) const;
  // "cell" to "height" required; "mode" defaults to MoveAndSize.
  static core::Result<Anchor> read_json(core::json::Source& src);
};

struct DrawingHyperlink {
  // A URL or file path when external; "#" and a sheet-qualified reference
  // for a place in this workbook.
  std::optional<std::string> target;
  bool external = false;
  std::optional<std::string> internal_sheet;  // written only when present
  std::optional<std::string> tooltip;
  std::optional<std::string> action;  // as read from a file, written back unchanged

  bool operator==(const DrawingHyperlink&) const = default;

  void write_json(core::json::Writer& w) const;
  static core::Result<DrawingHyperlink> read_json(core::json::Source& src);
};

// A picture over the cells. The bytes are shared: copying a sheet never
// copies them.
struct Image {
  std::uint32_t id = 0;  // the workbook's one object-id space
  Anchor anchor;
  SharedBytes data;  // the image file; null reads as no bytes
  std::string mime;
  std::string alt;
  std::optional<DrawingHyperlink> hyperlink;
  // Kept but not shown, hit or printed; listed by the selection pane.
  bool hidden = false;

  std::span<const std::uint8_t> bytes() const {
    return data ? std::span<const std::uint8_t>(*data) : std::span<const std::uint8_t>();
  }
  // Bytes compared by content.
  bool operator==(const Image& other) const;

  void write_json(core::json::Writer& w) const;
  static core::Result<Image> read_json(core::json::Source& src);
};

enum class ShapeKind : std::uint8_t {
  Rectangle,
  RoundedRectangle,
  Ellipse,
  Triangle,
  Line,
  Arrow,
  TextBox,
  Icon,
  Ink
};
enum class ShapeTextAlign : std::uint8_t { Left, Center, Right };
enum class ShapeTextAnchor : std::uint8_t { Top, Middle, Bottom };
std::string_view variant_name(ShapeKind kind);
std::string_view variant_name(ShapeTextAlign align);
std::string_view variant_name(ShapeTextAnchor anchor);

// Format of a shape's text and outline; the default has every flag false and
// every optional value absent.
struct ShapeFormat {
  bool no_line = false;
  std::optional<float> font_size;  // points
  bool bold = false;
  bool italic = false;
  std::optional<std::string> font;
  std::optional<Color> text_color;
  std::optional<std::pair<Color, float>> text_outline;  // colour, width in points
  std::optional<ShapeTextAlign> align;
  std::optional<ShapeTextAnchor> anchor;
  bool rtl = false;

  bool operator==(const ShapeFormat&) const = default;

  void write_json(core::json::Writer& w) const;
  // Every key may be missing and then takes the default's value.
  static core::Result<ShapeFormat> read_json(core::json::Source& src);
};

inline constexpr double kPixelsPerCm = 37.795277;

// The brush of an ink stroke.
struct InkStyle {
  InkTool tool = InkTool::Pen;
  float width_cm = 0.05f;
  float height_cm = 0.05f;
  std::optional<InkEffect> effect;
  std::pair<float, float> anchor{0.0f, 0.0f};  // of the texture pattern
  float scale = 1.0f;                          // of the texture
  std::optional<std::string> texture;          // id of a workbook InkTexture
  std::vector<std::uint16_t> pressure;         // one per point; empty: none
  std::uint32_t order = 0;                     // drawing order on the sheet
  std::optional<std::string> key;              // braced GUID, see ink_guid_or_new

  bool operator==(const InkStyle&) const = default;

  // The stroke width drawn, in pixels: width_cm × 37.795277 held in
  // 0.1..10,000 (0.1 for a width that is not a number).
  double stroke_width_px() const;
  // The texture scale to paint with: `scale` held in 0.1..10, 1 when it is
  // not a number (a file may carry 0 or a negative scale).
  float texture_scale() const;

  void write_json(core::json::Writer& w) const;
  // Every key may be missing and then takes the default brush's value.
  static core::Result<InkStyle> read_json(core::json::Source& src);
};

struct Shape {
  std::uint32_t id = 0;  // the workbook's one object-id space
  std::optional<std::string> name;
  std::optional<std::string> text_link;  // reference text of a cell, as read
  ShapeKind kind = ShapeKind::Rectangle;
  Anchor anchor;  // for ink: the bounding box of the points
  // Fill colour; for Ink the stroke width in pixels as an RGB colour whose
  // red component is the width.
  Color fill;
  Color line;        // outline; for Ink the stroke colour
  std::string text;  // lines by "\n"; an Icon's name; an Ink stroke's points
  ShapeFormat format;
  std::optional<InkStyle> ink;
  std::optional<DrawingHyperlink> hyperlink;
  bool hidden = false;  // as Image::hidden

  bool operator==(const Shape&) const = default;

  void write_json(core::json::Writer& w) const;
  static core::Result<Shape> read_json(core::json::Source& src);
};

struct Slicer {
  std::uint32_t id = 0;  // the workbook's one object-id space
  std::string table;
  std::string column;
  std::string caption;
  Anchor anchor;
  std::optional<std::vector<std::string>> selected;  // absent: nothing filtered
  std::uint32_t columns = 1;                         // of item buttons
  bool hidden = false;                               // as Image::hidden

  bool operator==(const Slicer&) const = default;

  // The number of button columns to lay out: at least 1 (a file may carry 0).
  std::uint32_t button_columns() const { return columns == 0 ? 1 : columns; }

  void write_json(core::json::Writer& w) const;
  static core::Result<Slicer> read_json(core::json::Source& src);
};

// ---- ink strokes ----

// A new stroke key: ink_guid_from_counter of a process-wide counter that
// starts at 0 in every run and is advanced atomically. Thread-safe.
std::string ink_guid_or_new();
// The key for counter value n: a braced, lower-case GUID of 38 characters
// (version digit 4, variant 8..b) taken from a SHA-256 digest of n.
std::string ink_guid_from_counter(std::uint64_t n);
// A new key for which `in_use` is false; asks ink_guid_or_new until one is.
std::string ink_guid_unused(const std::function<bool(std::string_view)>& in_use);
// The key trimmed and lower-cased when `text` is a braced GUID (38
// characters, dashes at 9, 14, 19 and 24, hexadecimal digits elsewhere).
std::optional<std::string> parse_braced_guid(std::string_view text);

inline constexpr std::size_t kMinInkPoints = 2;
inline constexpr std::size_t kMaxInkPoints = 20'000;
inline constexpr double kMaxInkCoordinate = 10'000'000.0;

struct InkPoint {
  double x = 0.0;  // pixels from the left edge of the anchor box
  double y = 0.0;  // pixels from its top edge
  bool operator==(const InkPoint&) const = default;
};

// "x,y;x,y..." with one decimal place per coordinate.
std::string format_ink_points(std::span<const InkPoint> points);
// The points of a stroke's text; none unless it holds 2 to 20,000 points of
// finite coordinates within ±10,000,000, written without spaces.
std::optional<std::vector<InkPoint>> parse_ink_points(std::string_view text);

}  // namespace tabloom::model
