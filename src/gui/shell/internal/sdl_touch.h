// Fingers on a touch screen as SDL tells of them, turned into the program's
// touch events: apart from the window's event loop, so that tests hand it
// SDL's own events. SDL's header stays in the sources.
#pragma once

#include <optional>

#include "gui/internal/events.h"

union SDL_Event;

namespace tabloom::gui {

// The touch event of an SDL finger event: down, move or up, with SDL's
// finger id, at SDL's window fractions times the window's size in points.
// None for any other event, and for the fingers of a device that is not the
// screen itself (a touchpad's fingers move the pointer instead).
std::optional<InputEvent> touch_from_sdl(const SDL_Event& event, bool on_the_screen, int window_width,
                                         int window_height);

}  // namespace tabloom::gui
