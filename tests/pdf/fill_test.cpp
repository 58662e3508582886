// Half-plane clipping and colours flattened on white.
#include <gtest/gtest.h>

#include <vector>

#include "pdf/fill.h"

namespace tabloom::pdf {
namespace {

// Clipping results are turned into plain float pairs and compared exactly, order included, so a
// polygon that starts at another corner fails. The colour test compares its values directly.
std::vector<std::pair<float, float>> pairs(const std::vector<PdfPoint>& points) {
  std::vector<std::pair<float, float>> out;
  for (const PdfPoint& p : points) out.emplace_back(p.x, p.y);
  return out;
}

using Pairs = std::vector<std::pair<float, float>>;

// The flag keeps points whose dot product with the normal is at least the limit (true) or at most
// the limit (false). The edge from (0,0) to (10,0) crosses x = 5 and yields (5,0). With normal
// (1,1) and limit 15, corner (10,10) sums to 20 and is replaced by (10,5) and (5,10).
TEST(ClipPolygonHalfPlane, CutsASquareInWalkOrder) {
  const std::vector<PdfPoint> square = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  EXPECT_EQ(pairs(clip_polygon_half_plane(square, {1, 0}, 5, true)), (Pairs{{5, 0}, {10, 0}, {10, 10}, {5, 10}}));
  EXPECT_EQ(pairs(clip_polygon_half_plane(square, {1, 0}, 5, false)), (Pairs{{0, 0}, {5, 0}, {5, 10}, {0, 10}}));
  EXPECT_EQ(pairs(clip_polygon_half_plane(square, {1, 0}, -1, true)), pairs(square));
  EXPECT_TRUE(clip_polygon_half_plane(square, {1, 0}, 11, true).empty());
  EXPECT_TRUE(clip_polygon_half_plane({}, {1, 0}, 0, true).empty());
  // A diagonal cut takes one corner off.
  EXPECT_EQ(pairs(clip_polygon_half_plane(square, {1, 1}, 15, false)),
            (Pairs{{0, 0}, {10, 0}, {10, 5}, {5, 10}, {0, 10}}));
}

// Points on the line are kept once, with no extra crossing point beside them.
TEST(ClipPolygonHalfPlane, BoundaryPointsAreInsideBothWays) {
  const std::vector<PdfPoint> segment = {{5, 0}, {5, 10}};
  EXPECT_EQ(clip_polygon_half_plane(segment, {1, 0}, 5, true).size(), 2u);
  EXPECT_EQ(clip_polygon_half_plane(segment, {1, 0}, 5, false).size(), 2u);
}

// Alpha 128 leaves 127 parts of white: a channel of 0 gives 255 * 127 / 255 = 127, and one of 255
// stays 255.
TEST(FlattenColorOnWhite, BlendsWithIntegerDivision) {
  const struct {
    Rgba in;
    PdfColor out;
  } cases[] = {
      {{255, 0, 0, 128}, {255, 127, 127}},
      {{12, 34, 56, 255}, {12, 34, 56}},
      {{12, 34, 56, 0}, {255, 255, 255}},
      {{0, 0, 0, 1}, {254, 254, 254}},
  };
  for (const auto& c : cases) EXPECT_EQ(flatten_color_on_white(c.in), c.out);
}

}  // namespace
}  // namespace tabloom::pdf
