// Runs of rectangles of the frame's draw lists handed over a few at a time.
#include "gui/shell/internal/rectangle_batches.h"

#include <imgui.h>

#include <algorithm>
#include <bit>
#include <cmath>

#include "gui/shell/internal/split_draw_data.h"

namespace tabloom::gui {

bool covers_a_rectangle(const ImDrawVert* const v[6]) {
  // As the toolkit lays out a rectangle (the glyphs', the fills'): four
  // corners from the top left clockwise, the triangles (0, 1, 2) and
  // (0, 2, 3). Told at once; anything else goes through the whole test.
  if (v[3] == v[0] && v[4] == v[2]) {
    const ImVec2 a = v[0]->pos, b = v[1]->pos, c = v[2]->pos, d = v[5]->pos;
    if (a.y == b.y && b.x == c.x && c.y == d.y && d.x == a.x && a.x < b.x && a.y < c.y) return true;
  }
  float x0 = v[0]->pos.x, y0 = v[0]->pos.y, x1 = x0, y1 = y0;
  for (int k = 1; k < 6; ++k) {
    x0 = std::min(x0, v[k]->pos.x);
    y0 = std::min(y0, v[k]->pos.y);
    x1 = std::max(x1, v[k]->pos.x);
    y1 = std::max(y1, v[k]->pos.y);
  }
  if (!(x1 > x0) || !(y1 > y0)) return false;
  // Each vertex at a corner (0 top left, 1 top right, 2 bottom right, 3
  // bottom left), each triangle on three corners, and the corners the two
  // leave out opposite ones: together they cover the rectangle once.
  int left_out[2] = {0, 0};
  for (int t = 0; t < 2; ++t) {
    int seen = 0;
    for (int k = 0; k < 3; ++k) {
      const ImVec2 p = v[t * 3 + k]->pos;
      if ((p.x != x0 && p.x != x1) || (p.y != y0 && p.y != y1)) return false;
      const int corner = p.y == y0 ? (p.x == x0 ? 0 : 1) : (p.x == x1 ? 2 : 3);
      if ((seen & (1 << corner)) != 0) return false;
      seen |= 1 << corner;
    }
    left_out[t] = std::countr_zero(static_cast<unsigned>(~seen & 0xF));
  }
  return (left_out[0] + 2) % 4 == left_out[1];
}

namespace {

bool rectangle_at(const ImDrawList& list, const ImDrawCmd& cmd, unsigned first) {
  if (first + 6 > cmd.ElemCount) return false;
  const ImDrawVert* v[6];
  for (unsigned k = 0; k < 6; ++k) v[k] = &list.VtxBuffer.Data[cmd.VtxOffset + list.IdxBuffer.Data[cmd.IdxOffset + first + k]];
  return covers_a_rectangle(v);
}

// How many of the rasteriser's tiles the rectangle at `first` reaches
// within the command's clip rectangle.
int tiles_reached(const ImDrawList& list, const ImDrawCmd& cmd, unsigned first) {
  float x0 = cmd.ClipRect.z, y0 = cmd.ClipRect.w, x1 = cmd.ClipRect.x, y1 = cmd.ClipRect.y;
  for (unsigned k = 0; k < 6; ++k) {
    const ImVec2 p = list.VtxBuffer.Data[cmd.VtxOffset + list.IdxBuffer.Data[cmd.IdxOffset + first + k]].pos;
    x0 = std::min(x0, p.x);
    y0 = std::min(y0, p.y);
    x1 = std::max(x1, p.x);
    y1 = std::max(y1, p.y);
  }
  x0 = std::max(x0, cmd.ClipRect.x);
  y0 = std::max(y0, cmd.ClipRect.y);
  x1 = std::min(x1, cmd.ClipRect.z);
  y1 = std::min(y1, cmd.ClipRect.w);
  if (!(x1 > x0) || !(y1 > y0) || x0 < 0 || y0 < 0) return 0;
  const auto span = [](float from, float to) {
    return static_cast<int>(std::ceil(to) - 1) / kRasteriserTile - static_cast<int>(from) / kRasteriserTile + 1;
  };
  return span(x0, x1) * span(y0, y1);
}

// The command's indices as pieces [first, end) into `out`: runs of
// rectangles, at most kRectanglesPerCall a piece, and the triangles
// between them.
void pieces_of(const ImDrawList& list, const ImDrawCmd& cmd, std::vector<std::pair<unsigned, unsigned>>& out) {
  out.clear();
  unsigned loose = 0;  // where the triangles not yet handed over start
  unsigned i = 0;
  while (i + 2 < cmd.ElemCount) {
    unsigned run = 0;
    while (rectangle_at(list, cmd, i + run * 6)) ++run;
    const bool wide = run == 1 && tiles_reached(list, cmd, i) >= kLoneRectangleLeastTiles;
    if (run < kFewestRectanglesApart && !wide) {
      i += run > 0 ? run * 6 : 3;
      continue;
    }
    if (loose < i) out.emplace_back(loose, i);
    for (unsigned r = 0; r < run; r += kRectanglesPerCall) {
      out.emplace_back(i + r * 6, i + std::min(run, r + kRectanglesPerCall) * 6);
    }
    i += run * 6;
    loose = i;
  }
  if (loose < cmd.ElemCount) out.emplace_back(loose, cmd.ElemCount);
}

}  // namespace

RectangleBatches::RectangleBatches() = default;

RectangleBatches::RectangleBatches(ImDrawData* data) { make(data); }

RectangleBatches::~RectangleBatches() = default;

ImDrawData* RectangleBatches::make(ImDrawData* data) {
  original_ = data;
  lists_.clear();
  bool split = false;
  for (int l = 0; l < data->CmdListsCount; ++l) {
    ImDrawList* list = data->CmdLists[l];
    ImDrawList& part = lists_.next(*list, 0);
    for (const ImDrawCmd& c : list->CmdBuffer) {
      if (c.UserCallback != nullptr || c.ElemCount < 9) {
        part.CmdBuffer.push_back(c);
        continue;
      }
      pieces_of(*list, c, pieces_);
      split = split || pieces_.size() > 1;
      for (const auto& [first, end] : pieces_) {
        ImDrawCmd piece = c;
        piece.IdxOffset = c.IdxOffset + first;
        piece.ElemCount = end - first;
        part.CmdBuffer.push_back(piece);
      }
    }
  }
  if (split) lists_.make_data(*data);
  return get();
}

ImDrawData* RectangleBatches::get() { return lists_.get(original_); }

}  // namespace tabloom::gui
