// Fingers on a touch screen as SDL tells of them, turned into the program's
// touch events: apart from the window's event loop, so that tests hand it
// SDL's own events. SDL's header stays in the sources.
#pragma once

#include <optional>

#include "gui/internal/events.h"

union SDL_Event;

namespace tabloom::gui {

// Whether fingers of a touch device of this kind (SDL's `SDL_TouchDeviceType`
// of the event's device) touch the screen itself: a touch screen's do; a
// touchpad's, relative or absolute, move the pointer instead, and an unknown
// device's are not taken for touches.
bool is_touch_screen(int sdl_touch_device_type);

// The touch event of an SDL finger event: down, move or up, with SDL's
// finger id, at SDL's window fractions times the window's size in points.
// None for any other event, and for the fingers of a device that is not the
// screen itself (`is_touch_screen` of the device's kind).
std::optional<InputEvent> touch_from_sdl(const SDL_Event& event, int sdl_touch_device_type, int window_width,
                                         int window_height);

}  // namespace tabloom::gui
