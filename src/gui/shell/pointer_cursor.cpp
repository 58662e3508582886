// System cursors for the grid's shapes. The system has no thick plus, no
// resize cursor with a bar across and no closed hand, so those four are
// drawn here: a black outline filled white, and a white rim around black
// arrows, readable on any ground.
#include "gui/shell/internal/pointer_cursor.h"

#include <SDL.h>
#include <imgui.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "gui/grid/input/internal/grid_cursor.h"
#include "gui/grid/internal/grid_state.h"

namespace tabloom::gui {

namespace {

using grid::input::GridCursor;

constexpr int kSide = 24;  // a multiple of 8, as the system's bitmaps want
constexpr int kMid = 11;

// Each pixel: 0 clear, 1 white, 2 black.
using Bitmap = std::array<std::array<std::uint8_t, kSide>, kSide>;

SDL_Cursor* cursor_from(const Bitmap& b) {
  std::vector<Uint8> data(kSide * kSide / 8, 0), mask(kSide * kSide / 8, 0);
  for (int y = 0; y < kSide; ++y) {
    for (int x = 0; x < kSide; ++x) {
      const int bit = y * kSide + x;
      const Uint8 flag = static_cast<Uint8>(0x80 >> (bit % 8));
      if (b[y][x] != 0) mask[bit / 8] |= flag;
      if (b[y][x] == 2) data[bit / 8] |= flag;
    }
  }
  return SDL_CreateCursor(data.data(), mask.data(), kSide, kSide, kMid, kMid);
}

// A white plus three pixels thick each side of its middle, outlined in black.
Bitmap thick_plus() {
  Bitmap b{};
  const auto inside = [](int x, int y) {
    const int dx = std::abs(x - kMid), dy = std::abs(y - kMid);
    return (dx <= 3 && dy <= 9) || (dy <= 3 && dx <= 9);
  };
  for (int y = 0; y < kSide; ++y) {
    for (int x = 0; x < kSide; ++x) {
      if (!inside(x, y)) continue;
      const bool edge = !inside(x - 1, y) || !inside(x + 1, y) || !inside(x, y - 1) || !inside(x, y + 1);
      b[y][x] = edge ? 2 : 1;
    }
  }
  return b;
}

// A two-headed arrow left and right with a bar across its middle (a
// column's edge); `transpose` turns it for a row's edge.
Bitmap edge_arrows(bool transpose) {
  Bitmap ink{};
  const auto put = [&](int x, int y) {
    if (x < 0 || y < 0 || x >= kSide || y >= kSide) return;
    if (transpose)
      ink[x][y] = 2;
    else
      ink[y][x] = 2;
  };
  for (int d = -8; d <= 8; ++d) {
    put(kMid - 1, kMid + d);  // the bar
    put(kMid + 1, kMid + d);
  }
  for (int d = -9; d <= 9; ++d) put(kMid + d, kMid);  // the shaft
  for (int k = 0; k <= 4; ++k) {                     // the heads
    for (int t = -k; t <= k; ++t) {
      put(kMid - 9 + k, kMid + t);
      put(kMid + 9 - k, kMid + t);
    }
  }
  Bitmap b = ink;
  for (int y = 0; y < kSide; ++y) {
    for (int x = 0; x < kSide; ++x) {
      if (ink[y][x] != 0) continue;
      for (int dy = -1; dy <= 1 && b[y][x] == 0; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
          const int nx = x + dx, ny = y + dy;
          if (nx >= 0 && ny >= 0 && nx < kSide && ny < kSide && ink[ny][nx] == 2) {
            b[y][x] = 1;
            break;
          }
        }
    }
  }
  return b;
}

// A closed hand seen from its back: four curled fingers over the palm and
// the thumb at its side, white in a black outline.
Bitmap closed_hand() {
  Bitmap b{};
  const auto inside = [](int x, int y) {
    if (x < 0 || y < 0 || x >= kSide || y >= kSide) return false;
    for (int k = 0; k < 4; ++k) {  // the fingers, their tips rounded
      const int l = 5 + 3 * k;
      if (x >= l && x <= l + 3 && y >= 5 && y <= 10 && !(y == 5 && (x == l || x == l + 3))) return true;
    }
    const bool palm = x >= 5 && x <= 17 && y >= 9 && y <= 18 && !(y == 18 && (x == 5 || x == 17));
    const bool thumb = x >= 2 && x <= 5 && y >= 10 && y <= 14 && !(x == 2 && (y == 10 || y == 14));
    return palm || thumb;
  };
  for (int y = 0; y < kSide; ++y) {
    for (int x = 0; x < kSide; ++x) {
      if (!inside(x, y)) continue;
      const bool edge = !inside(x - 1, y) || !inside(x + 1, y) || !inside(x, y - 1) || !inside(x, y + 1);
      b[y][x] = edge ? 2 : 1;
    }
  }
  for (int k = 1; k < 4; ++k)  // the creases between the fingers
    for (int y = 6; y < 10; ++y) b[y][5 + 3 * k] = 2;
  return b;
}

SDL_SystemCursor system_cursor(GridCursor c) {
  switch (c) {
    case GridCursor::Crosshair:
      return SDL_SYSTEM_CURSOR_CROSSHAIR;
    case GridCursor::Move:
      return SDL_SYSTEM_CURSOR_SIZEALL;
    case GridCursor::HorizontalResize:
      return SDL_SYSTEM_CURSOR_SIZEWE;
    case GridCursor::VerticalResize:
      return SDL_SYSTEM_CURSOR_SIZENS;
    case GridCursor::DiagonalNeSw:
      return SDL_SYSTEM_CURSOR_SIZENESW;
    case GridCursor::DiagonalNwSe:
      return SDL_SYSTEM_CURSOR_SIZENWSE;
    default:
      return SDL_SYSTEM_CURSOR_ARROW;
  }
}

SDL_SystemCursor toolkit_cursor(ImGuiMouseCursor c) {
  switch (c) {
    case ImGuiMouseCursor_TextInput:
      return SDL_SYSTEM_CURSOR_IBEAM;
    case ImGuiMouseCursor_ResizeAll:
      return SDL_SYSTEM_CURSOR_SIZEALL;
    case ImGuiMouseCursor_ResizeNS:
      return SDL_SYSTEM_CURSOR_SIZENS;
    case ImGuiMouseCursor_ResizeEW:
      return SDL_SYSTEM_CURSOR_SIZEWE;
    case ImGuiMouseCursor_ResizeNESW:
      return SDL_SYSTEM_CURSOR_SIZENESW;
    case ImGuiMouseCursor_ResizeNWSE:
      return SDL_SYSTEM_CURSOR_SIZENWSE;
    case ImGuiMouseCursor_Hand:
      return SDL_SYSTEM_CURSOR_HAND;
    case ImGuiMouseCursor_NotAllowed:
      return SDL_SYSTEM_CURSOR_NO;
    default:
      return SDL_SYSTEM_CURSOR_ARROW;
  }
}

// Cursors made once and kept for the program's life, as the system wants
// a cursor to outlive its use.
SDL_Cursor* system_made(SDL_SystemCursor id) {
  static std::array<SDL_Cursor*, SDL_NUM_SYSTEM_CURSORS> made{};
  if (made[id] == nullptr) made[id] = SDL_CreateSystemCursor(id);
  return made[id];
}

SDL_Cursor* drawn(GridCursor c) {
  static SDL_Cursor* plus = nullptr;
  static SDL_Cursor* columns = nullptr;
  static SDL_Cursor* rows = nullptr;
  static SDL_Cursor* hand = nullptr;
  switch (c) {
    case GridCursor::Grab:
      if (hand == nullptr) hand = cursor_from(closed_hand());
      return hand;
    case GridCursor::Cell:
      if (plus == nullptr) plus = cursor_from(thick_plus());
      return plus;
    case GridCursor::ColumnResize:
      if (columns == nullptr) columns = cursor_from(edge_arrows(false));
      return columns;
    case GridCursor::RowResize:
      if (rows == nullptr) rows = cursor_from(edge_arrows(true));
      return rows;
    default:
      return nullptr;
  }
}

}  // namespace

void apply_pointer_cursor(grid::GridState* state) {
  static SDL_Cursor* current = nullptr;
  const GridCursor shape = state != nullptr ? state->hovering.feedback.cursor : GridCursor::Arrow;
  SDL_Cursor* want = nullptr;
  if (shape != GridCursor::Arrow) {
    want = drawn(shape);
    if (want == nullptr) want = system_made(system_cursor(shape));
    if (state != nullptr) state->hovering.window_cursor = std::string(grid::input::cursor_name(shape));
  } else {
    const ImGuiMouseCursor toolkit = ImGui::GetMouseCursor();
    want = system_made(toolkit_cursor(toolkit));
    if (state != nullptr) state->hovering.window_cursor = toolkit == ImGuiMouseCursor_Arrow ? "arrow" : "toolkit";
  }
  if (want == nullptr || want == current) return;
  SDL_SetCursor(want);
  current = want;
}

}  // namespace tabloom::gui
