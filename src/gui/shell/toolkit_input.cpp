// The program's input events handed to Dear ImGui, and a headless toolkit frame.
#include "gui/shell/internal/toolkit_input.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cfloat>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "gui/internal/host.h"
#include "gui/grid/internal/sheet_view.h"
#include "gui/shell/internal/fonts.h"
#include "gui/state/internal/window_state.h"

namespace tabloom::gui {

namespace {

// Keys pressed and released in one batch, released at the next feed.
std::vector<int>& deferred_toolkit_releases() {
  static std::vector<int> keys;
  return keys;
}

// The rest of a batch in which a key was pressed a second time (typed
// faster than the frames come): the toolkit would see one press of the two,
// so the second and what followed it are its input at the next feed.
InputBatch& held_over_input() {
  static InputBatch events;
  return events;
}

// Pointer buttons pressed and released in one batch (an injected click):
// the toolkit sees the press in this frame and the release in the next,
// or it would see no click at all.
std::vector<int>& deferred_button_releases() {
  static std::vector<int> buttons;
  return buttons;
}

}  // namespace

std::string toolkit_paste_text(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  return text;
}

void connect_toolkit_clipboard(HostServices& host) {
  ImGuiIO& io = ImGui::GetIO();
  io.ClipboardUserData = &host;
  io.GetClipboardTextFn = [](void* user) -> const char* {
    // The toolkit copies the text at once; it stays here until the next paste.
    static std::string held;
    const HostServices& host = *static_cast<const HostServices*>(user);
    std::optional<std::string> text = host.read_clipboard_plain ? host.read_clipboard_plain() : std::nullopt;
    held = toolkit_paste_text(text.value_or(std::string()));
    return held.c_str();
  };
  io.SetClipboardTextFn = [](void* user, const char* text) {
    const HostServices& host = *static_cast<const HostServices*>(user);
    if (host.set_clipboard_plain && text != nullptr) host.set_clipboard_plain(text);
  };
}

void map_toolkit_keys() {
  ImGuiIO& io = ImGui::GetIO();
  const std::pair<ImGuiKey, Key> pairs[] = {
      {ImGuiKey_Tab, Key::Tab},           {ImGuiKey_LeftArrow, Key::ArrowLeft}, {ImGuiKey_RightArrow, Key::ArrowRight},
      {ImGuiKey_UpArrow, Key::ArrowUp},   {ImGuiKey_DownArrow, Key::ArrowDown}, {ImGuiKey_PageUp, Key::PageUp},
      {ImGuiKey_PageDown, Key::PageDown}, {ImGuiKey_Home, Key::Home},           {ImGuiKey_End, Key::End},
      {ImGuiKey_Insert, Key::Insert},     {ImGuiKey_Delete, Key::Delete},       {ImGuiKey_Backspace, Key::Backspace},
      {ImGuiKey_Space, Key::Space},       {ImGuiKey_Enter, Key::Enter},         {ImGuiKey_Escape, Key::Escape},
      {ImGuiKey_A, Key::A},               {ImGuiKey_C, Key::C},                 {ImGuiKey_V, Key::V},
      {ImGuiKey_X, Key::X},               {ImGuiKey_Y, Key::Y},                 {ImGuiKey_Z, Key::Z},
  };
  for (const auto& [imgui_key, key] : pairs) io.KeyMap[imgui_key] = static_cast<int>(key);
  // A held key repeats at the window system's pace (its auto-repeat
  // presses reach the toolkit as presses), never at the toolkit's own.
  io.KeyRepeatDelay = FLT_MAX;
}

void feed_toolkit(const InputBatch& batch, Modifiers held) {
  InputBatch events = std::exchange(held_over_input(), InputBatch{});
  events.insert(events.end(), batch.begin(), batch.end());
  ImGuiIO& io = ImGui::GetIO();
  io.KeyCtrl = held.ctrl;
  io.KeyShift = held.shift;
  io.KeyAlt = held.alt;
  std::vector<int>& deferred = deferred_toolkit_releases();
  for (int key : deferred) io.KeysDown[key] = false;
  deferred.clear();
  std::vector<int>& deferred_buttons = deferred_button_releases();
  for (int button : deferred_buttons) io.MouseDown[button] = false;
  deferred_buttons.clear();
  std::vector<int> pressed_now;
  std::vector<int> buttons_pressed_now;
  for (auto at = events.begin(); at != events.end(); ++at) {
    const InputEvent& e = *at;
    if (e.kind == InputEvent::Kind::Key && e.pressed && !e.repeat &&
        std::find(pressed_now.begin(), pressed_now.end(), static_cast<int>(e.key)) != pressed_now.end()) {
      held_over_input().assign(at, events.end());
      break;
    }
    switch (e.kind) {
      case InputEvent::Kind::PointerMoved:
        io.MousePos = ImVec2(e.x, e.y);
        break;
      case InputEvent::Kind::PointerButton: {
        io.MousePos = ImVec2(e.x, e.y);
        const int index = e.button == PointerButton::Primary ? 0 : (e.button == PointerButton::Secondary ? 1 : 2);
        if (e.pressed) {
          io.MouseDown[index] = true;
          buttons_pressed_now.push_back(index);
        } else if (std::find(buttons_pressed_now.begin(), buttons_pressed_now.end(), index) !=
                   buttons_pressed_now.end()) {
          deferred_buttons.push_back(index);
        } else {
          io.MouseDown[index] = false;
        }
        break;
      }
      case InputEvent::Kind::Key: {
        const int key = static_cast<int>(e.key);
        // A chord typed within one frame (Alt+Down: Alt, Down, and both let
        // go) keeps the modifiers its key was pressed with for this frame;
        // the next starts from what is held then.
        if (e.pressed || pressed_now.empty()) {
          io.KeyCtrl = e.modifiers.ctrl;
          io.KeyShift = e.modifiers.shift;
          io.KeyAlt = e.modifiers.alt;
        }
        if (e.pressed) {
          // An auto-repeat press of a held key, or a key let go since the
          // last frame and pressed again: pressed afresh this frame.
          if ((e.repeat && io.KeysDown[key]) || (!e.repeat && io.KeysDownDuration[key] >= 0.0f))
            io.KeysDownDuration[key] = -1.0f;
          io.KeysDown[key] = true;
          pressed_now.push_back(key);
        } else if (std::find(pressed_now.begin(), pressed_now.end(), key) != pressed_now.end()) {
          deferred.push_back(key);
        } else {
          io.KeysDown[key] = false;
        }
        break;
      }
      case InputEvent::Kind::Text:
        io.AddInputCharactersUTF8(e.text.c_str());
        break;
      case InputEvent::Kind::ImePreedit:
        break;
      case InputEvent::Kind::Touch:
        // A finger is the primary button for the toolkit's windows (dialogs, panes).
        io.MousePos = ImVec2(e.x, e.y);
        if (e.touch == InputEvent::TouchPhase::Down) {
          io.MouseDown[0] = true;
          buttons_pressed_now.push_back(0);
        } else if (e.touch == InputEvent::TouchPhase::Up) {
          if (std::find(buttons_pressed_now.begin(), buttons_pressed_now.end(), 0) != buttons_pressed_now.end()) {
            deferred_buttons.push_back(0);
          } else {
            io.MouseDown[0] = false;
          }
        }
        break;
      case InputEvent::Kind::Wheel:
        // The toolkit's own scrolled areas (dialogs, panes) count in notches.
        io.MousePos = ImVec2(e.x, e.y);
        io.MouseWheel += e.dy / grid::kWheelNotch;
        io.MouseWheelH += e.dx / grid::kWheelNotch;
        break;
    }
  }
}

bool toolkit_release_pending() {
  return !deferred_toolkit_releases().empty() || !deferred_button_releases().empty() || !held_over_input().empty();
}

ToolkitKeyboard toolkit_keyboard_state() {
  ToolkitKeyboard state;
  if (ImGui::GetCurrentContext() == nullptr) return state;
  // The active item as the last frame left it: the toolkit's own text-input
  // flag lags a frame, which would hand the key after Enter to a field
  // that has just closed.
  state.widget_focused = ImGui::IsAnyItemActive();
  state.popup_open = ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopupId | ImGuiPopupFlags_AnyPopupLevel);
  return state;
}

void close_dismissed_message_box(bool message_box_shown) {
  if (message_box_shown || ImGui::GetCurrentContext() == nullptr) return;
  const ImVector<ImGuiPopupData>& open = ImGui::GetCurrentContext()->OpenPopupStack;
  for (int level = 0; level < open.Size; ++level) {
    if (open[level].PopupId == message_box_popup_id()) {
      ImGui::ClosePopupToLevel(level, true);
      return;
    }
  }
}

unsigned& message_box_popup_id() {
  static unsigned id = 0;
  return id;
}

bool toolkit_owns_keyboard(bool message_box_shown) {
  const ToolkitKeyboard state = toolkit_keyboard_state();
  return state.widget_focused || (state.popup_open && !message_box_shown);
}

InputBatch events_for_app(const InputBatch& events, bool toolkit_has_keyboard) {
  if (!toolkit_has_keyboard) return events;
  InputBatch pointer;
  for (const InputEvent& e : events) {
    if (e.kind == InputEvent::Kind::PointerMoved || e.kind == InputEvent::Kind::PointerButton) pointer.push_back(e);
  }
  return pointer;
}

HeadlessToolkit::HeadlessToolkit(float width, float height, bool body_window) : body_window_(body_window) {
  ImGui::CreateContext();
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;
  io.DisplaySize = ImVec2(width, height);
  io.DeltaTime = 1.0f / 60.0f;
  // As the window's renderer: a draw list may pass 65,536 vertices (a 4K
  // screen of cell texts does).
  io.BackendFlags |= ImGuiBackendFlags_RendererHasVtxOffset;
  unsigned char* pixels = nullptr;
  int w = 0, h = 0;
  io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);  // builds the atlas; nothing draws it
  map_toolkit_keys();
}

HeadlessToolkit::~HeadlessToolkit() {
  // What the context had yet to see goes with it.
  held_over_input().clear();
  deferred_toolkit_releases().clear();
  deferred_button_releases().clear();
  forget_toolkit_fonts();
  ImGui::DestroyContext();
}

void HeadlessToolkit::frame(const InputBatch& events, const std::function<void()>& body) {
  feed_toolkit(events);
  ImGui::NewFrame();
  if (!body_window_) {
    body();
    ImGui::Render();
    return;
  }
  ImGui::SetNextWindowPos(ImVec2(0, 0));
  ImGui::SetNextWindowSize(ImGui::GetIO().DisplaySize);
  ImGui::Begin("headless", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings);
  body();
  ImGui::End();
  ImGui::Render();
}

}  // namespace tabloom::gui
