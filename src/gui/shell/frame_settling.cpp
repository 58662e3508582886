// The frames a change asks for until the window's picture is at rest.
#include "gui/shell/internal/frame_settling.h"

#include <imgui.h>

#include <cstddef>
#include <cstring>

namespace tabloom::gui {

namespace {

struct Digest {
  std::uint64_t h = 1469598103934665603ull;
  void mix(std::uint64_t v) { h = (h ^ v) * 1099511628211ull; }
  // Whole words go in first and the rest byte by byte: 20 bytes make two words and four single
  // bytes. The memcpy reads a word at any alignment.
  void bytes(const void* data, std::size_t n) {
    const auto* b = static_cast<const unsigned char*>(data);
    std::size_t i = 0;
    for (; i + sizeof(std::uint64_t) <= n; i += sizeof(std::uint64_t)) {
      std::uint64_t word = 0;
      std::memcpy(&word, b + i, sizeof word);
      mix(word);
    }
    for (; i < n; ++i) mix(b[i]);
  }
};

}  // namespace

// Covers the vertices, indices and commands; no draw data gives the starting value.
std::uint64_t draw_data_digest(const ImDrawData* data) {
  Digest d;
  if (data == nullptr) return d.h;
  d.mix(static_cast<std::uint64_t>(data->CmdListsCount));
  for (int l = 0; l < data->CmdListsCount; ++l) {
    const ImDrawList* list = data->CmdLists[l];
    d.bytes(list->VtxBuffer.Data, static_cast<std::size_t>(list->VtxBuffer.Size) * sizeof(ImDrawVert));
    d.bytes(list->IdxBuffer.Data, static_cast<std::size_t>(list->IdxBuffer.Size) * sizeof(ImDrawIdx));
    for (const ImDrawCmd& c : list->CmdBuffer) {
      d.bytes(&c.ClipRect, sizeof c.ClipRect);
      d.bytes(&c.TextureId, sizeof c.TextureId);
      d.mix(c.VtxOffset);
      d.mix(c.IdxOffset);
      d.mix(c.ElemCount);
    }
  }
  return d.h;
}

// Returns whether one more frame is wanted. The count in frames_ is of frames granted in the
// current chain: with kMostFrames at 3 and a picture that keeps changing without input, three
// calls return true, the fourth sets gave_up_ and returns false, and the count starts again from
// zero. The first call always counts as a changed picture.
bool FrameSettling::after_shown(bool took_input, bool state_changed, std::uint64_t digest) {
  const bool picture_changed = !drawn_ || digest != last_digest_;
  last_digest_ = digest;
  drawn_ = true;
  gave_up_ = false;
  if (took_input) frames_ = 0;  // new input starts a new chain
  if (!took_input && !state_changed && !picture_changed) {
    frames_ = 0;
    return false;
  }
  if (frames_ >= kMostFrames) {
    frames_ = 0;
    gave_up_ = true;
    return false;
  }
  ++frames_;
  return true;
}

}  // namespace tabloom::gui
