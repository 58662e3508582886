// SDL's finger events as the program's touch events.
#include "gui/shell/internal/sdl_touch.h"

#include <SDL.h>

namespace tabloom::gui {

bool is_touch_screen(int sdl_touch_device_type) { return sdl_touch_device_type == SDL_TOUCH_DEVICE_DIRECT; }

std::optional<InputEvent> touch_from_sdl(const SDL_Event& ev, int sdl_touch_device_type, int window_width,
                                         int window_height) {
  // The event is a union: tfinger holds a finger only for these types, so they are tested before
  // it is read.
  if (ev.type != SDL_FINGERDOWN && ev.type != SDL_FINGERMOTION && ev.type != SDL_FINGERUP) return std::nullopt;
  // Fingers on a trackpad are not places on the window, so they give no event.
  if (!is_touch_screen(sdl_touch_device_type)) return std::nullopt;
  const InputEvent::TouchPhase phase = ev.type == SDL_FINGERDOWN   ? InputEvent::TouchPhase::Down
                                       : ev.type == SDL_FINGERUP ? InputEvent::TouchPhase::Up
                                                                 : InputEvent::TouchPhase::Move;
  // SDL gives finger positions as fractions of the window, so x 0.25 in a width of 800 becomes
  // 200. The id stays the same from down to up, which ties a finger's events together.
  return InputEvent::touch_event(phase, static_cast<std::int64_t>(ev.tfinger.fingerId),
                                 ev.tfinger.x * static_cast<float>(window_width),
                                 ev.tfinger.y * static_cast<float>(window_height));
}

}  // namespace tabloom::gui
