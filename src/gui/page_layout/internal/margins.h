// The six page margins as the Page Layout view's rulers drag them: which
// margin lies under a point of a ruler, the value a pointer position gives
// (held so that half an inch always stays between opposite margins and the
// header and footer stay inside the top and bottom margins), and the
// tooltip's text. Toolkit-free.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tabloom::gui::page_layout {

// In the order of the page setup's margin list.
enum class MarginKind : std::uint8_t { Left, Right, Top, Bottom, Header, Footer };

std::string_view margin_key(MarginKind kind);    // "left", "right" ... as the command takes them
std::string_view margin_label(MarginKind kind);  // "Left Margin" ...
bool is_side_margin(MarginKind kind);
MarginKind opposite_margin(MarginKind kind);

// The margin in inches a pointer `position` points (from the page's left
// or top edge) gives, on paper `extent` points wide (Left, Right) or high;
// none when the position or the paper size is not usable.
std::optional<float> margin_from_pointer(MarginKind kind, double position, double extent,
                                         const std::array<float, 6>& margins);

// "Left Margin: 0.70 in", or in centimetres "Left Margin: 1.78 cm".
std::string margin_tip(MarginKind kind, float inches, bool centimetres);
// The tip's value alone: "0.70 in", "1.78 cm".
std::string margin_value_text(float inches, bool centimetres);

// A ruler's scale: screen points per unit (an inch, or a centimetre), the
// ticks per unit (quarter inches, half centimetres) and how many units
// apart the numbers stand so that they are at least 22 points apart.
struct RulerScale {
  float unit = 0;
  int subdivisions = 4;
  int label_step = 1;
  bool centimetres = false;
};
RulerScale ruler_scale(float points_per_inch, bool centimetres);

// One mark of a ruler `offset` points from the printable start (the
// margin): a number (`label` > 0) or a tick line `length` points long.
struct RulerTick {
  float offset = 0;
  float length = 0;
  int label = 0;
  bool operator==(const RulerTick&) const = default;
};
// The marks over a printable span `extent` points long, from its start (a
// whole-unit tick, unnumbered) to half a point past its end: none when a
// unit is under 2 points; only whole units when a tick would stand under
// 3.5 points from the next; at most 4,001.
std::vector<RulerTick> ruler_ticks(const RulerScale& scale, float extent);

}  // namespace tabloom::gui::page_layout
