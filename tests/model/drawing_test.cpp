// Drawing records: anchors, hyperlinks, pictures, shapes, shape formats, ink
// brushes and slicers (keys written, defaults of missing keys, reader
// errors, floats that always read back), the hidden flag of every kind of
// object, ink stroke keys and stroke points.
#include "model/drawing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "core/json.h"
#include "model/chart.h"
#include "style_test_util.h"

namespace tabloom::model {
namespace drawing_test {
namespace {

using core::CellRef;
using style_testing::read_ok;
using style_testing::text_error;
using style_testing::to_json;

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// Returns the top-level keys in the order of the text, so callers can check the order of writing
// as well as the set. Text that does not parse fails the test and gives an empty list.
std::vector<std::string> keys_of(const std::string& json) {
  auto v = core::json::parse(json);
  EXPECT_TRUE(v.ok());
  std::vector<std::string> out;
  // The expectation above does not end the function, so the result is tested again before it is
  // dereferenced.
  if (v.ok() && v->is_object())
    for (const auto& m : v->members()) out.push_back(m.first);
  return out;
}

// Leaves out `mode` and writes the floats as integers, so each record read with it also relies on
// the default mode and on integers being accepted for floats.
constexpr char kAnchorJson[] = R"({"cell":{"row":1,"col":2},"dx":0,"dy":0,"width":480,"height":288})";

// ---- Anchor ----

TEST(AnchorJson, ReadsObjectAndArrayForms) {
  Anchor a = read_ok<Anchor>(kAnchorJson, &Anchor::read_json);
  EXPECT_EQ(a.cell, (CellRef{1, 2}));
  EXPECT_EQ(a.width, 480.0f);
  EXPECT_EQ(a.mode, AnchorMode::MoveAndSize);

  Anchor b = read_ok<Anchor>(R"([{"row":0,"col":0},3.5,-0.0,-10,50,"Absolute"])", &Anchor::read_json);
  EXPECT_EQ(b.dx, 3.5f);
  // A plain comparison cannot tell -0.0 from 0.0, so the sign bit is checked.
  EXPECT_TRUE(std::signbit(b.dy));
  // A negative width is kept as read; the reader sets no lower bound.
  EXPECT_EQ(b.width, -10.0f);
  EXPECT_EQ(b.mode, AnchorMode::Absolute);
  // `mode` comes last and has a default, so an array of five elements is complete. The cell may
  // itself be an array.
  EXPECT_EQ(read_ok<Anchor>(R"([[0,0],0,0,100,50])", &Anchor::read_json).mode, AnchorMode::MoveAndSize);
}

TEST(AnchorJson, WritesSixKeysAndReadsBack) {
  Anchor a{CellRef{3, 4}, 1.5f, -0.0f, 100.0f, 0.1f, AnchorMode::MoveOnly};
  const std::string json = to_json(a);
  // 0.1f is written as 0.1, the short text that reads back to the same float, and not with the
  // digits of its double value. The sign of -0.0 is written too.
  EXPECT_EQ(json,
            R"({"cell":{"row":3,"col":4},"dx":1.5,"dy":-0.0,"width":100.0,"height":0.1,"mode":"MoveOnly"})");
  Anchor back = read_ok<Anchor>(json, &Anchor::read_json);
  EXPECT_EQ(back, a);
  EXPECT_TRUE(std::signbit(back.dy));
}

TEST(AnchorJson, ReaderErrors) {
  // With several fields absent, the error names the first in field order: an object with just
  // `width` complains about `cell`. Mode names are matched by exact case. Row indexes stop at
  // 1048575, so 1048576 is refused here and not clamped.
  struct Case {
    const char* json;
    const char* error;
  } cases[] = {
      {R"({"cell":[1,2],"dx":0,"dy":0,"width":4})", "missing field `height`"},
      {R"({"width":4})", "missing field `cell`"},
      {R"({"cell":[1,2],"dx":0,"dy":0,"width":4,"height":4,"mode":"absolute"})",
       "unknown variant `absolute`, expected one of `MoveAndSize`, `MoveOnly`, `Absolute`"},
      {R"({"cell":[1,2],"dx":0,"dy":0,"width":4,"height":4,"mode":"moveOnly"})",
       "unknown variant `moveOnly`, expected one of `MoveAndSize`, `MoveOnly`, `Absolute`"},
      {R"([[0,0],0,0,100])", "invalid length 4, expected struct Anchor with 6 elements"},
      {R"([[0,0],0,0,100,50,"MoveOnly",1])", "trailing characters"},
      {R"({"cell":[1,2],"dx":"3","dy":0,"width":4,"height":4})", "invalid type: string \"3\", expected f32"},
      {R"({"cell":[1,2],"dx":null,"dy":0,"width":4,"height":4})", "invalid type: null, expected f32"},
      {R"({"cell":[1,2],"cell":[1,2],"dx":0,"dy":0,"width":4,"height":4})", "duplicate field `cell`"},
      {R"("A1")", "invalid type: string \"A1\", expected struct Anchor"},
      {R"({"cell":[1048576,0],"dx":0,"dy":0,"width":4,"height":4})",
       "invalid value: integer `1048576`, expected a row index below 1048576"},
  };
  for (const Case& c : cases) EXPECT_EQ(text_error<Anchor>(c.json, &Anchor::read_json), c.error) << c.json;
}

TEST(AnchorJson, FloatsBeyondThe32BitRangeAreHeldAtTheLargest) {
  // 1e300 is a valid double but too large for a float. Plain narrowing could not keep it finite,
  // and an infinity cannot be written back as a JSON number, so the value is held at the float
  // limit with its sign.
  Anchor a =
      read_ok<Anchor>(R"({"cell":[0,0],"dx":1e300,"dy":-1e300,"width":0,"height":0})", &Anchor::read_json);
  EXPECT_EQ(a.dx, std::numeric_limits<float>::max());
  EXPECT_EQ(a.dy, -std::numeric_limits<float>::max());
}

// ---- DrawingHyperlink ----

TEST(DrawingHyperlinkJson, KeysDefaultsAndShortArrays) {
  DrawingHyperlink link;
  // Absent target, tooltip and action are written as null, but an absent `internal_sheet` leaves
  // no key at all. The key appears only once the field is set.
  EXPECT_EQ(to_json(link), R"({"target":null,"external":false,"tooltip":null,"action":null})");
  link.internal_sheet = "Data";
  EXPECT_EQ(keys_of(to_json(link)),
            (std::vector<std::string>{"target", "external", "internal_sheet", "tooltip", "action"}));

  // No key is required, so an empty object gives the default link.
  EXPECT_EQ(read_ok<DrawingHyperlink>("{}", &DrawingHyperlink::read_json), DrawingHyperlink{});
  DrawingHyperlink one = read_ok<DrawingHyperlink>(R"(["#Data!A1"])", &DrawingHyperlink::read_json);
  EXPECT_EQ(one.target, "#Data!A1");
  EXPECT_FALSE(one.external);
  // A short array fills its missing tail with defaults, but an array with no elements is refused,
  // although an empty object is accepted.
  EXPECT_EQ(text_error<DrawingHyperlink>("[]", &DrawingHyperlink::read_json),
            "invalid length 0, expected struct DrawingHyperlink with 5 elements");

  // Quotes and a newline are included so that string escaping is part of the round trip.
  DrawingHyperlink full{"https://x.test/a?b=\"c\"", true, "Other", "tip\nline", "act"};
  EXPECT_EQ(read_ok<DrawingHyperlink>(to_json(full), &DrawingHyperlink::read_json), full);
}

// ---- Image ----

Image sample_image() {
  Image img;
  img.id = 4;
  img.anchor = Anchor{CellRef{1, 1}, 2.0f, 3.0f, 64.0f, 48.0f, AnchorMode::MoveAndSize};
  img.data = make_shared_bytes({0x89, 0x50, 0x4E, 0x47});
  img.mime = "image/png";
  img.alt = "Logo";
  return img;
}

TEST(ImageJson, KeysAndRoundTrip) {
  Image img = sample_image();
  std::string json = to_json(img);
  EXPECT_EQ(keys_of(json), (std::vector<std::string>{"id", "anchor", "data", "mime", "alt"}));
  // The bytes are stored as base64 text: the four bytes of the sample become "iVBORw==", with two
  // padding characters.
  EXPECT_NE(json.find(R"("data":"iVBORw==")"), std::string::npos);
  EXPECT_EQ(read_ok<Image>(json, &Image::read_json), img);

  img.hyperlink = DrawingHyperlink{"https://example.test", true, std::nullopt, std::nullopt, std::nullopt};
  json = to_json(img);
  // The hyperlink adds a sixth key when set; without one there is no key, not even a null.
  EXPECT_EQ(keys_of(json).size(), 6u);
  EXPECT_EQ(read_ok<Image>(json, &Image::read_json), img);
}

TEST(ImageJson, ReaderCases) {
  const std::string anchor = kAnchorJson;
  // Two leniencies in one record. The JSON escape puts a line break inside the base64 padding, and
  // it is skipped: "QQ==" decodes to the single byte 0x41. A null hyperlink reads as absent.
  Image nulled = read_ok<Image>(
      R"({"id":1,"anchor":)" + anchor + R"(,"data":"QQ=\n=","mime":"image/png","alt":"","hyperlink":null})",
      &Image::read_json);
  EXPECT_FALSE(nulled.hyperlink.has_value());
  EXPECT_EQ(std::vector<std::uint8_t>(nulled.bytes().begin(), nulled.bytes().end()),
            std::vector<std::uint8_t>{0x41});

  // `alt` is required even when empty. Characters outside the base64 alphabet are refused, unlike
  // the line break above.
  struct Case {
    std::string json;
    const char* error;
  } cases[] = {
      {R"({"id":1,"anchor":)" + anchor + R"(,"data":"","mime":"image/png"})", "missing field `alt`"},
      {R"({"id":1,"anchor":)" + anchor + R"(,"data":"QQ*=","mime":"image/png","alt":""})", "invalid base64"},
      {R"({"id":-1,"anchor":)" + anchor + R"(,"data":"","mime":"","alt":""})",
       "invalid value: integer `-1`, expected u32"},
      {R"([1,)" + anchor + R"(,"","image/png"])", "invalid length 4, expected struct Image with 6 elements"},
  };
  for (const Case& c : cases) EXPECT_EQ(text_error<Image>(c.json, &Image::read_json), c.error) << c.json;
  // Only the hyperlink may be left off the end of the array, so five elements are the fewest that
  // read.
  EXPECT_TRUE(read_ok<Image>("[1," + anchor + R"(,"","image/png","alt"])", &Image::read_json).alt == "alt");
}

TEST(ImageJson, CopiesShareThePictureBytes) {
  Image img = sample_image();
  std::vector<Image> sheet_images{img};
  std::vector<Image> copy = sheet_images;
  // Copying a record copies the pointer to the bytes, not the bytes, so both copies see the same
  // buffer. Replacing the pointer, as done below for `other`, changes one record; writing through
  // it would change them all.
  EXPECT_EQ(copy[0].data.get(), img.data.get());
  Image other = img;
  other.data = make_shared_bytes({0x89, 0x50, 0x4E, 0x47});
  EXPECT_EQ(other, img);  // compared by content
  other.data = make_shared_bytes({0x89});
  EXPECT_NE(other, img);
}

// ---- ShapeFormat, InkStyle, Shape ----

TEST(ShapeFormatJson, DefaultsOutlineAndErrors) {
  ShapeFormat def;
  EXPECT_EQ(to_json(def),
            R"({"no_line":false,"font_size":null,"bold":false,"italic":false,"font":null,"text_color":null,)"
            R"("text_outline":null,"align":null,"anchor":null,"rtl":false})");
  EXPECT_EQ(read_ok<ShapeFormat>("{}", &ShapeFormat::read_json), def);
  // An empty array is accepted here and gives the defaults, whereas DrawingHyperlink refuses one.
  EXPECT_EQ(read_ok<ShapeFormat>("[]", &ShapeFormat::read_json), def);

  ShapeFormat f = def;
  // The outline is a pair of colour and width, written as a two-element array. Pure red packs to
  // 255*65536 = 16711680, the number expected in the text.
  f.text_outline = std::pair{Color::rgb(255, 0, 0), 1.5f};
  f.align = ShapeTextAlign::Center;
  f.anchor = ShapeTextAnchor::Bottom;
  f.font_size = 11.0f;
  f.font = "Calibri";
  f.text_color = Color::theme(1, -250);
  std::string json = to_json(f);
  EXPECT_NE(json.find(R"("text_outline":[{"Rgb":16711680},1.5])"), std::string::npos);
  EXPECT_EQ(read_ok<ShapeFormat>(json, &ShapeFormat::read_json), f);
  // Elements are assigned by position, `no_line` then `font_size`, and the missing rest takes its
  // defaults.
  ShapeFormat leading = read_ok<ShapeFormat>("[true,12]", &ShapeFormat::read_json);
  EXPECT_TRUE(leading.no_line);
  EXPECT_EQ(leading.font_size, 12.0f);

  // Once present, the pair must be complete; a colour without a width is not given a default
  // width.
  EXPECT_EQ(text_error<ShapeFormat>(R"({"text_outline":[{"Rgb":1}]})", &ShapeFormat::read_json),
            "invalid length 1, expected an array of length 2");
  EXPECT_EQ(text_error<ShapeFormat>(R"({"align":"left"})", &ShapeFormat::read_json),
            "unknown variant `left`, expected one of `Left`, `Center`, `Right`");
  // A missing flag takes its default, but an explicit null is refused. Null stands for absence
  // only in the optional fields.
  EXPECT_EQ(text_error<ShapeFormat>(R"({"bold":null})", &ShapeFormat::read_json),
            "invalid type: null, expected a boolean");
}

TEST(InkStyleJson, DefaultBrushKeysAndReading) {
  // Every key is written except `texture`, which appears only when set. That makes nine keys here
  // and ten for the full brush below.
  InkStyle def;
  EXPECT_EQ(to_json(def),
            R"({"tool":"pen","width_cm":0.05,"height_cm":0.05,"effect":null,"anchor":[0.0,0.0],"scale":1.0,)"
            R"("pressure":[],"order":0,"key":null})");
  EXPECT_EQ(read_ok<InkStyle>("{}", &InkStyle::read_json), def);
  // Keys that are missing keep the values of the default brush; naming a tool does not bring in
  // other sizes for it.
  InkStyle pencil = read_ok<InkStyle>(R"({"tool":"pencil"})", &InkStyle::read_json);
  InkStyle expected = def;
  expected.tool = InkTool::Pencil;
  EXPECT_EQ(pencil, expected);

  InkStyle full;
  full.tool = InkTool::FountainPen;
  full.effect = InkEffect::RoseGold;
  full.anchor = {2.5f, -1.0f};
  full.scale = 0.5f;
  full.texture = std::string(64, 'a');
  // Pressure is a list of 16-bit values, so this covers both ends of the range. 65536 is refused
  // below and not wrapped to 0.
  full.pressure = {0, 32767, 65535};
  full.order = 7;
  full.key = "{ee4e13e9-b4b3-4942-98ae-6a172679e481}";
  std::string json = to_json(full);
  EXPECT_NE(json.find(R"("tool":"fountainPen")"), std::string::npos);
  EXPECT_NE(json.find(R"("effect":"roseGold")"), std::string::npos);
  EXPECT_EQ(keys_of(json).size(), 10u);
  EXPECT_EQ(read_ok<InkStyle>(json, &InkStyle::read_json), full);

  // Tool and effect names are written in camel case and matched exactly, so "Pen" is unknown.
  // Integer fields refuse even a whole number when it is written with a decimal point.
  struct Case {
    const char* json;
    const char* error;
  } cases[] = {
      {R"({"anchor":[1]})", "invalid length 1, expected an array of length 2"},
      {R"({"pressure":[65536]})", "invalid value: integer `65536`, expected u16"},
      {R"({"tool":"Pen"})",
       "unknown variant `Pen`, expected one of `pen`, `pencil`, `highlighter`, `fountainPen`, `brushPen`"},
      {R"({"effect":"gilt"})",
       "unknown variant `gilt`, expected one of `rainbow`, `galaxy`, `lava`, `ocean`, `roseGold`, `gold`, "
       "`silver`, `bronze`"},
      {R"({"order":1.0})", "invalid type: floating point `1.0`, expected u32"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(text_error<InkStyle>(c.json, &InkStyle::read_json), c.error) << c.json;
}

TEST(InkStyleJson, DrawnWidthIsBounded) {
  // The width in pixels is held between 0.1 and 10000, so zero, negative and infinite widths still
  // give something that can be drawn. NaN compares false with both bounds and needs its own
  // outcome, the lower one. The field itself keeps the value it was given.
  struct Case {
    float width_cm;
    double px;
  } cases[] = {{0.05f, 0.05f * kPixelsPerCm},
               {0.0f, 0.1},
               {-3.0f, 0.1},
               {1e6f, 10'000.0},
               {kNaN, 0.1},
               {kInf, 10'000.0}};
  for (const Case& c : cases) {
    InkStyle ink;
    ink.width_cm = c.width_cm;
    EXPECT_DOUBLE_EQ(ink.stroke_width_px(), c.px) << c.width_cm;
  }
}

TEST(InkStyleJson, TextureScaleIsBounded) {
  // The scale is held between 0.1 and 10. Unlike the stroke width, NaN does not fall to the lower
  // bound but gives the neutral scale 1.
  struct Case {
    float scale;
    float used;
  } cases[] = {{1.0f, 1.0f},   {0.5f, 0.5f}, {0.0f, 0.1f}, {-2.0f, 0.1f},
               {50.0f, 10.0f}, {kNaN, 1.0f}, {-kInf, 0.1f}};
  for (const Case& c : cases) {
    InkStyle ink;
    ink.scale = c.scale;
    EXPECT_EQ(ink.texture_scale(), c.used) << c.scale;
  }
}

// An ink shape keeps its stroke in `text`, in the form parse_ink_points reads. The two points, (0,
// 12.5) and (3.5, 0), span exactly the 3.5 by 12.5 size of the anchor. Several tests start from
// this record and change parts of it.
Shape sample_shape() {
  Shape sh;
  sh.id = 9;
  sh.kind = ShapeKind::Ink;
  sh.anchor = Anchor{CellRef{2, 2}, 0.0f, 0.0f, 3.5f, 12.5f, AnchorMode::MoveAndSize};
  sh.fill = Color::rgb(3, 0, 0);
  sh.line = Color::rgb(0, 0, 255);
  sh.text = "0.0,12.5;3.5,0.0";
  sh.ink = InkStyle{};
  return sh;
}

TEST(ShapeJson, KeysAndRoundTrip) {
  Shape sh = sample_shape();
  std::string json = to_json(sh);
  // An absent name, text link or ink is written as null, so ten keys appear even for a sparse
  // shape. Only the hyperlink is left out when absent, and it makes the eleventh key below.
  EXPECT_EQ(keys_of(json), (std::vector<std::string>{"id", "name", "text_link", "kind", "anchor", "fill",
                                                     "line", "text", "format", "ink"}));
  EXPECT_EQ(read_ok<Shape>(json, &Shape::read_json), sh);
  sh.name = "Box 1";
  sh.text_link = "$A$1";
  sh.kind = ShapeKind::TextBox;
  sh.ink.reset();
  sh.hyperlink = DrawingHyperlink{"#Sheet2!B4", false, "Sheet2", "go", std::nullopt};
  json = to_json(sh);
  EXPECT_EQ(keys_of(json).size(), 11u);
  EXPECT_NE(json.find(R"("ink":null)"), std::string::npos);
  EXPECT_EQ(read_ok<Shape>(json, &Shape::read_json), sh);
}

TEST(ShapeJson, ReaderCases) {
  const std::string anchor = kAnchorJson;
  // Left open on purpose: each use appends the remaining keys and the closing brace.
  const std::string head = R"({"id":1,"kind":"Ellipse","anchor":)" + anchor;
  Shape minimal = read_ok<Shape>(head + R"(,"fill":"Auto","line":"Auto","text":""})", &Shape::read_json);
  EXPECT_EQ(minimal.format, ShapeFormat{});
  // Format, name, text link, ink and hyperlink may all be missing from the object.
  EXPECT_FALSE(minimal.name || minimal.text_link || minimal.ink || minimal.hyperlink);
  // Eight elements are enough, since format, ink and hyperlink follow the last required field,
  // `text`.
  Shape from_array =
      read_ok<Shape>(R"([1,null,null,"Arrow",)" + anchor + R"(,"Auto","Auto","t"])", &Shape::read_json);
  EXPECT_EQ(from_array.kind, ShapeKind::Arrow);

  // The length in an error is the place of the first required element that is missing. For [1]
  // that is 3, not 1, because the optional name and text link are passed over before `kind` is
  // found missing; for [] it is 0. The unknown kind is reported although the anchor is missing
  // too, since a bad value stops the reading at once.
  struct Case {
    std::string json;
    const char* error;
  } cases[] = {
      {head + R"(,"line":"Auto","text":""})", "missing field `fill`"},
      {R"([])", "invalid length 0, expected struct Shape with 11 elements"},
      {R"([1])", "invalid length 3, expected struct Shape with 11 elements"},
      {R"([1,"n","l"])", "invalid length 3, expected struct Shape with 11 elements"},
      {R"([1,"n","l","Line",)" + anchor + "]", "invalid length 5, expected struct Shape with 11 elements"},
      {R"({"id":1,"kind":"rectangle"})",
       "unknown variant `rectangle`, expected one of `Rectangle`, `RoundedRectangle`, `Ellipse`, `Triangle`, "
       "`Line`, `Arrow`, `TextBox`, `Icon`, `Ink`"},
      {head + R"(,"fill":"Auto","line":"Auto","text":"","format":{"rtl":1}})",
       "invalid type: integer `1`, expected a boolean"},
      {head + R"(,"fill":"Auto","line":"Auto","text":"","id":2})", "duplicate field `id`"},
  };
  for (const Case& c : cases) EXPECT_EQ(text_error<Shape>(c.json, &Shape::read_json), c.error) << c.json;
}

TEST(ShapeJson, UnknownKeysWithDeepValuesAreSkipped) {
  // 5000 levels are far beyond the depth at which a shape's own values are refused, so skipping an
  // unknown value must neither count towards that limit nor use one stack frame per level.
  std::string deep(5000, '[');
  deep += std::string(5000, ']');
  // "Format" with a capital is an unknown key, not the format of the shape, which is why the
  // format is still the default at the end.
  const std::string json = R"({"note":)" + deep + R"(,"id":1,"kind":"Icon","anchor":)" +
                           std::string(kAnchorJson) +
                           R"(,"fill":"Auto","line":"Auto","text":"star","Format":{"x":)" + deep + "}}";
  // Text source only: an in-memory tree of that depth cannot be built.
  core::Result<Shape> sh = core::json::read_document(json, &Shape::read_json);
  ASSERT_TRUE(sh.ok()) << sh.error();
  EXPECT_EQ(sh->text, "star");
  EXPECT_EQ(sh->format, ShapeFormat{});
}

// Reads a shape whose deepest value is four levels down (shape, format,
// outline pair, colour) from inside `open` arrays.
std::string shape_read_at_depth(int open) {
  // The second outline element is a plain number; the colour object is what makes the fourth
  // level.
  const std::string shape =
      R"({"id":1,"kind":"Ellipse","anchor":)" + std::string(kAnchorJson) +
      R"(,"fill":"Auto","line":"Auto","text":"","format":{"text_outline":[{"Rgb":1},2]}})";
  const std::string text = std::string(open, '[') + shape + std::string(open, ']');
  core::json::TextSource src(text);
  // Opens the arrays by hand and then reads the shape from the same source, so the depth already
  // reached counts against it. The arrays are not closed again, as only the result of the shape
  // matters.
  for (int i = 0; i < open; ++i) {
    if (!src.begin_array().ok() || !*src.next_element()) return "setup failed";
  }
  core::Result<Shape> r = Shape::read_json(src);
  if (r.ok()) return "ok";
  // Cuts off the position, which varies with the number of brackets. When there is no such suffix,
  // find() gives npos and the whole message is kept.
  return r.error().substr(0, r.error().find(" at line"));
}

TEST(ShapeJson, NestingPastTheLimitIsRefused) {
  // 123 arrays and the four levels of the shape make 127, the deepest nesting that reads. One more
  // array makes 128 and is refused.
  EXPECT_EQ(shape_read_at_depth(123), "ok");
  EXPECT_EQ(shape_read_at_depth(124), "recursion limit exceeded");
}

// ---- Slicer ----

TEST(SlicerJson, KeysAndReading) {
  Slicer sl;
  sl.id = 12;
  sl.table = "Sales";
  sl.column = "Region";
  sl.caption = "Region";
  sl.anchor = Anchor{CellRef{0, 5}, 0.0f, 0.0f, 144.0f, 200.0f, AnchorMode::Absolute};
  std::string json = to_json(sl);
  EXPECT_EQ(keys_of(json),
            (std::vector<std::string>{"id", "table", "column", "caption", "anchor", "selected", "columns"}));
  // No selection is written as null, so the key is present either way.
  EXPECT_NE(json.find(R"("selected":null)"), std::string::npos);
  EXPECT_EQ(read_ok<Slicer>(json, &Slicer::read_json), sl);
  // An empty string is a selectable item of its own, and a list holding it must not read back as
  // no selection.
  sl.selected = std::vector<std::string>{"East", ""};
  sl.columns = 3;
  EXPECT_EQ(read_ok<Slicer>(to_json(sl), &Slicer::read_json), sl);

  const std::string anchor = kAnchorJson;
  Slicer no_selection = read_ok<Slicer>(
      R"({"id":1,"table":"T","column":"C","caption":"C","anchor":)" + anchor + R"(,"columns":1})",
      &Slicer::read_json);
  // A missing `selected` key means the same as null.
  EXPECT_FALSE(no_selection.selected.has_value());
  // `columns` has no default and comes last, so a complete array needs all seven elements.
  EXPECT_EQ(text_error<Slicer>(R"([1,"T","C","C",)" + anchor + ",null]", &Slicer::read_json),
            "invalid length 6, expected struct Slicer with 7 elements");
  // The optional `selected` is not passed over when the array ends before it: the length reported
  // is 5, whereas a short Shape array counts its optional places.
  EXPECT_EQ(text_error<Slicer>(R"([1,"T","C","C",)" + anchor + "]", &Slicer::read_json),
            "invalid length 5, expected struct Slicer with 7 elements");
  Slicer zero_columns = read_ok<Slicer>(R"([1,"T","C","C",)" + anchor + ",null,0]", &Slicer::read_json);
  EXPECT_EQ(zero_columns.columns, 0u);  // kept as read
  // The stored zero is left alone so that the record writes back unchanged, and button_columns()
  // raises it to 1 for layout. Code that divides by the number of columns should use the method
  // and not the field.
  EXPECT_EQ(zero_columns.button_columns(), 1u);
  EXPECT_EQ(sl.button_columns(), 3u);
  EXPECT_EQ(text_error<Slicer>(R"({"id":1,"table":"T","column":"C","caption":"C","anchor":)" + anchor + "}",
                               &Slicer::read_json),
            "missing field `columns`");
}

// ---- the hidden flag ----

// The record's JSON with and without `hidden`: the key is written only when
// true, read back, and is no element of the array form, whose length errors
// stay as they were.
template <class T>
void expect_hidden_round_trip(T record, const std::string& array_without_last, const std::string& length_error) {
  // Both states are set explicitly, so the result does not depend on the record passed in.
  // `array_without_last` must be an array too short for the type, and `length_error` the message
  // it gives.
  record.hidden = false;
  const std::string shown = to_json(record);
  EXPECT_EQ(shown.find("\"hidden\""), std::string::npos) << shown;
  record.hidden = true;
  const std::string hidden = to_json(record);
  // `hidden` is written as the last key, after the optional ones.
  ASSERT_TRUE(hidden.ends_with(R"(,"hidden":true})")) << hidden;
  const T back = read_ok<T>(hidden, &T::read_json);
  EXPECT_TRUE(back.hidden);
  EXPECT_TRUE(back == record);
  record.hidden = false;
  EXPECT_FALSE(back == record) << "the flag takes part in equality";
  EXPECT_FALSE(read_ok<T>(shown, &T::read_json).hidden);
  // The same object written with the key between others reads the same.
  std::string moved = shown;
  // Position 1 is just behind the opening brace, so the flag now comes before all other keys.
  moved.insert(1, R"("hidden":true,)");
  EXPECT_TRUE(read_ok<T>(moved, &T::read_json).hidden);
  std::string wrong = shown;
  wrong.insert(1, R"("hidden":1,)");
  EXPECT_EQ(text_error<T>(wrong, &T::read_json), "invalid type: integer `1`, expected a boolean");
  std::string twice = hidden;
  // The text already ends with the flag, so this makes two. The second is refused even though the
  // values differ, and does not override the first.
  twice.insert(1, R"("hidden":false,)");
  EXPECT_EQ(text_error<T>(twice, &T::read_json), "duplicate field `hidden`");
  EXPECT_EQ(text_error<T>(array_without_last, &T::read_json), length_error);
}

TEST(HiddenJson, EveryKindOfObjectKeepsTheFlagOutsideItsArrayForm) {
  const std::string anchor = kAnchorJson;
  {
    SCOPED_TRACE("image");
    // The array here and in the next blocks stops before a required field, and the expected total,
    // 6 for an image, does not count the flag.
    expect_hidden_round_trip(sample_image(), "[1," + anchor + R"(,"","image/png"])",
                             "invalid length 4, expected struct Image with 6 elements");
    // Seven elements are one too many: the flag has no place in the array.
    EXPECT_EQ(text_error<Image>("[1," + anchor + R"(,"","image/png","",null,true])", &Image::read_json),
              "trailing characters");
  }
  {
    SCOPED_TRACE("shape");
    expect_hidden_round_trip(sample_shape(), "[1]", "invalid length 3, expected struct Shape with 11 elements");
  }
  {
    SCOPED_TRACE("slicer");
    Slicer sl;
    sl.id = 3;
    sl.caption = "Region";
    expect_hidden_round_trip(sl, R"([1,"T","C","C",)" + anchor + "]",
                             "invalid length 5, expected struct Slicer with 7 elements");
  }
  {
    SCOPED_TRACE("chart");
    // A chart is declared in another header but follows the same rule, so it goes through the same
    // check.
    Chart chart;
    chart.id = 9;
    chart.title = "Sales";
    expect_hidden_round_trip(chart, R"([1,"ColumnClustered",)" + anchor + "]",
                             "invalid length 3, expected struct Chart with 22 elements");
  }
}

// ---- floats that cannot be written as numbers ----

TEST(DrawingJson, NonFiniteFloatsAlwaysReadBack) {
  for (float bad : {kNaN, kInf, -kInf}) {
    SCOPED_TRACE(bad);
    Shape sh = sample_shape();
    // Puts the bad value in all four floats of the anchor; the lines below do the same for the
    // optional font size, the outline width and the brush.
    sh.anchor = Anchor{CellRef{0, 0}, bad, bad, bad, bad, AnchorMode::MoveAndSize};
    sh.format.font_size = bad;
    sh.format.text_outline = std::pair{Color::automatic(), bad};
    sh.ink->width_cm = sh.ink->height_cm = sh.ink->scale = bad;
    sh.ink->anchor = {bad, bad};
    Shape back = read_ok<Shape>(to_json(sh), &Shape::read_json);
    // What a required float reads back as: 0 for NaN, otherwise the largest finite float with the
    // sign of the infinity. The result cannot be compared with `sh` itself, because the values
    // have changed.
    const float held = std::isnan(bad) ? 0.0f : std::copysign(std::numeric_limits<float>::max(), bad);
    EXPECT_EQ(back.anchor.dx, held);
    EXPECT_EQ(back.anchor.height, held);
    EXPECT_FALSE(back.format.font_size.has_value());  // an optional float reads back absent
    EXPECT_EQ(back.format.text_outline->second, held);
    EXPECT_EQ(back.ink->width_cm, held);
    EXPECT_EQ(back.ink->anchor.second, held);
    // Written again, the record is stable.
    EXPECT_EQ(to_json(back), to_json(read_ok<Shape>(to_json(back), &Shape::read_json)));
  }
}

// ---- ink stroke keys ----

TEST(InkKeys, KeysFromTheCounterAreFixedAndWellFormed) {
  // The key depends on the counter alone, so fixed texts can be expected. A change to the
  // derivation would give different keys for the same counter.
  EXPECT_EQ(ink_guid_from_counter(0), "{ee4e13e9-b4b3-4942-98ae-6a172679e481}");
  EXPECT_EQ(ink_guid_from_counter(1), "{67409507-f6df-4065-bb9c-4084ea4bbd27}");
  // Includes the largest 64-bit counter as well as small ones.
  for (std::uint64_t n : {0ull, 1ull, 2ull, 1000ull, ~0ull}) {
    std::string key = ink_guid_from_counter(n);
    ASSERT_EQ(key.size(), 38u);
    // With the brace at index 0, index 15 is the first digit of the third group, the version, and
    // index 20 the first of the fourth, the variant. A version 4 GUID has '4' there and one of 8,
    // 9, a or b.
    EXPECT_EQ(key[15], '4');
    EXPECT_NE(std::string("89ab").find(key[20]), std::string::npos) << key;
    // Generated keys are already in the normal form, so parsing returns them unchanged.
    EXPECT_EQ(parse_braced_guid(key), key);
  }
}

TEST(InkKeys, NewKeysDifferAndSkipUsedOnes) {
  std::set<std::string> seen;
  // insert() reports false for a key that is already in the set, so a single repeat fails.
  for (int i = 0; i < 100; ++i) EXPECT_TRUE(seen.insert(ink_guid_or_new()).second);
  std::string refused;
  // The predicate says whether a key is in use. It claims the first candidate and frees the next,
  // which forces a second attempt; the key returned must then be another one.
  std::string unused = ink_guid_unused([&](std::string_view k) {
    if (!refused.empty()) return false;
    refused = std::string(k);
    return true;
  });
  EXPECT_NE(unused, refused);
  // Neither the refused candidate nor the accepted one may repeat a key handed out earlier.
  EXPECT_EQ(seen.count(unused) + seen.count(refused), 0u);
}

TEST(InkKeys, ParseBracedGuid) {
  // Surrounding blanks are trimmed and upper case is lowered, so equal keys compare equal as
  // strings. Braces, the places of the hyphens, the hex digits and the length must be exact. The
  // all-zero GUID is well formed and accepted.
  struct Case {
    const char* text;
    const char* result;  // nullptr: refused
  } cases[] = {
      {"  {EE4E13E9-B4B3-4942-98AE-6A172679E481}\t", "{ee4e13e9-b4b3-4942-98ae-6a172679e481}"},
      {"{00000000-0000-0000-0000-000000000000}", "{00000000-0000-0000-0000-000000000000}"},
      {"ee4e13e9-b4b3-4942-98ae-6a172679e481", nullptr},
      {"{ee4e13e9b-4b3-4942-98ae-6a172679e481}", nullptr},
      {"{ee4e13e9-b4b3-4942-98ae-6a172679e48g}", nullptr},
      {"{ee4e13e9-b4b3-4942-98ae-6a172679e4811}", nullptr},
      {"(ee4e13e9-b4b3-4942-98ae-6a172679e481)", nullptr},
      {"", nullptr},
  };
  for (const Case& c : cases) {
    std::optional<std::string> got = parse_braced_guid(c.text);
    if (c.result) {
      EXPECT_EQ(got, std::string(c.result)) << c.text;
    } else {
      EXPECT_FALSE(got.has_value()) << c.text;
    }
  }
}

// ---- stroke points ----

TEST(InkPoints, FormatAndParse) {
  // Coordinates are written with one decimal: 1234567.89 becomes 1234567.9, and -0.01 rounds to
  // zero and loses its sign, giving 0.0 and not -0.0. The text is therefore lossy, and the parsing
  // below starts from values that one decimal can hold.
  std::vector<InkPoint> pts{{0.0, 12.5}, {3.5, 0.0}, {-0.01, 1234567.89}};
  EXPECT_EQ(format_ink_points(pts), "0.0,12.5;3.5,0.0;0.0,1234567.9");
  auto back = parse_ink_points("0.0,12.5;3.5,0.0");
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(*back, (std::vector<InkPoint>{{0.0, 12.5}, {3.5, 0.0}}));

  // A stroke needs at least two points, each with exactly two finite coordinates and no blanks,
  // and a trailing separator is refused. One bad point rejects the whole text; no shorter stroke
  // is returned.
  for (const char* bad : {"", "1,2", "1,2;", "1,2; 3,4", "1,2;3", "1,2;3,4,5", "1,2;nan,4", "1,2;inf,4",
                          "1,2;10000000.1,0", "1,2;x,4"})
    EXPECT_FALSE(parse_ink_points(bad).has_value()) << bad;
  // The coordinate limit is inclusive: 10000000 in size still reads, 10000000.1 does not.
  EXPECT_TRUE(parse_ink_points("1,2;-10000000,0").has_value());

  std::string many;
  // Builds exactly the largest number of points, with a separator before each but the first. That
  // many read, and one more is refused outright, not cut down to the limit.
  for (std::size_t i = 0; i < kMaxInkPoints; ++i) many += (i ? ";" : "") + std::string("1.0,1.0");
  EXPECT_EQ(parse_ink_points(many)->size(), kMaxInkPoints);
  EXPECT_FALSE(parse_ink_points(many + ";1.0,1.0").has_value());
}

}  // namespace
}  // namespace drawing_test
}  // namespace tabloom::model
