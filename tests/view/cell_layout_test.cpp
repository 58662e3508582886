// Cell text layout with a fixed-advance measure (exact arithmetic): display
// text, alignment, "#" fill, overflow, wrapping, rotation, stacking and the
// layout cache; and the shaping measure and glyphs over the system fonts.
#include <gtest/gtest.h>

#include <numbers>
#include <set>

#include "core/value.h"
#include "view/cell_layout.h"
#include "view/raster_painter.h"

namespace tabloom::view {
namespace {

// Columns 64 and rows 20 units at zoom 1; columns listed in `taken` hold values.
class Row final : public RowNeighbours {
 public:
  explicit Row(std::set<std::uint32_t> taken) : taken_(std::move(taken)) {}
  bool is_free(std::uint32_t c) const override { return !taken_.count(c); }
  bool centers_across(std::uint32_t c) const override { return across_.count(c) > 0; }
  std::set<std::uint32_t> taken_;
  std::set<std::uint32_t> across_;
};

struct Fixture {
  SheetGeometry geometry{AxisGeometry(1048576, 20.0f), AxisGeometry(16384, 64.0f)};
  ViewportGeometry vp{geometry, [] {
                        ViewportSpec s;
                        s.cells_rect = {0, 0, 640, 400};
                        s.view_rect = s.cells_rect;
                        s.zoom = 1.0f;
                        return s;
                      }()};
  FixedAdvanceMeasure measure{0.5f};  // 5 points a character at size 10
  LayoutCache cache;

  CellTextInput input(std::string text, ValueClass cls, std::uint32_t column = 2) {
    CellTextInput in;
    in.display.text = std::move(text);
    in.display.numeric = cls == ValueClass::Number;
    in.value_class = cls;
    in.font.size = 10.0f;
    in.row = 1;
    in.column = column;
    in.rect = vp.cell_rect(1, column);
    in.column_first = 0;
    in.column_last = 9;
    return in;
  }
  CellTextLayout lay(const CellTextInput& in, const RowNeighbours* nb = nullptr) {
    return layout_cell_text(in, vp, nb, measure, cache);
  }
};

TEST(CellLayout, GeneralAlignmentByValueKind) {
  Fixture f;
  // Cell C2 spans x 128..192, y 20..40; pad 2.5.
  const auto number = f.lay(f.input("123", ValueClass::Number));
  ASSERT_EQ(number.runs.size(), 1u);
  EXPECT_FLOAT_EQ(number.runs[0].origin.x, 192 - 2.5f - 15);
  // Bottom alignment: y = bottom − height − 0.5 = 40 − 12 − 0.5; baseline + ascent 8.
  EXPECT_FLOAT_EQ(number.runs[0].origin.y, 40 - 12 - 0.5f + 8);
  const auto text = f.lay(f.input("abc", ValueClass::Text));
  EXPECT_FLOAT_EQ(text.runs[0].origin.x, 128 + 2.5f);
  const auto error = f.lay(f.input("#N/A", ValueClass::BoolOrError));
  EXPECT_FLOAT_EQ(error.runs[0].origin.x, 160 - 10);
  auto indented = f.input("abc", ValueClass::Text);
  indented.align.indent = 2;
  EXPECT_FLOAT_EQ(f.lay(indented).runs[0].origin.x, 128 + 2.5f + 18);
  auto rtl = f.input("abc", ValueClass::Text);
  rtl.align.h = model::HAlign::Left;
  rtl.sheet_right_to_left = true;  // explicit Left becomes Right on a right-to-left sheet
  EXPECT_FLOAT_EQ(f.lay(rtl).runs[0].origin.x, 192 - 2.5f - 15);
  // Hebrew text under General aligns right.
  EXPECT_FLOAT_EQ(f.lay(f.input("\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D", ValueClass::Text)).runs[0].origin.x,
                  192 - 2.5f - 20);
}

TEST(CellLayout, NumbersTooWideBecomeHashesAndNeverOverflow) {
  Fixture f;
  auto in = f.input("1234567890123", ValueClass::Number);  // 65 points > 64 − 5
  const auto out = f.lay(in, nullptr);
  ASSERT_EQ(out.runs.size(), 1u);
  EXPECT_TRUE(out.hash_filled);
  EXPECT_EQ(out.runs[0].text, "###########");  // floor(59 / 5)
  EXPECT_EQ(out.clip, in.rect);
  in.align.h = model::HAlign::Fill;  // a Fill-aligned cell keeps its digits
  EXPECT_EQ(f.lay(in).runs[0].text, "1234567890123");
}

TEST(CellLayout, TextOverflowsIntoFreeNeighbours) {
  Fixture f;
  const Row empty({});
  auto in = f.input(std::string(30, 'x'), ValueClass::Text);  // 150 points from x = 128
  auto out = f.lay(in, &empty);
  EXPECT_EQ(out.clip.left, 128);
  EXPECT_EQ(out.clip.right, 320);  // columns D and E taken over
  ASSERT_EQ(out.covers.size(), 1u);
  EXPECT_EQ(out.covers[0], (RectF{191, 20.5f, 319, 39}));
  const Row blocked({3});
  EXPECT_EQ(f.lay(in, &blocked).clip.right, 192);
  in.has_fill = true;
  EXPECT_TRUE(f.lay(in, &empty).covers.empty());
  in.align.h = model::HAlign::Right;  // right-aligned text grows to the left
  out = f.lay(in, &empty);
  EXPECT_EQ(out.clip.left, 0);
  EXPECT_EQ(out.clip.right, 192);
  in.align.h = model::HAlign::Center;  // centred text grows both ways, each side until the text fits
  out = f.lay(in, &empty);
  EXPECT_EQ(out.clip.left, 0);
  EXPECT_EQ(out.clip.right, 320);
  EXPECT_FLOAT_EQ(out.runs[0].origin.x, 160 - 75);
  in.align.h = model::HAlign::Left;
  in.button_width = 16;  // a filter button stops overflow
  EXPECT_EQ(f.lay(in, &empty).clip.right, 176);
}

TEST(CellLayout, CenterAcrossRunsOverTheMarkedFreeCells) {
  Fixture f;
  Row row({});
  row.across_ = {3, 4};
  auto in = f.input("ab", ValueClass::Text);
  in.align.h = model::HAlign::CenterAcross;
  const auto out = f.lay(in, &row);
  EXPECT_EQ(out.clip.right, 320);
  EXPECT_FLOAT_EQ(out.runs[0].origin.x, (128 + 320) / 2.0f - 5);
}

TEST(CellLayout, WrappingAndTopAlignedWholeLines) {
  Fixture f;
  auto in = f.input("aaaa bbbb cccc dddd", ValueClass::Text);
  in.align.wrap = true;
  in.align.v = model::VAlign::Top;
  in.rect.bottom = in.rect.top + 30;  // room for two 12-point lines
  const auto out = f.lay(in);
  ASSERT_EQ(out.runs.size(), 2u);  // "aaaa bbbb" fits 64 − 5; then "cccc dddd"
  EXPECT_EQ(out.runs[0].text, "aaaa bbbb");
  EXPECT_EQ(out.runs[1].text, "cccc dddd");
  EXPECT_FLOAT_EQ(out.runs[1].origin.y - out.runs[0].origin.y, 12);
  // The third line would be cut: the clip ends after two whole lines.
  EXPECT_FLOAT_EQ(out.clip.bottom, 20 + 1.5f + 24);
  auto one_line = f.input("first\nsecond", ValueClass::Text);  // not wrapping: first line only
  EXPECT_EQ(f.lay(one_line).runs[0].text, "first");
  auto word = f.input(std::string(20, 'w'), ValueClass::Text);
  word.align.wrap = true;  // a word wider than the cell breaks between characters
  const auto broken = f.lay(word);
  ASSERT_EQ(broken.runs.size(), 2u);
  EXPECT_EQ(broken.runs[0].text.size(), 11u);
}

TEST(CellLayout, RotationStackingAndShrinking) {
  Fixture f;
  auto up = f.input("abcd", ValueClass::Text);
  up.rect.bottom = up.rect.top + 60;
  up.align.rotation = 90;
  const auto out = f.lay(up);
  ASSERT_EQ(out.runs.size(), 1u);
  EXPECT_FLOAT_EQ(out.angle, std::numbers::pi_v<float> / 2);
  // Rising text at the bottom: the run starts near the bottom and stays inside the cell.
  EXPECT_NEAR(out.runs[0].origin.y, up.rect.bottom - 2.5f, 0.01f);
  EXPECT_GT(out.runs[0].origin.x, up.rect.left);
  EXPECT_LT(out.runs[0].origin.x, up.rect.right);
  auto stacked = f.input("abc", ValueClass::Text);
  stacked.align.rotation = 255;
  const auto s = f.lay(stacked);
  ASSERT_EQ(s.runs.size(), 3u);
  EXPECT_EQ(s.runs[2].text, "c");
  EXPECT_FLOAT_EQ(s.runs[0].origin.x, s.runs[1].origin.x);  // one column of characters
  auto shrink = f.input(std::string(20, 's'), ValueClass::Text);  // 100 points into 59
  shrink.align.shrink = true;
  const auto sh = f.lay(shrink);
  EXPECT_TRUE(sh.shrunk);
  EXPECT_FLOAT_EQ(sh.font.size, 59.0f * 10.0f / 100.0f * 0.97f);
  EXPECT_EQ(sh.clip, shrink.rect);
}

TEST(CellLayout, UnderlineStrikeAndTheRepeatCharacter) {
  Fixture f;
  auto in = f.input("abc", ValueClass::Text);
  in.underline = model::Underline::Double;
  in.strike = true;
  EXPECT_EQ(f.lay(in).rules.size(), 3u);
  auto rep = f.input("$5", ValueClass::Number);
  rep.display.repeat_char = U' ';
  rep.display.repeat_at = 1;  // "$" at the left, the number at the right
  const auto out = f.lay(rep);
  EXPECT_EQ(out.runs[0].text, "$" + std::string(9, ' ') + "5");  // floor((59 − 10) / 5)
}

TEST(CellDisplay, NumberFormatsZerosAndFormulas) {
  DisplayOptions opt;
  EXPECT_EQ(cell_display_text(core::Value::number(3.25), "0.0", nullptr, opt, 60, 7).text, "3.3");
  const auto red = cell_display_text(core::Value::number(-2), "0;[Red]-0", nullptr, opt, 60, 7);
  EXPECT_EQ(red.text, "-2");
  EXPECT_EQ(red.color, (Rgba{255, 0, 0, 255}));
  const auto general = cell_display_text(core::Value::number(3.14159265358979), "General", nullptr, opt, 46, 7);
  EXPECT_EQ(general.text, "3.1416");  // floor((46 − 4) / 7) = 6 characters
  EXPECT_TRUE(general.numeric);
  EXPECT_EQ(cell_display_text(core::Value::number(1e300), "General", nullptr, opt, 12, 7).text, "#");
  opt.show_zeros = false;
  EXPECT_EQ(cell_display_text(core::Value::number(0), "General", nullptr, opt, 60, 7).text, "");
  EXPECT_EQ(cell_display_text(core::Value::text("0"), "General", nullptr, opt, 60, 7).text, "0");
  opt.show_formulas = true;
  const std::string formula = "SUM(A1:A3)";
  EXPECT_EQ(cell_display_text(core::Value::number(6), "General", &formula, opt, 60, 7).text, "=SUM(A1:A3)");
  EXPECT_EQ(cell_display_text(core::Value::boolean(true), "checkbox", nullptr, DisplayOptions{}, 60, 7).text, "");
}

// Remembered number displays are what formatting afresh gives, for each
// format, option and sign of zero, also after the cache has rolled over;
// asking again formats nothing.
TEST(LayoutCache, RememberedNumberDisplaysAreTheFormattedOnes) {
  struct Case {
    double number;
    const char* code;
    bool show_zeros;
    core::DateSystem dates;
    core::Region region;
  };
  const Case cases[] = {
      {1234.5, "#,##0.00", true, core::DateSystem::D1900, core::Region::EnUS},
      {1234.5, "#,##0.00", true, core::DateSystem::D1900, core::Region::DeDE},
      {-1234.5, "#,##0.00;[Red](#,##0.00)", true, core::DateSystem::D1900, core::Region::EnUS},
      {0.0, "0.0%", true, core::DateSystem::D1900, core::Region::EnUS},
      {0.0, "0.0%", false, core::DateSystem::D1900, core::Region::EnUS},
      {-0.0, "0.0", true, core::DateSystem::D1900, core::Region::EnUS},
      {45000.25, "yyyy-mm-dd hh:mm", true, core::DateSystem::D1900, core::Region::EnUS},
      {45000.25, "yyyy-mm-dd hh:mm", true, core::DateSystem::D1904, core::Region::EnUS},
      {12.0, "* #,##0", true, core::DateSystem::D1900, core::Region::EnUS},
      {0.125, "# ?/?", true, core::DateSystem::D1900, core::Region::EnUS},
  };
  LayoutCache cache(64);
  for (int round = 0; round < 3; ++round) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.code) + " " + std::to_string(c.number) + " round " + std::to_string(round));
      DisplayOptions options;
      options.show_zeros = c.show_zeros;
      options.date_system = c.dates;
      options.region = c.region;
      const CellDisplay fresh = cell_display_text(core::Value::number(c.number), c.code, nullptr, options, 0.0f, 1.0f);
      const CellDisplay& kept = cache.number_display(c.number, c.code, options);
      EXPECT_EQ(kept.text, fresh.text);
      EXPECT_EQ(kept.color, fresh.color);
      EXPECT_EQ(kept.numeric, fresh.numeric);
      EXPECT_EQ(kept.repeat_char, fresh.repeat_char);
      EXPECT_EQ(kept.repeat_at, fresh.repeat_at);
    }
    // More distinct numbers than the cache keeps between the rounds.
    if (round == 1)
      for (int k = 0; k < 500; ++k) (void)cache.number_display(k + 0.5, "0.00", DisplayOptions{});
  }
  const std::size_t misses = cache.display_misses();
  for (const Case& c : cases) {
    DisplayOptions options;
    options.show_zeros = c.show_zeros;
    options.date_system = c.dates;
    options.region = c.region;
    (void)cache.number_display(c.number, c.code, options);
  }
  EXPECT_EQ(cache.display_misses(), misses);
}

TEST(LayoutCache, RepeatedLayoutsMeasureOnceAndTheCacheStaysBounded) {
  Fixture f;
  const auto in = f.input("cached text", ValueClass::Text);
  f.lay(in);
  const std::size_t misses = f.cache.misses();
  f.lay(in);
  EXPECT_EQ(f.cache.misses(), misses);
  LayoutCache small(8);
  for (int i = 0; i < 100; ++i) small.get(std::to_string(i), FontSpec{}, 0, f.measure);
  EXPECT_LE(small.size(), 8u);
  small.get("99", FontSpec{}, 0, f.measure);  // the newest stays
  EXPECT_EQ(small.misses(), 100u);
}

TEST(ShapingText, MeasuresAndDrawsWithTheSystemFonts) {
  const auto text = ShapingText::create();
  if (!text->has_fonts()) GTEST_SKIP() << "no system fonts";
  FontSpec font;
  font.family = "DejaVu Sans";
  font.size = 20;
  EXPECT_LT(text->advance("iiii", font), text->advance("WWWW", font));
  EXPECT_NEAR(text->advance("ab", font), text->advance("a", font) + text->advance("b", font), 1.0f);
  const FontMetrics m = text->metrics(font);
  EXPECT_GT(m.ascent, 10.0f);
  EXPECT_GT(m.line_height, m.ascent);
  FontSpec bold = font;
  bold.bold = true;
  EXPECT_GT(text->advance("Heading", bold), text->advance("Heading", font));
  // The glyphs land where the measure says: ink between the pen start and
  // its advance, above the baseline by at most the ascent.
  RasterImage img(200, 60, kWhite);
  RasterPainter p(img, 1.0f, text.get());
  const float w = text->advance("Hxy", font);
  p.draw_text(TextRun{"Hxy", font, PointF{20, 40}, 0.0f, w, kBlack, std::nullopt, std::nullopt});
  int minx = 1000, maxx = -1, miny = 1000;
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 200; ++x)
      if (img.pixel(x, y).r < 128) {
        minx = std::min(minx, x);
        maxx = std::max(maxx, x);
        miny = std::min(miny, y);
      }
  ASSERT_LE(minx, maxx) << "no ink";
  EXPECT_GE(minx, 20);
  EXPECT_LE(minx, 24);
  EXPECT_LE(static_cast<float>(maxx), 20 + w + 1);
  EXPECT_GE(static_cast<float>(miny), 40 - m.ascent - 1);
  EXPECT_LE(miny, 27);  // the H is about 15 points tall
}

// Remembered advances and the face's remembered size give what measuring
// afresh gives: texts in several sizes and weights measured interleaved,
// again after more distinct texts than are remembered, and around drawing
// at another size, match one fresh measure each.
TEST(ShapingText, RememberedAdvancesAreTheFreshOnes) {
  const auto text = ShapingText::create();
  if (!text->has_fonts()) GTEST_SKIP() << "no system fonts";
  struct Case {
    const char* text;
    float size;
    bool bold;
  };
  const Case cases[] = {{"0", 14.6667f, false}, {"0", 29.3333f, false}, {"1,234.50", 14.6667f, false},
                        {"1,234.50", 14.6667f, true}, {"Widget", 8.0f, false}, {"Widget", 80.0f, true},
                        {"0", 14.6667f, true}, {"WWWW", 14.6667f, false}};
  auto font_of = [](const Case& c) {
    FontSpec f;
    f.family = "DejaVu Sans";
    f.size = c.size;
    f.bold = c.bold;
    return f;
  };
  std::vector<float> fresh;
  for (const Case& c : cases) fresh.push_back(ShapingText::create()->advance(c.text, font_of(c)));
  EXPECT_NE(fresh[0], fresh[1]) << "the sizes must differ for the test to mean anything";
  RasterImage img(64, 64, kWhite);
  RasterPainter p(img, 2.0f, text.get());
  for (int round = 0; round < 3; ++round) {
    for (std::size_t i = 0; i < std::size(cases); ++i) {
      SCOPED_TRACE(std::string(cases[i].text) + " round " + std::to_string(round));
      EXPECT_EQ(text->advance(cases[i].text, font_of(cases[i])), fresh[i]);
      p.draw_text(TextRun{"x", font_of(cases[(i + 3) % std::size(cases)]), PointF{2, 30}, 0.0f, 10.0f, kBlack,
                          std::nullopt, std::nullopt});
    }
    if (round == 1) {
      FontSpec f = font_of(cases[0]);
      for (int k = 0; k < 20000; ++k) (void)text->advance(std::to_string(k), f);
    }
  }
}


// Counts the measures it answers.
class CountingMeasure final : public TextMeasure {
 public:
  mutable std::size_t calls = 0;
  float advance(std::string_view text, const FontSpec& font) const override {
    ++calls;
    return inner_.advance(text, font);
  }
  FontMetrics metrics(const FontSpec& font) const override { return inner_.metrics(font); }

 private:
  FixedAdvanceMeasure inner_{0.5f};
};

TEST(MeasureText, LongParagraphsWrapInOnePassAndKeepEveryWord) {
  std::string text;
  std::vector<std::string> words;
  for (int i = 0; i < 3000; ++i) {
    words.push_back(std::string(static_cast<std::size_t>(1 + (i * 7) % 9), static_cast<char>('a' + i % 26)));
    text += (i ? " " : "") + words.back();
  }
  words.push_back(std::string(45, 'z'));  // wider than a line: broken between characters
  text += " " + words.back();
  const CountingMeasure measure;
  FontSpec font;
  font.size = 10;  // 5 points a character
  const MeasuredText m = measure_text(text, font, 100.0f, measure);
  // One measure per word and about two per line, never one per line of the whole rest.
  EXPECT_LT(measure.calls, words.size() + 3 * m.lines.size() + 100);
  std::string joined;
  for (const auto& line : m.lines) {
    EXPECT_LE(line.width, 100.0f) << line.text;
    joined += (joined.empty() ? "" : " ") + line.text;
  }
  std::string expected;
  for (const auto& w : words) expected += (expected.empty() ? "" : " ") + w;
  // The long word's pieces are joined by spaces where it broke.
  std::string unbroken = joined;
  std::string z_run = std::string(20, 'z') + " " + std::string(20, 'z') + " " + std::string(5, 'z');
  const auto at = unbroken.rfind(z_run);
  ASSERT_NE(at, std::string::npos);
  unbroken.replace(at, z_run.size(), std::string(45, 'z'));
  EXPECT_EQ(unbroken, expected);
}

// A word wider than the cell is broken between character clusters: no line
// starts with a mark torn from its letter (5 points a character, marks too).
TEST(MeasureText, AWordWiderThanTheLineBreaksBetweenClustersNeverBeforeAMark) {
  const FixedAdvanceMeasure measure;
  FontSpec font;
  font.size = 10;
  struct Case {
    const char* name;
    std::string word;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      // é written as e and an acute: two characters a cluster, 10 points.
      {"Latin marks", "ééééé", {"éé", "éé", "é"}},
      // ที่นี่: a consonant with its vowel and tone mark, 15 points a cluster.
      {"Thai marks", "ที่นี่", {"ที่", "นี่"}},
      {"plain letters", "abcdefghij", {"abcde", "fghij"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const MeasuredText m = measure_text(c.word, font, 25.0f, measure);
    std::vector<std::string> lines;
    for (const MeasuredLine& line : m.lines) lines.push_back(line.text);
    EXPECT_EQ(lines, c.lines);
  }
}

}  // namespace
}  // namespace tabloom::view
