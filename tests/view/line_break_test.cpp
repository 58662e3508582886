// Wrapped text breaks where the script allows: at spaces, between
// ideographs, never before closing punctuation ("、", "」") nor after an
// opening bracket. One breaker serves the grid, the Page Layout view and
// the printed pages (5 points a character here).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "view/layout_cache.h"
#include "view/text_measure.h"

namespace tabloom::view {
namespace {

TEST(LineBreak, LinesBreakWhereTheScriptAllows) {
  struct Case {
    const char* name;
    std::string text;
    float width;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"Latin at spaces", "alpha beta gamma", 50, {"alpha beta", "gamma"}},
      {"spaces hang past the line's end", "alpha   beta", 30, {"alpha", "beta"}},
      // 東京都、大阪府、京都府: the comma stays with the ideograph before it.
      {"no line starts with an ideographic comma",
       "\xE6\x9D\xB1\xE4\xBA\xAC\xE9\x83\xBD\xE3\x80\x81\xE5\xA4\xA7\xE9\x98\xAA\xE5\xBA\x9C\xE3\x80\x81"
       "\xE4\xBA\xAC\xE9\x83\xBD\xE5\xBA\x9C",
       15,
       {"\xE6\x9D\xB1\xE4\xBA\xAC", "\xE9\x83\xBD\xE3\x80\x81\xE5\xA4\xA7", "\xE9\x98\xAA\xE5\xBA\x9C\xE3\x80\x81",
        "\xE4\xBA\xAC\xE9\x83\xBD\xE5\xBA\x9C"}},
      // あ「い」う: the brackets stay with what they enclose.
      {"no line ends with an opening bracket nor starts with a closing one",
       "\xE3\x81\x82\xE3\x80\x8C\xE3\x81\x84\xE3\x80\x8D\xE3\x81\x86",
       15,
       {"\xE3\x81\x82", "\xE3\x80\x8C\xE3\x81\x84\xE3\x80\x8D", "\xE3\x81\x86"}},
      // 各部署。: the full stop joins the last ideograph on its line.
      {"a full stop never starts a line", "\xE5\x90\x84\xE9\x83\xA8\xE7\xBD\xB2\xE3\x80\x82", 15,
       {"\xE5\x90\x84\xE9\x83\xA8", "\xE7\xBD\xB2\xE3\x80\x82"}},
      // ウェブサーバーのキャッシュ: small kana and the prolonged sound mark
      // stay with the kana before them (strict line breaking).
      {"no line starts with a small kana or the prolonged sound mark",
       "\xE3\x82\xA6\xE3\x82\xA7\xE3\x83\x96\xE3\x82\xB5\xE3\x83\xBC\xE3\x83\x90\xE3\x83\xBC"
       "\xE3\x81\xAE\xE3\x82\xAD\xE3\x83\xA3\xE3\x83\x83\xE3\x82\xB7\xE3\x83\xA5",
       15,
       {"\xE3\x82\xA6\xE3\x82\xA7\xE3\x83\x96", "\xE3\x82\xB5\xE3\x83\xBC",
        "\xE3\x83\x90\xE3\x83\xBC\xE3\x81\xAE", "\xE3\x82\xAD\xE3\x83\xA3\xE3\x83\x83",
        "\xE3\x82\xB7\xE3\x83\xA5"}},
      // きゃっかーど: hiragana's small letters too.
      {"hiragana's small letters never start a line",
       "\xE3\x81\x8D\xE3\x82\x83\xE3\x81\xA3\xE3\x81\x8B\xE3\x83\xBC\xE3\x81\xA9", 20,
       {"\xE3\x81\x8D\xE3\x82\x83\xE3\x81\xA3", "\xE3\x81\x8B\xE3\x83\xBC\xE3\x81\xA9"}},
  };
  const FixedAdvanceMeasure measure;
  FontSpec font;
  font.size = 10;
  for (const Case& c : cases) {
    const MeasuredText m = measure_text(c.text, font, c.width, measure);
    std::vector<std::string> lines;
    for (const MeasuredLine& line : m.lines) lines.push_back(line.text);
    EXPECT_EQ(lines, c.lines) << c.name;
  }
}

}  // namespace
}  // namespace tabloom::view
