// Tests of row and column geometry: sizes, offsets, the line at a distance,
// LineOffsets (checked against the record walk over random records, broken
// sizes included), the character width, and the JSON form of LineInfo and
// of the row and column maps.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "core/json.h"
#include "model/line_info.h"

namespace tabloom::model {
namespace geometry_test {
namespace {

// Checks sizes, offsets and lookups of rows and columns, and the JSON that stores them. A map
// holds records just for lines that differ from the default, and two routes answer the same
// questions: free functions that walk the records, and a LineOffsets table prepared once from the
// map, the default size and the line count. A randomized test holds both routes to identical
// results. Later tests read and write single records and whole maps through the JSON layer, and
// check that copies of a map share storage until one is changed.
LineInfo sized(float size) {
  LineInfo info;
  info.size = size;
  return info;
}

LineInfo hidden() {
  LineInfo info;
  info.hidden = true;
  return info;
}

TEST(GeometryTest, DefaultSizes) {
  const LineMap none;
  // With no records an offset is a plain product: 10 rows of 20 give 200, and 3 columns of 64 give
  // 192.
  EXPECT_EQ(line_offset(none, 10, kDefaultRowHeight, kRowLineCount), 200.0);
  EXPECT_EQ(line_offset(none, 3, kDefaultColWidth, kColLineCount), 192.0);
  // A line owns its leading edge but not its trailing one. Row 9 covers 180 up to but not
  // including 200, so 199.9 is still row 9 and 200.0 is already row 10.
  EXPECT_EQ(line_at_offset(none, 199.9, kDefaultRowHeight, kRowLineCount), 9u);
  EXPECT_EQ(line_at_offset(none, 200.0, kDefaultRowHeight, kRowLineCount), 10u);
  // 1e12 / 20 is 5e10, more than 32 bits can hold, so the result has to be limited to the last
  // line before it becomes an index.
  EXPECT_EQ(line_at_offset(none, 1e12, kDefaultRowHeight, kRowLineCount), core::kLastRow);
  EXPECT_EQ(line_at_offset(none, 1e12, kDefaultColWidth, kColLineCount), core::kLastCol);
  EXPECT_EQ(line_at_offset(none, 0.0, kDefaultRowHeight, kRowLineCount), 0u);
  EXPECT_EQ(line_at_offset(none, -5.0, kDefaultRowHeight, kRowLineCount), 0u);
  EXPECT_EQ(line_at_offset(none, std::nan(""), kDefaultRowHeight, kRowLineCount), 0u);
}

TEST(GeometryTest, HiddenAndSizedRows) {
  LineMap rows{{5, hidden()}};
  EXPECT_EQ(line_size(rows, 5, kDefaultRowHeight), 0.0f);
  EXPECT_TRUE(line_hidden(rows, 5));
  EXPECT_FALSE(line_hidden(rows, 4));
  // Rows 0 to 4 take 5 * 20 = 100 and hidden row 5 adds nothing, so rows 5 and 6 both start at
  // 100.
  EXPECT_EQ(line_offset(rows, 6, kDefaultRowHeight, kRowLineCount), 100.0);
  // Where a hidden line and a visible one share an edge, the lookup must pass over the hidden one,
  // which has no extent to contain the point.
  EXPECT_EQ(line_at_offset(rows, 100.0, kDefaultRowHeight, kRowLineCount), 6u);

  LineMap sized_rows{{2, sized(50.0f)}};
  // Two default rows and the sized one add up to 20 + 20 + 50 = 90. Row 2 therefore spans 40 to
  // 90, which is why 55 falls in it.
  EXPECT_EQ(line_offset(sized_rows, 3, kDefaultRowHeight, kRowLineCount), 90.0);
  EXPECT_EQ(line_at_offset(sized_rows, 55.0, kDefaultRowHeight, kRowLineCount), 2u);
  EXPECT_EQ(line_size(sized_rows, 2, kDefaultRowHeight), 50.0f);
}

TEST(GeometryTest, BrokenSizesAreSettled) {
  // Negative and not-a-number sizes count as 0 and infinity becomes the largest float, so sums of
  // sizes stay ordered and comparable. Ordinary sizes pass through unchanged.
  EXPECT_EQ(effective_size(-3.0f), 0.0f);
  EXPECT_EQ(effective_size(std::nanf("")), 0.0f);
  EXPECT_EQ(effective_size(std::numeric_limits<float>::infinity()), std::numeric_limits<float>::max());
  EXPECT_EQ(effective_size(12.5f), 12.5f);
  // A negative size does not pull later rows back over earlier ones.
  LineMap rows{{1, sized(-100.0f)}};
  // Row 0 gives 20 and row 1 counts as 0 instead of -100, so row 2 starts at 20 and not at -80.
  EXPECT_EQ(line_offset(rows, 2, kDefaultRowHeight, kRowLineCount), 20.0);
  // An infinite default never reaches an integer conversion unclamped.
  const LineMap none;
  const float inf = std::numeric_limits<float>::infinity();
  // Zero lines times an infinite size would be not-a-number in floating point; with the size
  // limited first, the product is 0.
  EXPECT_EQ(line_offset(none, 0, inf, kRowLineCount), 0.0);
  EXPECT_EQ(line_at_offset(none, 5.0, inf, kRowLineCount), 0u);
  EXPECT_EQ(line_at_offset(none, 5.0, std::nanf(""), kRowLineCount), 0u);
  EXPECT_EQ(line_at_offset(none, 5.0, -20.0f, kRowLineCount), 0u);
  EXPECT_EQ(LineOffsets(none, -20.0f, kRowLineCount).index_at(5.0), 0u);
  // Records beyond the last line are ignored and no index passes it.
  LineMap far{{core::kMaxRows + 5, sized(1.0f)}, {0xFFFFFFFFu, hidden()}};
  EXPECT_EQ(line_at_offset(far, 1e300, kDefaultRowHeight, kRowLineCount), core::kLastRow);
  EXPECT_EQ(LineOffsets(far, kDefaultRowHeight, kRowLineCount).entries().size(), 0u);
}

TEST(GeometryTest, VisibleLines) {
  LineMap rows{{3, hidden()}, {4, hidden()}, {5, hidden()}};
  const LineOffsets table(rows, kDefaultRowHeight, kRowLineCount);
  // Both ends of the range are included: 0 to 9 returns row 9 as well, with the hidden rows 3 to 5
  // left out.
  EXPECT_EQ(table.visible_in(0, 9), (std::vector<std::uint32_t>{0, 1, 2, 6, 7, 8, 9}));
  // A reversed range, or one that starts past the last line, yields an empty list and no error.
  EXPECT_TRUE(table.visible_in(9, 0).empty());
  EXPECT_TRUE(table.visible_in(kRowLineCount, kRowLineCount + 3).empty());
  // The upper end is limited to the last line. Without that, an inclusive 32-bit loop up to
  // 0xFFFFFFFF would wrap around and not end.
  EXPECT_EQ(table.visible_in(kRowLineCount - 2, 0xFFFFFFFFu),
            (std::vector<std::uint32_t>{kRowLineCount - 2, kRowLineCount - 1}));
  // With a default size of 0 only lines with a positive record size show.
  LineMap some{{2, sized(5.0f)}, {7, hidden()}, {9, sized(1.0f)}};
  const LineOffsets zero(some, 0.0f, kRowLineCount);
  EXPECT_EQ(zero.visible_in(0, 100), (std::vector<std::uint32_t>{2, 9}));
  // The two sized lines cover 5 + 1 = 6 in total, so 1e9 lies past all of them. The answer is the
  // line after the last record, 9 + 1 = 10; with no records at all it is 0.
  EXPECT_EQ(zero.index_at(1e9), 10u);
  EXPECT_EQ(LineOffsets(LineMap{}, 0.0f, kRowLineCount).index_at(50.0), 0u);
}

TEST(GeometryTest, CharWidth) {
  // From 12 pixels up the expected values equal (px - 5) / 7 rounded to two decimals: (64 - 5) / 7
  // gives 8.43 and (13 - 5) / 7 gives 1.14. The smaller ones equal px / 12, so 6 gives 0.5, and
  // both formulas meet at 12 with 1.0.
  const std::pair<double, double> cases[] = {{0, 0}, {6, 0.5}, {12, 1.0}, {64, 8.43}, {100, 13.57}, {13, 1.14}};
  for (const auto& [px, chars] : cases) EXPECT_DOUBLE_EQ(pixels_to_char_width(px), chars) << px;
  EXPECT_DOUBLE_EQ(pixels_to_char_width(64.0), kDefaultCharWidth);
}

// The record walks and the prepared table agree exactly, for random records
// with hidden lines, odd, huge, negative, infinite and not-a-number sizes.
TEST(GeometryTest, WalkAndTableAgree) {
  // The fixed seed makes a failing round come back on the next run. Adding or removing a draw
  // shifts all later rounds.
  std::mt19937 rng(77);
  const float odd_sizes[] = {0.0f,  -4.0f, std::nanf(""), std::numeric_limits<float>::infinity(), 1e30f, 0.1f,
                             33.3f, 7.0f,  1e-3f};
  const float defaults[] = {20.0f, 64.0f, 0.0f, 0.7f, -1.0f, std::nanf(""), 13.37f};
  for (int round = 0; round < 300; ++round) {
    const std::uint32_t count = round % 2 ? kColLineCount : kRowLineCount;
    const float d = defaults[rng() % std::size(defaults)];
    LineMap lines;
    const int n = static_cast<int>(rng() % 40);
    for (int i = 0; i < n; ++i) {
      const std::uint32_t index = rng() % 4 == 0 ? static_cast<std::uint32_t>(rng() % (count + 10))
                                                  : static_cast<std::uint32_t>(rng() % 60);
      LineInfo info;
      info.hidden = rng() % 5 == 0;
      // About a third of the records keep no size and fall back to the default. The sevenths, from
      // 0 to 57, are mostly not exact in binary, which exposes differences in rounding.
      if (rng() % 3) info.size = rng() % 2 ? odd_sizes[rng() % std::size(odd_sizes)] : float(rng() % 400) / 7.0f;
      lines[index] = info;
    }
    const LineOffsets table(lines, d, count);
    // Starting below zero lets the first offset, 0, pass the check that offsets do not decrease.
    double prev = -1.0;
    for (std::uint32_t i = 0; i < 80; ++i) {
      const double walk = line_offset(lines, i, d, count);
      // The comparison is exact, with no tolerance. Adding the sizes in another order in just one
      // of the two routes can already fail here.
      ASSERT_EQ(walk, table.offset(i)) << "round " << round << " line " << i;
      ASSERT_GE(walk, prev);
      prev = walk;
    }
    std::vector<double> probes = {0.0, -1.0, 1e300, std::numeric_limits<double>::infinity()};
    // Edges are where the routes would most likely part, so each entry is probed at its start, at
    // its end and at the nearest double below its start.
    for (const auto& e : table.entries()) {
      probes.push_back(e.offset);
      probes.push_back(e.offset + e.size);
      probes.push_back(std::nextafter(e.offset, 0.0));
    }
    for (int k = 0; k < 200; ++k) probes.push_back(std::uniform_real_distribution<double>(0.0, 3000.0)(rng));
    for (const double x : probes) {
      const std::uint32_t walk = line_at_offset(lines, x, d, count);
      ASSERT_EQ(walk, table.index_at(x)) << "round " << round << " x " << x;
      ASSERT_LT(walk, count);
      // The line found contains x: its leading edge is not past x.
      if (x > 0.0 && std::isfinite(x)) {
        // Zero, negative and infinite probes are skipped because their result is a fallback or a
        // limit, not a line that contains the point.
        ASSERT_LE(table.offset(walk), x) << "round " << round << " x " << x;
        // (Beyond 1e9 small sizes vanish in the sums, so the next edge may equal x.)
        if (walk + 1 < count && table.default_size() > 0.0 && x < 1e9) {
          // The last line has no next edge to compare. With a default of 0, a point past the last
          // record has no later edge beyond it either, so both cases are left out.
          ASSERT_GT(table.offset(walk + 1), x) << "round " << round << " x " << x;
        }
      }
    }
  }
}

// ---- JSON ----

template <class T>
core::Result<T> read(std::string_view text) {
  return core::json::read_document(text, [](core::json::Source& src) { return T::read_json(src); });
}

std::string write(const LineInfo& info) {
  core::json::Writer w;
  info.write_json(w);
  return w.take();
}

TEST(LineInfoJsonTest, WritesAllKeys) {
  EXPECT_EQ(write(LineInfo{}),
            R"({"size":null,"hidden":false,"outline_hidden":false,"outline_hidden_was_manual":false,)"
            R"("outline":0,"collapsed":false,"style":null,"custom":false})");
  // The values are given by position, so moving a field in the struct changes what this line and
  // the other braced records mean.
  LineInfo info{0.1f, true, true, false, 3, true, 12u, true};
  // 0.1f is written with the fewest digits that identify the float, not as the longer decimal of
  // its double value, and must read back equal.
  const std::string text = write(info);
  EXPECT_EQ(text,
            R"({"size":0.1,"hidden":true,"outline_hidden":true,"outline_hidden_was_manual":false,)"
            R"("outline":3,"collapsed":true,"style":12,"custom":true})");
  auto back = read<LineInfo>(text);
  ASSERT_TRUE(back.ok()) << back.error();
  EXPECT_EQ(*back, info);
  // Twelve characters reach just past the number. A whole size keeps its ".0", and infinity, which
  // JSON cannot express, is written as null and so reads back as no size.
  EXPECT_EQ(write(sized(64.0f)).substr(0, 12), R"({"size":64.0)");
  EXPECT_EQ(write(sized(std::numeric_limits<float>::infinity())).substr(0, 12), R"({"size":null)");
}

TEST(LineInfoJsonTest, Reads) {
  // Left-out optional fields take their defaults, and an unknown key is skipped together with its
  // nested value.
  auto minimal = read<LineInfo>(R"({"hidden": true, "outline": 2, "collapsed": false, "x": {"y": [1]}})");
  ASSERT_TRUE(minimal.ok()) << minimal.error();
  EXPECT_EQ(*minimal, (LineInfo{std::nullopt, true, false, false, 2, false, std::nullopt, false}));
  auto null_size = read<LineInfo>(R"({"size": null, "hidden": true, "outline": 2, "collapsed": false})");
  ASSERT_TRUE(null_size.ok());
  EXPECT_EQ(*null_size, *minimal);
  // The array form lists the fields in struct order. A missing eighth element leaves custom at
  // false.
  auto seven = read<LineInfo>(R"([15.5, false, true, true, 1, false, null])");
  ASSERT_TRUE(seven.ok()) << seven.error();
  EXPECT_EQ(*seven, (LineInfo{15.5f, false, true, true, 1, false, std::nullopt, false}));
  // A size beyond the float range reads as infinite and lays out as the largest float.
  auto huge = read<LineInfo>(R"({"size": 1e39, "hidden": false, "outline": 0, "collapsed": false})");
  ASSERT_TRUE(huge.ok()) << huge.error();
  EXPECT_TRUE(std::isinf(*huge->size));
  EXPECT_EQ(line_size(LineMap{{0, *huge}}, 0, 20.0f), std::numeric_limits<float>::max());
}

TEST(LineInfoJsonTest, Errors) {
  struct Case {
    const char* text;
    const char* error;
  };
  // Expected texts are matched as parts of the message. Four array elements are too few, since
  // outline comes fifth, while a ninth is reported as trailing characters after eight were read.
  // 256 is the first value that does not fit in a u8.
  const Case cases[] = {
      {R"({"outline": 0, "collapsed": false})", "missing field `hidden`"},
      {R"({"hidden": null, "outline": 0, "collapsed": false})", "invalid type: null, expected a boolean"},
      {R"({"hidden": true, "hidden": true, "outline": 0, "collapsed": false})", "duplicate field `hidden`"},
      {R"([null, false, false, false])", "invalid length 4, expected struct LineInfo with 8 elements"},
      {R"([null, false, false, false, 0, false, null, false, 1])", "trailing characters"},
      {R"({"hidden": false, "outline": 256, "collapsed": false})", "invalid value: integer `256`, expected u8"},
      {R"(true)", "invalid type: boolean `true`, expected struct LineInfo"},
  };
  for (const Case& c : cases) {
    auto r = read<LineInfo>(c.text);
    ASSERT_FALSE(r.ok()) << c.text;
    EXPECT_NE(r.error().find(c.error), std::string::npos) << c.text << " -> " << r.error();
  }
}

TEST(LineMapTest, CopiesShareUntilOneIsChanged) {
  const LineMap original{{1, sized(10.0f)}, {2, hidden()}, {3, sized(30.0f)}, {9, sized(90.0f)}};
  LineMap copy = original;
  EXPECT_TRUE(copy.shares_with(original));
  // Iterators taken while the block is shared still erase the right entry.
  copy.erase(copy.find(2));
  EXPECT_EQ(copy.size(), 3u);
  EXPECT_FALSE(copy.contains(2));
  EXPECT_EQ(original.size(), 4u);
  EXPECT_TRUE(original.at(2).hidden);

  LineMap range = original;
  // The range excludes its end, so 2 and 3 go and 9 stays. The returned iterator must belong to
  // the separated block, otherwise comparing it with range.end() would be meaningless.
  const auto next = range.erase(range.lower_bound(2), range.find(9));
  ASSERT_NE(next, range.end());
  EXPECT_EQ(next->first, 9u);
  EXPECT_EQ(range, (LineMap{{1, sized(10.0f)}, {9, sized(90.0f)}}));
  LineMap tail = original;
  const auto after_tail = tail.erase(tail.upper_bound(1), tail.end());
  EXPECT_EQ(after_tail, tail.end());
  EXPECT_EQ(tail, (LineMap{{1, sized(10.0f)}}));

  LineMap grown = original;
  // Write access through the index must separate the block before handing out a reference, or the
  // change would show in the original too.
  grown[3].hidden = true;
  grown.emplace(20, sized(5.0f));
  EXPECT_FALSE(original.at(3).hidden);
  EXPECT_FALSE(original.contains(20));
  EXPECT_EQ(grown.size(), 5u);
  grown.clear();
  EXPECT_TRUE(grown.empty());
  EXPECT_EQ(original.size(), 4u);
  // Maps compare by content, so two empty ones are equal however they were made.
  EXPECT_EQ(LineMap(), LineMap(LineMap::Map{}));
}

TEST(LineInfoJsonTest, LineMaps) {
  LineMap lines{{16383, hidden()}, {3, sized(30.0f)}};
  core::json::Writer w;
  write_line_map_json(w, lines);
  const std::string text = w.take();
  // Keys come out in numeric order: 3 precedes 16383, although as text "16383" would sort first.
  EXPECT_EQ(text.substr(0, 14), R"({"3":{"size":3)");
  auto back = core::json::read_document(text, [](core::json::Source& s) { return read_line_map_json(s); });
  ASSERT_TRUE(back.ok()) << back.error();
  EXPECT_EQ(*back, lines);

  const char* line = R"({"hidden": false, "outline": 0, "collapsed": false})";
  // A repeated line key is accepted and the last one wins, unlike a repeated field within one
  // record, which is an error.
  auto later_wins = core::json::read_document(
      std::string(R"({"7": )") + line + R"(, "7": {"hidden": true, "outline": 0, "collapsed": false}})",
      [](core::json::Source& s) { return read_line_map_json(s); });
  ASSERT_TRUE(later_wins.ok()) << later_wins.error();
  EXPECT_TRUE(later_wins->at(7).hidden);
  // Keys must be plain decimal numbers that fit in 32 bits: no sign, leading zero or fraction, and
  // 4294967296 is one too large.
  for (const char* key : {"x", "-1", "01", "1.5", "4294967296", ""}) {
    auto r = core::json::read_document(std::string(R"({")") + key + R"(": )" + line + "}",
                                       [](core::json::Source& s) { return read_line_map_json(s); });
    EXPECT_FALSE(r.ok()) << key;
  }
  // The largest 32-bit key loads although it lies past the last line; the layout ignores such
  // records.
  auto big = core::json::read_document(std::string(R"({"4294967295": )") + line + "}",
                                       [](core::json::Source& s) { return read_line_map_json(s); });
  ASSERT_TRUE(big.ok());
  EXPECT_EQ(big->count(4294967295u), 1u);
}

}  // namespace
}  // namespace geometry_test
}  // namespace tabloom::model
