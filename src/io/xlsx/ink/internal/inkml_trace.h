// The text of an InkML trace read into stroke points: explicit values,
// first and second differences, hexadecimal values and repeats, each channel
// scaled by its resolution.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "model/drawing.h"

namespace tabloom::io::xlsx {

// Units per centimetre of the X and Y channels, and per pressure unit of F.
struct InkmlResolutions {
  double x = 1000.0;
  double y = 1000.0;
  double f = 1.0;
};

struct InkmlTrace {
  std::vector<model::InkPoint> points;  // px
  std::vector<std::uint16_t> pressure;  // one per point with an F channel, else empty
};

// The points of a trace over the channels X, Y and, when `with_pressure`,
// F; none for any value the stroke cannot hold (a missing or extra value, a
// fraction, an overflow, a second difference without a difference before
// it, a coordinate beyond 10,000,000 px, a pressure outside 0..32767, more
// than 20,000 points). Fewer than 2 points is the caller's test.
std::optional<InkmlTrace> parse_inkml_trace(std::string_view text, bool with_pressure,
                                            const InkmlResolutions& resolutions);

}  // namespace tabloom::io::xlsx
