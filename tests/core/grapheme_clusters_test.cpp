// Character clusters of UTF-8 text: a letter with its marks, a Hangul
// syllable of jamo, an emoji sequence and a flag stay whole; CR LF is one;
// the offsets are bytes, the text's size last.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/unicode.h"

namespace tabloom::core {
namespace {

TEST(GraphemeClusters, ALetterKeepsItsMarksAndSequencesStayWhole) {
  struct Case {
    const char* name;
    std::string text;
    std::vector<std::size_t> starts;
  };
  const Case cases[] = {
      {"empty", "", {0}},
      {"ASCII", "ab", {0, 1, 2}},
      {"e with an acute", "e\u0301x", {0, 3, 4}},
      {"Arabic beh with kasra", "\u0628\u0650\u0628", {0, 4, 6}},
      {"Thai tho with sara ii and mai ek", "\u0E17\u0E35\u0E48a", {0, 9, 10}},
      {"Hangul jamo", "\u1100\u1161\u11A8\u1100", {0, 9, 12}},
      {"a family emoji", "\U0001F468\u200D\U0001F469\u200D\U0001F467!", {0, 18, 19}},
      {"a flag", "\U0001F1E9\U0001F1EA\U0001F1EB\U0001F1F7", {0, 8, 16}},
      {"CR LF", "a\r\nb", {0, 1, 3, 4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(grapheme_cluster_starts(c.text), c.starts);
  }
}

}  // namespace
}  // namespace tabloom::core
