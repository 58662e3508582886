// Brush-textured ink without a window: where the stamps of a stroke stand,
// how large they are, the quad limit and what is painted after it, and the
// checks a workbook's texture passes before its pixels are used.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "gui/objects/ink_texture.h"
#include "ink_stroke_fixture.h"
#include "gui/objects/internal/picture_cache.h"
#include "gui/objects/internal/shape_paint.h"
#include "io/image/png_encode.h"
#include "model/drawing.h"
#include "model/ink.h"
#include "model/workbook.h"
#include "view/mirror_painter.h"
#include "view/raster_painter.h"
#include "view/recording_painter.h"

namespace tabloom::gui {
namespace {

using view::PaintedShape;
using view::PointF;

const std::uint8_t kInkWhite[4] = {255, 255, 255, 255};
const view::ImageView kInkPixel{kInkWhite, 1, 1};

std::vector<const PaintedShape*> ink_meshes(const view::RecordingPainter& r) {
  std::vector<const PaintedShape*> out;
  for (const PaintedShape& s : r.shapes)
    if (s.kind == PaintedShape::Kind::Mesh) out.push_back(&s);
  return out;
}

// The centres of a mesh's quads (six vertices each: the first and third are opposite corners).
std::vector<PointF> ink_quad_centres(const PaintedShape& mesh) {
  std::vector<PointF> out;
  for (std::size_t k = 0; k + 5 < mesh.points.size(); k += 6)
    out.push_back({(mesh.points[k].x + mesh.points[k + 2].x) / 2, (mesh.points[k].y + mesh.points[k + 2].y) / 2});
  return out;
}

TEST(StampTexturedStroke, StampsStandOneStampLengthApartAndCarryOverCorners) {
  struct Case {
    const char* what;
    std::vector<PointF> points;
    float width, scale;
    std::uint32_t tw, th;
    std::vector<PointF> centres;
    PointF extent;
  };
  const std::vector<Case> cases = {
      // 2 wide: stamps 8 high; a texture twice as wide as high makes them 16 long.
      {"wide texture", {{0, 0}, {100, 0}}, 2, 1, 16, 8, {{0, 0}, {16, 0}, {32, 0}, {48, 0}, {64, 0}, {80, 0}, {96, 0}}, {16, 8}},
      // The distance left over at the corner is carried into the next segment.
      {"corner", {{0, 0}, {10, 0}, {10, 30}}, 2, 1, 8, 8, {{0, 0}, {8, 0}, {10, 6}, {10, 14}, {10, 22}, {10, 30}}, {8, 8}},
      // A point repeated is a segment of no length and is skipped.
      {"repeated point", {{0, 0}, {0, 0}, {20, 0}}, 2, 1, 8, 8, {{0, 0}, {8, 0}, {16, 0}}, {8, 8}},
      // A tall texture: stamps 8 long and 32 across; the scale doubles both.
      {"tall texture, scale 2", {{0, 0}, {40, 0}}, 1, 2, 4, 16, {{0, 0}, {8, 0}, {16, 0}, {24, 0}, {32, 0}, {40, 0}}, {8, 32}},
      // Scales are held in 0.1..10 and the long side in 512: 3 × 4 × 10 = 120 long.
      {"scale 100", {{0, 0}, {130, 0}}, 3, 100, 8, 8, {{0, 0}, {120, 0}}, {120, 120}},
      {"long side capped", {{0, 0}, {600, 0}}, 40, 10, 8, 4, {{0, 0}, {512, 0}}, {512, 256}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const PointF extent = objects::stamp_extent(c.width, c.scale, c.tw, c.th);
    EXPECT_FLOAT_EQ(extent.x, c.extent.x);
    EXPECT_FLOAT_EQ(extent.y, c.extent.y);
    view::RecordingPainter rec;
    const view::Rgba colour{200, 30, 40, 255};
    EXPECT_FALSE(objects::stamp_textured_stroke(rec, c.points, kInkPixel, c.scale, c.tw, c.th, c.width, colour));
    const std::vector<const PaintedShape*> meshes = ink_meshes(rec);
    ASSERT_EQ(meshes.size(), 1u) << "one mesh for the whole stroke";
    EXPECT_EQ(meshes[0]->color, colour);
    const std::vector<PointF> centres = ink_quad_centres(*meshes[0]);
    ASSERT_EQ(centres.size(), c.centres.size());
    for (std::size_t i = 0; i < centres.size(); ++i) {
      EXPECT_NEAR(centres[i].x, c.centres[i].x, 1e-3) << i;
      EXPECT_NEAR(centres[i].y, c.centres[i].y, 1e-3) << i;
    }
  }
}

TEST(StampTexturedStroke, EachStampTurnsAlongItsSegmentWithTheTextureCornersInOrder) {
  view::RecordingPainter rec;
  // Down the screen: the stamp's length runs down, its width across to the left.
  (void)objects::stamp_textured_stroke(rec, std::vector<PointF>{{50, 10}, {50, 11}}, kInkPixel, 1, 16, 8, 2,
                                       view::kBlack);
  const std::vector<const PaintedShape*> meshes = ink_meshes(rec);
  ASSERT_EQ(meshes.size(), 1u);
  ASSERT_EQ(meshes[0]->points.size(), 6u);
  // Corners: centre − along − across, + along − across, + along + across, then the first and third again and − along + across.
  const std::vector<PointF> want = {{54, 2}, {54, 18}, {46, 18}, {54, 2}, {46, 18}, {46, 2}};
  for (std::size_t i = 0; i < want.size(); ++i) {
    EXPECT_NEAR(meshes[0]->points[i].x, want[i].x, 1e-4) << i;
    EXPECT_NEAR(meshes[0]->points[i].y, want[i].y, 1e-4) << i;
  }
  // On a right-to-left sheet the stamps move to their mirrored places.
  view::RecordingPainter under;
  view::MirrorPainter mirror(under, 200);
  (void)objects::stamp_textured_stroke(mirror, std::vector<PointF>{{50, 10}, {50, 11}}, kInkPixel, 1, 16, 8, 2,
                                       view::kBlack);
  ASSERT_EQ(ink_meshes(under).size(), 1u);
  EXPECT_NEAR(ink_meshes(under)[0]->points[0].x, 146, 1e-4);
}

TEST(StampTexturedStroke, NothingIsStampedWithoutTwoPointsOrATextureSize) {
  view::RecordingPainter rec;
  EXPECT_FALSE(objects::stamp_textured_stroke(rec, std::vector<PointF>{{0, 0}}, kInkPixel, 1, 8, 8, 2, view::kBlack));
  EXPECT_FALSE(objects::stamp_textured_stroke(rec, std::vector<PointF>{{0, 0}, {50, 0}}, kInkPixel, 1, 0, 8, 2, view::kBlack));
  EXPECT_FALSE(objects::stamp_textured_stroke(rec, std::vector<PointF>{{0, 0}, {50, 0}}, kInkPixel, 1, 8, 0, 2, view::kBlack));
  EXPECT_TRUE(rec.shapes.empty());
}

TEST(StampTexturedStroke, ALongStrokeStopsAtTheQuadLimitAndTheInkGoesOnPlainly) {
  // Stamps 8 apart on a 200,000-long line: the 10,000th stands at 79,992,
  // and stamping stops where the next one would stand.
  const std::vector<PointF> line{{0, 5}, {200'000, 5}};
  view::RecordingPainter rec;
  const std::optional<objects::StampStop> stop =
      objects::stamp_textured_stroke(rec, line, kInkPixel, 1, 8, 8, 2, view::kBlack);
  ASSERT_TRUE(stop.has_value());
  EXPECT_NEAR(stop->at.x, 80'000, 0.5);
  EXPECT_FLOAT_EQ(stop->at.y, 5);
  EXPECT_EQ(stop->next, 1u);
  ASSERT_EQ(ink_meshes(rec).size(), 1u);
  EXPECT_EQ(ink_meshes(rec)[0]->points.size(), objects::kMaxStampQuads * 6);

  // The ink painter finishes such a stroke with a plain line from the stop.
  model::InkStyle style;
  style.texture = "t";
  const model::Shape ink = test::ink_stroke("0,5;200000,5", model::Color::rgb(10, 20, 200), style);
  std::vector<std::string> asked;
  const objects::BrushLookup brushes = [&](std::string_view id) -> std::optional<objects::BrushPixels> {
    asked.emplace_back(id);
    return objects::BrushPixels{kInkPixel, 8, 8};
  };
  const test::PaintedInk painted = test::paint_ink_stroke(ink, view::RectF{0, 0, 200'000, 10}, 1.0f, brushes);
  EXPECT_EQ(asked, std::vector<std::string>{"t"});
  ASSERT_EQ(ink_meshes(painted.recording).size(), 1u);
  EXPECT_EQ(ink_meshes(painted.recording)[0]->color, (view::Rgba{10, 20, 200, 255}));
  ASSERT_EQ(painted.lines.size(), 1u);
  // Stamps 4 × 1.89 apart (the default brush): the ten-thousandth near 75,600.
  EXPECT_NEAR(painted.lines[0].points[0].x, 75'600, 30);
  EXPECT_FLOAT_EQ(painted.lines[0].points[1].x, 200'000);
  EXPECT_EQ(painted.lines[0].color, (view::Rgba{10, 20, 200, 255}));
}

TEST(StampTexturedStroke, AStrokeWhoseTextureCannotBeUsedIsPaintedAsPlainInk) {
  model::InkStyle style;
  style.texture = "missing";
  const test::PaintedInk painted =
      test::paint_ink_stroke(test::ink_stroke("0,10;50,10;100,10", model::Color::rgb(0, 0, 0), style),
                             view::RectF{0, 0, 100, 20}, 1.0f,
                             [](std::string_view) { return std::optional<objects::BrushPixels>(); });
  EXPECT_TRUE(ink_meshes(painted.recording).empty());
  EXPECT_EQ(painted.lines.size(), 2u);
}

TEST(StampTexturedStroke, ABackEndThatCannotSampleFillsWithTheTexturesMeanColour) {
  // Half the texture opaque white, half clear: the stamps show at half strength.
  const std::uint8_t half[8] = {255, 255, 255, 255, 255, 255, 255, 0};
  view::RasterImage image(40, 20, view::kWhite);
  view::RasterPainter raster(image);
  (void)objects::stamp_textured_stroke(raster, std::vector<PointF>{{10, 10}, {11, 10}}, view::ImageView{half, 2, 1}, 1,
                                       8, 8, 2, view::Rgba{0, 0, 200, 255});
  // Off the quad's diagonal, inside one of its two triangles.
  const view::Rgba p = image.pixel(12, 8);
  EXPECT_EQ(image.pixel(20, 8), view::kWhite);
  EXPECT_NEAR(p.b, 227, 3);
  EXPECT_NEAR(p.r, 127, 3);
}

// A workbook holding one brush texture, as the texture import makes it.
struct InkTextureBook {
  std::shared_ptr<model::Workbook> workbook = std::make_shared<model::Workbook>();
  const model::InkTexture& texture() const { return workbook->ink_textures->front(); }
};

std::vector<std::uint8_t> ink_png(std::uint32_t w, std::uint32_t h) {
  std::vector<std::uint8_t> rgba(static_cast<std::size_t>(w) * h * 4, 255);
  for (std::size_t i = 0; i < rgba.size(); i += 4) rgba[i] = static_cast<std::uint8_t>(i / 4 % 2 == 0 ? 0 : 255);
  return io::encode_png_rgba(rgba, w, h).value();
}

InkTextureBook ink_book(std::vector<std::uint8_t> bytes, std::string mime, std::uint32_t w, std::uint32_t h) {
  InkTextureBook b;
  model::InkTexture t;
  t.name = "Grain";
  t.mime = std::move(mime);
  t.width = w;
  t.height = h;
  t.id = model::ink_texture_id(bytes);
  t.data = std::move(bytes);
  b.workbook->ink_textures.mut().push_back(std::move(t));
  return b;
}

TEST(BrushTextures, ASoundTextureIsCheckedAndDecodedOncePerSnapshot) {
  objects::PictureCache pictures;
  objects::BrushTextures brushes(pictures);
  const InkTextureBook book = ink_book(ink_png(6, 3), "image/png", 6, 3);
  const std::shared_ptr<const model::Workbook> snapshot = book.workbook;
  for (int frame = 0; frame < 3; ++frame) {
    pictures.begin_frame();
    const std::optional<view::ImageView> image = brushes.get(snapshot, book.texture());
    ASSERT_TRUE(image.has_value());
    EXPECT_EQ(image->width, 6);
    EXPECT_EQ(image->height, 3);
    EXPECT_EQ(image->rgba[0], 0);
    EXPECT_EQ(image->rgba[4], 255);
  }
  EXPECT_EQ(brushes.checks(), 1u);
  EXPECT_EQ(pictures.stats().decodes, 1u);
  // Another workbook with the same bytes is checked for itself and shares the pixels.
  const InkTextureBook other = ink_book(ink_png(6, 3), "image/png", 6, 3);
  ASSERT_TRUE(brushes.get(other.workbook, other.texture()).has_value());
  EXPECT_EQ(brushes.checks(), 2u);
  EXPECT_EQ(pictures.stats().decodes, 1u);
}

TEST(BrushTextures, ARecordThatFailsItsChecksIsNotUsed) {
  struct Case {
    const char* what;
    InkTextureBook book;
    objects::BrushProblem problem;
  };
  std::vector<Case> cases;
  cases.push_back({"size differs from the image", ink_book(ink_png(6, 3), "image/png", 6, 4), objects::BrushProblem::Size});
  cases.push_back({"JPEG said, PNG given", ink_book(ink_png(6, 3), "image/jpeg", 6, 3), objects::BrushProblem::Signature});
  cases.push_back({"GIF said", ink_book(ink_png(6, 3), "image/gif", 6, 3), objects::BrushProblem::Signature});
  {
    InkTextureBook wrong_id = ink_book(ink_png(6, 3), "image/png", 6, 3);
    wrong_id.workbook->ink_textures.mut().front().id[0] ^= 1;
    cases.push_back({"id not its content's", std::move(wrong_id), objects::BrushProblem::Signature});
  }
  {
    // A PNG signature with nothing readable after it.
    std::vector<std::uint8_t> bytes{0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 13};
    cases.push_back({"unreadable header", ink_book(std::move(bytes), "image/png", 6, 3), objects::BrushProblem::Format});
  }
  {
    // A header that says 6 × 3 over pixels that cannot be decoded.
    std::vector<std::uint8_t> bytes = ink_png(6, 3);
    bytes.resize(bytes.size() - 20);
    cases.push_back({"truncated pixels", ink_book(std::move(bytes), "image/png", 6, 3), objects::BrushProblem::Decode});
  }
  objects::PictureCache pictures;
  objects::BrushTextures brushes(pictures);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    objects::BrushProblem problem = objects::BrushProblem::None;
    EXPECT_FALSE(brushes.get(c.book.workbook, c.book.texture(), &problem).has_value());
    EXPECT_EQ(problem, c.problem);
    // The answer is remembered: asking again neither checks nor decodes anew.
    const std::uint64_t checks = brushes.checks(), decodes = pictures.stats().decodes;
    EXPECT_FALSE(brushes.get(c.book.workbook, c.book.texture(), &problem).has_value());
    EXPECT_EQ(brushes.checks(), checks);
    EXPECT_EQ(pictures.stats().decodes, decodes);
  }
}

}  // namespace
}  // namespace tabloom::gui
