// The interface's colour scheme: named roles, one value set for the dark
// and one for the light interface. Every surface of the window reads its
// colours by role, so the two interfaces differ only by the set. The sheet
// stays white with black text and the green selection in both.
#pragma once

#include <cstdint>

#include "view/types.h"

namespace tabloom::gui {

// A colour as red, green, blue and alpha (not premultiplied).
struct Rgba {
  std::uint8_t r = 0, g = 0, b = 0, a = 255;
  bool operator==(const Rgba&) const = default;
};

// The sheet as the window shows it: its fill, the desk around printed
// pages, the gridlines, the cells' text and the selection.
struct SheetColours {
  Rgba background;
  Rgba page_surround;
  Rgba gridline;
  Rgba text;
  Rgba selection_fill;
  Rgba selection_border;
};

// The row and column headers (and the page layout's rulers and headings):
// fill, text and border, the headers of the selection's rows and columns,
// and a header whose whole line is selected.
struct HeaderColours {
  Rgba background;
  Rgba text;
  Rgba border;
  Rgba highlight_bg;
  Rgba highlight_text;
  Rgba selected_bg;
};

// Errors and the warning and information bars.
struct NoticeColours {
  Rgba danger;
  Rgba warning_bg;
  Rgba warning_border;
  Rgba info_bg;
  Rgba info_border;
};

struct Palette {
  Rgba chrome_bg;
  Rgba surface;
  Rgba border;
  Rgba text;
  Rgba text_secondary;
  Rgba text_disabled;
  Rgba accent;
  Rgba accent_strong;
  Rgba accent_soft;
  Rgba hover;
  Rgba pressed;
  Rgba separator;
  Rgba input_bg;
  Rgba input_border;
  Rgba tab_strip_bg;
  Rgba tab_active_bg;
  Rgba status_bar_bg;
  Rgba window_bg;
  Rgba shadow;
  SheetColours sheet;
  HeaderColours headers;
  NoticeColours notices;
  bool is_dark = false;

  static const Palette& dark();
  static const Palette& light();
  static const Palette& of(bool dark_interface) { return dark_interface ? dark() : light(); }
};

// An opaque colour from a value holding red in bits 0-7, green in 8-15 and
// blue in 16-23; the highest byte is ignored.
Rgba color_from_rgb_triple(std::uint32_t value);
// An opaque colour from 0xRRGGBB.
Rgba color_from_rgb_hex(std::uint32_t value);

// A role's colour as the view module's painter takes it.
inline view::Rgba view_colour(Rgba c) { return view::Rgba{c.r, c.g, c.b, c.a}; }

}  // namespace tabloom::gui
