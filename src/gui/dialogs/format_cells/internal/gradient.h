// The Fill tab's gradient editing without the toolkit: the fill kinds, a new
// stop in the widest gap, and the gradient rebuilt from the edited values.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "model/fill.h"

namespace tabloom::gui {

enum class FillKind : std::uint8_t { None, Solid, Linear, Path };

FillKind fill_kind(const model::Fill& fill);
// The fill after the user picks a kind: a gradient keeps its stops when it
// turns from linear into path (whose fill-to edges start at the centre) or
// back (at angle 0); a pattern turning into a gradient starts from the
// default gradient; Solid keeps a solid colour, else takes the first stop's
// colour, else the accent blue.
model::Fill fill_with_kind(const model::Fill& fill, FillKind kind);
// A grey (808080) stop halfway into the widest gap between neighbouring
// stops (the last of equally wide gaps), the stops sorted by position; at
// most 8 stops.
std::vector<model::GradientStop> with_added_stop(std::vector<model::GradientStop> stops);
// The gradient of the edited values, or none when the model refuses it.
std::optional<model::LinearGradient> rebuilt_gradient(const model::LinearGradient& edited,
                                                      const std::vector<model::GradientStop>& stops);

}  // namespace tabloom::gui
