// The Border tab's edges of the selection, its pen, presets and the `edges`
// parameter that OK sends.
#include "gui/dialogs/format_cells/internal/borders.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>

#include "gui/ribbon/internal/border_miniatures.h"
#include "gui/views/internal/dialog_model.h"
#include "model/sheet.h"
#include "model/workbook.h"

namespace tabloom::gui {

using core::json::JsonValue;
using model::BorderLine;

namespace {

// Indexed by the numeric value of BorderEdge, so the order must follow that enum. The same names
// serve the dialog's JSON and the `edges` parameter, so a change here reaches both.
constexpr std::string_view kEdgeKeys[kBorderEdgeCount] = {"top",           "bottom",         "left",
                                                          "right",         "insideHorizontal", "insideVertical",
                                                          "diagonalDown", "diagonalUp"};

// A line with no style is no line, whatever colour it kept.
BorderLine shown(const BorderLine& line) { return line.is_none() ? BorderLine{} : line; }

// The line between two cells: the first cell's side, else the other's.
BorderLine between(const BorderLine& own, const BorderLine& facing) { return shown(own.is_none() ? facing : own); }

// Folds the lines found along one edge into a single look. The first line is kept, and any later
// one that differs sets `mixed`, which is never taken back: thin, thin, none ends as mixed with
// thin still stored.
struct EdgeCollector {
  bool seen = false;
  EdgeLook look;
  void add(const BorderLine& line) {
    if (!seen) {
      look.line = line;
      seen = true;
    } else if (!(look.line == line)) {
      look.mixed = true;
    }
  }
};


// The command's name of a line style: the file format's ("thin", "mediumDashed").
std::string style_param_name(model::BorderStyle style) {
  if (style == model::BorderStyle::None) return "none";
  std::string name(model::variant_name(style));
  // Lowers only the first letter, so "MediumDashed" becomes "mediumDashed". The cast to unsigned
  // char is needed because tolower is undefined for negative char values.
  name[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(name[0])));
  return name;
}

JsonValue colour_param(const model::Color& c) {
  switch (c.kind) {
    case model::ColorKind::Auto:
      return JsonValue("auto");
    case model::ColorKind::Rgb: {
      static constexpr char kHex[] = "0123456789ABCDEF";
      std::string text = "#";
      // Takes six hex digits from the highest to the lowest, four bits each: 0x1F4E79 gives
      // "#1F4E79". Bits above the lower 24 are left out.
      for (int shift = 20; shift >= 0; shift -= 4) text += kHex[(c.value >> shift) & 0xF];
      return JsonValue(text);
    }
    case model::ColorKind::Theme: {
      JsonValue t = JsonValue::object();
      t.set("theme", static_cast<std::uint64_t>(c.theme_index));
      // The tint is stored in thousandths and sent as a fraction: 400 becomes 0.4 and -250 becomes
      // -0.25.
      t.set("tint", static_cast<double>(c.tint) / 1000.0);
      return t;
    }
  }
  return JsonValue("auto");
}

}  // namespace

std::string_view border_edge_key(BorderEdge edge) { return kEdgeKeys[static_cast<std::size_t>(edge)]; }

SelectionEdges read_selection_edges(const model::Workbook& workbook, const model::Sheet& sheet,
                                    const core::RangeRef& range) {
  SelectionEdges out;
  // Set before the size check, so the presets know which inside edges exist even when the cells
  // are not read.
  out.inside_rows = range.start.row < range.end.row;
  out.inside_columns = range.start.col < range.end.col;
  // Too many cells to read: every edge is reported as mixed. As changed_edges_param skips mixed
  // edges, OK then sends only those the user has set.
  if (range.cell_count() > kMaxReadEdgeCells) {
    for (EdgeLook& e : out.edges) e.mixed = true;
    return out;
  }
  const auto borders = [&](std::uint32_t row, std::uint32_t col) -> const model::Borders& {
    return workbook.styles.get(sheet.style_at(row, col)).borders;
  };
  std::array<EdgeCollector, kBorderEdgeCount> edges;
  const auto add = [&](BorderEdge e, const BorderLine& line) { edges[static_cast<std::size_t>(e)].add(line); };
  // Stands in for the neighbour at the rim of the sheet, where there is no cell beyond.
  const BorderLine none;
  for (std::uint32_t r = range.start.row; r <= range.end.row; ++r) {
    for (std::uint32_t c = range.start.col; c <= range.end.col; ++c) {
      const model::Borders& b = borders(r, c);
      // A line between two cells may be stored on either of them, so the row above the selection
      // is consulted when the cell's own top is empty.
      if (r == range.start.row) add(BorderEdge::Top, between(b.top, r > 0 ? borders(r - 1, c).bottom : none));
      if (r == range.end.row) {
        add(BorderEdge::Bottom, between(b.bottom, r < core::kLastRow ? borders(r + 1, c).top : none));
      } else {
        // Each inside line is counted once, from its upper cell. For rows 2 to 4 the lines below
        // rows 2 and 3 are inside, and the one below row 4 is the Bottom edge.
        add(BorderEdge::InsideHorizontal, between(b.bottom, borders(r + 1, c).top));
      }
      if (c == range.start.col) add(BorderEdge::Left, between(b.left, c > 0 ? borders(r, c - 1).right : none));
      if (c == range.end.col) {
        add(BorderEdge::Right, between(b.right, c < core::kLastCol ? borders(r, c + 1).left : none));
      } else {
        add(BorderEdge::InsideVertical, between(b.right, borders(r, c + 1).left));
      }
      // A diagonal belongs to one cell alone, so no neighbour is asked.
      add(BorderEdge::DiagonalDown, shown(b.diag_down));
      add(BorderEdge::DiagonalUp, shown(b.diag_up));
    }
  }
  // Inside edges of a selection one row high or one column wide collected nothing and keep the
  // default look: no line, not mixed.
  for (std::size_t i = 0; i < kBorderEdgeCount; ++i) out.edges[i] = edges[i].look;
  return out;
}

JsonValue to_json(const SelectionEdges& edges) {
  JsonValue out = JsonValue::object();
  for (std::size_t i = 0; i < kBorderEdgeCount; ++i) {
    const EdgeLook& e = edges.edges[i];
    // For a mixed edge the stored line is just the first one found, so the word "mixed" is written
    // in its place.
    out.set(std::string(kEdgeKeys[i]), e.mixed ? JsonValue("mixed") : dialog_json::to_json(e.line));
  }
  out.set("insideRows", edges.inside_rows);
  out.set("insideColumns", edges.inside_columns);
  return out;
}

// Only a value that is no object fails. An edge that is missing or unreadable becomes no line, and
// `edges` is written at the end in one step.
bool from_json(const JsonValue& json, SelectionEdges& edges) {
  if (!json.is_object()) return false;
  SelectionEdges out;
  for (std::size_t i = 0; i < kBorderEdgeCount; ++i) {
    const JsonValue* v = json.find(kEdgeKeys[i]);
    BorderLine line;
    if (v != nullptr && v->is_string() && v->as_string() == "mixed") {
      out.edges[i].mixed = true;
    } else if (v != nullptr && v->is_object() && dialog_json::from_json(*v, line)) {
      // Drops the colour of a line without style, so it compares equal to an empty line when
      // changed_edges_param looks for differences.
      out.edges[i].line = shown(line);
    }
  }
  const JsonValue* rows = json.find("insideRows");
  const JsonValue* cols = json.find("insideColumns");
  out.inside_rows = rows != nullptr && rows->is_bool() && rows->as_bool();
  out.inside_columns = cols != nullptr && cols->is_bool() && cols->as_bool();
  edges = out;
  return true;
}

JsonValue changed_edges_param(const SelectionEdges& before, const SelectionEdges& now) {
  JsonValue out = JsonValue::object();
  for (std::size_t i = 0; i < kBorderEdgeCount; ++i) {
    const EdgeLook& e = now.edges[i];
    // Only edges the user has changed are sent. A mixed edge has no single line to send, so
    // leaving it out keeps each cell's own line.
    if (e.mixed || e == before.edges[i]) continue;
    JsonValue line = JsonValue::object();
    line.set("style", style_param_name(e.line.style));
    // Removing a line sends the style "none" alone, as a colour would have nothing to apply to.
    if (!e.line.is_none()) line.set("color", colour_param(e.line.color));
    out.set(std::string(kEdgeKeys[i]), std::move(line));
  }
  // Null rather than an empty object when nothing changed, so the caller can tell that there is
  // nothing to send.
  return out.members().empty() ? JsonValue() : out;
}

// Clears the diagonals and inside edges too, mixed ones included, but leaves the flags telling
// which inside edges exist.
void border_preset_none(SelectionEdges& edges) {
  for (EdgeLook& e : edges.edges) e = EdgeLook{};
}

void border_preset_outline(SelectionEdges& edges, const BorderLine& pen) {
  // Replaces mixed looks with one definite line, so these four are sent if they differ from
  // before. Inside and diagonal edges stay as they are.
  for (BorderEdge e : {BorderEdge::Top, BorderEdge::Bottom, BorderEdge::Left, BorderEdge::Right})
    edges.at(e) = EdgeLook{shown(pen), false};
}

void border_preset_inside(SelectionEdges& edges, const BorderLine& pen) {
  // Inside edges are set only where the selection has them; a single cell is left unchanged.
  if (edges.inside_rows) edges.at(BorderEdge::InsideHorizontal) = EdgeLook{shown(pen), false};
  if (edges.inside_columns) edges.at(BorderEdge::InsideVertical) = EdgeLook{shown(pen), false};
}

void toggle_border_edge(SelectionEdges& edges, BorderEdge edge, const BorderLine& pen) {
  if (edge == BorderEdge::InsideHorizontal && !edges.inside_rows) return;
  if (edge == BorderEdge::InsideVertical && !edges.inside_columns) return;
  EdgeLook& e = edges.at(edge);
  // The line comes off only if it already equals the pen in style and colour. A thin blue edge
  // clicked with a thin red pen turns red, and a second click removes it; a mixed edge takes the
  // pen first.
  const bool has_pen = !e.mixed && e.line == shown(pen) && !e.line.is_none();
  e = EdgeLook{has_pen ? BorderLine{} : shown(pen), false};
}

// The preview draws at most two rows and two columns, which stand for a selection of any size.
// Drawing and hit testing must share this layout, or clicks would miss the lines shown.
BorderPreviewCells border_preview_cells(const SelectionEdges& edges, float width, float height) {
  return BorderPreviewCells{kBorderPreviewInsetX, kBorderPreviewInsetY, width - kBorderPreviewInsetX,
                            height - kBorderPreviewInsetY, edges.inside_rows ? 2 : 1, edges.inside_columns ? 2 : 1};
}

std::optional<BorderEdge> border_preview_hit(const SelectionEdges& edges, float width, float height, float x,
                                             float y) {
  constexpr float kReach = 6.0f;
  const BorderPreviewCells c = border_preview_cells(edges, width, height);
  const float mid_x = (c.left + c.right) / 2, mid_y = (c.top + c.bottom) / 2;
  // The span is widened by the reach at both ends, so a click just past a corner still hits a
  // line.
  const bool within_x = x >= c.left - kReach && x <= c.right + kReach;
  const bool within_y = y >= c.top - kReach && y <= c.bottom + kReach;
  std::optional<BorderEdge> best;
  float best_distance = kReach;
  const auto consider = [&](BorderEdge e, float distance, bool along) {
    // Equal distances go to the edge considered later, and a distance of exactly 6 still counts. A
    // point 2 from both the top and the left line therefore gives Left.
    if (along && distance <= best_distance) {
      best = e;
      best_distance = distance;
    }
  };
  consider(BorderEdge::Top, std::abs(y - c.top), within_x);
  consider(BorderEdge::Bottom, std::abs(y - c.bottom), within_x);
  consider(BorderEdge::Left, std::abs(x - c.left), within_y);
  consider(BorderEdge::Right, std::abs(x - c.right), within_y);
  if (c.rows == 2) consider(BorderEdge::InsideHorizontal, std::abs(y - mid_y), within_x);
  if (c.columns == 2) consider(BorderEdge::InsideVertical, std::abs(x - mid_x), within_y);
  // Straight lines win over diagonals. A point outside the cells with no line near it ends here as
  // no hit, so the division into cells below only sees points inside.
  if (best || x < c.left || x > c.right || y < c.top || y > c.bottom) return best;
  // The diagonals of the cell under the point.
  const float cw = (c.right - c.left) / static_cast<float>(c.columns);
  const float ch = (c.bottom - c.top) / static_cast<float>(c.rows);
  // The left side of the cell under the point. A point exactly on the right border would round
  // into a cell past the last, but it has already been answered as an outer edge.
  const float cx = c.left + std::floor((x - c.left) / cw) * cw;
  const float cy = c.top + std::floor((y - c.top) / ch) * ch;
  const float u = (x - cx) / cw, v = (y - cy) / ch;  // 0..1 inside the cell
  const float scale = std::min(cw, ch);
  // The distance to the diagonal, exact for a square cell and approximate for others, where the
  // shorter side sets the scale. In a 40 by 40 cell, u 0.3 and v 0.4 give about 2.8 down and 8.5
  // up, so the falling diagonal is hit.
  const float down = std::abs(u - v) * scale / std::sqrt(2.0f);
  const float up = std::abs(u + v - 1.0f) * scale / std::sqrt(2.0f);
  if (std::min(down, up) > kReach) return std::nullopt;
  // At the centre of a cell both distances are zero, and the tie goes to DiagonalDown.
  return down <= up ? BorderEdge::DiagonalDown : BorderEdge::DiagonalUp;
}

}  // namespace tabloom::gui
