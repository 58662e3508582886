// Cell and range addresses: A1 text, column letters, offsets, set operations
// and walking the cells of a range.
#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "core/addr.h"

namespace tabloom::core {
namespace addr_test {
namespace {

// Mostly tables of inputs and expected results, each run by a loop that prints the failing input.
// Indexes are zero-based in the code and rows one-based in A1 text, so B2 is row 1, column 1. The
// 32-bit and 64-bit limits below serve as extreme inputs, to show that arithmetic near them
// neither wraps nor overflows. Later range tests write their ranges as A1 text through a1, so they
// rest on RangeRef::parse_a1, and walk turns the cells of a range back into text.
constexpr std::int64_t kI64Max = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kI64Min = std::numeric_limits<std::int64_t>::min();
constexpr std::uint32_t kU32Max = std::numeric_limits<std::uint32_t>::max();

// Checked at compile time: an iterator that lost a required operation, such as post-increment or
// comparison, would stop the build here.
static_assert(std::forward_iterator<CellSequence::Iterator>);
static_assert(std::sentinel_for<std::default_sentinel_t, CellSequence::Iterator>);

// The letters have no zero digit, so the lengths change at uneven points: 26 one-letter and 676
// two-letter names cover 0 to 701, and 702 is AAA. Columns past the sheet's last, 16383, still get
// letters.
TEST(AddrColumnLetters, KnownValues) {
  struct Case {
    std::uint32_t col;
    const char* letters;
  };
  const Case cases[] = {{0, "A"},      {25, "Z"},    {26, "AA"},   {51, "AZ"},
                        {52, "BA"},    {701, "ZZ"},  {702, "AAA"}, {16383, "XFD"},
                        {16384, "XFE"}, {kU32Max, "MWLQKWV"}};
  for (const Case& c : cases) EXPECT_EQ(column_letters(c.col), c.letters) << c.col;
}

TEST(AddrColumnLetters, RoundTripEverySheetColumn) {
  for (std::uint32_t col = 0; col < kMaxCols; ++col) {
    std::string letters = column_letters(col);
    ASSERT_EQ(parse_column_letters(letters), col) << letters;
    // Shifts each capital to its small letter, so the same column is parsed a second time in lower
    // case.
    for (char& ch : letters) ch = static_cast<char>(ch - 'A' + 'a');
    ASSERT_EQ(parse_column_letters(letters), col) << letters;
  }
}

// XFE is refused although column_letters writes it for 16384: parsing stops at the sheet's edge
// and writing does not, so the two are inverses only on the sheet. Signs, spaces, digits and
// non-ASCII letters are refused too.
TEST(AddrColumnLetters, ParseRefuses) {
  for (const char* text : {"", "XFE", "ZZZ", "AAAA", "A1", "$A", " A", "A ", "1", "A-", "\xC3\x89"}) {
    EXPECT_EQ(parse_column_letters(text), std::nullopt) << text;
  }
  EXPECT_EQ(parse_column_letters("xfd"), 16383u);
  // A is 1 and b is 2, so 1 * 26 + 2 = 28, which is index 27.
  EXPECT_EQ(parse_column_letters("Ab"), 27u);
}

// The printed row is the index plus one. For the largest 32-bit row that is 4294967296, which no
// longer fits in 32 bits, so the sum must be made in a wider type.
TEST(AddrCellRef, ToA1) {
  struct Case {
    CellRef cell;
    const char* text;
  };
  const Case cases[] = {
      {{0, 0}, "A1"},
      {{1, 1}, "B2"},
      {{9, 27}, "AB10"},
      {{1048575, 16383}, "XFD1048576"},
      {{kU32Max, kU32Max}, "MWLQKWV4294967296"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.cell.to_a1(), c.text);
}

// Validity needs both indexes on the sheet, and clamping limits each one separately.
TEST(AddrCellRef, IsValidAndClamp) {
  EXPECT_TRUE((CellRef{1048575, 16383}.is_valid()));
  EXPECT_FALSE((CellRef{1048576, 0}.is_valid()));
  EXPECT_FALSE((CellRef{0, 16384}.is_valid()));
  EXPECT_EQ((CellRef{5000000, 99999}.clamp_to_sheet()), (CellRef{1048575, 16383}));
  EXPECT_EQ((CellRef{7, 3}.clamp_to_sheet()), (CellRef{7, 3}));
}

// Leading zeros are allowed up to seven digits in all, so A0000001 is A1, while the eight digits
// of A00000001 are refused in the next test. For bC37 the column is 2 * 26 + 3 - 1 = 54 and the
// row 36.
TEST(AddrCellRef, ParseA1Accepts) {
  struct Case {
    const char* text;
    CellRef cell;
  };
  const Case cases[] = {
      {"A1", {0, 0}},          {"a1", {0, 0}},     {"$A1", {0, 0}},
      {"A$1", {0, 0}},         {"$A$1", {0, 0}},   {"XFD1048576", {1048575, 16383}},
      {"A0000001", {0, 0}},    {"bC37", {36, 54}},
  };
  for (const Case& c : cases) EXPECT_EQ(CellRef::parse_a1(c.text), c.cell) << c.text;
}

// The whole text must be one cell: no spaces around it, no sheet name, no second corner, and at
// most one dollar sign before each part.
TEST(AddrCellRef, ParseA1Refuses) {
  for (const char* text : {"", "A", "1", "A0", "A1048577", "XFE1", "A1 ", " A1", "A1:B2", "AAAA1",
                           "A00000001", "Sheet1!A1", "$$A1", "A$$1", "$", "A-1", "A1.0"}) {
    EXPECT_EQ(CellRef::parse_a1(text), std::nullopt) << '"' << text << '"';
  }
}

// Reads one cell from the front and hands back what follows without judging it. "A1B" is therefore
// accepted as A1 with "B" left over, and a caller that wants a complete reference has to look at
// the rest itself.
TEST(AddrCellPrefix, ReadsFlagsAndRest) {
  struct Case {
    const char* text;
    std::uint32_t col, row;
    bool col_abs, row_abs;
    const char* rest;
  };
  const Case cases[] = {
      {"$B$2", 1, 1, true, true, ""},
      {"b2+1", 1, 1, false, false, "+1"},
      {"A1B", 0, 0, false, false, "B"},
      {"AB12)", 27, 11, false, false, ")"},
      {"$C7:D9", 2, 6, true, false, ":D9"},
      {"C$1048576 ", 2, 1048575, false, true, " "},
  };
  for (const Case& c : cases) {
    // This view is the base for the pointer check at the end of the loop.
    std::string_view text = c.text;
    std::optional<CellPrefix> p = parse_a1_cell_prefix(text);
    ASSERT_TRUE(p.has_value()) << c.text;
    EXPECT_EQ(p->col, c.col) << c.text;
    EXPECT_EQ(p->row, c.row) << c.text;
    EXPECT_EQ(p->col_absolute, c.col_abs) << c.text;
    EXPECT_EQ(p->row_absolute, c.row_abs) << c.text;
    EXPECT_EQ(p->rest, c.rest) << c.text;
    // The rest is a view into the caller's text, not a copy.
    EXPECT_EQ(p->rest.data(), text.data() + text.size() - p->rest.size()) << c.text;
  }
}

// No partial result is given when the front is not a cell. Sheet1 and ABCD1 have more letters than
// a column may have, and A1048577 is one row past the sheet.
TEST(AddrCellPrefix, Refuses) {
  for (const char* text : {"Sheet1", "ABCD1", "$$A1", "A$$1", "A0", "A1048577", " A1", "", "$", "A",
                           "1A", "XFE1", "A00000001", "A$"}) {
    EXPECT_EQ(parse_a1_cell_prefix(text), std::nullopt) << '"' << text << '"';
  }
}

// What is checked is the cell arrived at, not the one started from. So a start beyond the sheet
// may come back onto it, and a zero move from such a start still gives nothing. Adding the 64-bit
// extremes to 1 must not overflow on the way to that answer.
TEST(AddrCellRef, CheckedOffset) {
  struct Case {
    CellRef from;
    std::int64_t dr, dc;
    std::optional<CellRef> expected;
  };
  const Case cases[] = {
      {{0, 0}, -1, 0, std::nullopt},
      {{0, 0}, 0, -1, std::nullopt},
      {{0, 0}, 1048575, 16383, CellRef{1048575, 16383}},
      {{0, 0}, 1048576, 0, std::nullopt},
      {{0, 0}, 0, 16384, std::nullopt},
      {{1, 1}, kI64Max, 0, std::nullopt},
      {{1, 1}, 0, kI64Max, std::nullopt},
      {{1, 1}, kI64Min, 0, std::nullopt},
      {{5, 5}, -5, -5, CellRef{0, 0}},
      {{5, 5}, 0, 0, CellRef{5, 5}},
      // A cell beyond the sheet can be moved back onto it.
      {{kU32Max, 20000}, -(std::int64_t{kU32Max}), -20000, CellRef{0, 0}},
      {{kU32Max, 0}, 0, 0, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.from.checked_offset(c.dr, c.dc), c.expected)
        << c.from.row << "," << c.from.col << " by " << c.dr << "," << c.dc;
  }
}

// The counterpart that always gives a cell: each index stops at the edge it would cross. A zero
// move also clamps, so the largest 32-bit corner ends at the sheet's last cell.
TEST(AddrCellRef, OffsetClamped) {
  struct Case {
    CellRef from;
    std::int64_t dr, dc;
    CellRef expected;
  };
  const Case cases[] = {
      {{1, 1}, -5, -5, {0, 0}},
      {{1, 1}, kI64Min, kI64Min, {0, 0}},
      {{1, 1}, kI64Max, kI64Max, {1048575, 16383}},
      {{kU32Max, kU32Max}, kI64Max, kI64Max, {1048575, 16383}},
      {{1, 1}, 2, 3, {3, 4}},
      {{kU32Max, kU32Max}, 0, 0, {1048575, 16383}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.from.offset_clamped(c.dr, c.dc), c.expected) << c.dr << "," << c.dc;
  }
}

// Rows and columns are ordered independently, so any two opposite corners, in either order, give
// the same range with the top left as start.
TEST(AddrRangeRef, ConstructorsNormalise) {
  const RangeRef b2d7{{1, 1}, {6, 3}};
  EXPECT_EQ(RangeRef::make(1, 1, 6, 3), b2d7);
  EXPECT_EQ(RangeRef::make(6, 3, 1, 1), b2d7);
  EXPECT_EQ(RangeRef::make(6, 1, 1, 3), b2d7);
  EXPECT_EQ(RangeRef::make(1, 3, 6, 1), b2d7);
  EXPECT_EQ(RangeRef::whole_rows(7, 3), RangeRef::whole_rows(3, 7));
  EXPECT_EQ(RangeRef::whole_rows(7, 3), (RangeRef{{3, 0}, {7, 16383}}));
  EXPECT_EQ(RangeRef::whole_columns(4, 1), (RangeRef{{0, 1}, {1048575, 4}}));
  EXPECT_EQ(RangeRef::whole_sheet(), (RangeRef{{0, 0}, {1048575, 16383}}));
  EXPECT_EQ(RangeRef::from_cell({4, 2}), (RangeRef{{4, 2}, {4, 2}}));
  // No clamping.
  EXPECT_EQ(RangeRef::make(kU32Max, 0, 0, kU32Max).end, (CellRef{kU32Max, kU32Max}));
}

TEST(AddrRangeRef, PredicatesAndCounts) {
  const RangeRef sheet = RangeRef::whole_sheet();
  EXPECT_TRUE(sheet.is_whole_rows());
  EXPECT_TRUE(sheet.is_whole_columns());
  // 1048576 rows times 16384 columns is 2 to the power 34, too large for a 32-bit count.
  EXPECT_EQ(sheet.cell_count(), 17179869184ull);
  EXPECT_EQ(sheet.row_count(), 1048576u);
  EXPECT_EQ(sheet.col_count(), 16384u);

  const RangeRef rows = RangeRef::whole_rows(2, 6);
  EXPECT_TRUE(rows.is_whole_rows());
  EXPECT_FALSE(rows.is_whole_columns());
  // Both ends are included: rows 2 to 6 are five rows.
  EXPECT_EQ(rows.row_count(), 5u);
  EXPECT_EQ(rows.cell_count(), 5ull * 16384);

  const RangeRef cell = RangeRef::from_cell({3, 3});
  EXPECT_TRUE(cell.is_single_cell());
  EXPECT_EQ(cell.cell_count(), 1u);
  EXPECT_FALSE(RangeRef::make(3, 3, 3, 4).is_single_cell());
}

// Shorthand for ranges in the tables below.
RangeRef a1(const char* text) {
  std::optional<RangeRef> r = RangeRef::parse_a1(text);
  // EXPECT is used because the ASSERT macros need a function that returns void. A bad text is
  // reported, and the default range lets the test run on.
  EXPECT_TRUE(r.has_value()) << text;
  return r.value_or(RangeRef{});
}

// The union is the smallest rectangle around both ranges, so it can take in cells that neither
// has: A1 and C3 give A1:C3, and B:D with 3:7 gives the whole sheet. Ranges that merely touch,
// such as A1:A2 and B1:B2, do not intersect.
TEST(AddrRangeRef, SetOperations) {
  struct Case {
    const char* a;
    const char* b;
    bool intersects;
    const char* intersection;  // nullptr: none
    const char* union_text;
  };
  const Case cases[] = {
      {"A1:B2", "B2:C3", true, "B2", "A1:C3"},
      {"A1:A2", "B1:B2", false, nullptr, "A1:B2"},
      {"A1", "C3", false, nullptr, "A1:C3"},
      {"A1:C1", "A2:C2", false, nullptr, "A1:C2"},
      {"B2:D7", "C3", true, "C3", "B2:D7"},
      {"B:D", "3:7", true, "B3:D7", "A1:XFD1048576"},
      {"C1:C9", "A5:E5", true, "C5", "A1:E9"},
      {"A1:B2", "D4:E5", false, nullptr, "A1:E5"},
  };
  for (const Case& c : cases) {
    const RangeRef a = a1(c.a);
    const RangeRef b = a1(c.b);
    SCOPED_TRACE(std::string(c.a) + " and " + c.b);
    EXPECT_EQ(a.intersects(b), c.intersects);
    // Each operation is also tried with its operands swapped and must give the same answer.
    EXPECT_EQ(b.intersects(a), c.intersects);
    std::optional<RangeRef> inter = a.intersection(b);
    // The null marker is dealt with first, so that it never reaches a1 as a text to parse.
    if (c.intersection == nullptr) {
      EXPECT_EQ(inter, std::nullopt);
    } else {
      EXPECT_EQ(inter, a1(c.intersection));
      EXPECT_EQ(b.intersection(a), inter);
    }
    EXPECT_EQ(a.union_with(b), a1(c.union_text));
    EXPECT_EQ(b.union_with(a), a1(c.union_text));
  }
}

// Both corners belong to the range. The refusals lie one row or column outside: row 0, row 7 and
// column 4 against rows 1 to 6 and columns 1 to 3.
TEST(AddrRangeRef, Contains) {
  const RangeRef b2d7 = a1("B2:D7");
  EXPECT_TRUE(b2d7.contains(1, 1));
  EXPECT_TRUE(b2d7.contains(6, 3));
  EXPECT_FALSE(b2d7.contains(0, 1));
  EXPECT_FALSE(b2d7.contains(7, 3));
  EXPECT_FALSE(b2d7.contains(3, 4));
  EXPECT_TRUE(b2d7.contains_range(a1("C3:D7")));
  EXPECT_TRUE(b2d7.contains_range(b2d7));
  EXPECT_FALSE(b2d7.contains_range(a1("C3:E7")));
  EXPECT_FALSE(b2d7.contains_range(a1("A1:D7")));
  EXPECT_TRUE(RangeRef::whole_sheet().contains_range(b2d7));
  EXPECT_TRUE(a1("B:D").contains_range(a1("C5:C9")));
  // Columns always fit inside whole rows, but row 9 lies below row 7.
  EXPECT_FALSE(a1("3:7").contains_range(a1("C5:C9")));
}

// The short forms are used only when a range spans the sheet exactly in one direction;
// B1:XFD1048575 is one row short and prints its corners. The whole sheet would fit both short
// forms and prints as corners instead.
TEST(AddrRangeRef, ToA1) {
  struct Case {
    RangeRef range;
    const char* text;
  };
  const Case cases[] = {
      {RangeRef::make(1, 1, 6, 3), "B2:D7"},
      {RangeRef::from_cell({1, 1}), "B2"},
      {RangeRef::whole_rows(2, 6), "3:7"},
      {RangeRef::whole_rows(2, 2), "3:3"},
      {RangeRef::whole_columns(1, 3), "B:D"},
      {RangeRef::whole_columns(1, 1), "B:B"},
      {RangeRef::whole_sheet(), "A1:XFD1048576"},
      {RangeRef::whole_rows(0, 1048575), "A1:XFD1048576"},
      {RangeRef::whole_rows(1048575, 1048575), "1048576:1048576"},
      {RangeRef::whole_columns(16383, 16383), "XFD:XFD"},
      {RangeRef::make(0, 1, 1048574, 16383), "B1:XFD1048575"},
      {RangeRef::make(0, 0, 0, 16382), "A1:XFC1"},
      {RangeRef::make(kU32Max, kU32Max, kU32Max, kU32Max), "MWLQKWV4294967296"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.range.to_a1(), c.text) << c.text;
}

TEST(AddrRangeRef, ParseA1) {
  struct Case {
    const char* text;
    const char* printed;  // to_a1 of the result
  };
  // The first bytes of the third text stand in a literal of their own because B is a hex digit:
  // joined to "B2:C3", it would be read as part of the \x80 escape.
  const Case cases[] = {
      {"B2", "B2"},
      {"  B2\t", "B2"},
      {"\xE3\x80\x80" "B2:C3" "\xC2\xA0", "B2:C3"},  // U+3000 and U+00A0 around
      {"B2:B2", "B2"},
      {"D7:B2", "B2:D7"},
      {"B7:D2", "B2:D7"},
      {"$B$2:$D$7", "B2:D7"},
      {"b2:d$7", "B2:D7"},
      {"B:D", "B:D"},
      {"$B:$D", "B:D"},
      {"d:b", "B:D"},
      {"B:$b", "B:B"},
      {"3:7", "3:7"},
      {"$3:$7", "3:7"},
      {"7:3", "3:7"},
      {"0003:5", "3:5"},
      {"A:XFD", "A1:XFD1048576"},
      {"1:1048576", "A1:XFD1048576"},
      {"A3:XFD7", "3:7"},
      {"A1:A1048576", "A:A"},
      {"A1:XFD1048576", "A1:XFD1048576"},
  };
  for (const Case& c : cases) {
    std::optional<RangeRef> r = RangeRef::parse_a1(c.text);
    ASSERT_TRUE(r.has_value()) << c.text;
    // Comparing printed text shows the normalised form: A1:A1048576 comes back as A:A, and D7:B2
    // as B2:D7.
    EXPECT_EQ(r->to_a1(), c.printed) << c.text;
  }
  EXPECT_EQ(RangeRef::parse_a1("$B$2:$D$7"), RangeRef::parse_a1("B2:D7"));
  EXPECT_EQ(RangeRef::parse_a1("7:3"), RangeRef::whole_rows(2, 6));
  EXPECT_EQ(RangeRef::parse_a1("A:XFD"), RangeRef::whole_sheet());
  EXPECT_EQ(RangeRef::parse_a1("1:1048576"), RangeRef::whole_sheet());
}

// Both sides must be of one kind, so A:1 and A1:B are refused. Spaces are allowed around the whole
// text but not beside the colon. Row numbers too long for 32 or 64 bits must be refused and not
// wrap into a valid row.
TEST(AddrRangeRef, ParseA1Refuses) {
  for (const char* text :
       {"", " ", ":", "A1:", ":B2", "A:1", "1:A", "0:1", "1:1048577", "A1:B", "A1:3", "A1:B2:C3",
        "$$A:B", "A$:B", "+3:5", "3:+5", "-3:5", "Sheet1!A1", "Sheet1!A1:B2", "A1 :B2", "A1: B2",
        "4294967296:1", "1:99999999999999999999", "XFE:A", "A:XFE", "A1:XFE1", "3 :5", "1:$$2",
        "AAAA:B", "A1B2"}) {
    EXPECT_EQ(RangeRef::parse_a1(text), std::nullopt) << '"' << text << '"';
  }
}

// Builds a string for each cell, so it suits small ranges only.
std::vector<std::string> walk(const RangeRef& r) {
  std::vector<std::string> out;
  for (CellRef c : r.cells()) out.push_back(c.to_a1());
  return out;
}

// Columns advance first, then rows: B2:C3 gives B2, C2, B3, C3.
TEST(AddrRangeRef, CellsRowByRow) {
  EXPECT_EQ(walk(a1("B2:C3")), (std::vector<std::string>{"B2", "C2", "B3", "C3"}));
  EXPECT_EQ(walk(a1("C5")), (std::vector<std::string>{"C5"}));
  EXPECT_EQ(walk(a1("B2:D2")), (std::vector<std::string>{"B2", "C2", "D2"}));
  EXPECT_EQ(walk(a1("B2:B4")), (std::vector<std::string>{"B2", "B3", "B4"}));
  // Ends at the last row and column of the sheet without wrapping.
  EXPECT_EQ(walk(a1("XFC1048575:XFD1048576")),
            (std::vector<std::string>{"XFC1048575", "XFD1048575", "XFC1048576", "XFD1048576"}));
  // Corners at the largest 32-bit values (allowed by make) terminate too.
  std::uint64_t n = 0;
  // Two rows by three columns. Stepping past the largest value would wrap to 0 and might never
  // meet the end; a wrapped row fails the check in the loop.
  for (CellRef c : RangeRef::make(kU32Max - 1, kU32Max - 2, kU32Max, kU32Max).cells()) {
    EXPECT_GE(c.row, kU32Max - 1);
    ++n;
  }
  EXPECT_EQ(n, 6u);
}

TEST(AddrRangeRef, CellsIsLazyOverTheWholeSheet) {
  // Taking the first cells of the whole sheet must not build the 17 billion.
  CellSequence seq = RangeRef::whole_sheet().cells();
  auto it = seq.begin();
  // 16384 steps cross the whole first row, so the iterator must stand on the first cell of the
  // second.
  for (int i = 0; i < 16384; ++i) ++it;
  EXPECT_EQ(*it, (CellRef{1, 0}));
  const RangeRef r = a1("B2:D9");
  std::uint64_t n = 0;
  // The sequence returned by cells() is a temporary, gone once the loop variable is set. The
  // iterator must therefore carry all it needs and not point back into the sequence.
  for (auto i = r.cells().begin(); i != std::default_sentinel; ++i) ++n;
  EXPECT_EQ(n, r.cell_count());
}

}  // namespace
}  // namespace addr_test
}  // namespace tabloom::core
