// The merged ranges' lookup: the first range in list order at a cell, over
// small and sheet-wide ranges, kept right through every kind of change and
// across copies, and readable from several threads at once.
#include <gtest/gtest.h>

#include <optional>
#include <thread>
#include <vector>

#include "model/merge_list.h"
#include "model/sheet.h"

namespace tabloom::model {
namespace {

using core::RangeRef;

// Compares MergeList::find with a plain walk over the list, which defines the right answer: the
// earliest range holding the cell wins. The tests build ranges from A1 text or from numbers,
// change the list by its different routes and look cells up again. Lookups take a row and then a
// column, both counted from zero, so find(10, 6) asks for G11.
RangeRef merge_range(std::string_view a1) { return RangeRef::parse_a1(a1).value(); }

// What the list's own linear scan says: the reference for every lookup.
std::optional<RangeRef> scanned(const MergeList& list, std::uint32_t row, std::uint32_t col) {
  for (const RangeRef& r : list)
    if (r.contains(row, col)) return r;
  return std::nullopt;
}

TEST(MergeList, FindsTheFirstRangeInListOrder) {
  // The overlaps make list order matter. E1 lies in A1:H1 and E:E and gets the former, E3 lies in
  // E:E and 3:3 and gets E:E, and B2:B2 can't be found because B2:C3 comes before it.
  const MergeList list = {merge_range("B2:C3"), merge_range("A1:H1"), merge_range("E:E"), merge_range("3:3"),
                          merge_range("B2:B2"), merge_range("A100:Z400")};
  struct Case {
    const char* cell;
    const char* merge;  // nullptr: none
  } cases[] = {{"B2", "B2:C3"},  {"C3", "B2:C3"}, {"D3", "3:3"},       {"H1", "A1:H1"},   {"I1", nullptr},
               {"E1", "A1:H1"},  {"E3", "E:E"},   {"E1048576", "E:E"}, {"XFD3", "3:3"},    {"A100", "A100:Z400"},
               {"Z400", "A100:Z400"}, {"E200", "E:E"}, {"AA400", nullptr}, {"D2", nullptr}};
  for (const Case& c : cases) {
    const core::CellRef at = core::CellRef::parse_a1(c.cell).value();
    const std::optional<RangeRef> found = list.find(at.row, at.col);
    if (c.merge == nullptr) {
      EXPECT_FALSE(found.has_value()) << c.cell;
    } else {
      EXPECT_EQ(found, merge_range(c.merge)) << c.cell;
    }
    // The scan checks the table as well: a wrong expected range would make one of the two
    // comparisons fail.
    EXPECT_EQ(found, scanned(list, at.row, at.col)) << c.cell;
  }
}

TEST(MergeList, EveryChangeIsSeenByTheNextLookup) {
  MergeList list = {merge_range("B2:C3")};
  ASSERT_TRUE(list.find(1, 1).has_value());  // builds the index
  // The lookup above has already built the index, so an index that isn't renewed would miss this
  // range.
  list.push_back(merge_range("F10:G12"));
  EXPECT_EQ(list.find(10, 6), merge_range("F10:G12"));
  list[0] = merge_range("J2:K3");  // changed in place
  EXPECT_FALSE(list.find(1, 1).has_value());
  EXPECT_EQ(list.find(2, 10), merge_range("J2:K3"));
  // Writing through the iterator moves both ranges down 100 rows: F10:G12 becomes F110:G112 and
  // J2:K3 becomes J102:K103.
  for (RangeRef& r : list) r = RangeRef::make(r.start.row + 100, r.start.col, r.end.row + 100, r.end.col);
  EXPECT_FALSE(list.find(10, 6).has_value());
  EXPECT_EQ(list.find(110, 6), merge_range("F110:G112"));
  // Column index 5 is F, so this removes F110:G112 and leaves J102:K103 for the erase that
  // follows.
  std::erase_if(list.edit(), [](const RangeRef& r) { return r.start.col == 5; });
  EXPECT_FALSE(list.find(110, 6).has_value());
  list.erase(list.begin());
  EXPECT_TRUE(list.empty());
  EXPECT_FALSE(list.find(102, 10).has_value());
  list = {merge_range("A1:B1")};
  EXPECT_EQ(list.find(0, 1), merge_range("A1:B1"));
  list.clear();
  EXPECT_FALSE(list.find(0, 1).has_value());
  // A copy keeps its own index: changing the original leaves it as it was.
  list = {merge_range("C5:D6")};
  // The index must exist before the copy is taken; otherwise the copy would have nothing built to
  // carry over.
  ASSERT_TRUE(list.find(4, 2).has_value());
  const MergeList copy = list;
  list.edit().front() = merge_range("X1:Y2");
  EXPECT_EQ(copy.find(4, 2), merge_range("C5:D6"));
  EXPECT_FALSE(list.find(4, 2).has_value());
  EXPECT_TRUE(copy == std::vector<RangeRef>{merge_range("C5:D6")});
}

TEST(MergeList, ASheetAnswersThroughTheIndex) {
  Sheet sheet;
  // A thousand ranges, each two rows by four columns, fill A1:D2000 without gaps. With F:F added,
  // columns E, G and H stay empty, and from row index 2000 on F alone has a match.
  for (std::uint32_t r = 0; r < 2000; r += 2) sheet.merges.push_back(RangeRef::make(r, 0, r + 1, 3));
  sheet.merges.push_back(merge_range("F:F"));
  for (std::uint32_t r = 0; r < 2100; r += 7) {
    for (std::uint32_t c = 0; c < 8; ++c) EXPECT_EQ(sheet.merge_at(r, c), scanned(sheet.merges, r, c)) << r << "," << c;
  }
}

TEST(MergeList, SeveralReadersShareOneIndex) {
  MergeList list;
  // Range r covers rows 3r and 3r+1, which leaves each third row free. No lookup runs before the
  // threads start, so the first one comes from the readers themselves.
  for (std::uint32_t r = 0; r < 5000; ++r) list.push_back(RangeRef::make(r * 3, r % 50, r * 3 + 1, r % 50 + 2));
  const MergeList& shared = list;
  std::vector<std::thread> readers;
  std::vector<int> found(4, 0);
  for (int t = 0; t < 4; ++t) {
    // The slot number is captured by value because the loop goes on changing t. Each thread adds
    // to its own element of found, so no lock is needed.
    readers.emplace_back([&shared, &found, t] {
      for (std::uint32_t r = 0; r < 15000; ++r) found[t] += shared.find(r, r / 3 % 50).has_value() ? 1 : 0;
    });
  }
  // The counts may be read only after the joins, and a thread destroyed while still joinable would
  // end the program.
  for (std::thread& t : readers) t.join();
  // Row r looks in range r/3 at that range's first column and misses when r % 3 is 2, so 15000
  // rows give 10000 hits.
  for (int n : found) EXPECT_EQ(n, 10000);
}

}  // namespace
}  // namespace tabloom::model
