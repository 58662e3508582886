// Fonts, fills and gradients: defaults, gradient construction rules,
// equality with canonical font sizes, and the JSON forms.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "model/fill.h"
#include "model/font.h"
#include "style_test_util.h"

namespace tabloom::model {
namespace font_fill_test {
namespace {

using style_testing::expect_read_error;
using style_testing::read_ok;
using style_testing::text_error;
using style_testing::to_json;

// The number is the 24-bit value 0xRRGGBB and is written as such: kRed appears in JSON as
// {"Rgb":16711680}.
const Color kRed = Color::from_rgb_value(0xFF0000);
const Color kGreen = Color::from_rgb_value(0x00FF00);
const Color kBlue = Color::from_rgb_value(0x0000FF);
const Color kWhite = Color::from_rgb_value(0xFFFFFF);

// The compiler joins the two raw strings into one line. Key order is part of the expectation, and
// the unset family and charset are written as null, not left out.
constexpr char kDefaultFontJson[] =
    R"({"name":"Calibri","size":11.0,"family":null,"charset":null,"bold":false,"italic":false,)"
    R"("underline":"None","strike":false,"color":"Auto","vert":"Baseline"})";

TEST(Font, DefaultWritesEveryKeyInOrderAndReadsBack) {
  EXPECT_EQ(to_json(Font::default_font()), kDefaultFontJson);
  EXPECT_EQ(read_ok<Font>(kDefaultFontJson, Font::read_json), Font::default_font());
}

TEST(Font, RoundTripsEveryField) {
  Font f;
  f.name = "Noto \"Sans\"";
  // 10.1 has no exact float form. The writer must give the short text 10.1, not the digits of the
  // widened double, and that text must read back to the same float.
  f.size = 10.1f;
  f.family = 2;
  f.charset = 255;
  f.bold = f.italic = f.strike = true;
  f.underline = Underline::DoubleAccounting;
  f.color = Color::theme(1, 250);
  f.vert = VertAlign::Superscript;
  std::string json = to_json(f);
  EXPECT_NE(json.find(R"("size":10.1,)"), std::string::npos) << json;
  EXPECT_NE(json.find(R"("underline":"DoubleAccounting")"), std::string::npos);
  Font back = read_ok<Font>(json, Font::read_json);
  EXPECT_EQ(back, f);
  // Font's own equality has special rules for sizes, so the plain float is compared as well.
  EXPECT_EQ(back.size, 10.1f);
}

TEST(Font, SizesCompareAndHashAsNumbers) {
  Font a, b;
  a.size = 0.0f;
  b.size = -0.0f;
  EXPECT_EQ(a, b);
  // Equal fonts must hash alike, or a hash-based lookup would miss the match and keep both. The
  // two zeros differ in their sign bit, so hashing raw bits would break this.
  EXPECT_EQ(a.hash(), b.hash());
  // The smallest step above zero already makes a different font: sizes are compared without
  // tolerance.
  b.size = std::nextafter(0.0f, 1.0f);
  EXPECT_NE(a, b);
  // NaN never enters through the checked setter; should one be set directly,
  // equality stays reflexive so a style table cannot grow by re-interning it.
  EXPECT_FALSE(a.with_size(std::numeric_limits<float>::quiet_NaN()).has_value());
  EXPECT_FALSE(a.with_size(std::numeric_limits<float>::infinity()).has_value());
  // The setter turns negative zero into positive zero. The sign bit is read because -0.0f == 0.0f
  // would hide the difference.
  EXPECT_EQ(std::signbit(a.with_size(-0.0f)->size), false);
  a.size = std::numeric_limits<float>::quiet_NaN();
  // Negating a NaN flips its sign bit, so a and b hold different bits, yet they must compare and
  // hash as one value. With plain float comparison even a == a would be false.
  b.size = -std::numeric_limits<float>::quiet_NaN();
  EXPECT_EQ(a, a);
  EXPECT_EQ(a, b);
  EXPECT_EQ(a.hash(), b.hash());
}

TEST(Font, ReadingRules) {
  // family and charset may be missing; the rest is required.
  Font f = read_ok<Font>(
      R"({"vert":"Subscript","color":{"Rgb":1},"strike":true,"underline":"Single","italic":false,"bold":true,)"
      R"("size":12,"name":"Arial"})",
      Font::read_json);
  // The keys came in a different order than the writer uses, and the integer 12 is accepted for a
  // float field.
  EXPECT_EQ(f.size, 12.0f);
  EXPECT_FALSE(f.family.has_value());
  EXPECT_EQ(f.vert, VertAlign::Subscript);
  expect_read_error<Font>(
      R"({"name":"A","size":1,"bold":true,"italic":false,"underline":"None","color":"Auto","vert":"Baseline"})",
      Font::read_json, "missing field `strike`");
  // Size and other required fields are missing too, but the repeated key is reported: it is
  // noticed while reading, before the check for missing fields at the end. The value errors below
  // win in the same way.
  expect_read_error<Font>(R"({"name":"A","bold":true,"bold":true})", Font::read_json,
                          "duplicate field `bold`");
  expect_read_error<Font>(R"({"name":"A","charset":256})", Font::read_json,
                          "invalid value: integer `256`, expected u8");
  expect_read_error<Font>(R"({"name":"A","underline":"single"})", Font::read_json,
                          "unknown variant `single`, expected one of `None`, `Single`, `Double`, "
                          "`SingleAccounting`, `DoubleAccounting`");
  // 1e39 is a valid double but lies above the largest float, about 3.4e38, so it is refused
  // instead of becoming infinity.
  expect_read_error<Font>(R"({"name":"A","size":1e39})", Font::read_json,
                          "invalid value: floating point `1e+39`, expected f32");
  // The array form needs every position, the optional ones included.
  expect_read_error<Font>(R"(["A",11.0])", Font::read_json,
                          "invalid length 2, expected struct Font with 10 elements");
  // Null fills the positions of family and charset, which the object form may simply omit.
  EXPECT_EQ(read_ok<Font>(R"(["Calibri",11,null,null,false,false,"None",false,"Auto","Baseline"])",
                          Font::read_json),
            Font::default_font());
  expect_read_error<Font>("[]", Font::read_json, "invalid length 0, expected struct Font with 10 elements");
  expect_read_error<Font>(R"("Calibri")", Font::read_json,
                          "invalid type: string \"Calibri\", expected struct Font");
}

TEST(Fill, ConstructorsAndJson) {
  EXPECT_EQ(to_json(Fill::default_fill()), R"({"pattern":"None","fg":"Auto","bg":"Auto","gradient":null})");
  EXPECT_EQ(to_json(Fill::solid(kRed)),
            R"({"pattern":"Solid","fg":{"Rgb":16711680},"bg":"Auto","gradient":null})");
  Fill g = Fill::with_gradient(LinearGradient::default_gradient());
  // Adding a gradient does not touch the pattern, so a gradient fill has to be recognised by its
  // gradient field.
  EXPECT_EQ(g.pattern, PatternType::None);
  EXPECT_EQ(read_ok<Fill>(to_json(g), Fill::read_json), g);
  // The gradient key may be missing in the object form, but bg may not, and the array form below
  // needs all four positions.
  EXPECT_EQ(read_ok<Fill>(R"({"pattern":"Gray0625","fg":"Auto","bg":"Auto"})", Fill::read_json).pattern,
            PatternType::Gray0625);
  expect_read_error<Fill>(R"({"pattern":"None","fg":"Auto","gradient":null})", Fill::read_json,
                          "missing field `bg`");
  expect_read_error<Fill>(R"(["None","Auto","Auto"])", Fill::read_json,
                          "invalid length 3, expected struct Fill with 4 elements");
  expect_read_error<Fill>("1", Fill::read_json, "invalid type: integer `1`, expected struct Fill");
}

TEST(Gradient, DefaultAndJsonShape) {
  LinearGradient d = LinearGradient::default_gradient();
  // The stops sit in a fixed array of eight; used_stops shows the first stop_count of them, here
  // two.
  ASSERT_EQ(d.used_stops().size(), 2u);
  EXPECT_EQ(d.used_stops()[1], (GradientStop{100000, Color::from_rgb_value(0x4472C4)}));
  std::string json = to_json(d);
  // Searching backwards from position 0 makes this a prefix test. The first stop's 16777215 is
  // 0xFFFFFF, white.
  EXPECT_EQ(json.rfind(R"({"kind":"Linear","angle":0,"left":0,"right":0,"top":0,"bottom":0,)"
                       R"("stops":[{"position":0,"color":{"Rgb":16777215}},{"position":100000,)",
                       0),
            0u)
      << json;
  // The tail shows that unused entries are written too, as position 0 with an automatic colour,
  // and that the count comes last.
  EXPECT_NE(json.find(R"({"position":0,"color":"Auto"}],"stop_count":2})"), std::string::npos) << json;
  EXPECT_EQ(read_ok<LinearGradient>(json, LinearGradient::read_json), d);
}

TEST(Gradient, LinearSortsAndMergesStops) {
  std::vector<GradientStop> reversed = {{100000, kBlue}, {0, kRed}};
  auto g = LinearGradient::linear(5400000, reversed);
  ASSERT_TRUE(g.has_value());
  EXPECT_EQ(g->angle, 5400000u);
  ASSERT_EQ(g->stop_count, 2);
  EXPECT_EQ(g->stops[0], (GradientStop{0, kRed}));
  EXPECT_EQ(g->stops[1], (GradientStop{100000, kBlue}));
  // Entries past the count must stay at their default, because equality looks at the whole array
  // and leftovers would make equal gradients differ.
  EXPECT_EQ(g->stops[2], GradientStop{});

  // Of equal positions the later one wins.
  std::vector<GradientStop> dup = {{0, kRed}, {50000, kGreen}, {50000, kBlue}, {100000, kWhite}};
  // Four stops go in and three remain: green and blue share 50000, and blue, given later, replaces
  // green.
  g = LinearGradient::linear(0, dup);
  ASSERT_TRUE(g.has_value());
  ASSERT_EQ(g->used_stops().size(), 3u);
  EXPECT_EQ(g->stops[1], (GradientStop{50000, kBlue}));
  EXPECT_EQ(g->stops[2], (GradientStop{100000, kWhite}));
  // Equal positions given out of order keep their given order (stable sort).
  std::vector<GradientStop> unsorted = {{50000, kGreen}, {0, kRed}, {50000, kBlue}};
  // Sorting gives red at 0, then green and blue at 50000 in their given order, so blue wins. An
  // unstable sort could put green last and change the colour.
  EXPECT_EQ(LinearGradient::linear(0, unsorted)->stops[1].color, kBlue);
}

TEST(Gradient, LinearRefusals) {
  std::vector<GradientStop> two = {{0, kRed}, {100000, kBlue}};
  // The largest angle is itself allowed; one more is refused.
  EXPECT_TRUE(LinearGradient::linear(21600000, two).has_value());
  EXPECT_FALSE(LinearGradient::linear(21600001, two).has_value());
  std::vector<GradientStop> one = {{0, kRed}};
  EXPECT_FALSE(LinearGradient::linear(0, one).has_value());
  std::vector<GradientStop> nine(9, GradientStop{0, kRed});
  // The positions are spread from 0 to 8000 so that no stops merge. With nine equal ones the
  // refusal would not show that the count is the reason.
  for (std::size_t i = 0; i < nine.size(); ++i) nine[i].position = static_cast<std::uint32_t>(i * 1000);
  EXPECT_FALSE(LinearGradient::linear(0, nine).has_value());
  nine.pop_back();
  EXPECT_EQ(LinearGradient::linear(0, nine)->stop_count, 8);
  std::vector<GradientStop> beyond = {{0, kRed}, {100001, kBlue}};
  EXPECT_FALSE(LinearGradient::linear(0, beyond).has_value());
  std::vector<GradientStop> automatic = {{0, kRed}, {100000, Color::automatic()}};
  EXPECT_FALSE(LinearGradient::linear(0, automatic).has_value());
  // Two stops at one position merge into one, which is below the minimum of two, so the count is
  // checked after merging.
  std::vector<GradientStop> same = {{30000, kRed}, {30000, kBlue}};
  EXPECT_FALSE(LinearGradient::linear(0, same).has_value());
}

TEST(Gradient, Path) {
  std::vector<GradientStop> two = {{0, kRed}, {100000, kBlue}};
  auto p = LinearGradient::path(two, 50000, 50000, 50000, 50000);
  ASSERT_TRUE(p.has_value());
  EXPECT_EQ(p->kind, GradientKind::Path);
  EXPECT_EQ(p->angle, 0u);
  EXPECT_EQ(p->left + p->right + p->top + p->bottom, 200000u);
  // The edge values have the same upper bound as stop positions, 100000. The stop rules apply here
  // as well, so a single stop is refused below.
  EXPECT_FALSE(LinearGradient::path(two, 0, 0, 0, 100001).has_value());
  std::vector<GradientStop> one = {{0, kRed}};
  EXPECT_FALSE(LinearGradient::path(one, 0, 0, 0, 0).has_value());
}

TEST(Gradient, ReadTakesValuesUncheckedAndStopsCapsTheCount) {
  LinearGradient g = LinearGradient::default_gradient();
  // A count of 12 and an automatic stop colour could not come out of linear(). Reading keeps both
  // as they are, so code using a gradient from a file cannot rely on the constructor's rules.
  g.stop_count = 12;
  g.stops[0].color = Color::automatic();
  LinearGradient back = read_ok<LinearGradient>(to_json(g), LinearGradient::read_json);
  EXPECT_EQ(back, g);
  // The cap at eight keeps the view within the array even though stop_count says 12.
  EXPECT_EQ(back.used_stops().size(), 8u);
  g.stop_count = 0;
  EXPECT_TRUE(g.used_stops().empty());
}

TEST(Gradient, UnusedStopEntriesTakePartInEquality) {
  LinearGradient a = LinearGradient::default_gradient();
  LinearGradient b = a;
  // Index 5 lies beyond the two stops in use, so the gradients have the same used stops and still
  // differ, also inside a Fill.
  b.stops[5].position = 7;
  EXPECT_NE(a, b);
  EXPECT_NE(Fill::with_gradient(a), Fill::with_gradient(b));
}

TEST(Gradient, JsonErrors) {
  LinearGradient g = LinearGradient::default_gradient();
  std::string json = to_json(g);
  std::string stop = R"({"position":0,"color":"Auto"})";
  // Builds a gradient with n stop entries while stop_count stays 2. The array length must be
  // exactly eight whatever the count says, so 7 and 9 both fail.
  auto with_stops = [&](int n) {
    std::string s = "[";
    for (int i = 0; i < n; ++i) s += (i ? "," : "") + stop;
    return R"({"kind":"Path","angle":0,"left":0,"right":0,"top":0,"bottom":0,"stops":)" + s +
           R"(],"stop_count":2})";
  };
  EXPECT_EQ(read_ok<LinearGradient>(with_stops(8), LinearGradient::read_json).kind, GradientKind::Path);
  expect_read_error<LinearGradient>(with_stops(7), LinearGradient::read_json,
                                    "invalid length 7, expected an array of length 8");
  expect_read_error<LinearGradient>(with_stops(9), LinearGradient::read_json,
                                    "invalid length 9, expected an array of length 8");
  std::string big = json;
  // 14 is the length of the text being replaced, quotes and colon included. 300 does not fit the
  // count's u8, whose top is 255; a merely excessive count such as 12 is read.
  big.replace(big.find(R"("stop_count":2)"), 14, R"("stop_count":300)");
  expect_read_error<LinearGradient>(big, LinearGradient::read_json,
                                    "invalid value: integer `300`, expected u8");
  expect_read_error<GradientStop>(R"({"position":-1,"color":"Auto"})", GradientStop::read_json,
                                  "invalid value: integer `-1`, expected u32");
  expect_read_error<GradientStop>(R"([0])", GradientStop::read_json,
                                  "invalid length 1, expected struct GradientStop with 2 elements");
  // The unknown kind is reported although the other fields are missing. With just two variants the
  // message joins them with "or" instead of listing them after "one of".
  expect_read_error<LinearGradient>(R"({"kind":"Radial"})", LinearGradient::read_json,
                                    "unknown variant `Radial`, expected `Linear` or `Path`");
  expect_read_error<LinearGradient>(R"(["Linear",0,0,0,0,0])", LinearGradient::read_json,
                                    "invalid length 6, expected struct LinearGradient with 8 elements");
}

}  // namespace
}  // namespace font_fill_test
}  // namespace tabloom::model
