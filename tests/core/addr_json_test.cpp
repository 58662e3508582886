// JSON form of cell and range addresses: writing, and reading from JSON text
// and from a parsed tree with the same results.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/addr.h"
#include "core/json.h"

namespace tabloom::core {
namespace addr_json_test {
namespace {

// Each case is read twice, once through a text source and once through a tree source, and both
// outcomes are held against one expectation. read_both does the two reads. expect_value and
// expect_error judge the pair, and the table tests are loops over those two. Text made by write
// goes back in through expect_value for the round trips, so writer and readers are checked against
// each other as well as against fixed strings. Tests that need only part of a message, or the text
// source's exact position, call read_both directly.
template <class T>
using Reader = Result<T> (*)(json::Source&);

// Reads `text` through a text source (whole document) and through a tree source.
template <class T>
std::pair<Result<T>, Result<T>> read_both(std::string_view text, Reader<T> read) {
  // read_document covers the whole text, including what follows the value. The tree side below
  // calls only the reader, so an error about leftover elements has to come up through read itself.
  Result<T> from_text = json::read_document(text, read);
  Result<json::JsonValue> tree = json::parse(text);
  // A text that does not parse becomes an error in the second slot, so callers see a failed result
  // and *tree is never taken from a failed parse.
  if (!tree.ok()) return {std::move(from_text), make_error("tree parse failed: " + tree.error())};
  json::TreeSource src(*tree);
  Result<T> from_tree = read(src);
  return {std::move(from_text), std::move(from_tree)};
}

// Expects both sources to read `expected`.
template <class T>
void expect_value(std::string_view text, Reader<T> read, const T& expected) {
  // The cases run in loops through this one helper, so the trace is what tells which JSON text
  // failed.
  SCOPED_TRACE(std::string(text));
  auto [from_text, from_tree] = read_both(text, read);
  // ASSERT returns from this helper only. It guards the dereferences below, while the calling
  // test's loop goes on to its next case.
  ASSERT_TRUE(from_text.ok()) << from_text.error();
  ASSERT_TRUE(from_tree.ok()) << from_tree.error();
  EXPECT_EQ(*from_text, expected);
  EXPECT_EQ(*from_tree, expected);
}

// Expects both sources to fail with `message`; the text source adds its position.
template <class T>
void expect_error(std::string_view text, Reader<T> read, std::string_view message) {
  SCOPED_TRACE(std::string(text));
  auto [from_text, from_tree] = read_both(text, read);
  ASSERT_FALSE(from_text.ok());
  ASSERT_FALSE(from_tree.ok());
  // Nine is the length of " at line ", so the comparison stops just before the line number. For
  // "missing field `col`", 19 characters, the first 28 are compared and the position itself stays
  // open.
  EXPECT_EQ(from_text.error().substr(0, message.size() + 9), std::string(message) + " at line ");
  // A tree has no text positions, so here the message must match in full with nothing after it.
  EXPECT_EQ(from_tree.error(), message);
}

// Takes any type with a write_json member. The default compact layout is why the expected strings
// in the tests have no spaces.
template <class T>
std::string write(const T& v, json::Layout layout = json::Layout::Compact) {
  json::Writer w(layout);
  v.write_json(w);
  return w.take();
}

// Whole strings are compared, so member order and spacing both count. The row 4294967295 shows
// that writing does no bounds check: a cell off the sheet is written as it is.
TEST(AddrJson, WritesMembersInOrder) {
  EXPECT_EQ(write(CellRef{1, 2}), R"({"row":1,"col":2})");
  EXPECT_EQ(write(CellRef{4294967295u, 0}), R"({"row":4294967295,"col":0})");
  const RangeRef b2d7 = RangeRef::make(1, 1, 6, 3);
  EXPECT_EQ(write(b2d7), R"({"start":{"row":1,"col":1},"end":{"row":6,"col":3}})");
  // Spacing is the enclosing writer's.
  Result<json::JsonValue> tree = json::parse(write(b2d7));
  ASSERT_TRUE(tree.ok());
  // The pretty text is compared with the same tree printed by the JSON library, so the indentation
  // style is not fixed here. A write_json that put in its own spacing would differ.
  EXPECT_EQ(write(b2d7, json::Layout::Pretty), json::to_string(*tree, json::Layout::Pretty));
}

// The whole-sheet range matters most here: its end, row 1048575 and column 16383, goes through the
// bounds-checked cell reader and must still be accepted.
TEST(AddrJson, RoundTrips) {
  for (const RangeRef& r : {RangeRef::make(1, 1, 6, 3), RangeRef::whole_sheet(),
                            RangeRef::whole_columns(2, 2), RangeRef::from_cell({0, 0})}) {
    expect_value<RangeRef>(write(r), &RangeRef::read_json, r);
    expect_value<CellRef>(write(r.end), &CellRef::read_json, r.end);
  }
}

// Members may come in either order, unknown ones are skipped however deeply their values nest, and
// a plain array is read as row, then column.
TEST(AddrJson, ReadsCellRef) {
  struct Case {
    const char* json;
    CellRef cell;
  };
  const Case cases[] = {
      {R"({"row":1,"col":2})", {1, 2}},
      {R"({"col":2,"row":1})", {1, 2}},
      {R"( { "sheet" : "S", "row" : 1, "x" : {"a":[1,{"b":[]}]}, "col" : 2 } )", {1, 2}},
      {R"([1, 2])", {1, 2}},
      {R"({"row":4294967295,"col":4294967295})", {4294967295u, 4294967295u}},
  };
  // The unchecked reader is needed for the last case, whose row and column are the largest 32-bit
  // values and would be refused by read_json.
  for (const Case& c : cases) expect_value<CellRef>(c.json, &CellRef::read_json_unchecked, c.cell);
}

TEST(AddrJson, CellOffTheSheetIsRefusedUnlessReadUnchecked) {
  auto [from_text, from_tree] = read_both<CellRef>(R"({"row":2000000,"col":0})", &CellRef::read_json);
  ASSERT_FALSE(from_text.ok());
  // Column 23 is the closing brace of the object, not the number. The bounds are judged once both
  // members have been read, and the text source reports where it stands then.
  EXPECT_EQ(from_text.error(),
            "invalid value: integer `2000000`, expected a row index below 1048576 at line 1 column 23");
  EXPECT_EQ(from_tree.error(), "invalid value: integer `2000000`, expected a row index below 1048576");
  auto [col_text, col_tree] = read_both<CellRef>(R"([0, 16384])", &CellRef::read_json);
  ASSERT_FALSE(col_tree.ok());
  EXPECT_EQ(col_tree.error(), "invalid value: integer `16384`, expected a column index below 16384");
  // The last row and column of the sheet are the largest indexes accepted; one more in either is
  // refused above.
  auto last = read_both<CellRef>(R"([1048575, 16383])", &CellRef::read_json);
  EXPECT_TRUE(last.first.ok());

  // The same text passes through the unchecked reader with its row intact. Whoever uses that
  // reader gets a cell for which is_valid can be false.
  auto [raw, raw_tree] = read_both<CellRef>(R"({"row":2000000,"col":0})", &CellRef::read_json_unchecked);
  ASSERT_TRUE(raw.ok());
  EXPECT_EQ(*raw, (CellRef{2000000, 0}));
  EXPECT_FALSE(raw->is_valid());
}

// Names are matched by case, so "Row" counts as an unknown member and `row` is reported missing.
// With both members absent, `row` is the one named. The value 4294967296 is one past the 32-bit
// range, so it fails as a u32 before the sheet's bounds come into it.
TEST(AddrJson, CellRefErrors) {
  struct Case {
    const char* json;
    const char* message;
  };
  const Case cases[] = {
      {R"({"row":1,"row":2,"col":3})", "duplicate field `row`"},
      {R"({"row":1,"col":2,"col":3})", "duplicate field `col`"},
      {R"({"row":1})", "missing field `col`"},
      {R"({})", "missing field `row`"},
      {R"({"col":1})", "missing field `row`"},
      {R"({"Row":1,"col":2})", "missing field `row`"},
      {R"([])", "invalid length 0, expected struct CellRef with 2 elements"},
      {R"([1])", "invalid length 1, expected struct CellRef with 2 elements"},
      {R"("A1")", "invalid type: string \"A1\", expected struct CellRef"},
      {R"(5)", "invalid type: integer `5`, expected struct CellRef"},
      {R"(null)", "invalid type: null, expected struct CellRef"},
      {R"(true)", "invalid type: boolean `true`, expected struct CellRef"},
      {R"({"row":-1,"col":0})", "invalid value: integer `-1`, expected u32"},
      {R"({"row":0,"col":4294967296})", "invalid value: integer `4294967296`, expected u32"},
      {R"({"row":1.5,"col":0})", "invalid type: floating point `1.5`, expected u32"},
      {R"({"row":"1","col":0})", "invalid type: string \"1\", expected u32"},
      {R"([1, null])", "invalid type: null, expected u32"},
  };
  for (const Case& c : cases) expect_error<CellRef>(c.json, &CellRef::read_json, c.message);
}

// Both sources must refuse the extra element, but only the words "trailing characters" are
// compared, which is why this case stands outside the exact-message table.
TEST(AddrJson, CellRefArrayWithThirdElementIsRefused) {
  auto [from_text, from_tree] = read_both<CellRef>("[1, 2, 3]", &CellRef::read_json);
  ASSERT_FALSE(from_text.ok());
  ASSERT_FALSE(from_tree.ok());
  EXPECT_NE(from_text.error().find("trailing characters"), std::string::npos) << from_text.error();
  EXPECT_NE(from_tree.error().find("trailing characters"), std::string::npos) << from_tree.error();
}

// A range is more lenient than a single cell: corners off the sheet are pulled in, not refused.
// Rows and columns are also put in order, so a start of (4294967295, 4294967295) with an end of
// (0, 0) becomes the whole sheet.
TEST(AddrJson, ReadsRangeClampedAndNormalised) {
  struct Case {
    const char* json;
    RangeRef range;
  };
  const Case cases[] = {
      {R"({"start":{"row":5,"col":3},"end":{"row":1,"col":1}})", {{1, 1}, {5, 3}}},
      {R"({"start":{"row":0,"col":0},"end":{"row":0,"col":99999}})", {{0, 0}, {0, 16383}}},
      {R"({"start":{"row":0,"col":0},"end":{"row":5000000,"col":2}})", {{0, 0}, {1048575, 2}}},
      {R"({"start":[4294967295,4294967295],"end":[0,0]})", {{0, 0}, {1048575, 16383}}},
      {R"({"end":[6,3],"sheet":"x","start":[1,1]})", {{1, 1}, {6, 3}}},
      {R"([[1,1],{"col":3,"row":6}])", {{1, 1}, {6, 3}}},
  };
  for (const Case& c : cases) expect_value<RangeRef>(c.json, &RangeRef::read_json, c.range);
}

// The same kind of input as above, but SavedRange neither swaps its corners nor limits column
// 99999.
TEST(AddrJson, SavedRangeKeepsCornersAsRead) {
  expect_value<SavedRange>(R"({"start":{"row":5,"col":3},"end":{"row":1,"col":99999}})",
                           &SavedRange::read_json, SavedRange{{5, 3}, {1, 99999}});
}

TEST(AddrJson, RangeErrors) {
  struct Case {
    const char* json;
    const char* message;
  };
  const Case cases[] = {
      {R"({"start":[1,1]})", "missing field `end`"},
      {R"({"end":[1,1]})", "missing field `start`"},
      {R"({"start":[1,1],"start":[2,2],"end":[3,3]})", "duplicate field `start`"},
      {R"({"end":[1,1],"end":[2,2]})", "duplicate field `end`"},
      {R"([])", "invalid length 0, expected struct SavedRange with 2 elements"},
      {R"([[1,1]])", "invalid length 1, expected struct SavedRange with 2 elements"},
      {R"("B2:D7")", "invalid type: string \"B2:D7\", expected struct SavedRange"},
      {R"(7)", "invalid type: integer `7`, expected struct SavedRange"},
      {R"({"start":"A1","end":[1,1]})", "invalid type: string \"A1\", expected struct CellRef"},
      {R"({"start":[1],"end":[1,1]})", "invalid length 1, expected struct CellRef with 2 elements"},
      {R"({"start":{"row":1},"end":[1,1]})", "missing field `col`"},
      {R"([[1,1],[2,-2]])", "invalid value: integer `-2`, expected u32"},
  };
  for (const Case& c : cases) {
    expect_error<SavedRange>(c.json, &SavedRange::read_json, c.message);
    // RangeRef must give the very same messages, including the name SavedRange in them. Errors
    // from a corner come through in the cell reader's own words.
    expect_error<RangeRef>(c.json, &RangeRef::read_json, c.message);
  }
  auto [from_text, from_tree] = read_both<RangeRef>("[[1,1],[2,2],[3,3]]", &RangeRef::read_json);
  ASSERT_FALSE(from_text.ok());
  EXPECT_NE(from_text.error().find("trailing characters"), std::string::npos) << from_text.error();
}

TEST(AddrJson, ReaderConsumesExactlyItsValue) {
  // Two cells in a row inside an enclosing array: each reader must stop at its own end.
  json::TextSource src(R"([{"row":1,"col":2,"skip":[[]]} , [3,4]])");
  ASSERT_TRUE(src.begin_array().ok());
  std::vector<CellRef> cells;
  // next_element is asked before each cell and answers whether one follows; end_array comes only
  // after it has said no. The first cell carries an unknown member holding nested arrays, so a
  // reader that stopped too early or too late there would upset the next step.
  for (;;) {
    Result<bool> more = src.next_element();
    ASSERT_TRUE(more.ok()) << more.error();
    if (!*more) break;
    Result<CellRef> cell = CellRef::read_json(src);
    ASSERT_TRUE(cell.ok()) << cell.error();
    cells.push_back(*cell);
  }
  ASSERT_TRUE(src.end_array().ok());
  // Succeeds only if nothing is left after the outer array.
  ASSERT_TRUE(src.finish().ok());
  EXPECT_EQ(cells, (std::vector<CellRef>{{1, 2}, {3, 4}}));
}

}  // namespace
}  // namespace addr_json_test
}  // namespace tabloom::core
