// Painting a formatted block of a sheet: what is drawn where (recorded text
// runs and pixels at known places), conditional results asked only for the
// painted cells and once per snapshot, merged areas painted once, and the
// pictures of the block (block glyphs against a golden file; real glyphs
// written to the build folder for a person to look at).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "golden.h"
#include "model/sheet.h"
#include "model/table.h"
#include "model/workbook.h"
#include "view/raster_painter.h"
#include "view/recording_painter.h"
#include "view/sheet_paint.h"

namespace tabloom::view {
namespace {

const Rgba kHeaderBlue{68, 114, 196, 255};

struct Block {
  model::Workbook wb;
  model::Sheet* sheet = nullptr;

  model::StyleId style(const std::function<void(model::Style&)>& edit) {
    model::Style s;
    edit(s);
    return wb.styles.intern(s);
  }
  void put(std::uint32_t r, std::uint32_t c, core::Value v, model::StyleId st = 0) {
    model::Cell cell = model::Cell::from_value(std::move(v));
    cell.style = st;
    sheet->set_cell(r, c, std::move(cell));
  }

  Block() {
    wb = model::Workbook::without_sheets();
    wb.push_sheet(model::Sheet("Sales"));
    sheet = wb.sheet_mut(0);
    auto width = [&](std::uint32_t c, float w) {
      model::LineInfo info;
      info.size = w;
      sheet->cols.insert_or_assign(c, info);
    };
    width(0, 120);
    for (std::uint32_t c = 1; c <= 4; ++c) width(c, 84);
    width(5, 44);
    model::LineInfo tall;
    tall.size = 64;
    sheet->rows.insert_or_assign(10, tall);
    model::LineInfo title_row;
    title_row.size = 30;
    sheet->rows.insert_or_assign(0, title_row);

    const model::BorderLine thin{model::BorderStyle::Thin, model::Color::rgb(140, 140, 140)};
    const auto title = style([](model::Style& s) {
      s.font.size = 15;
      s.font.bold = true;
      s.font.color = model::Color::rgb(31, 56, 100);
      s.align.h = model::HAlign::Center;
      s.align.v = model::VAlign::Center;
      s.fill = model::Fill::solid(model::Color::rgb(221, 235, 247));
    });
    const auto header = style([&](model::Style& s) {
      s.font.bold = true;
      s.font.color = model::Color::rgb(255, 255, 255);
      s.fill = model::Fill::solid(model::Color::rgb(68, 114, 196));
      s.align.h = model::HAlign::Center;
      s.borders.left = s.borders.right = s.borders.top = s.borders.bottom = thin;
    });
    const auto label = style([&](model::Style& s) { s.borders.left = s.borders.right = s.borders.bottom = thin; });
    const auto money = style([&](model::Style& s) {
      s.num_fmt = model::NumFmt("#,##0.00");
      s.borders.left = s.borders.right = s.borders.bottom = thin;
    });
    const auto banded = style([&](model::Style& s) {
      s.num_fmt = model::NumFmt("#,##0.00");
      s.fill = model::Fill::solid(model::Color::rgb(242, 242, 242));
      s.borders.left = s.borders.right = s.borders.bottom = thin;
    });
    const auto total_label = style([&](model::Style& s) {
      s.font.bold = true;
      s.borders.top = thin;
      s.borders.bottom = model::BorderLine{model::BorderStyle::Double, model::Color::rgb(0, 0, 0)};
    });
    const auto total = style([&](model::Style& s) {
      s.font.bold = true;
      s.num_fmt = model::NumFmt("#,##0.00");
      s.borders.top = thin;
      s.borders.bottom = model::BorderLine{model::BorderStyle::Double, model::Color::rgb(0, 0, 0)};
    });

    put(0, 0, core::Value::text("Quarterly sales by region"), title);
    sheet->merges.push_back(core::RangeRef{core::CellRef{0, 0}, core::CellRef{0, 4}});
    const char* heads[] = {"Region", "Q1", "Q2", "Q3", "Q4"};
    for (std::uint32_t c = 0; c < 5; ++c) put(1, c, core::Value::text(heads[c]), header);
    const char* regions[] = {"North", "South", "East", "West", "Central"};
    double totals[4] = {};
    for (std::uint32_t r = 0; r < 5; ++r) {
      put(2 + r, 0, core::Value::text(regions[r]), label);
      for (std::uint32_t c = 0; c < 4; ++c) {
        const double v = 1200.5 * (r + 1) + 315.25 * c * (r % 3 + 1);
        totals[c] += v;
        put(2 + r, 1 + c, core::Value::number(v), r % 2 ? banded : money);
      }
    }
    put(7, 0, core::Value::text("Total"), total_label);
    for (std::uint32_t c = 0; c < 4; ++c) put(7, 1 + c, core::Value::number(totals[c]), total);
    sheet->comments.emplace(core::CellRef{3, 1}, model::Comment::note("Ana", "Checked"));

    put(9, 0, core::Value::text("Notes: figures are in thousands and overflow into empty cells"));
    const auto wrap = style([](model::Style& s) {
      s.align.wrap = true;
      s.align.v = model::VAlign::Top;
      s.borders.left = s.borders.right = s.borders.top = s.borders.bottom =
          model::BorderLine{model::BorderStyle::Medium, model::Color::rgb(112, 48, 160)};
    });
    put(10, 0, core::Value::text("Wrapped text stays inside its cell"), wrap);
    const auto slanted = style([](model::Style& s) {
      s.align.rotation = 45;
      s.align.h = model::HAlign::Center;
      s.font.italic = true;
    });
    put(10, 1, core::Value::text("Rotated"), slanted);
    const auto upright = style([](model::Style& s) {
      s.align.rotation = 90;
      s.align.h = model::HAlign::Center;
      s.align.v = model::VAlign::Center;
    });
    put(10, 2, core::Value::text("Upward"), upright);
    const auto hatch = style([](model::Style& s) {
      s.fill = model::Fill{model::PatternType::LightDown, model::Color::rgb(237, 125, 49), model::Color::rgb(255, 242, 204),
                           std::nullopt};
      s.borders.bottom = model::BorderLine{model::BorderStyle::DashDot, model::Color::rgb(237, 125, 49)};
    });
    put(10, 3, core::Value::text("Hatched"), hatch);
    const model::GradientStop stops[] = {{0, model::Color::rgb(255, 255, 255)}, {100000, model::Color::rgb(112, 173, 71)}};
    const auto gradient = style([&](model::Style& s) {
      s.fill = model::Fill::with_gradient(*model::LinearGradient::linear(90 * 60000, stops));
      s.align.h = model::HAlign::Center;
      s.align.v = model::VAlign::Center;
    });
    put(10, 4, core::Value::text("Gradient"), gradient);
    put(10, 5, core::Value::number(123456789.125), money);  // too wide for 44 units
    // Filter buttons on the header row; column Q2 holds a criterion.
    model::AutoFilter filter;
    filter.range = core::RangeRef{core::CellRef{1, 0}, core::CellRef{7, 4}};
    filter.criteria.push_back(model::FilterPair{2, model::FilterCriterion{}});
    sheet->autofilter = filter;
  }
};

// Data bars on Q1 and icons on Q4, from a stand-in for the engine's evaluation.
std::optional<ConditionalVisual> sales_formats(std::uint32_t row, std::uint32_t column) {
  if (row < 2 || row > 6) return std::nullopt;
  ConditionalVisual cf;
  if (column == 1) cf.bar = DataBarVisual{0.2f + 0.16f * static_cast<float>(row - 2), Rgba{99, 142, 198, 255}, true};
  if (column == 4) cf.icon = IconVisual{"3Arrows", (row - 2) % 3};
  if (column != 1 && column != 4) return std::nullopt;
  return cf;
}

ViewportSpec block_spec() {
  ViewportSpec spec;
  spec.cells_rect = {0, 0, 560, 340};
  spec.view_rect = spec.cells_rect;
  spec.zoom = 1.0f;
  return spec;
}

struct Painted {
  RasterImage image{560, 340, kWhite};
  std::vector<PaintedShape> runs;  // the text shapes
};

// A 2 × 2 picture (red, green / blue, white) in A13.
class Pictures final : public CellPictureSource {
 public:
  std::optional<ImageView> picture(std::uint32_t row, std::uint32_t column) override {
    if (row != 12 || column != 0) return std::nullopt;
    return ImageView{pixels_, 2, 2};
  }

 private:
  const std::uint8_t pixels_[16] = {220, 40, 40, 255, 40, 160, 60, 255, 40, 90, 200, 255, 250, 250, 250, 255};
};

Painted paint_block(const Block& b, const TextMeasure& measure, const GlyphRasterizer* glyphs, ConditionalCache* cf,
                    ViewportSpec spec = block_spec()) {
  Painted out;
  const SheetGeometry geometry = SheetGeometry::of_sheet(*b.sheet);
  const ViewportGeometry vp(geometry, spec);
  LayoutCache cache;
  RasterPainter raster(out.image, 1.0f, glyphs);
  RecordingPainter rec(&raster);
  Pictures pictures;
  SheetPaintContext ctx{b.wb, *b.sheet, vp, measure, cache, cf, DisplayOptions{}};
  ctx.pictures = &pictures;
  paint_viewport(rec, ctx);
  for (const PaintedShape& shape : rec.shapes)
    if (shape.kind == PaintedShape::Kind::Text) out.runs.push_back(shape);
  return out;
}

const PaintedShape* find_run(const Painted& p, const std::string& text) {
  for (const auto& r : p.runs)
    if (r.text == text) return &r;
  return nullptr;
}

// The painter reads a block's cells in one pass; a block spanning many
// hidden rows is too big for that and is looked up cell by cell. Both must
// draw the same: stored styles over row and column styles, spilled values,
// a merged area and blank styled cells.
TEST(SheetPaint, ABlockReadAtOnceDrawsWhatCellByCellLookupsDraw) {
  auto make = [](bool hide_many_rows) {
    model::Workbook wb = model::Workbook::without_sheets();
    wb.push_sheet(model::Sheet("Read"));
    model::Sheet& sheet = *wb.sheet_mut(0);
    model::Style yellow;
    yellow.fill = model::Fill::solid(model::Color::rgb(255, 240, 120));
    model::Style green;
    green.fill = model::Fill::solid(model::Color::rgb(120, 200, 120));
    model::Style bold;
    bold.font.bold = true;
    bold.num_fmt = model::NumFmt("0.00");
    model::LineInfo column_style;
    column_style.style = wb.styles.intern(yellow);
    sheet.cols.insert_or_assign(2, column_style);
    model::LineInfo row_style;
    row_style.style = wb.styles.intern(green);
    sheet.rows.insert_or_assign(3, row_style);
    model::Cell plain = model::Cell::from_value(core::Value::number(4.5));
    plain.style = wb.styles.intern(bold);
    sheet.set_cell(3, 2, plain);
    sheet.set_cell(1, 0, model::Cell::from_value(core::Value::text("Spills below")));
    for (std::uint32_t r = 5; r <= 7; ++r) sheet.spill_values.emplace(core::CellRef{r, 0}, core::Value::number(r * 10.0));
    sheet.set_cell(9, 1, model::Cell::from_value(core::Value::text("Merged")));
    sheet.merges.push_back(core::RangeRef::make(9, 1, 10, 3));
    if (hide_many_rows) {
      model::LineInfo hidden;
      hidden.hidden = true;
      for (std::uint32_t r = 20; r <= 150000; ++r) sheet.rows.insert_or_assign(r, hidden);
    }
    return wb;
  };
  auto paint = [](const model::Workbook& wb) {
    const model::Sheet& sheet = *wb.sheet(0);
    const SheetGeometry geometry = SheetGeometry::of_sheet(sheet);
    ViewportSpec spec;
    spec.cells_rect = {0, 0, 400, 800};
    spec.view_rect = spec.cells_rect;
    const ViewportGeometry vp(geometry, spec);
    const FixedAdvanceMeasure measure(0.5f);
    LayoutCache cache;
    RecordingPainter rec;
    SheetPaintContext ctx{wb, sheet, vp, measure, cache, nullptr, DisplayOptions{}};
    paint_viewport(rec, ctx);
    return rec.shapes;
  };
  const model::Workbook small = make(false);
  const model::Workbook tall = make(true);
  const std::vector<PaintedShape> at_once = paint(small);
  const std::vector<PaintedShape> one_by_one = paint(tall);
  auto has = [&](const std::string& text) {
    return std::any_of(at_once.begin(), at_once.end(), [&](const PaintedShape& s) { return s.text == text; });
  };
  EXPECT_TRUE(has("50") && has("60") && has("70")) << "spilled values are drawn";
  EXPECT_TRUE(has("4.50")) << "the stored cell's own format wins over its row's and column's";
  EXPECT_TRUE(has("Merged"));
  auto filled = [&](Rgba colour) {
    return std::count_if(at_once.begin(), at_once.end(),
                         [&](const PaintedShape& s) { return s.kind == PaintedShape::Kind::Rect && s.color == colour; });
  };
  EXPECT_GT(filled(Rgba{255, 240, 120, 255}), 10) << "blank cells of the styled column are filled";
  EXPECT_GT(filled(Rgba{120, 200, 120, 255}), 3) << "blank cells of the styled row are filled";
  ASSERT_EQ(at_once.size(), one_by_one.size());
  for (std::size_t i = 0; i < at_once.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(at_once[i].kind, one_by_one[i].kind);
    EXPECT_EQ(at_once[i].text, one_by_one[i].text);
    EXPECT_EQ(at_once[i].color, one_by_one[i].color);
    EXPECT_EQ(at_once[i].rect.left, one_by_one[i].rect.left);
    EXPECT_EQ(at_once[i].rect.top, one_by_one[i].rect.top);
  }
}

TEST(SheetPaint, FormattedBlockDrawsWhatItsStylesSay) {
  const Block b;
  const FixedAdvanceMeasure measure(0.5f);
  ConditionalCache cf(sales_formats);
  cf.begin_frame(1);
  const Painted p = paint_block(b, measure, nullptr, &cf);
  // The header fill, the gridline colour, and the banded fill of row 4.
  EXPECT_EQ(p.image.pixel(123, 33), kHeaderBlue);
  // Column edges 0, 120, 204, 288, 372, 456, 500; row 11 spans y 274..294.
  EXPECT_EQ(p.image.pixel(499, 285), (Rgba{225, 225, 225, 255}));
  EXPECT_EQ(p.image.pixel(520, 293), (Rgba{225, 225, 225, 255}));
  EXPECT_EQ(p.image.pixel(520, 285), kWhite);
  EXPECT_EQ(p.image.pixel(210, 75), (Rgba{242, 242, 242, 255}));
  // The comment marker in the top-right corner of B4, red for a note.
  EXPECT_EQ(p.image.pixel(202, 71), (Rgba{208, 46, 46, 255}));
  // Money is formatted and right-aligned; the number too wide shows "#".
  const auto* money = find_run(p, "1,200.50");
  ASSERT_NE(money, nullptr);
  EXPECT_FLOAT_EQ(money->points[0].x, 204 - 2.5f - 8 * 0.5f * 11 * 96 / 72);
  EXPECT_EQ(find_run(p, "123456789.1"), nullptr);
  bool hashes = false;
  for (const auto& r : p.runs) hashes = hashes || (!r.text.empty() && r.text.find_first_not_of('#') == std::string::npos);
  EXPECT_TRUE(hashes);
  // The long note overflows across the empty cells to its right.
  const auto* note = find_run(p, "Notes: figures are in thousands and overflow into empty cells");
  ASSERT_NE(note, nullptr);
  EXPECT_GT(note->clip.right, 120 + 84 * 2);
  // The merged title is painted once; rotated runs carry their angle.
  EXPECT_EQ(std::count_if(p.runs.begin(), p.runs.end(), [](const auto& r) { return r.text == "Quarterly sales by region"; }), 1);
  const auto* rotated = find_run(p, "Rotated");
  ASSERT_NE(rotated, nullptr);
  EXPECT_NEAR(rotated->angle, 0.785398f, 1e-5f);
  // Wrapped text keeps inside its cell.
  const auto* wrapped = find_run(p, "Wrapped text");
  ASSERT_NE(wrapped, nullptr);
  EXPECT_EQ(wrapped->clip.right, 120);
  // The double bottom border of the totals: two dark lines 3 points apart.
  const int y = 170;  // bottom of row 8
  EXPECT_LT(p.image.pixel(60, y - 2).r, 60);
  EXPECT_LT(p.image.pixel(60, y + 1).r, 60);
  EXPECT_GT(p.image.pixel(60, y).r, 200);
  EXPECT_GT(p.image.pixel(60, y - 1).r, 200);
  // Filter buttons: a light square at the bottom-right of each header cell,
  // its ink a chevron at B2 and a funnel's stem at D2 (filtered).
  EXPECT_EQ(p.image.pixel(204 - 4, 50 - 15), (Rgba{250, 250, 250, 255}));
  EXPECT_EQ(p.image.pixel(278, 42), (Rgba{70, 70, 70, 255}));  // the funnel's stem
  EXPECT_EQ(p.image.pixel(194, 45), (Rgba{250, 250, 250, 255}));  // below the chevron's point
  EXPECT_EQ(p.image.pixel(194, 40), (Rgba{70, 70, 70, 255}));
  // The picture of A13 (y 294..314) fitted into its cell: 16 × 16 centred.
  EXPECT_EQ(p.image.pixel(56, 298), (Rgba{220, 40, 40, 255}));
  EXPECT_EQ(p.image.pixel(64, 310), (Rgba{250, 250, 250, 255}));
  EXPECT_EQ(p.image.pixel(30, 304), kWhite);
}

TEST(SheetPaint, ConditionalResultsOnlyForPaintedCellsOncePerSnapshot) {
  const Block b;
  const FixedAdvanceMeasure measure(0.5f);
  ConditionalCache cf(sales_formats);
  cf.begin_frame(7);
  paint_block(b, measure, nullptr, &cf);
  const std::size_t first = cf.evaluations();
  // Columns A..G (G partly) and rows 1..17 (ends at 340) are visible: each
  // is evaluated once, the cells under the merged title too (its outline
  // takes their borders).
  const SheetGeometry g = SheetGeometry::of_sheet(*b.sheet);
  const ViewportGeometry vp(g, block_spec());
  const auto [r0, r1] = vp.visible_rows();
  const auto [c0, c1] = vp.visible_columns();
  EXPECT_EQ(first, static_cast<std::size_t>((r1 - r0 + 1) * (c1 - c0 + 1)));
  cf.begin_frame(7);
  paint_block(b, measure, nullptr, &cf);
  EXPECT_EQ(cf.evaluations(), first);  // the same snapshot: nothing evaluated again
  cf.begin_frame(8);
  paint_block(b, measure, nullptr, &cf);
  EXPECT_EQ(cf.evaluations(), 2 * first);
}

TEST(SheetPaint, AMergedAreaScrolledPastItsTopLeftIsStillPaintedOnce) {
  const Block b;
  const FixedAdvanceMeasure measure(0.5f);
  ViewportSpec spec = block_spec();
  spec.scroll_x = 150;  // column A and part of B out of view
  const Painted p = paint_block(b, measure, nullptr, nullptr, spec);
  EXPECT_EQ(std::count_if(p.runs.begin(), p.runs.end(), [](const auto& r) { return r.text == "Quarterly sales by region"; }), 1);
  EXPECT_EQ(p.image.pixel(300, 5), (Rgba{221, 235, 247, 255}));
}

TEST(SheetPaint, FrozenRowsStayWhileTheRestScrolls) {
  const Block b;
  const FixedAdvanceMeasure measure(0.5f);
  ViewportSpec spec = block_spec();
  spec.frozen_rows = 2;
  spec.scroll_y = 100;  // rows 3..7 scrolled away under the frozen title and header
  const Painted p = paint_block(b, measure, nullptr, nullptr, spec);
  EXPECT_NE(find_run(p, "Region"), nullptr);
  EXPECT_EQ(find_run(p, "North"), nullptr);
  EXPECT_NE(find_run(p, "Total"), nullptr);
  const auto* total = find_run(p, "Total");
  EXPECT_GT(total->points[0].y, 50);  // below the frozen band
  EXPECT_LT(total->points[0].y, 80);
}

TEST(SheetPaint, RightToLeftSheetsAreMirroredWithTextStillReadable) {
  Block b;
  b.sheet->right_to_left = true;
  const FixedAdvanceMeasure measure(0.5f);
  ViewportSpec spec = block_spec();
  spec.right_to_left = true;
  const Painted p = paint_block(b, measure, nullptr, nullptr, spec);
  // The header row's blue runs from the right edge: A2 spans 440..560.
  EXPECT_EQ(p.image.pixel(556, 33), kHeaderBlue);
  EXPECT_EQ(p.image.pixel(80, 33), kWhite);
  // Text keeps its direction: "Region" starts right of where it ends mirrored.
  const auto* region = find_run(p, "Region");
  ASSERT_NE(region, nullptr);
  EXPECT_GT(region->points[0].x, 440);
  EXPECT_FLOAT_EQ(region->angle, 0.0f);
  EXPECT_FALSE(testing::write_picture("formatted_block_right_to_left", p.image).empty());
}

TEST(SheetPaint, PictureOfTheFormattedBlock) {
  const Block b;
  ConditionalCache cf(sales_formats);
  cf.begin_frame(1);
  // Block glyphs are the same on every machine: that picture is the golden one.
  const FixedAdvanceMeasure fixed(0.5f);
  EXPECT_TRUE(testing::matches_golden("formatted_block", paint_block(b, fixed, nullptr, &cf).image));
  // Real glyphs, for a person to look at.
  const auto shaping = ShapingText::create();
  if (!shaping->has_fonts()) GTEST_SKIP() << "no system fonts";
  const Painted p = paint_block(b, *shaping, shaping.get(), &cf);
  EXPECT_FALSE(testing::write_picture("formatted_block_glyphs", p.image).empty());
}


// A plain sheet painted at zoom 1 into a recorder: columns 64, rows 20.
struct Plain {
  model::Workbook wb = model::Workbook::without_sheets();
  model::Sheet* sheet;
  Plain() {
    wb.push_sheet(model::Sheet("S"));
    sheet = wb.sheet_mut(0);
  }
  void styled(std::uint32_t r, std::uint32_t c, const std::function<void(model::Style&)>& edit) {
    model::Style s;
    edit(s);
    model::Cell cell = model::Cell::from_value(core::Value::text("x"));
    cell.style = wb.styles.intern(s);
    sheet->set_cell(r, c, std::move(cell));
  }
  RecordingPainter paint(CellVisualSource* visuals = nullptr) {
    const SheetGeometry g = SheetGeometry::of_sheet(*sheet);
    ViewportSpec spec;
    spec.cells_rect = {0, 0, 400, 200};
    spec.view_rect = spec.cells_rect;
    spec.zoom = 1.0f;
    const ViewportGeometry vp(g, spec);
    const FixedAdvanceMeasure measure;
    LayoutCache cache;
    RecordingPainter rec;
    paint_viewport(rec, SheetPaintContext{wb, *sheet, vp, measure, cache, visuals, DisplayOptions{}});
    return rec;
  }
};

std::vector<const PaintedShape*> lines_of(const RecordingPainter& rec, float width, Rgba color) {
  std::vector<const PaintedShape*> out;
  for (const auto& s : rec.shapes)
    if (s.kind == PaintedShape::Kind::Line && s.width == width && s.color == color) out.push_back(&s);
  return out;
}

TEST(SheetPaint, AMergedAreaTakesItsOutlineFromTheCellsUnderIt) {
  Plain p;
  const Rgba red{255, 0, 0, 255};
  // B2:C3 merged; its top-left has a thick bottom border, which the area's
  // bottom edge does not show; C3 (bottom row) has a medium red bottom border.
  p.styled(1, 1, [](model::Style& s) { s.borders.bottom = {model::BorderStyle::Thick, model::Color::rgb(0, 0, 0)}; });
  p.styled(2, 2, [](model::Style& s) { s.borders.bottom = {model::BorderStyle::Medium, model::Color::rgb(255, 0, 0)}; });
  p.sheet->merges.push_back(core::RangeRef{core::CellRef{1, 1}, core::CellRef{2, 2}});
  const RecordingPainter rec = p.paint();
  EXPECT_TRUE(lines_of(rec, 3.0f, kBlack).empty());
  const auto medium = lines_of(rec, 2.0f, red);
  ASSERT_EQ(medium.size(), 1u);  // under C3 only, on the area's bottom edge
  EXPECT_EQ(medium[0]->points[0], (PointF{128, 60}));
  EXPECT_EQ(medium[0]->points[1], (PointF{192, 60}));
}

// Table looks come from the caller: a blue header fill for the table's cells.
class TableLooks final : public CellVisualSource {
 public:
  std::optional<ConditionalVisual> conditional(std::uint32_t, std::uint32_t) override { return std::nullopt; }
  std::optional<model::Style> table_style(std::uint32_t, std::uint32_t) override {
    model::Style s;
    s.fill = model::Fill::solid(model::Color::rgb(10, 20, 200));
    return s;
  }
};

TEST(SheetPaint, TableCellsTakeTheLookTheCallerGives) {
  Plain p;
  model::Table t;
  t.name = "T";
  t.range = core::RangeRef{core::CellRef{0, 0}, core::CellRef{3, 1}};
  p.sheet->tables.push_back(t);
  p.styled(5, 0, [](model::Style&) {});
  TableLooks looks;
  const RecordingPainter rec = p.paint(&looks);
  std::size_t blue = 0;
  for (const auto& s : rec.shapes)
    if (s.kind == PaintedShape::Kind::Rect && s.color == Rgba{10, 20, 200, 255}) ++blue;
  EXPECT_EQ(blue, 8u);  // A1:B4, and nothing outside the table
}

// Empty places are passed over only when nothing would show there: a filled
// default style, a row's style, a note and a conditional look still paint
// an empty cell, and an empty sheet paints gridlines alone while its places
// still count as visited.
TEST(SheetPaint, AnEmptyPlaceIsPassedOverOnlyWhenNothingShowsThere) {
  struct Case {
    const char* what;
    void (*make)(Plain&);
    bool painted;  // something but a gridline lands on B2
  };
  const Case cases[] = {
      {"an empty sheet", [](Plain&) {}, false},
      {"a default style with a fill",
       [](Plain& p) {
         model::Style d;
         d.fill = model::Fill::solid(model::Color::rgb(20, 160, 60));
         p.wb.styles = model::StyleTable::with_default_style(d);
       },
       true},
      {"a filled row",
       [](Plain& p) {
         model::Style row;
         row.fill = model::Fill::solid(model::Color::rgb(20, 160, 60));
         model::LineInfo info;
         info.style = p.wb.styles.intern(row);
         p.sheet->rows.insert_or_assign(1, info);
       },
       true},
      {"a note on the empty cell",
       [](Plain& p) { p.sheet->comments.emplace(core::CellRef{1, 1}, model::Comment::note("Ana", "Look")); }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Plain p;
    c.make(p);
    PaintStats stats;
    const SheetGeometry g = SheetGeometry::of_sheet(*p.sheet);
    ViewportSpec spec;
    spec.cells_rect = {0, 0, 400, 200};
    spec.view_rect = spec.cells_rect;
    spec.zoom = 1.0f;
    const ViewportGeometry vp(g, spec);
    const FixedAdvanceMeasure measure;
    LayoutCache cache;
    RecordingPainter rec;
    SheetPaintContext ctx{p.wb, *p.sheet, vp, measure, cache, nullptr, DisplayOptions{}};
    ctx.stats = &stats;
    paint_viewport(rec, ctx);
    const RectF b2{64, 20, 128, 40};
    bool painted = false;
    for (const PaintedShape& s : rec.shapes) {
      const bool gridline = s.kind == PaintedShape::Kind::Line && s.color == Rgba{225, 225, 225, 255};
      const bool background = s.kind == PaintedShape::Kind::Rect && s.rect == spec.cells_rect;
      if (!gridline && !background && s.rect.intersect(b2.shrunk(2)).width() > 0 &&
          s.rect.intersect(b2.shrunk(2)).height() > 0)
        painted = true;
    }
    EXPECT_EQ(painted, c.painted);
    const auto [r0, r1] = vp.visible_rows();
    const auto [c0, c1] = vp.visible_columns();
    EXPECT_EQ(stats.cells, std::uint64_t{r1 - r0 + 1} * (c1 - c0 + 1));
  }
}

}  // namespace
}  // namespace tabloom::view
