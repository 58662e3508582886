// The interface's vector icons: a fixed set drawn on a 16-by-16 design grid
// scaled to the rectangle given, in the caller's colour plus a few fixed
// accents, through a small painter interface that the window's draw lists
// (and tests) implement. No bitmaps, so icons stay sharp at every scale.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <utility>

namespace tabloom::gui {

enum class Icon : std::uint8_t {
  Paste, Cut, Copy, FormatPainter, Bold, Italic, Underline, Strikethrough, BottomBorder, AllBorders,
  NoBorder, OutsideBorders, ThickOutsideBorders, FillColor, FontColor, AlignTop, AlignMiddle, AlignBottom,
  AlignLeft, AlignCenter, AlignRight, Orientation, DecreaseIndent, IncreaseIndent, WrapText, MergeCenter,
  Accounting, Percent, Comma, IncreaseDecimal, DecreaseDecimal, ConditionalFormatting, FormatAsTable,
  CellStyles, InsertCells, DeleteCells, FormatCells, Sum, FillDown, Clear, SortFilter, FindSelect, Undo, Redo,
  Save, Home, More, ChevronDown, ChevronUp, Close, Check, FormulaBarFunction, Plus, ChevronLeft, ChevronRight,
  NormalView, HeaderFooter, PageBreaks, Minus, Table, PivotTable, Chart, ChartType, LineChart, PieChart,
  Scatter, Picture, Shapes, Link, Comment, Note, Text, Symbol, Sparklines, Checkbox, InsertFunction,
  DefineName, Trace, Calculator, Filter, SortAscending, SortDescending, RemoveDuplicates, TextToColumns,
  Validation, Group, Ungroup, Subtotal, Lock, Spelling, FreezePanes, Zoom, Sheet, Theme, Margins,
  PageOrientation, RightToLeft, PaperSize, PrintArea, Macros, Pen, Share, Search, Settings, DarkMode,
  SheetGrid, AllSheets, Book, Folder, GoToHeader, GoToFooter, PageNumber, NumberOfPages, CurrentDate,
  CurrentTime, FileName, Back, NewDocument, Open, Info, Print, Eye, EyeHidden, Icons,
  CommentsPane, ZoomHundred, ZoomSelection, BringForward, SendBackward, SelectionPane, TraceDependents, TraceError,
  AdvancedFilter, RecordMacro, VisualBasic, RecommendedCharts,
};
inline constexpr std::size_t kIconCount = static_cast<std::size_t>(Icon::RecommendedCharts) + 1;

// Premultiplied RGBA, as the toolkit's colours are.
struct IconColor {
  std::uint8_t r = 0, g = 0, b = 0, a = 255;
  bool operator==(const IconColor&) const = default;
};

struct IconPoint {
  float x = 0, y = 0;
  bool operator==(const IconPoint&) const = default;
};

// What an icon is drawn with, in screen points. Implemented over the
// window's draw lists, and by a recorder in tests.
class IconPainter {
 public:
  virtual ~IconPainter() = default;
  virtual void polyline(std::span<const IconPoint> points, IconColor colour, float width, bool closed) = 0;
  virtual void convex_fill(std::span<const IconPoint> points, IconColor colour) = 0;
  virtual void rect_fill(IconPoint min, IconPoint max, IconColor colour, float rounding) = 0;
  // The outline lies inside the rectangle.
  virtual void rect_outline(IconPoint min, IconPoint max, IconColor colour, float rounding, float width) = 0;
  virtual void circle_fill(IconPoint centre, float radius, IconColor colour) = 0;
  virtual void circle_outline(IconPoint centre, float radius, IconColor colour, float width) = 0;
  // `family`: "cell", "cell-bold" or "cell-italic"; the text is centred on the point.
  virtual void text(IconPoint centre, std::string_view text, float size, IconColor colour,
                    std::string_view family) = 0;
};

struct IconRect {
  float x = 0, y = 0, w = 0, h = 0;
};

// Draws the icon into the rectangle in the colour.
void paint_icon(IconPainter& painter, IconRect rect, Icon icon, IconColor colour);

// Told of every icon as it is drawn, for a test that records what a frame
// drew: `before` with the icon and its square, `after` once its picture is
// done (texts drawn in between belong to the picture). Empty: nobody is told.
struct IconDrawObserver {
  void (*before)(Icon icon, IconRect rect) = nullptr;
  void (*after)() = nullptr;
};
void observe_icons(IconDrawObserver observer);

// The icon an Icon shape names ("line chart", any ASCII case), or none.
std::optional<Icon> icon_by_name(std::string_view name);
// The thirty named icons, in the order the Icons gallery shows them.
std::span<const std::pair<std::string_view, Icon>> named_icons();

// The muted colour: every premultiplied channel times 0.45, rounded.
IconColor muted_icon_color(IconColor colour);

// One call's drawing context: the painter, the icon square and the scale
// (points per grid unit). Coordinates are grid units, y downwards.
struct IconCanvas {
  IconPainter& painter;
  float left = 0, top = 0, right = 0, bottom = 0;
  float s = 1;
  IconColor main;
  IconColor muted;
};

// The icon square of a rectangle: its shorter side, centred.
IconCanvas icon_canvas(IconPainter& painter, IconRect rect, IconColor colour);

IconPoint icon_point(const IconCanvas& c, float x, float y);
// A polyline's screen width: nominal width times the scale, clamped to 1..2.
float icon_stroke_width(const IconCanvas& c, float nominal);
void icon_line(const IconCanvas& c, std::span<const IconPoint> points, IconColor colour);
void icon_polyline(const IconCanvas& c, std::span<const IconPoint> points, IconColor colour, float width);
void icon_polygon(const IconCanvas& c, std::span<const IconPoint> points, IconColor colour);
void icon_rect(const IconCanvas& c, float x, float y, float w, float h, std::optional<IconColor> fill,
               std::optional<IconColor> outline);
void icon_circle(const IconCanvas& c, float x, float y, float r, std::optional<IconColor> fill,
                 std::optional<IconColor> outline);
void icon_text(const IconCanvas& c, float x, float y, std::string_view text, float size, IconColor colour,
               bool bold, bool italic);
inline float mirror_x(float x, bool mirrored) { return mirrored ? 16.0f - x : x; }

}  // namespace tabloom::gui
