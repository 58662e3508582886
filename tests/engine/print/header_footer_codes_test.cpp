// Header and footer codes: expansion for a page, the editor's display form
// both ways (with the escaped ampersand of "R&D"), the job's clock texts,
// and the bounds on input characters and section bytes.
#include <gtest/gtest.h>

#include <string>

#include "engine/print/header_footer_codes.h"
#include "model/workbook.h"

namespace tabloom::engine::print {
namespace {

// Everything but the page number and page count is fixed, so the expected strings can be written
// out in full. The page number is signed because an offset may take it below zero.
HeaderFooterFields page_of(std::int64_t page, std::uint64_t pages) {
  HeaderFooterFields f;
  f.sheet_name = "Sales";
  f.file_name = "Book1.xlsx";
  f.path = "/home/a/Book1.xlsx";
  f.date = "12/19/2026";
  f.time = "9:30 AM";
  f.page = page;
  f.pages = pages;
  return f;
}

// The three expected texts match sections 0, 1 and 2 of the result. The page count is not part of
// a case: the loop passes 5 for all of them.
struct ExpandCase {
  const char* stored;
  std::int64_t page;
  const char* left;
  const char* center;
  const char* right;
};

TEST(HeaderFooterExpand, FieldsSectionsAndOffsets) {
  // Text before any section code lands in the centre, and returning to a section appends to it:
  // "A&LB&CC&LD" gives "BD" at the left and "AC" in the centre. In "&P+1234567" on page 1 the
  // offset is 123456, so 123457 is printed and the 7 follows as text. A size takes at most three
  // digits, so "&1234x" leaves "4x". A section code inside a quoted font name does not switch
  // sections.
  const ExpandCase cases[] = {
      {"&C&P of &N", 2, "", "2 of 5", ""},
      {"&L&A&RPage &P of &N", 2, "Sales", "", "Page 2 of 5"},
      {"&P+10", 3, "", "13", ""},
      {"&P-1", 1, "", "0", ""},
      {"&P-3", 1, "", "-2", ""},
      {"&P+", 4, "", "4+", ""},
      {"&P+1234567", 1, "", "1234577", ""},  // six digits count, the seventh is text
      {"A&LB&CC&LD", 1, "BD", "AC", ""},
      {"&F &Z &D &T", 1, "", "Book1.xlsx /home/a/Book1.xlsx 12/19/2026 9:30 AM", ""},
      {"&KFF0000Red", 1, "", "Red", ""},
      {"&Uunder&Sstrike&Gx", 1, "", "understrikex", ""},
      {"R&&D", 1, "", "R&D", ""},
      {"trailing&", 1, "", "trailing", ""},
      {"&\"Arial,&L\"quoted", 1, "", "quoted", ""},
      {"&\"unterminated", 1, "", "", ""},
      {"&12Big", 1, "", "Big", ""},
      {"&1234x", 1, "", "4x", ""},
  };
  for (const ExpandCase& c : cases) {
    const auto s = format_header_footer_sections(c.stored, page_of(c.page, 5));
    EXPECT_EQ(s[0].text, c.left) << c.stored;
    EXPECT_EQ(s[1].text, c.center) << c.stored;
    EXPECT_EQ(s[2].text, c.right) << c.stored;
  }
}

TEST(HeaderFooterExpand, StyleBelongsToTheWholeSection) {
  auto s = format_header_footer_sections("&L&BBold&R&IItalic", page_of(1, 1));
  EXPECT_TRUE(s[0].bold);
  EXPECT_FALSE(s[0].italic);
  EXPECT_FALSE(s[1].bold || s[1].italic);
  EXPECT_TRUE(s[2].italic);
  EXPECT_FALSE(s[2].bold);
  // A second &B switches bold off again, so the code is a toggle and the section keeps the final
  // state.
  EXPECT_FALSE(format_header_footer_sections("&B&Bplain", page_of(1, 1))[1].bold);
  s = format_header_footer_sections("&\"Arial,Bold Italic\"x", page_of(1, 1));
  EXPECT_TRUE(s[1].bold && s[1].italic);
  // A Regular style in the font code does not undo the bold that &B set before it.
  s = format_header_footer_sections("&B&\"Arial,Regular\"x", page_of(1, 1));
  EXPECT_TRUE(s[1].bold);
  EXPECT_TRUE(format_header_footer_sections("&\"Courier,Oblique\"x", page_of(1, 1))[1].italic);
}

TEST(HeaderFooterExpand, FontCodesNameTheFamilyAndTurnLinesOnAndOff) {
  struct Case {
    const char* stored;
    std::string font;
    bool underline, double_underline, strikethrough, bold;
  };
  // A dash as the family keeps the current font, which is Arial in the fifth case and the empty
  // default in the fourth. Spaces around the family are trimmed, lower case codes work like upper
  // case ones, and a code after the text, as in "&Ex&S", still applies to the whole section.
  const Case cases[] = {
      {"&\"Arial,Bold\"x", "Arial", false, false, false, true},
      {"&\"Times New Roman,Regular\"x", "Times New Roman", false, false, false, false},
      {"&\" Courier New ,Italic\"x", "Courier New", false, false, false, false},
      {"&\"-,Bold\"x", "", false, false, false, true},
      {"&\"Arial\"&\"-,Regular\"x", "Arial", false, false, false, false},
      {"&\"Verdana\"x", "Verdana", false, false, false, false},
      {"&Ux", "", true, false, false, false},
      {"&U&Ux", "", false, false, false, false},
      {"&Ex&S", "", false, true, true, false},
      {"&u&e&sx", "", true, true, true, false},
      {"x", "", false, false, false, false},
  };
  for (const Case& c : cases) {
    // The section is copied because the returned container is a temporary that ends with this
    // statement.
    const HeaderFooterSection s = format_header_footer_sections(c.stored, page_of(1, 1))[1];
    EXPECT_EQ(s.font, c.font) << c.stored;
    EXPECT_EQ(s.underline, c.underline) << c.stored;
    EXPECT_EQ(s.double_underline, c.double_underline) << c.stored;
    EXPECT_EQ(s.strikethrough, c.strikethrough) << c.stored;
    EXPECT_EQ(s.bold, c.bold) << c.stored;
    EXPECT_EQ(s.text, "x") << c.stored;
  }
  // Each section keeps its own.
  const auto three = format_header_footer_sections("&L&\"Arial\"&Ua&Cb&R&\"Georgia\"&Sc", page_of(1, 1));
  EXPECT_EQ(three[0].font, "Arial");
  EXPECT_TRUE(three[0].underline);
  EXPECT_EQ(three[1].font, "");
  EXPECT_FALSE(three[1].underline || three[1].strikethrough);
  EXPECT_EQ(three[2].font, "Georgia");
  EXPECT_TRUE(three[2].strikethrough);
}

TEST(HeaderFooterExpand, SizesAreClampedAtTheirEdges) {
  // Sizes are held between 1 and 409, so 0 becomes 1 while 410 and 999 both become 409.
  const std::pair<const char*, float> cases[] = {{"&0x", 1}, {"&1x", 1}, {"&409x", 409}, {"&410x", 409}, {"&999x", 409}, {"&9x", 9}};
  for (const auto& [stored, size] : cases) {
    const auto s = format_header_footer_sections(stored, page_of(1, 1));
    ASSERT_TRUE(s[1].size.has_value()) << stored;
    EXPECT_EQ(*s[1].size, size) << stored;
  }
  // Without a size code the size stays unset, which lets a caller tell it from a size that was
  // asked for.
  EXPECT_FALSE(format_header_footer_sections("plain", page_of(1, 1))[1].size.has_value());
}

TEST(HeaderFooterExpand, OnlyTheFirstTenThousandCharactersCount) {
  // One character short of the limit, so an added "b" just fits and the "c" of "bc" falls away.
  std::string text(kMaxHeaderFooterInputChars - 1, 'a');
  EXPECT_EQ(format_header_footer_sections(text + "b", page_of(1, 1))[1].text.size(), kMaxHeaderFooterInputChars);
  EXPECT_EQ(format_header_footer_sections(text + "bc", page_of(1, 1))[1].text.back(), 'b');
  // A code cut by the limit is an ampersand at the end, which is dropped.
  EXPECT_EQ(format_header_footer_sections(text + "&P", page_of(7, 7))[1].text, text);
}

TEST(HeaderFooterExpand, ASectionHoldsAtMost64KiBAndLongFieldsAreNotCut) {
  HeaderFooterFields f = page_of(1, 1);
  f.sheet_name = std::string(40'000, 's');
  // Two names fit (80,000 bytes would not): the second is dropped whole, later short text still comes.
  const auto s = format_header_footer_sections("&A&A|", f);
  EXPECT_EQ(s[1].text, f.sheet_name + "|");
  // A field of exactly the limit fits whole, and the "x" after it is then refused, so both lengths
  // are equal.
  f.sheet_name = std::string(kMaxHeaderFooterSectionBytes, 's');
  EXPECT_EQ(format_header_footer_sections("&A", f)[1].text.size(), kMaxHeaderFooterSectionBytes);
  EXPECT_EQ(format_header_footer_sections("&Ax", f)[1].text.size(), kMaxHeaderFooterSectionBytes);
}

TEST(HeaderFooterDisplay, CodesToDisplayAndBack) {
  // Codes are read in either case, while style and size codes and the doubled ampersand pass
  // through unchanged. A lone ampersand at the end is dropped.
  const std::pair<const char*, const char*> to_display[] = {
      {"&p of &n", "&[Page] of &[Pages]"},
      {"&L&D &T&R&Z&F&A&G", "&L&[Date] &[Time]&R&[Path]&[File]&[Tab]&[Picture]"},
      {"R&&D &B&12", "R&&D &B&12"},
      {"end&", "end"},
  };
  for (const auto& [stored, display] : to_display) EXPECT_EQ(header_footer_codes_to_display(stored), display) << stored;
  // Bracketed names match by exact case, so "&[page]" is left as it is. Here a lone ampersand at
  // the end was typed by the user, so it is doubled and survives printing.
  const std::pair<const char*, const char*> to_codes[] = {
      {"&[Page] of &[Pages]", "&P of &N"},
      {"&[page]", "&[page]"},
      {"R&&D", "R&&D"},
      {"end&", "end&&"},
      // Typed text that only looks like a code stays text.
      {"R&D", "R&&D"},
      {"Q&A and P&L", "Q&&A and P&&L"},
      {"&c", "&&c"},
      // Style, size and font codes typed in the editor still work.
      {"&BBold&I &14Big &\"Arial,Bold\"x &KFF0000red", "&BBold&I &14Big &\"Arial,Bold\"x &KFF0000red"},
  };
  for (const auto& [display, stored] : to_codes) EXPECT_EQ(header_footer_display_to_codes(display), stored) << display;
}

TEST(HeaderFooterDisplay, RAndDPrintsAsTyped) {
  // The stored form is "R&&D budget, page &P", since the typed ampersand is doubled and the
  // bracketed field becomes its code. Expansion then turns the pair back into one ampersand.
  const std::string stored = header_footer_display_to_codes("R&D budget, page &[Page]");
  EXPECT_EQ(format_header_footer_sections(stored, page_of(3, 9))[1].text, "R&D budget, page 3");
}

TEST(HeaderFooterClock, DateAndTimeInEitherDateSystem) {
  model::Workbook wb;
  // The fraction .75 is three quarters of a day, hence 6:00 PM.
  const HeaderFooterClock a = header_footer_context_at(wb, 46375.75);  // 2026-12-19 18:00
  EXPECT_EQ(a.date, "12/19/2026");
  EXPECT_EQ(a.time, "6:00 PM");
  // The 1904 system starts 1462 days later, so the same serial read in it would fall about four
  // years on. The unchanged date shows that the argument counts in the 1900 system whatever the
  // workbook uses.
  wb.date_system = core::DateSystem::D1904;
  const HeaderFooterClock b = header_footer_context_at(wb, 46375.75);
  EXPECT_EQ(b.date, "12/19/2026");
  EXPECT_EQ(b.time, "6:00 PM");
  // This call takes no moment, so there is no fixed text to compare with.
  EXPECT_FALSE(header_footer_context(wb).date.empty());
}

}  // namespace
}  // namespace tabloom::engine::print
