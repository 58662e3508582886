// Golden pictures for the view tests: a painted raster is written into the
// build folder (tests/view/pictures/NAME.png) for a person to look at, and
// compared with tests/view/golden/NAME.png within a tolerance. With
// YXO_UPDATE_GOLDEN=1 in the environment the golden file is written instead.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "view/raster_painter.h"

namespace tabloom::view::testing {

// The picture's PNG file in the build folder, or an empty path on failure.
std::string write_picture(const std::string& name, const RasterImage& image);
std::optional<RasterImage> read_png(const std::string& path);

// Passes when the golden picture exists, has the same size, and at most
// `max_pixels` pixels differ by more than `tolerance` in some channel.
::testing::AssertionResult matches_golden(const std::string& name, const RasterImage& image, int tolerance = 8,
                                          std::size_t max_pixels = 0);

}  // namespace tabloom::view::testing
