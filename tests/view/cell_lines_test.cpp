// A cell's lines as the sheet painter records them (5 points a character).
// A wrapped Japanese run split in a narrow column starts no line with a
// small kana where the rules allow a split, and stays inside the cell
// where they allow none. A cell's text has one direction, from its reading order or,
// in context, from how it starts, and every line of a wrapped text is
// ordered in it after breaking: a line of both directions is drawn as
// pieces placed left to right as they show, on a left-to-right sheet and on
// a mirrored right-to-left one, and General alignment follows the same
// direction.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/value.h"
#include "model/alignment.h"
#include "model/cell.h"
#include "model/sheet.h"
#include "model/workbook.h"
#include "view/layout_cache.h"
#include "view/recording_painter.h"
#include "view/sheet_paint.h"
#include "view/text_measure.h"

namespace tabloom::view {
namespace {

const std::string kShalom = "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D";  // שלום
const std::string kOlam = "\xD7\xA2\xD7\x95\xD7\x9C\xD7\x9D";    // עולם
const std::string kYafe = "\xD7\x99\xD7\xA4\xD7\x94";              // יפה
const std::string kSalam = "\xD8\xB3\xD9\x84\xD8\xA7\xD9\x85";    // سلام
const std::string kKitab = "\xD9\x83\xD8\xAA\xD8\xA7\xD8\xA8";    // كتاب

struct Piece {
  std::string text;
  float left = 0.0f;
  float right = 0.0f;
};

// The text runs the painter records for A1 (a column `width` points wide,
// 7.5-point type: 10 points on screen, 5 a character), turned by
// `rotation` degrees.
std::vector<PaintedShape> painted_runs(const std::string& text, float width, bool wrap,
                                       std::optional<model::ReadingOrder> order, bool sheet_rtl,
                                       std::int16_t rotation = 0) {
  model::Workbook wb = model::Workbook::without_sheets();
  model::Sheet sheet = model::Sheet::new_named("S");
  sheet.right_to_left = sheet_rtl;
  model::LineInfo column;
  column.size = width;
  sheet.cols.insert_or_assign(0, column);
  model::LineInfo row;
  row.size = 80;
  sheet.rows.insert_or_assign(0, row);
  model::Style style;
  style.font.size = 7.5f;
  style.align.wrap = wrap;
  style.align.reading_order = order;
  style.align.rotation = rotation;
  model::Cell cell = model::Cell::from_value(core::Value::text(text));
  cell.style = wb.styles.intern(style);
  sheet.set_cell(0, 0, cell);
  wb.push_sheet(std::move(sheet));
  const model::Sheet& s = *wb.sheet(0);
  ViewportSpec spec;
  spec.cells_rect = {0, 0, 400, 300};
  spec.view_rect = spec.cells_rect;
  spec.right_to_left = sheet_rtl;
  spec.zoom = 1.0f;
  const SheetGeometry geometry = SheetGeometry::of_sheet(s);
  const ViewportGeometry vp(geometry, spec);
  const FixedAdvanceMeasure measure(0.5f);
  LayoutCache cache;
  RecordingPainter rec;
  paint_viewport(rec, SheetPaintContext{wb, s, vp, measure, cache, nullptr, DisplayOptions{}});
  std::vector<PaintedShape> out;
  for (PaintedShape& shape : rec.shapes) {
    if (shape.kind == PaintedShape::Kind::Text && !shape.text.empty() && !shape.points.empty()) {
      out.push_back(std::move(shape));
    }
  }
  return out;
}

// The runs line by line top to bottom, each line's pieces left to right as
// they land on the screen.
std::vector<std::vector<Piece>> painted_lines(const std::string& text, float width, bool wrap,
                                              std::optional<model::ReadingOrder> order, bool sheet_rtl) {
  std::map<float, std::vector<Piece>> by_baseline;
  for (const PaintedShape& shape : painted_runs(text, width, wrap, order, sheet_rtl)) {
    by_baseline[shape.points.front().y].push_back(
        Piece{shape.text, shape.points.front().x, shape.points.front().x + shape.width});
  }
  std::vector<std::vector<Piece>> lines;
  for (auto& [y, pieces] : by_baseline) {
    std::sort(pieces.begin(), pieces.end(), [](const Piece& a, const Piece& b) { return a.left < b.left; });
    lines.push_back(std::move(pieces));
  }
  return lines;
}

std::vector<std::vector<std::string>> texts_of(const std::vector<std::vector<Piece>>& lines) {
  std::vector<std::vector<std::string>> out;
  for (const std::vector<Piece>& line : lines) {
    std::vector<std::string>& texts = out.emplace_back();
    for (const Piece& piece : line) texts.push_back(piece.text);
  }
  return out;
}

TEST(CellLines, EveryLineOfACellIsOrderedInTheCellsOneDirection) {
  using model::ReadingOrder;
  struct Case {
    const char* name;
    std::string text;
    bool wrap;
    std::optional<ReadingOrder> order;
    bool sheet_rtl;
    // Each line's pieces left to right, in the order of their characters
    // (a right-to-left piece's letters are turned by the painter).
    std::vector<std::vector<std::string>> lines;
    std::optional<bool> right_aligned;  // on a mirrored sheet only the order is checked
  };
  const Case cases[] = {
      // The second line starts with an English word but reads right to
      // left as the whole cell does: the Hebrew word before it shows left.
      {"Hebrew and English wrapped", kShalom + " " + kOlam + " hello " + kYafe, true, std::nullopt, false,
       {{kShalom + " " + kOlam}, {" " + kYafe, "hello"}}, true},
      {"the same on a right-to-left sheet", kShalom + " " + kOlam + " hello " + kYafe, true, std::nullopt, true,
       {{kShalom + " " + kOlam}, {" " + kYafe, "hello"}}, std::nullopt},
      // Reading order left to right: the Arabic word first at the left, the
      // text aligned left.
      {"Arabic read left to right", kSalam + " Sheet " + kKitab, true, ReadingOrder::LeftToRight, false,
       {{kSalam, " Sheet"}, {kKitab}}, false},
      {"Arabic in context", kSalam + " Sheet " + kKitab, true, std::nullopt, false,
       {{"Sheet", kSalam + " "}, {kKitab}}, true},
      // Right to left: the marks after an English text show at its left,
      // reversed ("?!" read from the right).
      {"English read right to left", "hello?!", false, ReadingOrder::RightToLeft, false, {{"!?", "hello"}}, true},
      {"a bracket read right to left mirrors", "(note", false, ReadingOrder::RightToLeft, false,
       {{"note", ")"}}, true},
      {"English in context stays whole", "hello?!", false, std::nullopt, false, {{"hello?!"}}, false},
      // A text forcing its own direction (left-to-right override around
      // Hebrew) is drawn whole: the painter honours the override.
      {"an override is the painter's", "\xE2\x80\xAD" + kShalom + "\xE2\x80\xAC hi", false, std::nullopt, false,
       {{"\xE2\x80\xAD" + kShalom + "\xE2\x80\xAC hi"}}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const float width = 60;  // 55 points of text, 11 characters
    const std::vector<std::vector<Piece>> lines = painted_lines(c.text, width, c.wrap, c.order, c.sheet_rtl);
    EXPECT_EQ(texts_of(lines), c.lines);
    const float left = 0;  // A1's box on a left-to-right sheet
    const float right = left + width;
    for (const std::vector<Piece>& line : lines) {
      ASSERT_FALSE(line.empty());
      // The pieces follow each other without gaps or overlaps.
      for (std::size_t i = 1; i < line.size(); ++i) EXPECT_NEAR(line[i].left, line[i - 1].right, 0.01f);
      if (!c.right_aligned) {
        // Mirrored: A1 lies at the view's right.
        EXPECT_GE(line.front().left, 400 - width);
      } else if (*c.right_aligned) {
        EXPECT_NEAR(line.back().right, right - 2.5f, 0.01f);
      } else {
        EXPECT_NEAR(line.front().left, left + 2.5f, 0.01f);
      }
    }
  }
}

// A turned text of both directions is ordered once for the whole cell and
// then turned: its runs follow each other along one baseline in the order
// they show level, on a left-to-right sheet and on a mirrored right-to-left
// one alike (where the mirror moves the turned line as one piece).
TEST(CellLines, ATurnedTextOfBothDirectionsIsOrderedForTheWholeCellThenTurned) {
  const std::string text = kShalom + " Sheet " + kOlam;
  // Level, the pieces left to right: עולם, " Sheet ", שלום.
  const std::vector<std::vector<Piece>> level = painted_lines(text, 200, false, std::nullopt, false);
  ASSERT_EQ(level.size(), 1u);
  ASSERT_EQ(level.front().size(), 3u);
  std::vector<std::string> shown;
  for (const Piece& p : level.front()) shown.push_back(p.text);
  for (const std::int16_t rotation : {45, -45, 30, 90}) {
    for (const bool sheet_rtl : {false, true}) {
      SCOPED_TRACE(std::to_string(rotation) + (sheet_rtl ? " on a right-to-left sheet" : ""));
      std::vector<PaintedShape> runs = painted_runs(text, 200, false, std::nullopt, sheet_rtl, rotation);
      ASSERT_EQ(runs.size(), 3u);
      // The angle counts counter-clockwise; the screen's y runs down.
      const float a = runs.front().angle;
      const PointF along{std::cos(a), -std::sin(a)};
      // In the order they stand along the baseline.
      std::sort(runs.begin(), runs.end(), [&](const PaintedShape& x, const PaintedShape& y) {
        return x.points.front().x * along.x + x.points.front().y * along.y <
               y.points.front().x * along.x + y.points.front().y * along.y;
      });
      std::vector<std::string> texts;
      for (const PaintedShape& r : runs) texts.push_back(r.text);
      EXPECT_EQ(texts, shown);
      // Each starts where the one before it ends, on the same baseline.
      for (std::size_t i = 1; i < runs.size(); ++i) {
        EXPECT_FLOAT_EQ(runs[i].angle, a);
        const PointF end{runs[i - 1].points.front().x + runs[i - 1].width * along.x,
                         runs[i - 1].points.front().y + runs[i - 1].width * along.y};
        EXPECT_NEAR(runs[i].points.front().x, end.x, 0.01f) << runs[i].text;
        EXPECT_NEAR(runs[i].points.front().y, end.y, 0.01f) << runs[i].text;
      }
    }
  }
}

// ショッピングカート two kana wide: ショッ has no place a line may start
// inside it, so it is split where the line is full (ッ starts the next
// line) rather than run past the cell's edge; elsewhere no line starts
// with a small kana or "ー". One kana wide, every line holds one.
TEST(CellLines, AJapaneseRunInANarrowColumnSplitsWhereNoSplitIsAllowedAndStaysInsideTheCell) {
  const std::string text =
      "\xE3\x82\xB7\xE3\x83\xA7\xE3\x83\x83\xE3\x83\x94\xE3\x83\xB3\xE3\x82\xB0\xE3\x82\xAB\xE3\x83\xBC"
      "\xE3\x83\x88";
  struct Case {
    float width;
    std::vector<std::vector<std::string>> lines;
  };
  const Case cases[] = {
      {15, {{"\xE3\x82\xB7\xE3\x83\xA7"},
            {"\xE3\x83\x83\xE3\x83\x94"},
            {"\xE3\x83\xB3\xE3\x82\xB0"},
            {"\xE3\x82\xAB\xE3\x83\xBC"},
            {"\xE3\x83\x88"}}},
      {10, {{"\xE3\x82\xB7"}, {"\xE3\x83\xA7"}, {"\xE3\x83\x83"}, {"\xE3\x83\x94"}, {"\xE3\x83\xB3"},
            {"\xE3\x82\xB0"}, {"\xE3\x82\xAB"}, {"\xE3\x83\xBC"}, {"\xE3\x83\x88"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    const std::vector<std::vector<Piece>> lines = painted_lines(text, c.width, true, std::nullopt, false);
    EXPECT_EQ(texts_of(lines), c.lines);
    for (const std::vector<Piece>& line : lines) {
      EXPECT_GE(line.front().left, 0.0f);
      EXPECT_LE(line.back().right, c.width);
    }
  }
}

}  // namespace
}  // namespace tabloom::view
