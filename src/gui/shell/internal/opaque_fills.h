// The frame's draw data with its large opaque fills drawn without blending
// and without a texture lookup. The toolkit draws everything blended and
// textured, so a software rasteriser filters a texel and reads back and
// mixes every pixel of the window's and the grid's backgrounds each frame;
// an opaque fill drawn unblended is written straight, and lets such a
// rasteriser drop what was drawn under it before shading it. A fill counts
// as opaque when it is untextured (the atlas's white pixel) and its vertex
// colours are fully opaque, so the picture is the same to the bit. Small
// fills stay blended: switching costs more than they would save. An opaque
// rectangle drawn right after one of its colour that covers it (a pane's
// background over the window's) is left out: it would write each of its
// pixels again, as costly as the first time. The toolkit's header stays in
// the shell's sources.
#pragma once

#include <memory>
#include <vector>

#include "gui/shell/internal/split_draw_data.h"

struct ImDrawCmd;
struct ImDrawData;
struct ImDrawList;

namespace tabloom::gui {

// Set to "off", every fill is drawn blended as the toolkit draws it (to
// compare the pictures).
inline constexpr const char* kOpaqueFillsVariable = "TABLOOM_OPAQUE_FILLS";

// Opaque runs of fewer square points than this stay blended.
inline constexpr float kOpaqueRunMinArea = 64.0f * 64.0f;

// The commands put before an opaque run and after it: blending off and,
// with a renderer of shaders, a program that reads no texture (made on
// first use), then the toolkit's program and blending back.
void blending_off(const ImDrawList* list, const ImDrawCmd* cmd);
void blending_on(const ImDrawList* list, const ImDrawCmd* cmd);
// Deletes that program, before the renderer's context goes.
void forget_opaque_fill_program();

class OpaqueFills {
 public:
  // Nothing made yet: get() gives null until make().
  OpaqueFills();
  // make(data, font_texture, white_u, white_v) at once.
  OpaqueFills(ImDrawData* data, void* font_texture, float white_u, float white_v);
  ~OpaqueFills();
  OpaqueFills(const OpaqueFills&) = delete;
  OpaqueFills& operator=(const OpaqueFills&) = delete;

  // Works out `data`'s opaque runs, forgetting the last frame's but keeping
  // their room (a frame like the last one allocates nothing), and gives
  // get(). Borrows `data` and its lists, which must outlive the use of the
  // draw data given. An untextured fill is one drawn with `font_texture` at
  // its white pixel (`white_u`, `white_v`).
  ImDrawData* make(ImDrawData* data, void* font_texture, float white_u, float white_v);
  // The draw data to render: the original when it holds no large opaque run.
  ImDrawData* get();
  // How many runs are drawn unblended.
  int opaque_runs() const { return runs_; }

 private:
  struct Scratch;
  ImDrawData* original_ = nullptr;
  BorrowedLists lists_;
  std::unique_ptr<Scratch> scratch_;
  int runs_ = 0;
};

}  // namespace tabloom::gui
