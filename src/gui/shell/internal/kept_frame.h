// Frames drawn into a kept picture, redrawing only what changed. A software
// rasteriser shades every pixel of every command each frame, so a window
// that only scrolled, or only blinked its caret, costs as much as a new
// picture. Here the frame's triangles are summed up per tile of the screen;
// a tile whose triangles are the last frame's (relative to the tile) keeps
// its pixels, a tile of a scrolled area whose triangles are the last
// frame's moved by the scroll takes them from there, and only the other
// tiles are drawn again. The picture stays the same to the pixel as a
// whole redraw. The toolkit's header stays in the shell's sources.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

struct ImDrawData;
struct ImDrawList;

namespace tabloom::gui {

// Set to "off", every frame is drawn whole; "on" keeps frames on any
// renderer, at any size and through scrolls (by default only a software
// rasteriser does, up to kKeptFramesMostPixels, and draws the frames of a
// scroll whole but for the window around the sheet, see
// KeptFramebuffer::draw_within); "sheet" draws every frame whole or, on
// any renderer, only in the sheet's area, and none by its changed tiles.
inline constexpr const char* kKeptFramesVariable = "TABLOOM_KEPT_FRAMES";

// The largest framebuffer frames are kept on by default. At 3840 × 2160
// on llvmpipe a move of the selection took 7 ms (p50) and 10 ms of the
// processor kept, 32 and 61 drawn whole; but on a quiet machine a scroll
// of the filled grid, which is drawn whole either way, took 17.6/22.9 ms
// (p50/p95) kept against 15.7/16.8 drawn whole, the comparing of each
// frame with the last one on top.
inline constexpr long kKeptFramesMostPixels = 2560L * 1600L;

// The share of the screen past which a frame's changes are drawn by
// drawing everything: each rectangle drawn again repeats the draw calls
// that reach it and clears it first, so redrawing most of the screen in
// parts costs a software rasteriser more than drawing it whole.
inline constexpr double kKeptFramesMostRedrawn = 0.8;

// Pixels [x0, x1) × [y0, y1) of the framebuffer, the top row first.
struct PixelRect {
  int x0 = 0;
  int y0 = 0;
  int x1 = 0;
  int y1 = 0;
  bool empty() const { return x1 <= x0 || y1 <= y0; }
  bool operator==(const PixelRect&) const = default;
};

// Called whenever the pixels behind a texture name may have changed (an
// upload, a deletion whose name may come back): the next frame is drawn whole.
void note_texture_change();

// What a frame must do to the kept picture of the last one.
struct FramePlan {
  bool whole = true;  // draw everything (first frame, resize, new textures)
  // Drawn whole because drawing the changes would cost more than drawing
  // everything (most of the screen changed).
  bool most_changed = false;
  // Areas moved first: `area`'s pixels are taken from (x - dx, y - dy).
  struct Move {
    PixelRect area;
    int dx = 0;
    int dy = 0;
  };
  std::vector<Move> moves;
  // Then these are drawn again, those of `clear` cleared first (the others
  // lie under a fill drawn without blending, which writes over whatever
  // they held).
  std::vector<PixelRect> redraw;
  std::vector<PixelRect> clear;
};

// The threads a frame's comparing with the last one is spread over, the
// calling thread among them (at most the processors it may run on). Its
// work runs before anything of the frame is drawn, while a software
// rasteriser's threads wait for it.
inline constexpr int kKeptFrameThreads = 4;

// Compares each frame's draw data with the last one's.
class FrameDamage {
 public:
  static constexpr int kTile = 16;
  explicit FrameDamage(int threads = kKeptFrameThreads);
  ~FrameDamage();
  FrameDamage(const FrameDamage&) = delete;
  FrameDamage& operator=(const FrameDamage&) = delete;

  // The plan for `data` drawn on a `width` × `height` framebuffer over the
  // picture of the data last planned (which must have been drawn as planned).
  FramePlan plan(const ImDrawData& data, int width, int height);
  // The next plan draws everything.
  void forget();
  // The tiles of the frame last planned, each one's pieces summed up, a
  // row of tiles after another (to compare two ways of working them out).
  const std::vector<std::uint64_t>& tile_sums() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// Whether drawing a frame whole costs a software rasteriser less than
// drawing its changes: `part_calls` draw calls over `redrawn` pixels
// after `moved` pixels are copied, against `whole_calls` over the
// `screen`'s pixels. Each call costs about as much as 4,000 pixels drawn.
bool drawing_whole_costs_less(std::size_t part_calls, std::uint64_t redrawn, std::uint64_t moved,
                              std::size_t whole_calls, std::uint64_t screen);

// The draw data limited to some rectangles: each
// command keeps only the triangles that reach one of them and is clipped
// to it, once per rectangle; draw callbacks are repeated for each (a run
// of the opaque fills' blending switches with nothing drawn in between
// comes down to its last). A command whose scissor box lies within one of
// the rectangles keeps all its triangles. A list keeps only the vertices
// its kept commands draw from, and a list that draws nothing there is
// left out.
class ClippedDrawData {
 public:
  // Nothing cut yet: get() gives null until cut().
  ClippedDrawData();
  // cut(data, rects, width, height) at once.
  ClippedDrawData(const ImDrawData& data, const std::vector<PixelRect>& rects, int width, int height);
  ~ClippedDrawData();
  ClippedDrawData(const ClippedDrawData&) = delete;
  ClippedDrawData& operator=(const ClippedDrawData&) = delete;

  // Cuts `data` down to `rects` of a `width` × `height` framebuffer,
  // forgetting the last cut but keeping its room (a frame like the last
  // one allocates nothing), and gives get(). Borrows `data`'s vertices,
  // which must outlive the use of the draw data given.
  ImDrawData* cut(const ImDrawData& data, const std::vector<PixelRect>& rects, int width, int height);
  ImDrawData* get() { return data_.get(); }
  // The triangles kept, and the commands (callbacks among them).
  std::size_t triangles() const { return triangles_; }
  std::size_t draw_calls() const { return draw_calls_; }

 private:
  struct Scratch;
  std::unique_ptr<ImDrawData> data_;
  std::vector<std::unique_ptr<ImDrawList>> lists_;  // the first used_ in use, the rest spare
  std::size_t used_ = 0;
  std::vector<ImDrawList*> pointers_;
  std::unique_ptr<Scratch> scratch_;
  std::size_t triangles_ = 0;
  std::size_t draw_calls_ = 0;
};

// The kept picture: the window's back buffer, which frames are drawn into
// in part, with a scratch framebuffer that scrolled areas pass through.
// Needs OpenGL 3.3 (framebuffer objects and blits) and a swap that leaves
// the back buffer as it was, which it checks on the second frame.
class KeptFramebuffer {
 public:
  KeptFramebuffer();
  ~KeptFramebuffer();
  KeptFramebuffer(const KeptFramebuffer&) = delete;
  KeptFramebuffer& operator=(const KeptFramebuffer&) = delete;

  // Draws the frame: `render` is called with the draw data to render onto
  // the back buffer (the whole data, or the part the plan redraws). False
  // when the picture cannot be kept: the caller draws as usual.
  template <typename Render>
  bool draw(ImDrawData* data, int width, int height, Render&& render) {
    return draw_with(data, width, height, [](void* r, ImDrawData* d) { (*static_cast<Render*>(r))(d); }, &render);
  }
  // Draws a frame that would otherwise be drawn whole, keeping what lies
  // outside `areas` (the sheet's, which a scroll changes and the ribbon and
  // status bar around it do not) when everything the frame draws outside
  // them is what the last frame drew there, in the same order, with no
  // texture changed: then only the areas, as areas_drawn_again gives them,
  // are cleared and drawn again (area_only()); else the frame is drawn whole.
  // When something outside the areas changed but nothing outside them and
  // `more` (the formula bar's row, which a move of the selection changes,
  // and the horizontal scroll bar, whose thumb a jump far down changes),
  // those are drawn again with the areas.
  // Comparing costs a pass over the frame's triangles, not their tiles (two
  // with `more`). False when it drew nothing (the picture cannot be kept):
  // the caller draws as usual.
  template <typename Render>
  bool draw_within(ImDrawData* data, int width, int height, const std::vector<PixelRect>& areas,
                   const std::vector<PixelRect>& more, Render& render) {
    return within_with(data, width, height, areas, more,
                       [](void* r, ImDrawData* d) { (*static_cast<Render*>(r))(d); }, &render);
  }
  // Records what the frame draw() has just drawn (`data`) draws outside
  // `areas` (and outside them and `more`), as draw_within does for its own
  // frames: the next frame drawn by draw_within may then keep the window
  // around them. Without it, a frame of a scroll after one kept by its
  // tiles (a jump: the selection moves, then the sheet scrolls to it) was
  // always drawn whole.
  void note_outside(const ImDrawData& data, int width, int height, const std::vector<PixelRect>& areas,
                    const std::vector<PixelRect>& more);
  // Whether the last frame drawn by draw_within drew only its area.
  bool area_only() const { return area_only_; }
  // What the last frame redrew, in pixels, and how many areas it moved.
  std::uint64_t pixels_redrawn() const { return pixels_redrawn_; }
  int moves() const { return moves_; }
  // The next frame drawn here draws everything (the last one was drawn elsewhere).
  void forget() { damage_.forget(); }
  // Deletes the scratch framebuffer, before the context goes.
  void release();

 private:
  bool draw_with(ImDrawData* data, int width, int height, void (*render)(void*, ImDrawData*), void* user);
  bool within_with(ImDrawData* data, int width, int height, const std::vector<PixelRect>& areas,
                   const std::vector<PixelRect>& more, void (*render)(void*, ImDrawData*), void* user);
  // Whether the swap being checked kept the picture (true when none is);
  // when not, no frame is kept again.
  bool swap_kept_picture(int width, int height);
  // Counts a frame drawn here; the second one is checked through the swap.
  void note_drawn(int width, int height);
  struct Gl;
  std::unique_ptr<Gl> gl_;
  FrameDamage damage_;
  // The frame cut down to what it draws again, its room kept from frame to frame.
  ClippedDrawData clipped_;
  std::uint64_t pixels_redrawn_ = 0;
  int moves_ = 0;
  int frames_ = 0;
  bool swap_keeps_ = false;
  std::vector<std::uint8_t> swap_checked_;  // the back buffer before the checked swap
  int checked_width_ = 0;
  int checked_height_ = 0;
  // What the last frame drew outside its area (see draw_within), when it
  // was worked out for the frame now in the back buffer; each frame's
  // written over the last one's.
  std::vector<std::uint8_t> outside_;
  bool outside_known_ = false;
  // The same outside the areas and the extra ones.
  std::vector<std::uint8_t> outside_more_;
  bool more_known_ = false;
  bool area_only_ = false;
};

// The pixels drawn again for `areas` of a `width` × `height` framebuffer
// (see KeptFramebuffer::draw_within): each area kAreaMargin pixels wider
// on every side, within the screen, and those that then overlap joined, so
// that each pixel is drawn again once. The margin holds a line drawn along
// the area's edge just outside it (the sheet-tab strip's top line, which
// a jump far down shortens as the row headers widen); a wider one would
// bring in more of what lies around the area (the formula bar's rounded
// box above the sheet), and the software rasteriser draws every tile that
// such triangles reach the slow way.
inline constexpr int kAreaMargin = 2;
std::vector<PixelRect> areas_drawn_again(const std::vector<PixelRect>& areas, int width, int height);

// What of `rects` (pixels of a `width` × `height` framebuffer) the large
// rectangles of `data` drawn without blending do not cover, as rectangles:
// each such fill writes over whatever the pixels it holds whole (within its
// scissor box) held, so only the rest needs clearing before `data` is drawn
// there. A rectangle the fills would leave in many pieces comes back whole.
std::vector<PixelRect> uncovered_by_fills(const ImDrawData& data, const std::vector<PixelRect>& rects, int width,
                                          int height);

// What a frame draws outside `areas` of a `width` × `height` framebuffer,
// as bytes that are equal for two frames exactly when they draw the same
// pixels there: the size, the areas and the textures' state, every
// callback in its order (but the opaque fills' blending switches, which
// change no pixel), and each command that reaches outside the areas
// with its texture, its scissor box and the triangles that do (a triangle
// counts as outside unless it lies within one of them), or, when its box
// meets none of the areas, all its indices and the vertices they reach.
// The bytes are written over what `out` held (the last frame's): whether
// they are those bytes, compared as they are written rather than copied
// and compared after.
bool drawn_outside(const ImDrawData& data, const std::vector<PixelRect>& areas, int width, int height,
                   std::vector<std::uint8_t>& out);
// The same for `areas` into `out` and for `wider` into `out_wider`, in one
// pass over the frame's triangles: each of `areas` must lie within one of
// `wider` (the areas widened by more of the screen). Whether each is what
// it held.
std::pair<bool, bool> drawn_outside(const ImDrawData& data, const std::vector<PixelRect>& areas,
                                    const std::vector<PixelRect>& wider, int width, int height,
                                    std::vector<std::uint8_t>& out, std::vector<std::uint8_t>& out_wider);

}  // namespace tabloom::gui
