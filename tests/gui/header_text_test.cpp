// A header or footer section's editor text: what it shows with its codes
// hidden, and the caret's steps, deletions and typing treating a field, a
// literal ampersand and a hidden code each as one piece.
#include <gtest/gtest.h>

#include "engine/print/header_footer_codes.h"
#include "gui/page_layout/internal/header_editor.h"
#include "gui/page_layout/internal/header_text.h"

namespace tabloom::gui::page_layout {
namespace {

TEST(HeaderText, FormattingCodesAreHiddenFieldsShowTheirTagsAndADoubledAmpersandShowsOnce) {
  const struct {
    std::string_view display, shown;
    bool shows;
  } cases[] = {
      {"&B&24Big", "Big", true},
      {"R&&D", "R&D", true},
      {"Page &[Page] of &[Pages]", "Page &[Page] of &[Pages]", true},
      {"&\"Georgia,Italic\"&Usigned", "signed", true},
      {"&KFF0000Red", "Red", true},
      {"&123x", "x", true},  // a size takes three digits at most
      {"A\n&BB", "A\nB", true},
      {"\xC3\xA9&Sx", "\xC3\xA9x", true},
      {"&B&I", "", false},
      {"&12", "", false},
      {"", "", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(header_shown_text(c.display), c.shown) << c.display;
    EXPECT_EQ(header_shows_something(c.display), c.shows) << c.display;
  }
  // The pieces as printing reads the codes: what it prints of the text is what the editor shows.
  for (std::string_view display : {"&B&24Big", "R&&D", "&KFF0000Red", "&123x", "&\"Georgia,Italic\"&Usigned"}) {
    const std::string stored = engine::print::header_footer_display_to_codes(display);
    EXPECT_EQ(engine::print::format_header_footer_sections(stored, {})[1].text, header_shown_text(display)) << display;
  }
}

TEST(HeaderText, TheCaretStepsOverFieldsAndAmpersandsWholeAndNeverStandsAmongHiddenCodes) {
  const struct {
    std::string_view display;
    std::size_t from;
    bool forward;
    std::size_t to;
  } cases[] = {
      {"a&[Page]b", 1, true, 8},  {"a&[Page]b", 8, false, 1}, {"R&&D", 1, true, 3},  {"R&&D", 3, false, 1},
      {"&B&24Big", 5, false, 5},  {"&B&24Big", 5, true, 6},   {"&B&24Big", 8, false, 7}, {"x&By", 0, true, 3},
      {"x&By", 3, false, 0},      {"x&By", 4, true, 4},       {"a\nb", 1, true, 2},  {"\xC3\xA9z", 0, true, 2},
  };
  for (const auto& c : cases)
    EXPECT_EQ(header_caret_step(c.display, c.from, c.forward), c.to) << c.display << " from " << c.from;
  // A place among hidden codes, or inside a piece, is taken to the next place the caret stands at.
  EXPECT_EQ(header_caret_stop("&B&24Big", 0), 5u);
  EXPECT_EQ(header_caret_stop("&B&24Big", 3), 5u);
  EXPECT_EQ(header_caret_stop("a&[Page]b", 4), 8u);
  EXPECT_EQ(header_caret_stop("x&By", 1), 3u);
  // The shown lines' caret places: one per shown piece and the line's end, none among the codes.
  const std::vector<HeaderShownLine> lines = header_shown_lines("&BA&[Page]\n&&");
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].text, "A&[Page]");
  EXPECT_EQ(lines[0].stops, (std::vector<std::pair<std::size_t, std::size_t>>{{2, 0}, {3, 1}, {10, 8}}));
  EXPECT_EQ(lines[1].text, "&");
  EXPECT_EQ(lines[1].stops, (std::vector<std::pair<std::size_t, std::size_t>>{{11, 0}, {13, 1}}));
}

TEST(HeaderText, BackspaceAndDeleteTakeAwayOneShownPieceAndLeaveTheCodes) {
  const struct {
    std::string_view display;
    std::size_t caret;
    bool forward;
    std::string_view after;
    std::size_t caret_after;
  } cases[] = {
      {"a&[Page]b", 8, false, "ab", 1},
      {"a&[Page]b", 1, true, "ab", 1},
      {"R&&D", 3, false, "RD", 1},
      {"&B&24Big", 5, false, "&B&24Big", 5},  // nothing shown before the caret
      {"&B&24Big", 5, true, "&B&24ig", 5},
      {"x&By", 3, false, "&By", 2},
      {"ab&B", 4, false, "a&B", 3},
      {"ab&B", 4, true, "ab&B", 4},  // nothing shown after it
      // A size of one digit before a digit would grow: the codes move past the shown text.
      {"&2x3", 2, true, "3&2", 0},
      {"a\nb", 2, false, "ab", 1},
  };
  for (const auto& c : cases) {
    std::string t(c.display);
    const std::size_t caret = header_erase(t, c.caret, c.forward);
    EXPECT_EQ(t, c.after) << c.display << (c.forward ? " Delete at " : " Backspace at ") << c.caret;
    EXPECT_EQ(caret, c.caret_after) << c.display;
  }
  // The size stays what it was.
  std::string sized = "&2x3";
  (void)header_erase(sized, 2, true);
  const auto sections = engine::print::format_header_footer_sections(engine::print::header_footer_display_to_codes(sized), {});
  EXPECT_EQ(sections[1].text, "3");
  EXPECT_EQ(sections[1].size, 2.0f);
}

TEST(HeaderText, ATypedAmpersandIsTextAndATagTypedWholeIsTheField) {
  const struct {
    std::string_view display;
    std::size_t caret;
    std::string_view typed;
    std::string_view after;
    std::size_t caret_after;
  } cases[] = {
      {"", 0, "R&D", "R&&D", 4},
      {"", 0, "R&B", "R&&B", 4},  // prints "R&B", not "R" in bold
      {"", 0, "&[Page]", "&[Page]", 7},
      {"&&[Pag", 6, "e]", "&[Page]", 7},  // finished in a second stroke
      {"&&[Page]", 0, "x", "x&&[Page]", 1},  // a literal tag from the file stays literal
      {"&24Big", 3, "5", "5&24Big", 4},      // before the size, so that it stays 24
      {"Big&24", 6, "5", "Big5&24", 7},
      {"ab", 1, "\n", "a\nb", 2},
  };
  for (const auto& c : cases) {
    std::string t(c.display);
    const std::size_t caret = header_type(t, c.caret, c.typed);
    EXPECT_EQ(t, c.after) << c.display << " + " << c.typed;
    EXPECT_EQ(caret, c.caret_after) << c.display << " + " << c.typed;
  }
  // A tag goes in before the hidden codes at the caret, the caret after both.
  std::string t = "&K00FF00";
  const std::size_t caret = header_insert_tag(t, 8, "&[Date]");
  EXPECT_EQ(t, "&[Date]&K00FF00");
  EXPECT_EQ(caret, 15u);
  // Stored: typed ampersands doubled, tags as codes, a section of codes alone left out.
  EXPECT_EQ(join_header_sections({"R&&B &[Page]", "&B", "&24x"}), "&LR&&B &P&R&24x");
}

}  // namespace
}  // namespace tabloom::gui::page_layout
