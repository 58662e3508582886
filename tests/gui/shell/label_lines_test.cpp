// Shaped labels broken into lines: at spaces and between Thai words, a
// word too wide only between character clusters (a mark stays with its
// letter), each line in its paragraph's direction. Widths here count the
// characters that take room (10 points each; marks and direction marks
// none), so every expected break can be worked out by hand.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/unicode.h"
#include "gui/shell/internal/label_lines.h"

namespace tabloom::gui {
namespace {

bool takes_no_room(char32_t c) {
  return (c >= 0x0300 && c <= 0x036F) || (c >= 0x05B0 && c <= 0x05C7) || (c >= 0x064B && c <= 0x065F) ||
         c == 0x0E31 || (c >= 0x0E34 && c <= 0x0E3A) || (c >= 0x0E47 && c <= 0x0E4E) || c == 0x200E || c == 0x200F;
}

float counted_width(std::string_view text) {
  float w = 0;
  for (std::size_t at = 0; at < text.size();) {
    if (!takes_no_room(core::decode_utf8(text, at))) w += 10;
  }
  return w;
}

std::vector<std::string> line_texts(std::string_view text, float width) {
  std::vector<std::string> out;
  for (const LabelLine& line : label_lines(text, width, counted_width)) {
    out.emplace_back(text.substr(line.begin, line.end - line.begin));
  }
  return out;
}

struct LinesCase {
  const char* name;
  std::string text;
  float width;
  std::vector<std::string> lines;
};

TEST(LabelLines, LinesBreakWhereTheTextMayBreakAndAWideWordBetweenClusters) {
  const LinesCase cases[] = {
      {"words that fit", "alpha beta gamma", 100, {"alpha beta", "gamma"}},
      {"a text that fits stays whole", "alpha beta", 100, {"alpha beta"}},
      {"no width keeps a line", "alpha beta gamma", 0, {"alpha beta gamma"}},
      {"line feeds, an empty line kept", "one\n\ntwo", 100, {"one", "", "two"}},
      {"spaces at the break hang", "aaaa    bbbb", 50, {"aaaa", "bbbb"}},
      {"a hyphen is a break", "well-known", 60, {"well-", "known"}},
      // Chinese and Japanese have no spaces: lines break between their
      // characters, but never before a closing full stop.
      {"Chinese breaks between ideographs", "仅数据导入。公式", 50,
       {"仅数据导", "入。公式"}},
      {"a Latin word then ideographs fills the line", "ODS 仅数据导入", 60,
       {"ODS 仅数", "据导入"}},
      {"Japanese kana break too", "ブックにはマクロ", 40,
       {"ブックに", "はマクロ"}},
      // Korean is written with spaces between its words: lines break at
      // those spaces, never between the syllables of a word that fits.
      {"Korean breaks between its words", "통합 문서에 매크로가 있습니다.", 60,
       {"통합 문서에", "매크로가", "있습니다."}},
      {"Korean fills a wider line word by word", "통합 문서에 매크로가 있습니다.", 100,
       {"통합 문서에", "매크로가 있습니다."}},
      // A Korean word wider than the line breaks between its syllables, but
      // its full stop is not put at the start of a line.
      {"an overlong Korean word breaks, keeping its full stop", "통합 문서에 매크로가 있습니다.", 40,
       {"통합", "문서에", "매크로가", "있습니", "다."}},
      {"a Korean word running on from digits is one word", "시트 10개를 복사합니다", 60,
       {"시트", "10개를", "복사합니다"}},
      {"a Korean word running on from Latin letters is one word", "Table에서 열 수 없습니다", 90,
       {"Table에서 열", "수 없습니다"}},
      // A word wider than the line: whole letters with their acute accents.
      {"Latin marks stay on their letters", "e\u0301e\u0301e\u0301e\u0301e\u0301", 25,
       {"e\u0301e\u0301", "e\u0301e\u0301", "e\u0301"}},
      // بِسْمِ: each letter keeps its kasra or sukun.
      {"Arabic marks stay on their letters", "\u0628\u0650\u0633\u0652\u0645\u0650", 15,
       {"\u0628\u0650", "\u0633\u0652", "\u0645\u0650"}},
      // שָׁלוֹם: qamats and shin dot stay on the shin, holam on the vav.
      {"Hebrew points stay on their letters", "\u05E9\u05B8\u05C1\u05DC\u05D5\u05B9\u05DD", 25,
       {"\u05E9\u05B8\u05C1\u05DC", "\u05D5\u05B9\u05DD"}},
      // ที่นี่มีน้ำ ("here there is water"), no spaces: broken between words.
      {"Thai breaks between words", "\u0E17\u0E35\u0E48\u0E19\u0E35\u0E48\u0E21\u0E35\u0E19\u0E49\u0E33", 30,
       {"\u0E17\u0E35\u0E48\u0E19\u0E35\u0E48\u0E21\u0E35", "\u0E19\u0E49\u0E33"}},
      // A Thai word wider than the line: the tone mark and vowel stay over their consonant.
      {"Thai marks stay on their consonant", "\u0E17\u0E35\u0E48\u0E19\u0E35\u0E48", 15,
       {"\u0E17\u0E35\u0E48", "\u0E19\u0E35\u0E48"}},
  };
  for (const LinesCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<std::string> lines = line_texts(c.text, c.width);
    EXPECT_EQ(lines, c.lines);
    for (const std::string& line : lines) {
      if (c.width > 0 && counted_width(line) > 10) {
        EXPECT_LE(counted_width(line), c.width) << line;
      }
    }
  }
}

// Whatever the width, a Korean sentence's lines are made of its whole words
// whenever a word fits a line on its own; a longer word is cut only where it
// must be, each piece as long as the line allows.
TEST(LabelLines, KoreanLinesNeverSplitAWordThatFits) {
  const std::string text = "오픈 소스 라이선스와 필요한 고지 사항은 이 애플리케이션에 포함되어 있습니다.";
  std::vector<std::string> words;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t space = text.find(' ', at);
    const std::size_t end = space == std::string::npos ? text.size() : space;
    words.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  for (float width = 20; width <= 200; width += 10) {
    SCOPED_TRACE(width);
    const std::vector<std::string> lines = line_texts(text, width);
    std::string joined;
    for (const std::string& line : lines) {
      EXPECT_LE(counted_width(line), width) << line;
      EXPECT_FALSE(line.empty());
      joined += line;
      joined += '|';
    }
    for (const std::string& word : words) {
      if (counted_width(word) > width) continue;
      // The word stands whole, ended by a space or a line's end.
      EXPECT_NE(joined.find(word), std::string::npos) << word << " in " << joined;
    }
    // Only words wider than the line are cut: the lines hold no more
    // pieces than the words and their forced cuts.
    std::size_t pieces = 0;
    for (const std::string& line : lines) {
      for (std::size_t at = 0;; ++pieces) {
        at = line.find(' ', at);
        if (at == std::string::npos) break;
        ++at;
      }
      ++pieces;
    }
    std::size_t needed = 0;
    for (const std::string& word : words) {
      const float w = counted_width(word);
      needed += static_cast<std::size_t>((w + width - 1) / width);
    }
    EXPECT_LE(pieces, needed) << joined;
  }
}

// Lines are cut in reading order; a line of a right-to-left paragraph that
// starts with a Latin word is led by a right-to-left mark, so it is laid
// out right to left as its paragraph is (and the same the other way round).
TEST(LabelLines, EachLineKeepsItsParagraphsDirection) {
  // שלום עולם hello world
  const std::string hebrew = "\u05E9\u05DC\u05D5\u05DD \u05E2\u05D5\u05DC\u05DD hello world";
  const std::vector<LabelLine> rtl = label_lines(hebrew, 110, counted_width);
  ASSERT_EQ(rtl.size(), 2u);
  EXPECT_EQ(hebrew.substr(rtl[0].begin, rtl[0].end - rtl[0].begin), "\u05E9\u05DC\u05D5\u05DD \u05E2\u05D5\u05DC\u05DD");
  EXPECT_EQ(hebrew.substr(rtl[1].begin, rtl[1].end - rtl[1].begin), "hello world");
  EXPECT_TRUE(rtl[0].rtl);
  EXPECT_TRUE(rtl[1].rtl);
  EXPECT_EQ(label_line_text(hebrew, rtl[0]), "\u05E9\u05DC\u05D5\u05DD \u05E2\u05D5\u05DC\u05DD");
  EXPECT_EQ(label_line_text(hebrew, rtl[1]), "\u200Fhello world");

  const std::string latin = "hello world \u05E9\u05DC\u05D5\u05DD \u05E2\u05D5\u05DC\u05DD";
  const std::vector<LabelLine> ltr = label_lines(latin, 110, counted_width);
  ASSERT_EQ(ltr.size(), 2u);
  EXPECT_FALSE(ltr[1].rtl);
  EXPECT_EQ(label_line_text(latin, ltr[1]), "\u200E\u05E9\u05DC\u05D5\u05DD \u05E2\u05D5\u05DC\u05DD");
  EXPECT_EQ(label_line_text(latin, ltr[0]), "hello world");
}

}  // namespace
}  // namespace tabloom::gui
