// The SDL2 window, its OpenGL context and the frame loop.
#include <SDL.h>
#include <SDL_opengl.h>
#include <backends/imgui_impl_opengl2.h>
#include <backends/imgui_impl_opengl3.h>
#include <imgui.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>

#include "gui/app/internal/app.h"
#include "gui/state/internal/desktop_theme.h"
#include "gui/chrome/fonts/internal/font_registry.h"
#include "gui/chrome/internal/startup_helpers.h"
#include "gui/dialogs/rows/internal/paste_special_keys.h"
#include "gui/grid/internal/grid_state.h"
#include "gui/grid/internal/sheet_view.h"
#include "gui/app/internal/accessibility_tree.h"
#include "gui/internal/log.h"
#include "gui/internal/open_link.h"
#include "gui/internal/renderer_choice.h"
#include "gui/shell/internal/window.h"
#include "gui/ribbon/internal/ribbon_layout.h"
#include "gui/ribbon/internal/ribbon_state.h"
#include "gui/shell/internal/draw.h"
#include "gui/shell/internal/face_glyph_atlas.h"
#include "gui/shell/internal/font_texture.h"
#include "gui/shell/internal/fonts.h"
#include "gui/shell/internal/frame_settling.h"
#include "gui/shell/internal/graphics_preload.h"
#include "gui/shell/internal/pointer_cursor.h"
#include "gui/shell/internal/popup_shadow.h"
#include "gui/shell/internal/rectangle_batches.h"
#include "gui/shell/internal/sdl_touch.h"
#include "gui/shell/internal/kept_frame.h"
#include "gui/shell/internal/opaque_fills.h"
#include "gui/shell/internal/split_draw_data.h"
#include "gui/shell/internal/toolkit_input.h"
#include "gui/shell/internal/x11_clipboard.h"
#include "gui/shell/internal/x11_title.h"
#include "platform/environment.h"

namespace tabloom::gui {

namespace {

double now_ms() {
  using namespace std::chrono;
  return static_cast<double>(duration_cast<microseconds>(system_clock::now().time_since_epoch()).count()) /
         1000.0;
}

Key key_of(SDL_Keycode k) {
  if (k >= SDLK_a && k <= SDLK_z) return static_cast<Key>(static_cast<int>(Key::A) + (k - SDLK_a));
  if (k >= SDLK_0 && k <= SDLK_9) return static_cast<Key>(static_cast<int>(Key::Num0) + (k - SDLK_0));
  if (k >= SDLK_F1 && k <= SDLK_F12) return function_key(static_cast<int>(k - SDLK_F1) + 1);
  switch (k) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      return Key::Enter;
    case SDLK_ESCAPE:
      return Key::Escape;
    case SDLK_TAB:
      return Key::Tab;
    case SDLK_BACKSPACE:
      return Key::Backspace;
    case SDLK_DELETE:
      return Key::Delete;
    case SDLK_LEFT:
      return Key::ArrowLeft;
    case SDLK_RIGHT:
      return Key::ArrowRight;
    case SDLK_UP:
      return Key::ArrowUp;
    case SDLK_DOWN:
      return Key::ArrowDown;
    case SDLK_HOME:
      return Key::Home;
    case SDLK_END:
      return Key::End;
    case SDLK_PAGEUP:
      return Key::PageUp;
    case SDLK_PAGEDOWN:
      return Key::PageDown;
    case SDLK_MINUS:
    case SDLK_KP_MINUS:
      return Key::Minus;
    case SDLK_EQUALS:
      return Key::Equals;
    case SDLK_PLUS:
    case SDLK_KP_PLUS:
      return Key::Plus;
    case SDLK_SEMICOLON:
      return Key::Semicolon;
    case SDLK_QUOTE:
      return Key::Quote;
    case SDLK_BACKQUOTE:
      return Key::Backtick;
    case SDLK_COMMA:
      return Key::Comma;
    case SDLK_PERIOD:
      return Key::Period;
    case SDLK_SLASH:
      return Key::Slash;
    case SDLK_BACKSLASH:
      return Key::Backslash;
    case SDLK_LEFTBRACKET:
      return Key::OpenBracket;
    case SDLK_RIGHTBRACKET:
      return Key::CloseBracket;
    case SDLK_SPACE:
      return Key::Space;
    case SDLK_INSERT:
      return Key::Insert;
    case SDLK_LALT:
      return Key::AltLeft;  // Alt alone turns keytip mode on
    case SDLK_RALT:
      return Key::AltRight;
    // Ctrl, Shift and Super pressed alone: keytip mode ends on Ctrl or
    // Super, and a Shift between Alt's press and release keeps Alt from
    // toggling it; nothing else acts on them.
    case SDLK_LCTRL:
      return Key::ControlLeft;
    case SDLK_RCTRL:
      return Key::ControlRight;
    case SDLK_LSHIFT:
      return Key::ShiftLeft;
    case SDLK_RSHIFT:
      return Key::ShiftRight;
    case SDLK_LGUI:
      return Key::SuperLeft;
    case SDLK_RGUI:
      return Key::SuperRight;
    default:
      return Key::None;
  }
}

// The key a US layout has at the scancode's place.
SDL_Keycode us_layout_key(SDL_Scancode sc) {
  if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z) return SDLK_a + (sc - SDL_SCANCODE_A);
  if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_9) return SDLK_1 + (sc - SDL_SCANCODE_1);
  switch (sc) {
    case SDL_SCANCODE_0:
      return SDLK_0;
    case SDL_SCANCODE_MINUS:
      return SDLK_MINUS;
    case SDL_SCANCODE_EQUALS:
      return SDLK_EQUALS;
    case SDL_SCANCODE_SEMICOLON:
      return SDLK_SEMICOLON;
    case SDL_SCANCODE_APOSTROPHE:
      return SDLK_QUOTE;
    case SDL_SCANCODE_GRAVE:
      return SDLK_BACKQUOTE;
    case SDL_SCANCODE_COMMA:
      return SDLK_COMMA;
    case SDL_SCANCODE_PERIOD:
      return SDLK_PERIOD;
    default:
      return SDL_GetKeyFromScancode(sc);
  }
}

Modifiers modifiers_of(Uint16 mod) {
  Modifiers m;
  m.alt = (mod & KMOD_ALT) != 0;
  m.ctrl = (mod & KMOD_CTRL) != 0;
  m.shift = (mod & KMOD_SHIFT) != 0;
  m.command = m.ctrl;
  return m;
}

// The window system's events of this frame as the program's own; a close
// request is reported apart.
// The last point the window system asked about and whether it was the
// title bar's drag area: a press there reaches the program only as a
// hit-test event, which carries no position.
struct LastHit {
  float x = 0, y = 0;
  bool draggable = false;
};
LastHit g_last_hit;
bool g_focus_lost = false;  // since the last frame
TitleBarPresses g_title_presses;
SDL_Rect g_windowed{0, 0, 0, 0};       // the window before it was maximised
std::optional<SDL_Rect> g_restore_to;  // given back once the restore is done

// A press on the title bar's drag area: the window system reports it as a
// hit-test event when it starts a move of the window, a maximised window's
// as a plain press (it does not move). A second one soon after the first
// maximises the window, or restores it.
bool title_bar_pressed(std::uint32_t window_id, float x, float y) {
  if (!g_last_hit.draggable) return false;
  if (!title_bar_double_click(g_title_presses, static_cast<double>(SDL_GetTicks()), x, y)) return false;
  SDL_Window* window = SDL_GetWindowFromID(window_id);
  if (window == nullptr) return false;
  if ((SDL_GetWindowFlags(window) & SDL_WINDOW_MAXIMIZED) != 0) {
    SDL_RestoreWindow(window);
    if (g_windowed.w > 0 && g_windowed.h > 0) {
      SDL_SetWindowSize(window, g_windowed.w, g_windowed.h);
      SDL_SetWindowPosition(window, g_windowed.x, g_windowed.y);
      g_restore_to = g_windowed;
    }
  } else {
    SDL_GetWindowPosition(window, &g_windowed.x, &g_windowed.y);
    SDL_GetWindowSize(window, &g_windowed.w, &g_windowed.h);
    g_restore_to.reset();
    SDL_MaximizeWindow(window);
  }
  return true;
}

// A press on a maximised window's bar that may become a drag: once the
// pointer has moved a few points with the button held, the window is
// restored to its own size under the pointer (keeping the pointer at the
// same share of the bar's width) and follows it until the release.
struct BarDrag {
  std::uint32_t window_id = 0;
  int press_x = 0, press_y = 0;  // on the screen
  float at_x = 0, at_y = 0;      // in the window
  bool moving = false;
  int grab_x = 0, grab_y = 0;  // the pointer's place in the moving window
  // Where the window was last asked to stand, and how far from it a window
  // manager that keeps a frame around the window puts it (measured once).
  SDL_Point asked{0, 0};
  std::optional<SDL_Point> placed_off;
};
std::optional<BarDrag> g_bar_drag;
constexpr int kBarDragStart = 4;

void maximised_bar_pressed(std::uint32_t window_id, float x, float y) {
  g_bar_drag.reset();
  if (!g_last_hit.draggable) return;
  BarDrag d;
  d.window_id = window_id;
  SDL_GetGlobalMouseState(&d.press_x, &d.press_y);
  d.at_x = x;
  d.at_y = y;
  g_bar_drag = d;
}

// True while the pointer's moves belong to the drag. `held`: whether the
// button was down when the move happened, as the event tells it: a frame
// that runs late may handle the drag's last move after the release, and
// the live button state would then drop that move and leave the window a
// step behind the pointer.
bool follow_bar_drag(bool held) {
  if (!g_bar_drag) return false;
  BarDrag& d = *g_bar_drag;
  SDL_Window* window = SDL_GetWindowFromID(d.window_id);
  int gx = 0, gy = 0;
  (void)SDL_GetGlobalMouseState(&gx, &gy);
  if (window == nullptr || !held) {
    g_bar_drag.reset();
    return false;
  }
  if (!d.moving) {
    if (std::abs(gx - d.press_x) < kBarDragStart && std::abs(gy - d.press_y) < kBarDragStart) return false;
    if ((SDL_GetWindowFlags(window) & SDL_WINDOW_MAXIMIZED) == 0) {
      g_bar_drag.reset();
      return false;
    }
    int full_w = 0, full_h = 0;
    SDL_GetWindowSize(window, &full_w, &full_h);
    const int w = g_windowed.w > 0 ? g_windowed.w : std::max(full_w * 2 / 3, 1);
    const int h = g_windowed.h > 0 ? g_windowed.h : std::max(full_h * 2 / 3, 1);
    const float share = full_w > 0 ? std::clamp(d.at_x / static_cast<float>(full_w), 0.0f, 1.0f) : 0.5f;
    d.grab_x = static_cast<int>(share * static_cast<float>(w));
    d.grab_y = static_cast<int>(d.at_y);
    d.moving = true;
    SDL_RestoreWindow(window);
    SDL_SetWindowSize(window, w, h);
    g_restore_to = SDL_Rect{gx - d.grab_x, gy - d.grab_y, w, h};
    g_title_presses = TitleBarPresses{};
  }
  if (!d.placed_off) {
    // The window's place as the window system last told it: once it is
    // near where it was asked to be, the difference is the frame's.
    int ax = 0, ay = 0;
    SDL_GetWindowPosition(window, &ax, &ay);
    const SDL_Point off{ax - d.asked.x, ay - d.asked.y};
    if ((off.x != 0 || off.y != 0) && std::abs(off.x) <= 48 && std::abs(off.y) <= 48) d.placed_off = off;
  }
  const SDL_Point off = d.placed_off.value_or(SDL_Point{0, 0});
  const SDL_Point to{gx - d.grab_x - off.x, gy - d.grab_y - off.y};
  if (g_restore_to) {
    g_restore_to->x = to.x;
    g_restore_to->y = to.y;
  }
  d.asked = SDL_Point{gx - d.grab_x, gy - d.grab_y};
  SDL_SetWindowPosition(window, to.x, to.y);
  return true;
}

// Once the window manager has taken the window out of its maximised state,
// the place and size it had before are given back (a manager need not keep
// them for a window without its frame).
void finish_restore(SDL_Window* window) {
  if (!g_restore_to || (SDL_GetWindowFlags(window) & SDL_WINDOW_MAXIMIZED) != 0) return;
  int w = 0, h = 0;
  SDL_GetWindowSize(window, &w, &h);
  if (w == g_restore_to->w && h == g_restore_to->h) {
    g_restore_to.reset();
    return;
  }
  SDL_SetWindowSize(window, g_restore_to->w, g_restore_to->h);
  SDL_SetWindowPosition(window, g_restore_to->x, g_restore_to->y);
}

void translate(const SDL_Event& ev, InputBatch& out, bool& close_requested, std::vector<std::string>& dropped) {
  switch (ev.type) {
    case SDL_DROPFILE:
      if (ev.drop.file != nullptr) {
        dropped.emplace_back(ev.drop.file);
        SDL_free(ev.drop.file);
      }
      break;
    case SDL_QUIT:
      close_requested = true;
      break;
    case SDL_WINDOWEVENT:
      if (ev.window.event == SDL_WINDOWEVENT_HIT_TEST) (void)title_bar_pressed(ev.window.windowID, g_last_hit.x, g_last_hit.y);
      if (ev.window.event == SDL_WINDOWEVENT_FOCUS_LOST) g_focus_lost = true;
      break;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      // The scancode names the key's place; its US-layout key is the physical key.
      const Key place = key_of(us_layout_key(ev.key.keysym.scancode));
      // A letter the layout types in another script (Cyrillic, Greek) is
      // known by its place, so keytips and shortcuts still find it.
      const bool letter_place = (place >= Key::A && place <= Key::Z) || (place >= Key::Num0 && place <= Key::Num9);
      const Key layout_key = key_of(ev.key.keysym.sym);
      const Key k = layout_key == Key::None && letter_place ? place : layout_key;
      if (k != Key::None) {
        InputEvent e = InputEvent::key_event(k, ev.type == SDL_KEYDOWN, modifiers_of(ev.key.keysym.mod));
        e.repeat = ev.key.repeat != 0;
        if (place != Key::None) e.physical = place;
        out.push_back(std::move(e));
      }
      break;
    }
    case SDL_TEXTINPUT:
      out.push_back(InputEvent::text_event(ev.text.text));
      break;
    case SDL_TEXTEDITING: {
      InputEvent e = InputEvent::preedit_event(ev.edit.text);
      // The input method's selected clause, in characters; none marks it all.
      if (ev.edit.length > 0 && ev.edit.start >= 0)
        e.ime_range = std::make_pair(static_cast<std::size_t>(ev.edit.start),
                                     static_cast<std::size_t>(ev.edit.start + ev.edit.length));
      out.push_back(std::move(e));
      break;
    }
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      // Fingers on the screen itself; the mouse events SDL makes of screen
      // touches are dropped below.
      int w = 0, h = 0;
      if (SDL_Window* window = SDL_GetWindowFromID(ev.tfinger.windowID)) SDL_GetWindowSize(window, &w, &h);
      if (std::optional<InputEvent> touch = touch_from_sdl(ev, SDL_GetTouchDeviceType(ev.tfinger.touchId), w, h))
        out.push_back(std::move(*touch));
      break;
    }
    case SDL_MOUSEMOTION:
      if (ev.motion.which == SDL_TOUCH_MOUSEID) break;
      if (follow_bar_drag((ev.motion.state & SDL_BUTTON_LMASK) != 0)) break;  // the window moves; the pointer stays on its bar
      out.push_back(InputEvent::moved(static_cast<float>(ev.motion.x), static_cast<float>(ev.motion.y)));
      out.back().modifiers = modifiers_of(SDL_GetModState());  // a drag with Ctrl held shows what it would do
      break;
    case SDL_MOUSEWHEEL: {
      // The wheel's notches as points at the pointer; "flipped" devices report the other way.
      const float sign = ev.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
      int px = 0, py = 0;
      SDL_GetMouseState(&px, &py);
      out.push_back(InputEvent::wheel_event(static_cast<float>(px), static_cast<float>(py),
                                            -sign * ev.wheel.preciseX * grid::kWheelNotch, sign * ev.wheel.preciseY * grid::kWheelNotch,
                                            modifiers_of(SDL_GetModState())));
      break;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      if (ev.button.which == SDL_TOUCH_MOUSEID) break;  // a finger's, taken as a touch
      const PointerButton b = ev.button.button == SDL_BUTTON_RIGHT    ? PointerButton::Secondary
                              : ev.button.button == SDL_BUTTON_MIDDLE ? PointerButton::Middle
                                                                      : PointerButton::Primary;
      out.push_back(InputEvent::button_event(static_cast<float>(ev.button.x), static_cast<float>(ev.button.y),
                                             b, ev.type == SDL_MOUSEBUTTONDOWN,
                                             modifiers_of(SDL_GetModState())));
      if (ev.type == SDL_MOUSEBUTTONDOWN && b == PointerButton::Primary) {
        SDL_Window* window = SDL_GetWindowFromID(ev.button.windowID);
        if (window != nullptr && (SDL_GetWindowFlags(window) & SDL_WINDOW_MAXIMIZED) != 0) {
          maximised_bar_pressed(ev.button.windowID, static_cast<float>(ev.button.x), static_cast<float>(ev.button.y));
          // A double-click restores the window itself: no drag follows.
          if (title_bar_pressed(ev.button.windowID, static_cast<float>(ev.button.x), static_cast<float>(ev.button.y)))
            g_bar_drag.reset();
        }
      }
      if (ev.type == SDL_MOUSEBUTTONUP && b == PointerButton::Primary) {
        // The release ends a moving drag where the pointer let go.
        if (g_bar_drag && g_bar_drag->moving) (void)follow_bar_drag(true);
        g_bar_drag.reset();
      }
      break;
    }
    default:
      break;
  }
}

Uint32 g_repaint_event = 0;

// Where a start's time goes until its first painted frame, for that
// frame's log line: each stage runs from the end of the one before, and the
// frames before the first painted one are split into the atlas builds,
// their logic and their drawing.
class StartStages {
 public:
  explicit StartStages(double began) : began_(began), mark_(began) {}
  // Ends the stage now.
  void end(const char* stage) {
    const double now = now_ms();
    add(stage, now - mark_);
    mark_ = now;
  }
  void add_fonts(double ms) { fonts_ms_ += ms; }
  void add_drawing(double ms) { drawing_ms_ += ms; }
  // "first frame painted N ms after start (program 2 ms, ...)".
  std::string first_frame_line() {
    const double now = now_ms();
    add("fonts", fonts_ms_);
    add("frame", now - mark_ - fonts_ms_ - drawing_ms_);
    add("drawing", drawing_ms_);
    char total[64];
    std::snprintf(total, sizeof total, "first frame painted %.0f ms after start", now - began_);
    return std::string(total) + " (" + stages_ + ")";
  }
  double ms_since_start() const { return now_ms() - began_; }

 private:
  void add(const char* stage, double ms) {
    char text[64];
    std::snprintf(text, sizeof text, "%s%s %.0f ms", stages_.empty() ? "" : ", ", stage, ms);
    stages_ += text;
  }
  double began_;
  double mark_;
  double fonts_ms_ = 0;
  double drawing_ms_ = 0;
  std::string stages_;
};


// What a point of the window is for the window system, from the title
// bar's buttons as the last frame drew them.
SDL_HitTestResult SDLCALL window_hit_area(SDL_Window* window, const SDL_Point* point, void* data) {
  const auto* app = static_cast<const GuiApp*>(data);
  int width = 0, height = 0;
  SDL_GetWindowSize(window, &width, &height);
  const float bar = app->chrome.ribbon.title_bar ? app->chrome.ribbon.title_bar->h : 0.0f;
  // Maximised windows have no edges to pull.
  const bool maximised = (SDL_GetWindowFlags(window) & SDL_WINDOW_MAXIMIZED) != 0;
  const WindowHit hit =
      window_hit_test(static_cast<float>(point->x), static_cast<float>(point->y), static_cast<float>(width),
                      static_cast<float>(height), bar, app->chrome.ribbon.title_controls);
  g_last_hit = LastHit{static_cast<float>(point->x), static_cast<float>(point->y), hit == WindowHit::Draggable};
  // A maximised window's bar takes plain presses, so that a double-click
  // on it restores the window and a drag restores and moves it (the
  // program moves it itself: see follow_bar_drag).
  if (maximised) return SDL_HITTEST_NORMAL;
  switch (hit) {
    case WindowHit::Normal: return SDL_HITTEST_NORMAL;
    case WindowHit::Draggable: return SDL_HITTEST_DRAGGABLE;
    default: break;
  }
  switch (hit) {
    case WindowHit::ResizeTopLeft: return SDL_HITTEST_RESIZE_TOPLEFT;
    case WindowHit::ResizeTop: return SDL_HITTEST_RESIZE_TOP;
    case WindowHit::ResizeTopRight: return SDL_HITTEST_RESIZE_TOPRIGHT;
    case WindowHit::ResizeRight: return SDL_HITTEST_RESIZE_RIGHT;
    case WindowHit::ResizeBottomRight: return SDL_HITTEST_RESIZE_BOTTOMRIGHT;
    case WindowHit::ResizeBottom: return SDL_HITTEST_RESIZE_BOTTOM;
    case WindowHit::ResizeBottomLeft: return SDL_HITTEST_RESIZE_BOTTOMLEFT;
    case WindowHit::ResizeLeft: return SDL_HITTEST_RESIZE_LEFT;
    default: return SDL_HITTEST_NORMAL;
  }
}

struct GlWindow {
  SDL_Window* window = nullptr;
  SDL_GLContext context = nullptr;
  bool modern = true;
};

GlWindow open_window(const WindowOptions& options, int major, int minor, bool core) {
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, major);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, minor);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, core ? SDL_GL_CONTEXT_PROFILE_CORE : 0);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  // Nothing is drawn with a depth or stencil test. Without those buffers a
  // software rasteriser writes an opaque fill as it writes a clear, and
  // drops what was drawn under it; with them it shades every pixel of it
  // (SDL asks for a depth buffer unless told otherwise).
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
  GlWindow w;
  w.modern = core;
  w.window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                              options.width, options.height,
                              SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_BORDERLESS);
  if (w.window == nullptr) return w;
  w.context = SDL_GL_CreateContext(w.window);
  if (w.context == nullptr) {
    SDL_DestroyWindow(w.window);
    w.window = nullptr;
  }
  return w;
}

// The largest window side the context can draw into, in window units: the
// smaller of its viewport and texture limits, over the drawable's scale.
// Whether the context's renderer rasterises on the processor (Mesa's
// llvmpipe and softpipe, and the like).
bool is_software_renderer() {
  const auto* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  if (name == nullptr) return false;
  const std::string_view renderer(name);
  for (std::string_view known : {"llvmpipe", "softpipe", "swrast", "Software Rasterizer", "SWR"}) {
    if (renderer.find(known) != std::string_view::npos) return true;
  }
  return false;
}

float largest_drawable_side(SDL_Window* window) {
  GLint viewport[2] = {0, 0};
  GLint texture = 0;
  glGetIntegerv(GL_MAX_VIEWPORT_DIMS, viewport);
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &texture);
  const GLint pixels = std::min({viewport[0], viewport[1], texture});
  int width = 0, height = 0, fb_width = 0, fb_height = 0;
  SDL_GetWindowSize(window, &width, &height);
  SDL_GL_GetDrawableSize(window, &fb_width, &fb_height);
  const float scale = width > 0 && fb_width > width ? static_cast<float>(fb_width) / static_cast<float>(width) : 1.0f;
  return static_cast<float>(std::max<GLint>(pixels, 0)) / scale;
}

// The back buffer of the frame just drawn, top row first, opaque.
ScreenshotImage capture(std::uint64_t serial, int width, int height) {
  ScreenshotImage image;
  image.serial = serial;
  image.width = static_cast<std::uint32_t>(width);
  image.height = static_cast<std::uint32_t>(height);
  std::vector<std::uint8_t> bottom_up(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, bottom_up.data());
  image.rgba.resize(bottom_up.size());
  const std::size_t row = static_cast<std::size_t>(width) * 4;
  for (int y = 0; y < height; ++y) {
    const std::uint8_t* src = bottom_up.data() + static_cast<std::size_t>(height - 1 - y) * row;
    std::uint8_t* dst = image.rgba.data() + static_cast<std::size_t>(y) * row;
    for (std::size_t x = 0; x < row; x += 4) {
      dst[x] = src[x];
      dst[x + 1] = src[x + 1];
      dst[x + 2] = src[x + 2];
      dst[x + 3] = 255;
    }
  }
  return image;
}


// A window with a context of the first back end of the set that gives one.
GlWindow open_in_set(const WindowOptions& options, BackendSet set) {
  GlWindow w;
  if (set.gl33) w = open_window(options, 3, 3, true);
  if (w.window == nullptr && set.gl33 && set.gl21) {
    log_record(LogLevel::Info, "tabloom::graphics",
               std::string("graphics: no OpenGL 3.3 core context (") + SDL_GetError() + "); trying OpenGL 2.1");
  }
  if (w.window == nullptr && set.gl21) w = open_window(options, 2, 1, false);
  return w;
}

void close_gl_window(GlWindow& w) {
  if (w.context != nullptr) SDL_GL_DeleteContext(w.context);
  if (w.window != nullptr) SDL_DestroyWindow(w.window);
  w = GlWindow{};
}

// The window with the toolkit's renderer running on it: the chosen set,
// then the one fallback after a failure; no window when both fail. The
// toolkit's context is made (`make_toolkit`) once the first window has its
// graphics context, as late as the renderer allows.
GlWindow start_renderer(const WindowOptions& options, BackendSet set, const std::optional<BackendSet>& override,
                        const std::function<void()>& make_toolkit) {
  for (;;) {
    GlWindow w = open_in_set(options, set);
    BackendSet failed = set;
    if (w.window != nullptr) {
      SDL_GL_MakeCurrent(w.window, w.context);
      if (ImGui::GetCurrentContext() == nullptr) make_toolkit();
      const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
      const bool ready = w.modern ? ImGui_ImplOpenGL3_Init("#version 330 core") : ImGui_ImplOpenGL2_Init();
      // The 2.1 renderer reads each list's vertices from its start; lists of
      // more than 65,536 vertices reach it split (SplitDrawData).
      if (ready && !w.modern) ImGui::GetIO().BackendFlags |= ImGuiBackendFlags_RendererHasVtxOffset;
      if (ready) {
        log_record(LogLevel::Info, "tabloom::graphics",
                   std::string("OpenGL ") + (w.modern ? "3.3 core" : "2.1") + " on " +
                       (renderer != nullptr ? renderer : "an unknown renderer"));
        return w;
      }
      if (ImGui::GetIO().BackendRendererUserData != nullptr) {
        if (w.modern) {
          ImGui_ImplOpenGL3_Shutdown();
        } else {
          ImGui_ImplOpenGL2_Shutdown();
        }
      }
      failed = w.modern ? BackendSet{true, false} : BackendSet{false, true};
      close_gl_window(w);
    }
    const std::optional<BackendSet> next = fallback_backends(override, failed);
    log_record(LogLevel::Error, "tabloom::graphics",
               "graphics: the renderer did not start on " + backend_set_text(failed) +
                   (next ? "; retrying with " + backend_set_text(*next) : std::string()));
    if (!next) return GlWindow{};
    set = *next;
  }
}

}  // namespace

HostServices desktop_host_services() {
  HostServices host;
  // One X clipboard for the clipboard members, made by the first of them
  // that runs. The plain text goes through the window system's own reads,
  // which also answer for its own copies; `sdl_owns`: the last copy was
  // plain text put there by the window system, which offers no HTML.
  struct ClipboardHolder {
    std::optional<std::shared_ptr<X11Clipboard>> x11;
    bool sdl_owns = false;
    X11Clipboard* get() {
      if (!x11) x11 = X11Clipboard::open();
      return x11->get();
    }
  };
  auto holder = std::make_shared<ClipboardHolder>();
  host.set_clipboard_html = [holder](const std::string& html, const std::string& text) -> core::Status {
    X11Clipboard* clipboard = holder->get();
    if (clipboard == nullptr) return core::make_error("there is no X clipboard");
    YXO_TRY(clipboard->set(html, text));
    holder->sdl_owns = false;
    return core::ok_status();
  };
  host.read_clipboard_html = [holder]() -> std::optional<std::string> {
    X11Clipboard* clipboard = holder->sdl_owns ? nullptr : holder->get();
    return clipboard != nullptr ? clipboard->read(true) : std::nullopt;
  };
  host.read_clipboard_plain = []() -> std::optional<std::string> {
    if (SDL_HasClipboardText() != SDL_TRUE) return std::nullopt;
    char* text = SDL_GetClipboardText();
    if (text == nullptr) return std::nullopt;
    std::string out(text);
    SDL_free(text);
    return out;
  };
  host.set_clipboard_plain = [holder](const std::string& text) {
    SDL_SetClipboardText(text.c_str());
    holder->sdl_owns = true;
  };
  host.open_link = open_link_with_desktop;
  return host;
}

void set_window_class_environment(const std::string& app_id) {
  // The window's class names the program to the desktop (task bar grouping,
  // .desktop file matching); a class the user set in the environment wins.
  // Written only when missing, so that a later call changes nothing.
  for (const char* name : {"SDL_VIDEO_X11_WMCLASS", "SDL_VIDEO_WAYLAND_WMCLASS"}) {
    if (SDL_getenv(name) == nullptr) SDL_setenv(name, app_id.c_str(), 0);
  }
}

ShellResult run_window(GuiApp& app, const WindowOptions& options,
                       const std::function<void(std::function<void()>)>& on_created) {
  StartStages stages(options.started_at_ms > 0 ? options.started_at_ms : now_ms());
  stages.end("program");
  set_window_class_environment(options.app_id);
  // The interface's fonts are looked up and read, and the atlas the first
  // frame asks for built, on a worker while the window system and the
  // graphics driver start (most of a start's time). The toolkit's context
  // is made over that atlas once the worker is done: the toolkit counts its
  // allocations in the context, which therefore does not exist while the
  // worker allocates. Joined before the context is made, and on every way
  // out; the atlas outlives the context.
  const auto atlas = std::make_unique<ImFontAtlas>();
  std::jthread fonts_ahead([&built = *atlas, first = app.interface_font_build(), language = app.ui_state.language] {
    set_log_thread_name("fonts");
    find_interface_font_files();
    hold_language_glyphs(language);
    build_toolkit_fonts(built, first);
  });
  // SDL's start of its events loads its D-Bus library (the program's launch
  // has started them already: start_window_events), and the start of its
  // video, which connects to the display and reads the input method's
  // tables, loads none: the graphics driver is loaded on a worker meanwhile
  // (a load on this thread would wait for the worker's). Let go of once the
  // window's context has it.
  if (SDL_Init(SDL_INIT_EVENTS) != 0) {
    return ShellResult{ShellResult::Kind::NoDisplay, std::string("no display: ") + SDL_GetError()};
  }
  std::optional<GraphicsDriverPreload> driver_ahead;
  if (platform::env_var("DISPLAY").value_or("") != "" || platform::env_var("WAYLAND_DISPLAY").value_or("") != "") {
    driver_ahead.emplace();
  }
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    ShellResult failed{ShellResult::Kind::NoDisplay, std::string("no display: ") + SDL_GetError()};
    driver_ahead.reset();
    SDL_Quit();
    return failed;
  }
  stages.end("window system");
  // With no display to reach, SDL falls back to a driver that shows
  // nothing; a window nobody can see is no window, unless that driver was
  // asked for by name.
  if (const char* driver = SDL_GetCurrentVideoDriver();
      driver != nullptr && (std::string_view(driver) == "offscreen" || std::string_view(driver) == "dummy") &&
      SDL_getenv("SDL_VIDEODRIVER") == nullptr) {
    SDL_Quit();
    return ShellResult{ShellResult::Kind::NoDisplay,
                       "no display: neither DISPLAY nor WAYLAND_DISPLAY names a display this program can open"};
  }
  const std::optional<std::string> override_text = platform::env_var(kGraphicsOverrideVariable);
  const std::optional<BackendSet> override =
      override_text ? std::optional<BackendSet>(parse_backend_override(*override_text)) : std::nullopt;
  const auto make_toolkit = [&] {
    stages.end("graphics context");
    fonts_ahead.join();
    stages.end("font wait");
    IMGUI_CHECKVERSION();
    ImGui::CreateContext(atlas.get());
    ImGui::GetIO().IniFilename = nullptr;  // the program keeps its own settings files
    map_toolkit_keys();
    connect_toolkit_clipboard(app.host);
  };
  GlWindow w = start_renderer(options, choose_renderer(override), override, make_toolkit);
  if (w.window == nullptr) {
    ShellResult failed{ShellResult::Kind::NoOpenGL, std::string("OpenGL is not available: ") + SDL_GetError()};
    if (ImGui::GetCurrentContext() != nullptr) ImGui::DestroyContext();
    SDL_Quit();
    return failed;
  }
  driver_ahead.reset();
  stages.end("renderer");
  ImGuiIO& io = ImGui::GetIO();
  prepare_renderer(w.modern);
  // The first frame draws with the atlas built ahead.
  if (atlas->IsBuilt()) upload_font_texture(w.modern);
  SDL_SetWindowMinimumSize(w.window, options.min_width, options.min_height);
  app.display.largest_window_side = largest_drawable_side(w.window);
  // The borderless window's own title bar drags it and its edges resize it.
  SDL_SetWindowHitTest(w.window, window_hit_area, &app);
  WindowIcon icon = window_icon();
  if (SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
          icon.rgba.data(), static_cast<int>(icon.width), static_cast<int>(icon.height), 32,
          static_cast<int>(icon.width * 4), SDL_PIXELFORMAT_RGBA32)) {
    SDL_SetWindowIcon(w.window, surface);
    SDL_FreeSurface(surface);
  }
  SDL_GL_SetSwapInterval(0);
  SDL_StartTextInput();

  g_repaint_event = SDL_RegisterEvents(1);
  const Uint32 repaint_type = g_repaint_event;
  if (on_created) {
    on_created([repaint_type] {
      SDL_Event e{};
      e.type = repaint_type;
      SDL_PushEvent(&e);  // thread-safe by SDL's contract
    });
  }

  // East Asian glyphs rasterised on their worker wake the window to be built in.
  set_glyph_wake([repaint_type] {
    SDL_Event e{};
    e.type = repaint_type;
    SDL_PushEvent(&e);
  });
  // The East Asian pictures of the atlas built ahead are asked for now, when
  // a build in the first frame would have asked for them.
  request_built_glyphs();

  const bool opaque_fills = platform::env_var(kOpaqueFillsVariable) != std::optional<std::string>("off");
  // Frames are kept and only their changes drawn where every pixel drawn
  // costs the processor: on a software rasteriser, unless asked otherwise.
  const std::optional<std::string> keep_frames = platform::env_var(kKeptFramesVariable);
  const bool kept_frames =
      w.modern && keep_frames != std::optional<std::string>("off") &&
      (keep_frames == std::optional<std::string>("on") || keep_frames == std::optional<std::string>("sheet") ||
       is_software_renderer());
  // Runs of rectangles are handed over a few at a time only to a software
  // rasteriser: a GPU would only pay for the extra calls.
  const bool rectangle_batches = is_software_renderer();
  KeptFramebuffer kept;
  // The frame's draw data reworked for the renderer, their room kept from
  // frame to frame.
  OpaqueFills opaque;
  RectangleBatches batches;
  bool first_frame = true;  // no frame drawn yet
  bool wants_frame = true;
  bool soon = false;
  int later_ms = 1000;  // the wait of an idle window
  bool asked_later = false;  // the last frame asked for a frame after a delay
  // A shown frame that took input, changed the state while it was built or
  // drew a new picture asks for the next one at once, until the picture is
  // at rest.
  FrameSettling settling;
  bool settle = false;
  std::uint64_t drawn_from = 0;  // the state the frame being built shows
  std::vector<std::uint64_t> capture_serials;
  std::vector<ScreenshotImage> captured;
  double last = now_ms();
  stages.end("set-up");
  for (;;) {
    InputBatch events;
    std::vector<std::string> dropped;
    bool close_requested = false;
    SDL_Event ev;
    // Idle windows sleep in the event wait: an idle frame does no work.
    const int wait_ms = wants_frame ? 0 : (soon ? 16 : later_ms);
    // Only the plain idle timer's wake-up may find nothing to draw; a frame
    // asked for after a delay (an animation, a worker's result) draws.
    const bool timer_wake = !wants_frame && !soon && !asked_later;
    bool woke_by_event = false;
    if (SDL_WaitEventTimeout(&ev, wait_ms) != 0) {
      woke_by_event = true;
      translate(ev, events, close_requested, dropped);
      while (SDL_PollEvent(&ev) != 0) translate(ev, events, close_requested, dropped);
    }
    // A job being handed to the spooler keeps the window open until it has reported.
    if (close_requested && !app.printing.print_panel.is_submitting() && app.allow_close()) break;

    const double t = now_ms();
    int width = 0, height = 0;
    SDL_GetWindowSize(w.window, &width, &height);
    int fb_width = 0, fb_height = 0;
    SDL_GL_GetDrawableSize(w.window, &fb_width, &fb_height);
    app.window = WindowRequests{};
    app.display.window_size = {static_cast<float>(width), static_cast<float>(height)};
    finish_restore(w.window);
    app.display.window_maximized = (SDL_GetWindowFlags(w.window) & SDL_WINDOW_MAXIMIZED) != 0;
    // The raw input is gathered before the frame logic serves the queued
    // requests: input injected by a request reaches the next frame.
    app.inject_queued_input(events);
    // Files dropped on the window open in the order the window reports them.
    open_workbook_paths(app, dropped);
    app.begin_frame(t);

    io.DisplaySize = ImVec2(static_cast<float>(width), static_cast<float>(height));
    io.DisplayFramebufferScale =
        ImVec2(width > 0 ? static_cast<float>(fb_width) / static_cast<float>(width) : 1.0f,
               height > 0 ? static_cast<float>(fb_height) / static_cast<float>(height) : 1.0f);
    // A toolkit widget that held the keyboard when the last frame ended
    // (a text field, the colour palette) gets this frame's keys; the grid
    // and the application's own editors get them otherwise.
    close_dismissed_message_box(app.messages.message_box.has_value());
    app.display.toolkit_keyboard = toolkit_keyboard_state();
    // A drop-down the keytips opened leaves the keys to keytip mode.
    const bool toolkit_keys = !keytips_hold_drop_down(app.chrome.keytip_mode, app.chrome.ribbon) &&
                              toolkit_owns_keyboard(app.messages.message_box.has_value());
    // A frame that rebuilds the fonts draws nothing, so neither the toolkit's
    // widgets nor the application's own editors would see its input: a click
    // or a typed key landing on it would be lost. It goes to the next frame.
    if (!app.fonts_in_use() && !events.empty()) {
      app.control.injected_input.push_front(std::move(events));
      app.control.held_back_input = true;  // it goes ahead of the window's next events
      events = InputBatch{};
      app.window.repaint = true;
    }
    // A pane's field is taking the keyboard: keys and text wait a frame for
    // it, so that they reach neither the grid nor a field not yet open.
    if (std::exchange(app.panes.keyboard_moves, false) && holds_typing(events)) {
      app.control.injected_input.push_front(std::move(events));
      app.control.held_back_input = true;
      events = InputBatch{};
      app.window.repaint = true;
    }
    // Paste Special's letter keys are taken out before the toolkit sees them.
    static std::string paste_special_held;
    if (app.dialog && app.dialog->kind == "pasteSpecial" && !app.dialog->pick.collapsed) {
      paste_special_accelerators(*app.dialog, events,
                                 {.text_input = io.WantTextInput,
                                  .altgr_held = (SDL_GetModState() & (KMOD_RALT | KMOD_MODE)) != 0,
                                  .on_mac = false,
                                  .held = &paste_special_held});
    }
    const bool took_input = !events.empty();
    feed_toolkit(events, modifiers_of(SDL_GetModState()));
    app.display.focus_lost = std::exchange(g_focus_lost, false);
    app.handle_input(events_for_app(events, toolkit_keys));
    // The worker has rasterised East Asian glyphs the atlas lacked, or
    // texts asked for characters it does not hold (the interface language's
    // letters among them): it is built again with them.
    hold_language_glyphs(app.ui_state.language);
    // A zoom that drew glyphs from pictures of nearby ems has settled: the
    // frame is drawn again with pictures of its own em. A wake that came a
    // little early waits again.
    if (ask_settled_face_glyphs(now_ms())) {
      app.window.repaint = true;
    } else if (const std::optional<double> settle = face_glyphs_settle_in(now_ms())) {
      app.window.repaint_after_ms = std::min(app.window.repaint_after_ms.value_or(*settle), std::max(*settle, 1.0));
    }
    const std::optional<FontBuild> glyph_build = app.window.fonts ? std::nullopt : font_build_for_wanted_glyphs();
    if (atlas_took_pictures()) app.window.repaint = true;
    if (glyph_build || (app.window.fonts && !atlas_holds(*app.window.fonts))) {
      // The frame asked for the interface fonts of another language or the
      // workbook's families: the atlas is built again before it draws, and
      // its texture made afresh.
      const double building = now_ms();
      rebuild_toolkit_fonts(app.window.fonts ? *app.window.fonts : *glyph_build);
      upload_font_texture(w.modern);
      if (first_frame) stages.add_fonts(now_ms() - building);
      // Texts laid out with the old atlas's faces are measured again.
      if (app.grid) app.grid->layouts.forget_layouts();
    }
    if (app.window.visuals_dark) apply_toolkit_visuals(*app.window.visuals_dark);
    // A wake-up of the idle timer that finds the window's state as it was
    // last drawn draws nothing. Until the fonts are in use and settled
    // nothing is drawn either, and the window keeps showing the last frame
    // it drew.
    const bool idle = timer_wake && !woke_by_event && events.empty() && !app.window.repaint &&
                      !app.window.repaint_soon && capture_serials.empty() &&
                      app.screenshots.pending.empty() &&
                      app.idle_signature() == app.clock.last_drawn_signature;
    if (idle) ++app.clock.idle_frames_skipped;
    const bool draws = !idle && app.frame_draws();
    // The toolkit has a frame only when the window draws one: a toolkit
    // frame in which no window is submitted takes the focus from an open
    // drop-down and closes it (the workbook's fonts settling, an idle wake).
    if (draws) {
      // Its clock runs from its own last frame.
      io.DeltaTime = static_cast<float>((t - last) / 1000.0 > 0 ? (t - last) / 1000.0 : 1.0 / 60.0);
      last = t;
      if (w.modern)
        ImGui_ImplOpenGL3_NewFrame();
      else
        ImGui_ImplOpenGL2_NewFrame();
      ImGui::NewFrame();
      drawn_from = app.idle_signature();
      draw_frame(app);
      // The text being edited in a toolkit field is drawn by the toolkit itself.
      note_edited_glyphs();
      // Pictures the frame put into the atlas's spare room, before it is rendered.
      upload_placed_face_glyphs();
      if (const std::optional<double> settle = face_glyphs_settle_in(now_ms())) {
        app.window.repaint_after_ms = std::min(app.window.repaint_after_ms.value_or(*settle), std::max(*settle, 1.0));
      }
      apply_pointer_cursor(app.grid.get());
      int window_x = 0, window_y = 0;
      SDL_GetWindowPosition(w.window, &window_x, &window_y);
      publish_accessibility(app, static_cast<float>(window_x), static_cast<float>(window_y),
                            (SDL_GetWindowFlags(w.window) & SDL_WINDOW_INPUT_FOCUS) != 0);
      ++app.clock.frames_drawn;
      // The picture shows the state the frame started from: a change made
      // while it was built (a click's) is not drawn yet, and an idle wake
      // must not take it for drawn.
      app.clock.last_drawn_signature = drawn_from;
    }
    app.end_frame(now_ms(), std::move(captured));
    captured.clear();
    // Texts of the frame asked for characters the atlas does not hold yet:
    // the frame is not shown (its glyphs would be missing); the atlas takes
    // them and the frame is drawn again at once.
    const bool shown = draws && !atlas_lacks_asked_glyphs();
    if (draws && !shown) {
      ImGui::Render();
      app.window.repaint = true;
      capture_serials.insert(capture_serials.end(), app.window.screenshots.begin(), app.window.screenshots.end());
    } else if (draws) {
      const double drawing = now_ms();
      ImGui::Render();
      settle = settling.after_shown(took_input, app.idle_signature() != drawn_from,
                                    draw_data_digest(ImGui::GetDrawData()));
      // A picture that never came to rest stands as drawn.
      if (settling.gave_up()) app.clock.last_drawn_signature = app.idle_signature();
      glViewport(0, 0, fb_width, fb_height);
      glClearColor(8.0f / 255, 8.0f / 255, 8.0f / 255, 180.0f / 255);
      // The toolkit draws no shadow under its popups: each gets the palette's.
      PopupShadows shadowed(ImGui::GetDrawData(), Palette::of(effective_dark(app)).shadow,
                            ImGui::GetIO().FontGlobalScale);
      app.display.shadowed_popups.clear();
      for (const auto& f : shadowed.frames())
        app.display.shadowed_popups.push_back(Rect{f[0], f[1], f[2], f[3]});
      // Large opaque fills are drawn unblended, unless asked not to (to compare pictures).
      // The first frame is drawn blended and whole, the same pixels: on a
      // software rasteriser the unblended fills' own shaders and the kept
      // picture's framebuffer would cost it about a tenth of a start, which
      // the next frame pays instead.
      ImDrawData* drawn = shadowed.get();
      app.clock.opaque_runs = 0;
      if (opaque_fills && !first_frame) {
        const ImVec2 white = ImGui::GetFontTexUvWhitePixel();
        drawn = opaque.make(shadowed.get(), ImGui::GetIO().Fonts->TexID, white.x, white.y);
        app.clock.opaque_runs = static_cast<std::uint64_t>(opaque.opaque_runs());
      }
      // A frame of a scroll is drawn whole (and so is the one after it, which
      // has no kept picture to compare with): on llvmpipe at 1920 × 1080 a
      // scroll of the filled grid took 6.0/6.6 ms (p50/p95) drawn whole
      // against 7.6/9.2 kept, whose comparing of the frame with the last one
      // costs more than the moved pixels save; the processor's time per
      // frame rose only from 18 to 21 ms. Other changes stay kept. (Such a
      // frame still keeps the window around the sheet, below.)
      const bool scrolled = std::exchange(app.clock.sheet_scrolled, false);
      const bool keep_this = kept_frames && !first_frame && keep_frames != std::optional<std::string>("sheet") &&
                             (keep_frames == std::optional<std::string>("on") ||
                              (!scrolled && static_cast<long>(fb_width) * fb_height <= kKeptFramesMostPixels));
      auto batched = [rectangle_batches, &batches](ImDrawData* d) {
        // Drawn whole or in its sheet's area, a frame hands its runs of rectangles over a few at a time.
        ImGui_ImplOpenGL3_RenderDrawData(rectangle_batches ? batches.make(d) : d);
      };
      // A frame drawn whole otherwise (a scroll's, or any at a size whose
      // frames are not kept) keeps the window around the sheet when nothing
      // drawn there changed: on llvmpipe the ribbon, the formula bar and
      // the status bar cost more than the cells of a scrolled 1920 × 1080 sheet.
      const std::optional<Rect>& sheet = app.sheet_view.grid_area;
      const auto pixels = [](float x0, float y0, float x1, float y1) {
        return PixelRect{static_cast<int>(std::floor(x0)), static_cast<int>(std::floor(y0)),
                         static_cast<int>(std::ceil(x1)), static_cast<int>(std::ceil(y1))};
      };
      std::vector<PixelRect> areas;
      if (sheet) areas.push_back(pixels(sheet->x, sheet->y, sheet->x + sheet->w, sheet->y + sheet->h));
      // A move of the selection changes the formula bar's row (its name box
      // and contents) as well, and the horizontal bar's thumb changes with
      // the columns the sheet shows, which a jump far down changes too (the
      // row headers widen): they are drawn again with the sheet when nothing
      // else outside changed. A scroll alone leaves them as they were, and
      // the rounded box of the formula bar costs llvmpipe more than a band
      // of cells of its width.
      std::vector<PixelRect> bar;
      if (const std::optional<Rect>& row = app.formula_bar.panel; sheet && row) {
        bar.push_back(pixels(0, row->y, static_cast<float>(width), row->y + row->h));
      }
      if (const std::optional<view::RectF> track =
              app.grid ? app.grid->scrollbars.horizontal_track : std::nullopt;
          sheet && track) {
        bar.push_back(pixels(track->left, track->top, track->right, track->bottom));
      }
      const bool sheet_areas = kept_frames && !first_frame && !app.file_host.backstage && sheet;
      bool drawn_kept =
          keep_this && kept.draw(drawn, fb_width, fb_height, [](ImDrawData* d) { ImGui_ImplOpenGL3_RenderDrawData(d); });
      // A frame kept by its tiles tells the next one what lies around the
      // sheet, so that a scroll right after it (a jump of the selection
      // scrolls in the frame after the one that moved it) keeps it too.
      if (drawn_kept && sheet_areas) kept.note_outside(*drawn, fb_width, fb_height, areas, bar);
      const bool drawn_within =
          !drawn_kept && sheet_areas && kept.draw_within(drawn, fb_width, fb_height, areas, bar, batched);
      if (drawn_within && kept.area_only()) ++app.clock.sheet_area_frames;
      drawn_kept = drawn_kept || drawn_within;
      if (!drawn_kept) kept.forget();
      app.clock.kept_moves += drawn_kept ? static_cast<std::uint64_t>(kept.moves()) : 0;
      app.clock.kept_redrawn_pixels =
          drawn_kept ? kept.pixels_redrawn() : static_cast<std::uint64_t>(fb_width) * static_cast<std::uint64_t>(fb_height);
      if (!drawn_kept) {
        glClear(GL_COLOR_BUFFER_BIT);
        if (w.modern) {
          batched(drawn);
        } else {
          ImGui_ImplOpenGL2_RenderDrawData(SplitDrawData(rectangle_batches ? batches.make(drawn) : drawn).get());
        }
      }
      if (app.clock.frame_times.measuring) {
        // Measuring: the whole frame lasts until the renderer has finished it.
        glFinish();
        app.clock.frame_times.add({app.clock.sheet_view_ms, app.clock.frame_build_ms, now_ms() - t});
      }
      // Screenshots asked for by the previous frame show this finished frame.
      for (std::uint64_t serial : capture_serials) captured.push_back(capture(serial, fb_width, fb_height));
      capture_serials = app.window.screenshots;
      SDL_GL_SwapWindow(w.window);
      if (first_frame) stages.add_drawing(now_ms() - drawing);
    } else {
      // Screenshots wait for the next frame that draws.
      capture_serials.insert(capture_serials.end(), app.window.screenshots.begin(), app.window.screenshots.end());
    }
    if (first_frame && shown) {
      first_frame = false;
      log_record(LogLevel::Info, "tabloom", stages.first_frame_line());
      // The font pickers' installed families are looked for once the window shows.
      start_font_scan([repaint_type] {
        SDL_Event e{};
        e.type = repaint_type;
        SDL_PushEvent(&e);  // thread-safe; refused once the window has gone
      });
      if (options.on_shown) options.on_shown();
    }
    if (shown && app.clock.opened_book_to_show) {
      char since[64];
      std::snprintf(since, sizeof since, " shown %.0f ms after start", stages.ms_since_start());
      log_record(LogLevel::Info, "tabloom", *app.clock.opened_book_to_show + since);
      app.clock.opened_book_to_show.reset();
    }

    if (app.window.title) set_window_title_utf8(w.window, app.window.title->empty() ? options.title : *app.window.title);
    if (app.window.resize) {
      SDL_SetWindowSize(w.window, static_cast<int>(app.window.resize->first),
                        static_cast<int>(app.window.resize->second));
    }
    if (app.window.focus) SDL_RaiseWindow(w.window);
    if (app.window.lose_focus) {
      // As when another window takes the keyboard: the event goes through SDL's queue.
      SDL_Event e{};
      e.type = SDL_WINDOWEVENT;
      e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
      e.window.windowID = SDL_GetWindowID(w.window);
      SDL_PushEvent(&e);
    }
    if (app.window.text_input_caret) {
      // The input method's candidate window opens at the editor's caret.
      const Rect& c = *app.window.text_input_caret;
      SDL_Rect at{static_cast<int>(c.x), static_cast<int>(c.y), static_cast<int>(c.w) + 1, static_cast<int>(c.h)};
      SDL_SetTextInputRect(&at);
    }
    if (app.window.close) break;
    if (font_build_for_wanted_glyphs() || atlas_took_pictures()) app.window.repaint = true;
    wants_frame = app.window.repaint || std::exchange(settle, false) || !capture_serials.empty() ||
                  !captured.empty() || !app.control.injected_input.empty() || toolkit_release_pending();
    soon = app.window.repaint_soon;
    later_ms = app.window.repaint_after_ms
                   ? static_cast<int>(std::clamp(*app.window.repaint_after_ms, 1.0, 1000.0))
                   : 1000;
    asked_later = app.window.repaint_after_ms.has_value();
  }

  delete_font_texture();
  kept.release();
  forget_opaque_fill_program();
  if (w.modern)
    ImGui_ImplOpenGL3_Shutdown();
  else
    ImGui_ImplOpenGL2_Shutdown();
  set_glyph_wake({});
  forget_toolkit_fonts();
  ImGui::DestroyContext();
  SDL_GL_DeleteContext(w.context);
  SDL_DestroyWindow(w.window);
  SDL_Quit();
  return ShellResult{};
}

}  // namespace tabloom::gui
