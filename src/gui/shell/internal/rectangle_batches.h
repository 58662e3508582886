// The frame's draw data with its runs of rectangles handed to the renderer
// a few at a time. A software rasteriser (Mesa's llvmpipe) draws a call of
// a few axis-aligned rectangles as rectangles: whole blocks of pixels with
// no edge to test. A call of many it draws as triangles, each tested and
// shaded block by block along its diagonal, which costs several times as
// much for the cells' fills and the glyphs of a large window. The same
// triangles are drawn in the same order, so the picture is the same. The
// toolkit's header stays in the shell's sources.
#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "gui/shell/internal/split_draw_data.h"

struct ImDrawData;
struct ImDrawList;
struct ImDrawVert;

namespace tabloom::gui {

// The most rectangles handed over in one call (llvmpipe draws calls of up
// to 31 as rectangles).
inline constexpr unsigned kRectanglesPerCall = 16;
// Fewer rectangles in a row than this stay in the call of the triangles
// around them: a call of their own would cost more than it saves.
inline constexpr unsigned kFewestRectanglesApart = 2;
// But a lone rectangle that reaches at least this many of the rasteriser's
// tiles (kRasteriserTile pixels square) gets a call of its own all the
// same: llvmpipe draws a tile that any triangle reaches the slow way, all
// of it, so a band across the window (a bar's background) drawn in a call
// of triangles slows every tile along it.
inline constexpr int kRasteriserTile = 64;
inline constexpr int kLoneRectangleLeastTiles = 4;

// Whether the six vertices, as two triangles, cover an axis-aligned
// rectangle once: each at one of its corners, the two triangles on three
// corners each, leaving out opposite ones.
bool covers_a_rectangle(const ImDrawVert* const v[6]);

class RectangleBatches {
 public:
  // Nothing made yet: get() gives null until make().
  RectangleBatches();
  // make(data) at once.
  explicit RectangleBatches(ImDrawData* data);
  ~RectangleBatches();
  RectangleBatches(const RectangleBatches&) = delete;
  RectangleBatches& operator=(const RectangleBatches&) = delete;

  // Splits `data`'s runs of rectangles, forgetting the last frame's but
  // keeping their room (a frame like the last one allocates nothing), and
  // gives get(). Borrows `data` and its lists, which must outlive the use
  // of the draw data given.
  ImDrawData* make(ImDrawData* data);
  // The draw data to render: the original when no command was split.
  ImDrawData* get();

 private:
  ImDrawData* original_ = nullptr;
  BorrowedLists lists_;
  std::vector<std::pair<unsigned, unsigned>> pieces_;
};

}  // namespace tabloom::gui
