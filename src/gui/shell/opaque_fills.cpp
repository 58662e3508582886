// Large opaque fills of the frame's draw lists, drawn without blending.
#include "gui/shell/internal/opaque_fills.h"

#include <SDL.h>
#include <SDL_opengl.h>
#include <imgui.h>

#include <cmath>
#include <cstddef>

#include "gui/shell/internal/split_draw_data.h"

namespace tabloom::gui {

void blending_off(const ImDrawList*, const ImDrawCmd*) { glDisable(GL_BLEND); }
void blending_on(const ImDrawList*, const ImDrawCmd*) { glEnable(GL_BLEND); }

namespace {

// A stretch of a command's indices: [first, end) in indices, opaque or not,
// with the area its triangles cover.
struct Stretch {
  unsigned first = 0;
  unsigned end = 0;
  bool opaque = false;
  float area = 0;
};

bool opaque_vertex(const ImDrawVert& v, ImVec2 white) {
  return v.uv.x == white.x && v.uv.y == white.y && ((v.col >> IM_COL32_A_SHIFT) & 0xFF) == 0xFF;
}

// The command's triangles as stretches of opaque and other ones, the opaque
// stretches smaller than the least area counted with the others.
std::vector<Stretch> stretches_of(const ImDrawList& list, const ImDrawCmd& cmd, bool font_texture, ImVec2 white) {
  std::vector<Stretch> out;
  for (unsigned i = 0; i + 2 < cmd.ElemCount; i += 3) {
    const ImDrawVert* v[3];
    for (unsigned k = 0; k < 3; ++k) {
      v[k] = &list.VtxBuffer.Data[cmd.VtxOffset + list.IdxBuffer.Data[cmd.IdxOffset + i + k]];
    }
    const bool opaque = font_texture && opaque_vertex(*v[0], white) && opaque_vertex(*v[1], white) &&
                        opaque_vertex(*v[2], white);
    const float area = std::fabs((v[1]->pos.x - v[0]->pos.x) * (v[2]->pos.y - v[0]->pos.y) -
                                 (v[2]->pos.x - v[0]->pos.x) * (v[1]->pos.y - v[0]->pos.y)) /
                       2;
    if (out.empty() || out.back().opaque != opaque) out.push_back(Stretch{i, i, opaque, 0});
    out.back().end = i + 3;
    out.back().area += area;
  }
  if (!out.empty()) out.back().end = cmd.ElemCount;
  std::vector<Stretch> merged;
  for (Stretch s : out) {
    if (s.opaque && s.area < kOpaqueRunMinArea) s.opaque = false;
    if (!merged.empty() && merged.back().opaque == s.opaque && !s.opaque) {
      merged.back().end = s.end;
    } else {
      merged.push_back(s);
    }
  }
  return merged;
}

ImDrawCmd callback_cmd(const ImDrawCmd& near, ImDrawCallback fn) {
  ImDrawCmd c = near;
  c.ElemCount = 0;
  c.UserCallback = fn;
  c.UserCallbackData = nullptr;
  return c;
}

}  // namespace

OpaqueFills::OpaqueFills(ImDrawData* data, void* font_texture, float white_u, float white_v) : original_(data) {
  const ImTextureID font = font_texture;
  const ImVec2 white(white_u, white_v);
  std::vector<std::unique_ptr<ImDrawList>> lists;
  for (int l = 0; l < data->CmdListsCount; ++l) {
    ImDrawList* list = data->CmdLists[l];
    auto part = std::make_unique<ImDrawList>(list->_Data);
    part->Flags = list->Flags;
    borrow_buffers(*part, *list, 0);
    bool blended = true;
    for (const ImDrawCmd& c : list->CmdBuffer) {
      if (c.UserCallback != nullptr) {
        part->CmdBuffer.push_back(c);
        continue;
      }
      const std::vector<Stretch> stretches = stretches_of(*list, c, c.TextureId == font, white);
      for (const Stretch& s : stretches) {
        if (s.opaque == blended) {
          part->CmdBuffer.push_back(callback_cmd(c, s.opaque ? blending_off : blending_on));
          blended = !s.opaque;
          runs_ += s.opaque ? 1 : 0;
        }
        ImDrawCmd piece = c;
        piece.IdxOffset = c.IdxOffset + s.first;
        piece.ElemCount = s.end - s.first;
        part->CmdBuffer.push_back(piece);
      }
    }
    if (!blended) part->CmdBuffer.push_back(callback_cmd(part->CmdBuffer.back(), blending_on));
    lists.push_back(std::move(part));
  }
  for (std::unique_ptr<ImDrawList>& part : lists) {
    pointers_.push_back(part.get());
    lists_.push_back(std::move(part));
  }
  if (runs_ == 0) return;
  data_ = std::make_unique<ImDrawData>(*data);
  data_->CmdLists = pointers_.data();
  data_->CmdListsCount = static_cast<int>(pointers_.size());
}

OpaqueFills::~OpaqueFills() {
  // Only the commands were the lists' own.
  for (const std::unique_ptr<ImDrawList>& part : lists_) release_borrowed_buffers(*part);
}

ImDrawData* OpaqueFills::get() { return data_ ? data_.get() : original_; }

}  // namespace tabloom::gui
