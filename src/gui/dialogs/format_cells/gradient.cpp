// The Fill tab's gradient editing: kinds, stops and the rebuilt gradient.
#include "gui/dialogs/format_cells/internal/gradient.h"

#include <algorithm>

namespace tabloom::gui {

// Sorts a cell's fill into the four kinds the Fill tab offers and converts it when the user picks
// another. The other functions edit a gradient's stops and build the gradient again from the
// edited values. All of them work on values and return a new one, so the caller has to store the
// result. A gradient decides the kind before the pattern is looked at, and every pattern other
// than None counts as Solid.
FillKind fill_kind(const model::Fill& fill) {
  if (fill.gradient) return fill.gradient->kind == model::GradientKind::Path ? FillKind::Path : FillKind::Linear;
  return fill.pattern == model::PatternType::None ? FillKind::None : FillKind::Solid;
}

model::Fill fill_with_kind(const model::Fill& fill, FillKind kind) {
  // Picking the current kind again changes nothing: a path gradient keeps its edited edges instead
  // of being centred again, and a patterned fill stays patterned.
  if (kind == fill_kind(fill)) return fill;
  switch (kind) {
    case FillKind::None:
      return model::Fill::default_fill();
    case FillKind::Solid: {
      // The gradient's first colour, else the cell's colour, else the
      // default gradient's accent blue.
      if (fill.gradient && !fill.gradient->used_stops().empty())
        return model::Fill::solid(fill.gradient->used_stops().front().color);
      return model::Fill::solid(fill.fg.is_auto() ? model::Color::rgb(0x44, 0x72, 0xC4) : fill.fg);
    }
    case FillKind::Linear:
    case FillKind::Path: {
      model::LinearGradient g = fill.gradient ? *fill.gradient : model::LinearGradient::default_gradient();
      g.kind = kind == FillKind::Path ? model::GradientKind::Path : model::GradientKind::Linear;
      if (kind == FillKind::Path) g.left = g.right = g.top = g.bottom = model::kGradientExtent / 2;
      // A path gradient turned linear runs left to right.
      if (kind == FillKind::Linear && fill.gradient && fill.gradient->kind == model::GradientKind::Path) g.angle = 0;
      return model::Fill::with_gradient(g);
    }
  }
  // Reached only by a value outside the four kinds, since every case above returns.
  return fill;
}

std::vector<model::GradientStop> with_added_stop(std::vector<model::GradientStop> stops) {
  // A full list comes back in its given order, unsorted. An empty one has no gap to halve.
  if (stops.size() >= model::kMaxGradientStops || stops.empty()) return stops;
  std::stable_sort(stops.begin(), stops.end(),
                   [](const model::GradientStop& a, const model::GradientStop& b) { return a.position < b.position; });
  std::size_t lower = 0;
  std::uint32_t widest = 0;
  for (std::size_t i = 0; i + 1 < stops.size(); ++i) {
    const std::uint32_t gap = stops[i + 1].position - stops[i].position;
    if (gap >= widest) {
      widest = gap;
      lower = i;
    }
  }
  // Stops at 0, 40 and 100 have gaps of 40 and 60, so the new one lands at 40 + 30 = 70. It is
  // appended, so the result is no longer in position order. A lone stop gets the grey at its own
  // position.
  stops.push_back(model::GradientStop{stops[lower].position + widest / 2, model::Color::rgb(0x80, 0x80, 0x80)});
  return stops;
}

std::optional<model::LinearGradient> rebuilt_gradient(const model::LinearGradient& edited,
                                                      const std::vector<model::GradientStop>& stops) {
  // The stops come from the argument, not from `edited`; a path drops the angle and a linear
  // gradient drops the four edges.
  if (edited.kind == model::GradientKind::Path)
    return model::LinearGradient::path(stops, edited.left, edited.right, edited.top, edited.bottom);
  return model::LinearGradient::linear(edited.angle, stops);
}

}  // namespace tabloom::gui
