// Wrapped text breaks where the script allows: at spaces, between
// ideographs, never before closing punctuation ("、", "」") nor after an
// opening bracket. One breaker serves the grid, the Page Layout view and
// the printed pages (5 points a character here).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/unicode.h"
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

// A piece the breaker cannot break but wider than the line is split between
// character clusters, never so that a line starts with a character that
// may not start one (。、,) or ends with one that may not end one ("("):
// the split moves back a cluster. Where no split on the line is allowed
// (ショッ, ヴァー), it is split where the line is full all the same, and
// no line is wider than the column. Emoji sequences and flags stay whole
// (one code point is 5 points here).
TEST(LineBreak, UnbreakablePiecesSplitBetweenClustersWhereALineMayStartAndEnd) {
  struct Case {
    const char* name;
    std::string text;
    float width;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"a full stop after a word that just fits", "abcdef\xE3\x80\x82", 30, {"abcde", "f\xE3\x80\x82"}},
      {"an ideographic comma after digits", "123\xE3\x80\x81" "456", 15, {"12", "3\xE3\x80\x81", "456"}},
      // 合計123,456円。
      {"a digit group's comma never starts a line",
       "\xE5\x90\x88\xE8\xA8\x88" "123,456" "\xE5\x86\x86\xE3\x80\x82", 15,
       {"\xE5\x90\x88\xE8\xA8\x88", "12", "3,4", "56", "\xE5\x86\x86\xE3\x80\x82"}},
      {"brackets keep to what they enclose", "abc(def)", 20, {"abc", "(de", "f)"}},
      // ショッピング two kana wide: ショッ has no allowed split, so it is
      // split where the line is full and ッ joins the next kana.
      {"a piece with no allowed split two kana wide",
       "\xE3\x82\xB7\xE3\x83\xA7\xE3\x83\x83\xE3\x83\x94\xE3\x83\xB3\xE3\x82\xB0", 10,
       {"\xE3\x82\xB7\xE3\x83\xA7", "\xE3\x83\x83\xE3\x83\x94", "\xE3\x83\xB3\xE3\x82\xB0"}},
      // ショッピング three kana wide: the split before ピ is allowed.
      {"a piece that fits keeps its small kana", "\xE3\x82\xB7\xE3\x83\xA7\xE3\x83\x83\xE3\x83\x94\xE3\x83\xB3\xE3\x82\xB0",
       15, {"\xE3\x82\xB7\xE3\x83\xA7\xE3\x83\x83", "\xE3\x83\x94\xE3\x83\xB3\xE3\x82\xB0"}},
      // ヴァーチャル one and two kana wide.
      {"one kana a line", "\xE3\x83\xB4\xE3\x82\xA1\xE3\x83\xBC\xE3\x83\x81\xE3\x83\xA3\xE3\x83\xAB", 5,
       {"\xE3\x83\xB4", "\xE3\x82\xA1", "\xE3\x83\xBC", "\xE3\x83\x81", "\xE3\x83\xA3", "\xE3\x83\xAB"}},
      {"two kana a line", "\xE3\x83\xB4\xE3\x82\xA1\xE3\x83\xBC\xE3\x83\x81\xE3\x83\xA3\xE3\x83\xAB", 10,
       {"\xE3\x83\xB4\xE3\x82\xA1", "\xE3\x83\xBC", "\xE3\x83\x81\xE3\x83\xA3", "\xE3\x83\xAB"}},
      // a full stop alone in a column one character wide: 。 takes a line.
      {"a full stop in a column one character wide", "a\xE3\x80\x82", 5, {"a", "\xE3\x80\x82"}},
      // a, b, a family of three joined by zero-width joiners (25 points), c, d.
      {"an emoji sequence stays whole",
       "ab\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7" "cd", 20,
       {"ab", "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7", "cd"}},
      // x, the flag of Japan (two regional indicators), y.
      {"a flag stays whole", "x\xF0\x9F\x87\xAF\xF0\x9F\x87\xB5y", 5, {"x", "\xF0\x9F\x87\xAF\xF0\x9F\x87\xB5", "y"}},
  };
  const FixedAdvanceMeasure measure;
  FontSpec font;
  font.size = 10;
  for (const Case& c : cases) {
    const MeasuredText m = measure_text(c.text, font, c.width, measure);
    std::vector<std::string> lines;
    for (const MeasuredLine& line : m.lines) {
      lines.push_back(line.text);
      // Only a single cluster wider than the column may pass it.
      if (core::grapheme_cluster_starts(line.text).size() > 2) {
        EXPECT_LE(line.width, c.width) << c.name;
      }
    }
    EXPECT_EQ(lines, c.lines) << c.name;
  }
}

// Korean is written with spaces between its words, and a wrapped cell ends
// its lines at those spaces only, not between two syllables of a word as
// between ideographs; a word running on into Latin letters or digits
// ("Table에서", "10개") is one word. A word wider than the line is still
// split between its syllables, every letter kept; Japanese and Chinese
// break as before (5 points a character here).
TEST(LineBreak, KoreanLinesEndBetweenWords) {
  struct Case {
    const char* name;
    std::string text;
    float width;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"a sentence breaks only at spaces", "빠른 갈색 여우가 게으른 개를 뛰어넘었다", 35,
       {"빠른 갈색", "여우가 게으른", "개를", "뛰어넘었다"}},
      {"a word that fits a line of its own moves down whole", "가 나다라마바", 30, {"가", "나다라마바"}},
      {"a word wider than the line is split between syllables", "가 나다라마바사아자차카", 20,
       {"가", "나다라마", "바사아자", "차카"}},
      {"a word runs on into Latin letters and digits", "Table에서 10개의 시트를", 50,
       {"Table에서", "10개의 시트를"}},
      {"Latin words in a Korean sentence break at spaces", "새 workbook 파일을 엽니다", 45,
       {"새", "workbook", "파일을 엽니다"}},
      {"punctuation stays with its word", "안녕하세요, 세계여러분!", 40, {"안녕하세요,", "세계여러분!"}},
      {"a line may end before an opening bracket", "합계(원) 금액", 20, {"합계", "(원)", "금액"}},
      // Compatibility jamo (ㅋㅋㅋ) are Korean letters too.
      {"a run of jamo is one word", "ㅋㅋㅋㅋ 좋아요", 30, {"ㅋㅋㅋㅋ", "좋아요"}},
      // Chinese still breaks between its characters, Japanese keeps its rules.
      {"Chinese between characters", "我们的工作簿", 15, {"我们的", "工作簿"}},
      {"Japanese keeps a small kana off a line's start", "キャッシュ", 20, {"キャッ", "シュ"}},
  };
  const FixedAdvanceMeasure measure;
  FontSpec font;
  font.size = 10;
  for (const Case& c : cases) {
    const MeasuredText m = measure_text(c.text, font, c.width, measure);
    std::vector<std::string> lines;
    std::string joined;
    for (const MeasuredLine& line : m.lines) {
      lines.push_back(line.text);
      EXPECT_LE(line.width, c.width) << c.name << ": " << line.text;
      joined += line.text;
    }
    EXPECT_EQ(lines, c.lines) << c.name;
    // Every letter is kept: the lines are the text without the spaces at
    // the breaks.
    std::string letters;
    for (const char ch : c.text) {
      if (ch != ' ') letters.push_back(ch);
    }
    std::string joined_letters;
    for (const char ch : joined) {
      if (ch != ' ') joined_letters.push_back(ch);
    }
    EXPECT_EQ(joined_letters, letters) << c.name;
  }
}

}  // namespace
}  // namespace tabloom::view
