// The outline gutters' buttons, their hit-test and their commands.
#include "gui/grid/internal/outline_gutter.h"

#include <algorithm>
#include <cmath>

#include "core/addr.h"
#include "engine/document.h"
#include "engine/engine.h"
#include "gui/grid/internal/grid_viewport.h"
#include "gui/grid/internal/sheet_view.h"
#include "gui/grid/internal/sheet_view_parts.h"
#include "gui/internal/app_commands.h"
#include "gui/state/internal/edit_session.h"
#include "gui/widgets/internal/interface_palette.h"
#include "model/sheet.h"
#include "model/workbook.h"

namespace tabloom::gui {

namespace {

// Turns the outline levels kept on a sheet's rows and columns into gutter buttons and brackets,
// and a press on a button into a command. One layout serves both axes: it works with a position
// across the gutter and one along the lines, and swaps them for columns. Nothing is stored between
// calls; the hit-test lays the buttons out again from the same frame and sheet, so drawing and
// pressing agree as long as both get the same input. The sheet is only read here, and changes go
// through the application's commands.
constexpr std::uint8_t kDeepestOutline = 7;

// Deeper levels count as 7, and a map without outlined lines gives 0, which callers take as "no
// gutter".
std::uint8_t deepest_outline(const model::LineMap& lines) {
  std::uint8_t deepest = 0;
  for (const auto& [index, info] : lines)
    deepest = std::max(deepest, std::min(info.outline, kDeepestOutline));
  return deepest;
}

// The deepest level of an axis: kept with the frame's line tables when the
// frame has them, else found by walking the lines.
std::uint8_t deepest_of(const OutlineFrame& v, const model::LineMap& lines, bool rows) {
  if (v.grid != nullptr)
    return rows ? v.grid->tables().deepest_row_outline : v.grid->tables().deepest_column_outline;
  return deepest_outline(lines);
}

// A line without an entry in the map is visible; lookups don't add one.
bool gutter_line_hidden(const model::LineMap& lines, std::uint32_t index) {
  const auto it = lines.find(index);
  return it != lines.end() && (it->second.hidden || it->second.outline_hidden);
}

bool gutter_line_collapsed(const model::LineMap& lines, std::uint32_t index) {
  const auto it = lines.find(index);
  return it != lines.end() && it->second.collapsed;
}

struct GutterGroup {
  std::uint32_t first = 0;
  std::uint32_t last = 0;
  std::uint8_t level = 0;
};

// Runs of neighbouring lines at `level` or deeper, for every level.
std::vector<GutterGroup> gutter_groups(const model::LineMap& lines, std::uint8_t deepest) {
  std::vector<GutterGroup> groups;
  for (std::uint8_t level = 1; level <= deepest; ++level) {
    std::optional<GutterGroup> run;
    for (const auto& [index, info] : lines) {
      const bool inside = std::min(info.outline, kDeepestOutline) >= level;
      // A jump in the index ends the run too: the lines between have no entry and so no outline
      // level.
      if (run && (!inside || index != run->last + 1)) {
        groups.push_back(*run);
        run.reset();
      }
      if (!inside) continue;
      if (run) {
        run->last = index;
      } else {
        run = GutterGroup{index, index, level};
      }
    }
    // A run that reaches the map's last entry has no later line to close it.
    if (run) groups.push_back(*run);
  }
  return groups;
}

// One axis's buttons: the level buttons beside the header of the other
// axis, one column of the gutter per level, then each group's button at its
// summary line, in the column of the group's level.
void lay_out_axis(std::vector<OutlineButton>& out, const model::Sheet& sheet, OutlineAxis axis,
                  const OutlineFrame& v) {
  const bool rows = axis == OutlineAxis::Rows;
  const model::LineMap& lines = rows ? sheet.rows : sheet.cols;
  const std::uint8_t deepest = deepest_of(v, lines, rows);
  if (deepest == 0) return;
  const float step = outline_step(v.zoom);
  const float side = outline_button_side(v.zoom);
  // The middle of a level's column across the gutter.
  const float across = rows ? v.rect.x : v.rect.y;
  auto column_middle = [&](std::uint8_t level) {
    // At scale 1 the step is 15 and the side 11, so level 1 is centred 9.5 points in and its
    // button covers 4 to 15. `lay_out_axis_lines` repeats this formula; change both together, or
    // the brackets leave their buttons.
    return across + 2 + (static_cast<float>(level) - 0.5f) * step;
  };
  const float lines_start = rows ? v.rect.y + v.col_gutter_height + v.header_height
                                 : v.rect.x + v.row_gutter_width + v.header_width;
  const float lines_end = rows ? v.rect.y + v.rect.h : v.rect.x + v.rect.w;
  const float line_size = rows ? v.row_height : v.col_width;
  const float header_start = rows ? v.rect.y + v.col_gutter_height : v.rect.x + v.row_gutter_width;
  const float header_size = rows ? v.header_height : v.header_width;
  // The level buttons stand beside the other axis's header, or in the
  // middle of its gutter when the headers are hidden.
  const float other_gutter = rows ? v.col_gutter_height : v.row_gutter_width;
  const float header_middle =
      header_size > 0 ? header_start + header_size / 2 : header_start - other_gutter / 2;
  auto place = [&](float at_across, float at_along) {
    return rows ? Rect{at_across, at_along, side, side} : Rect{at_along, at_across, side, side};
  };
  // There is one button more than there are levels: a deepest level of 2 gives buttons 1, 2 and 3.
  // `outline_gutter_extent` reserves the same number of columns.
  for (std::uint8_t level = 1; level <= deepest + 1; ++level) {
    OutlineAction action;
    action.axis = axis;
    action.level = level;
    out.push_back(OutlineButton{place(column_middle(level) - side / 2, header_middle - side / 2), action});
  }
  const bool summary_after = rows ? sheet.summary_below : sheet.summary_right;
  const std::uint32_t line_count = rows ? model::kRowLineCount : model::kColLineCount;
  for (const GutterGroup& g : gutter_groups(lines, deepest)) {
    // The button sits at the summary line; a group without one has none.
    if (summary_after ? g.last + 1 >= line_count : g.first == 0) continue;
    const std::uint32_t summary = summary_after ? g.last + 1 : g.first - 1;
    // Without a grid the lines are taken as equally large and unscrolled; with one, the real
    // position and size replace this estimate.
    float start = lines_start + static_cast<float>(summary) * line_size;
    float size = line_size;
    if (v.grid != nullptr) {
      start = rows ? v.grid->row_top(summary) : v.grid->column_left(summary);
      size = (rows ? v.grid->tables().geometry.rows.size(summary)
                   : v.grid->tables().geometry.columns.size(summary)) *
             v.grid->zoom;
      // A summary line of no height or width, or one starting before the cell area, gets no
      // button, so none is drawn over the header.
      if (!(size > 0) || start < lines_start) continue;
    }
    if (start + size > lines_end) continue;
    bool all_hidden = true;
    // The scan stops at the first visible line. A group whose lines are all hidden counts as
    // collapsed even when its summary line carries no collapsed mark.
    for (std::uint32_t i = g.first; i <= g.last && all_hidden; ++i) all_hidden = gutter_line_hidden(lines, i);
    OutlineAction action;
    action.axis = axis;
    action.first = g.first;
    action.last = g.last;
    action.group_level = g.level;
    action.collapsed = all_hidden || gutter_line_collapsed(lines, summary);
    out.push_back(OutlineButton{place(column_middle(g.level) - side / 2, start + (size - side) / 2), action});
  }
}

// One axis's brackets, along the same columns as its buttons.
void lay_out_axis_lines(std::vector<OutlineLine>& out, const model::Sheet& sheet, OutlineAxis axis,
                        const OutlineFrame& v) {
  const bool rows = axis == OutlineAxis::Rows;
  const model::LineMap& lines = rows ? sheet.rows : sheet.cols;
  const std::uint8_t deepest = deepest_of(v, lines, rows);
  // Brackets follow real line positions, so a frame without a grid has none, though it still gets
  // buttons.
  if (deepest == 0 || v.grid == nullptr) return;
  const float step = outline_step(v.zoom);
  const float side = outline_button_side(v.zoom);
  const float across = rows ? v.rect.x : v.rect.y;
  const float area_start = rows ? v.rect.y + v.col_gutter_height + v.header_height
                                : v.rect.x + v.row_gutter_width + v.header_width;
  const float area_end = rows ? v.rect.y + v.rect.h : v.rect.x + v.rect.w;
  const bool summary_after = rows ? sheet.summary_below : sheet.summary_right;
  const std::uint32_t line_count = rows ? model::kRowLineCount : model::kColLineCount;
  auto lead = [&](std::uint32_t i) { return rows ? v.grid->row_top(i) : v.grid->column_left(i); };
  auto size = [&](std::uint32_t i) {
    return (rows ? v.grid->tables().geometry.rows.size(i) : v.grid->tables().geometry.columns.size(i)) *
           v.grid->zoom;
  };
  for (const GutterGroup& g : gutter_groups(lines, deepest)) {
    bool all_hidden = true;
    for (std::uint32_t i = g.first; i <= g.last && all_hidden; ++i) all_hidden = gutter_line_hidden(lines, i);
    const bool has_summary = summary_after ? g.last + 1 < line_count : g.first > 0;
    // The 0 for a group without a summary is only a filler; each later use is guarded by
    // `has_summary`.
    const std::uint32_t summary = summary_after ? g.last + 1 : (g.first > 0 ? g.first - 1 : 0);
    // A collapsed group shows its button alone.
    if (all_hidden || (has_summary && gutter_line_collapsed(lines, summary))) continue;
    // The detail lines' span in view.
    const float first_edge = lead(g.first), last_edge = lead(g.last) + size(g.last);
    // The span is cut to the cell area, and a group scrolled wholly out of it is dropped by the
    // next check.
    const float span_start = std::max(first_edge, area_start), span_end = std::min(last_edge, area_end);
    if (!(span_end > span_start)) continue;
    const float cross = across + 2 + (static_cast<float>(g.level) - 0.5f) * step;
    // These are the conditions under which `lay_out_axis` places the button. They must stay alike,
    // or a bracket would stop short for a button that isn't drawn.
    const bool button = has_summary && size(summary) > 0 && lead(summary) >= area_start &&
                        lead(summary) + size(summary) <= area_end;
    const float button_centre = has_summary ? lead(summary) + size(summary) / 2 : 0;
    float from = 0, to = 0;
    std::optional<float> tick_at;
    if (summary_after) {
      from = span_start + 0.5f;
      // With details from 100 to 160, a summary line from 160 to 180 and a side of 11, the bracket
      // runs from 100.5 to 164.5, the button's near edge. Without a button it goes on to the
      // summary line or, lacking one, to the end of the span.
      to = std::min(button ? button_centre - side / 2 : (has_summary ? lead(summary) : span_end), area_end);
      // The tick marks the group's true outer end, so it is left out when that end is scrolled
      // away; half a point of slack absorbs rounding.
      if (first_edge >= area_start - 0.5f) tick_at = from;
    } else {
      from = button ? button_centre + side / 2 : span_start;
      to = span_end - 0.5f;
      if (last_edge <= area_end + 0.5f) tick_at = to;
    }
    if (!(to > from)) continue;
    OutlineLine line;
    if (rows) {
      line = OutlineLine{cross, from, cross, to, std::nullopt, axis};
      if (tick_at) line.tick = std::array<float, 4>{cross, *tick_at, cross + side / 2, *tick_at};
    } else {
      line = OutlineLine{from, cross, to, cross, std::nullopt, axis};
      if (tick_at) line.tick = std::array<float, 4>{*tick_at, cross, *tick_at, cross + side / 2};
    }
    out.push_back(line);
  }
}

// Edges count as inside, and `grow` widens the rectangle on all four sides.
bool inside(const Rect& r, float x, float y, float grow) {
  return x >= r.x - grow && x <= r.x + r.w + grow && y >= r.y - grow && y <= r.y + r.h + grow;
}

std::string line_span_text(OutlineAxis axis, std::uint32_t first, std::uint32_t last) {
  // Indexes count from 0 and the text from 1: rows 2 to 4 become "3:5", and columns 1 to 3 become
  // "B:D".
  if (axis == OutlineAxis::Rows) return std::to_string(first + 1) + ":" + std::to_string(last + 1);
  auto letters = [](std::uint32_t col) {
    std::string a1 = core::CellRef{0, col}.to_a1();
    a1.pop_back();  // the row number "1"
    return a1;
  };
  return letters(first) + ":" + letters(last);
}

}  // namespace

OutlinePalette outline_palette(const Palette& p) {
  // The gutters sit beside the headers and take the chrome's and the headers' roles.
  return OutlinePalette{view_colour(p.chrome_bg), view_colour(p.headers.border), view_colour(p.headers.text),
                        view_colour(p.headers.background)};
}

// Both palettes are built on the first call and kept, so the returned reference stays valid while
// the program runs.
const OutlinePalette& outline_palette(bool dark) {
  static const OutlinePalette kDark = outline_palette(Palette::dark());
  static const OutlinePalette kLight = outline_palette(Palette::light());
  return dark ? kDark : kLight;
}

namespace {

// A rectangle whose corners are cut one point in: at this size the same as
// a rounded corner of radius 1.
std::vector<view::PointF> button_corners(const view::RectF& r, float cut) {
  // A cut above half the shorter side would make the corners cross.
  cut = std::clamp(cut, 0.0f, std::min(r.width(), r.height()) / 2);
  return {{r.left + cut, r.top},     {r.right - cut, r.top},    {r.right, r.top + cut},
          {r.right, r.bottom - cut}, {r.right - cut, r.bottom}, {r.left + cut, r.bottom},
          {r.left, r.bottom - cut},  {r.left, r.top + cut}};
}

}  // namespace

void paint_outline_button_face(view::Painter& p, const view::RectF& r, const OutlinePalette& pal) {
  p.fill_polygon(button_corners(r, 1.0f), pal.button);
  // Drawing half a point inside keeps the one-point stroke within the filled face; repeating the
  // first corner closes the ring.
  std::vector<view::PointF> ring = button_corners(r.shrunk(0.5f), 0.5f);
  ring.push_back(ring.front());
  p.stroke_polyline(ring, view::Stroke{1.0f, pal.ink}, {});
}

// Rounded to whole points, with scales under 0.75 treated as 0.75: scale 1 gives 15, 0.5 gives 11
// and 1.5 gives 23.
float outline_step(float scale) { return std::round(15.0f * std::max(scale, 0.75f)); }

float outline_button_side(float scale) { return std::max(outline_step(scale) - 4.0f, 7.0f); }

float outline_label_size(float scale) { return std::min(std::max(scale, 0.75f) * 10.0f, 14.0f); }

// A deepest level of 2 at scale 1 takes 3 × 15 + 3 = 48 points. The scale must be the one the
// buttons are laid out with, or they won't fit the gutter.
float outline_gutter_extent(std::uint8_t max_level, float scale) {
  if (max_level == 0) return 0;
  return static_cast<float>(max_level + 1) * outline_step(scale) + 3.0f;
}

// Rows come first, so where buttons of both axes overlap, the hit-test answers with the row
// button.
std::vector<OutlineButton> outline_buttons(const OutlineFrame& viewport, const model::Sheet& sheet) {
  std::vector<OutlineButton> out;
  if (!sheet.show_outline_symbols) return out;
  lay_out_axis(out, sheet, OutlineAxis::Rows, viewport);
  lay_out_axis(out, sheet, OutlineAxis::Columns, viewport);
  return out;
}

std::vector<OutlineLine> outline_lines(const OutlineFrame& viewport, const model::Sheet& sheet) {
  std::vector<OutlineLine> out;
  if (!sheet.show_outline_symbols) return out;
  lay_out_axis_lines(out, sheet, OutlineAxis::Rows, viewport);
  lay_out_axis_lines(out, sheet, OutlineAxis::Columns, viewport);
  return out;
}

std::optional<OutlineAction> outline_hit_test(const OutlineFrame& viewport, const model::Sheet& sheet,
                                              float x, float y) {
  if (!sheet.show_outline_symbols) return std::nullopt;
  const Rect& r = viewport.rect;
  // Testing the gutters first spares presses elsewhere the layout of all buttons.
  const bool on_row_gutter = x >= r.x && x <= r.x + viewport.row_gutter_width && y >= r.y && y <= r.y + r.h;
  const bool on_col_gutter = y >= r.y && y <= r.y + viewport.col_gutter_height && x >= r.x && x <= r.x + r.w;
  if (!on_row_gutter && !on_col_gutter) return std::nullopt;
  for (const OutlineButton& b : outline_buttons(viewport, sheet)) {
    // Neighbouring level columns leave 4 points between buttons, so growing each by 1.5 makes them
    // easier to hit without overlap across the gutter.
    if (inside(b.rect, x, y, 1.5f)) return b.action;
  }
  return std::nullopt;
}

std::pair<std::string, core::json::JsonValue> outline_command(const OutlineAction& action) {
  core::json::JsonValue p = core::json::JsonValue::object();
  const char* axis_key = action.axis == OutlineAxis::Rows ? "rows" : "cols";
  // A set level marks a level button, whose parameter is a number, such as rows 2. A group button
  // sends its level and a span instead, such as level 1 and rows "3:5", and its collapsed state
  // picks showing or hiding.
  if (action.level) {
    p.set(axis_key, static_cast<std::uint64_t>(*action.level));
    return {"data.showLevels", std::move(p)};
  }
  p.set("level", static_cast<std::uint64_t>(action.group_level));
  p.set(axis_key, line_span_text(action.axis, action.first, action.last));
  return {action.collapsed ? "data.showDetail" : "data.hideDetail", std::move(p)};
}

// This overload walks both line maps; the other takes levels the caller already knows. Either
// gives zero gutters without a sheet or with the symbols switched off.
std::pair<float, float> outline_gutters_of(const model::Sheet* sheet, float zoom) {
  if (sheet == nullptr || !sheet->show_outline_symbols) return {0.0f, 0.0f};
  return {outline_gutter_extent(deepest_outline(sheet->rows), zoom),
          outline_gutter_extent(deepest_outline(sheet->cols), zoom)};
}

std::pair<float, float> outline_gutters_of(const model::Sheet* sheet, std::uint8_t rows_level,
                                           std::uint8_t cols_level, float zoom) {
  if (sheet == nullptr || !sheet->show_outline_symbols) return {0.0f, 0.0f};
  return {outline_gutter_extent(rows_level, zoom), outline_gutter_extent(cols_level, zoom)};
}

std::uint8_t deepest_outline_level(const model::LineMap& lines) { return deepest_outline(lines); }

OutlineFrame outline_frame_of(const grid::GridViewport& v) {
  OutlineFrame f;
  f.rect = Rect{v.view_rect.left, v.view_rect.top, v.view_rect.width(), v.view_rect.height()};
  f.row_gutter_width = v.left_gutter;
  f.col_gutter_height = v.top_gutter;
  f.header_width = v.row_header_width;
  f.header_height = v.column_header_height;
  f.row_height = v.tables().geometry.rows.default_size() * v.zoom;
  f.col_width = v.tables().geometry.columns.default_size() * v.zoom;
  // The frame's `zoom` takes the viewport's `scale` and sizes the buttons, while the line sizes
  // above use the viewport's `zoom`; the two aren't interchangeable.
  f.zoom = std::max(v.scale, 0.75f);
  // The frame keeps a pointer to the viewport and must not outlive it.
  f.grid = &v;
  return f;
}

// Returns whether the press was used up. That includes a hit whose open draft could not be stored:
// no outline command runs then, but the press must not act on the grid either.
bool press_on_outline_gutter(const grid::SheetViewParts& parts, const EditSession& editing,
                             AppCommands& commands, float x, float y) {
  const std::optional<grid::GridViewport> viewport = grid::current_viewport(parts);
  const engine::Document* doc = parts.engine.active_document();
  const model::Sheet* sheet = doc != nullptr ? doc->workbook->active() : nullptr;
  if (!viewport || sheet == nullptr) return false;
  // Positions on a right-to-left sheet are mirrored back to the painted layout.
  const std::optional<OutlineAction> hit =
      outline_hit_test(outline_frame_of(*viewport), *sheet, viewport->mirror_x(x), y);
  if (!hit) return false;
  // An open draft is stored first, as a press elsewhere on the grid would.
  if (editing.cell_editor && !commands.commit_cell_edit(0, 0, false, false)) return true;
  // The action holds plain values, so nothing has to be read from the sheet again once the draft
  // is stored.
  auto [id, params] = outline_command(*hit);
  commands.execute_and_report(id, std::move(params));
  return true;
}

}  // namespace tabloom::gui
