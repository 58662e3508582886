// A sheet's floating objects saved into a package and read back: pictures,
// every kind of shape with its text format and hyperlink, ink strokes and
// extended charts, hidden or shown, come back equal in the model (their object ids are given
// anew on reading, so they are left out of the comparison).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../xlsx_test_util.h"
#include "core/json.h"
#include "core/value.h"
#include "io/xlsx/workbook_reader.h"
#include "io/xlsx/write/xlsx_writer.h"
#include "model/workbook.h"

namespace tabloom::io::xlsx {
namespace drawing_round_trip_test {
namespace {

// Builds the anchor used by nearly every object here. The offsets of 4 and 2 are not zero and
// differ from each other, so where whole anchors are compared, a dropped or swapped offset shows
// up. The anchoring mode keeps its default unless a test sets it afterwards.
model::Anchor anchor_at(std::uint32_t row, std::uint32_t col, float width, float height) {
  model::Anchor a;
  a.cell = core::CellRef{row, col};
  a.dx = 4;
  a.dy = 2;
  a.width = width;
  a.height = height;
  return a;
}

// Saves the workbook and reads the resulting bytes back. It returns a value, so it cannot use the
// ASSERT macros, which need a void function; a failed step is recorded with EXPECT and a workbook
// without sheets is returned instead.
model::Workbook read_back(const model::Workbook& wb, std::vector<std::string>* warnings = nullptr) {
  std::vector<std::string> save_warnings;
  auto bytes = write_xlsx_package(wb, PackageKind::Xlsx, &save_warnings);
  EXPECT_TRUE(bytes.ok()) << bytes.error().message();
  if (!bytes.ok()) return model::Workbook::without_sheets();
  // A warning on saving fails the calling test. The streamed part runs only when the expectation
  // fails, so front() is not called on an empty list.
  EXPECT_TRUE(save_warnings.empty()) << save_warnings.front();
  auto read = read_xlsx_package(*bytes, nullptr);
  EXPECT_TRUE(read.ok()) << read.error().message();
  if (!read.ok()) return model::Workbook::without_sheets();
  // Warnings from reading do not fail the test by themselves; they go to the caller that asks for
  // them.
  if (warnings) *warnings = read->warnings.texts();
  // A member of a local is not moved implicitly on return, so without std::move the whole workbook
  // would be copied.
  return std::move(read->workbook);
}

// Turns a record into compact JSON for failure messages, so that two unequal shapes or charts can
// be compared by eye. It works for any type with a write_json method.
template <class T>
std::string json_of(const T& record) {
  core::json::Writer w(core::json::Layout::Compact, 0);
  record.write_json(w);
  return w.take();
}

// Takes the list by value and clears the ids in that copy, so the caller's workbook stays as it
// was. Both sides of a comparison must go through it.
template <class T>
std::vector<T> without_ids(std::vector<T> objects) {
  for (T& o : objects) o.id = 0;
  return objects;
}

// A blue pen stroke of three points over 120 × 60 at the cell.
model::Shape ink_stroke_at(std::uint32_t row, std::uint32_t col) {
  model::Shape stroke;
  stroke.kind = model::ShapeKind::Ink;
  stroke.anchor = anchor_at(row, col, 120, 60);
  // Points are x,y pairs split by semicolons, in the anchor's own measure: the last one, 120,60,
  // is the far corner of the 120 by 60 box. The middle point has fractions so that rounding on the
  // way is exercised.
  stroke.text = "0,0;60.5,30.25;120,60";
  stroke.line = model::Color::from_rgb_value(0x1F5FC9);
  stroke.fill = model::Color::rgb(2, 0, 0);
  // The optional ink style has to exist before its key and order can be set through the arrow
  // below.
  stroke.ink = model::InkStyle{};
  stroke.ink->key = "{0b8d1c52-3f4e-4a9b-8c7d-6e5f4a3b2c1d}";
  stroke.ink->order = 1;
  return stroke;
}

// Gives the one-sheet workbook that each test adds its objects to. Rows and columns count from
// zero, so r = 0 fills A2 and B2 and the data end up in A2:B5, the ranges the chart series name.
// The amounts form a bridge: 100 + 30 - 20 = 110.
model::Workbook data_workbook() {
  model::Workbook wb = model::Workbook::without_sheets();
  model::Sheet sheet = model::Sheet::new_named("Data");
  const char* labels[] = {"Start", "Up", "Down", "End"};
  const double amounts[] = {100, 30, -20, 110};
  for (std::uint32_t r = 0; r < 4; ++r) {
    sheet.set_cell(r + 1, 0, model::Cell::from_value(core::Value::text(labels[r])));
    sheet.set_cell(r + 1, 1, model::Cell::from_value(core::Value::number(amounts[r])));
  }
  wb.push_sheet(std::move(sheet));
  return wb;
}

TEST(DrawingRoundTrip, PicturesComeBackWithTheirBytesAltTextAndLink) {
  model::Workbook wb = data_workbook();
  model::Image image;
  image.anchor = anchor_at(3, 2, 48, 32);
  image.anchor.mode = model::AnchorMode::MoveOnly;
  // Seven bytes cannot be a complete picture, so the test needs them carried through unchanged,
  // without decoding.
  const std::vector<std::uint8_t> bytes{0xFF, 0xD8, 0xFF, 0xE0, 1, 2, 3};
  image.data = model::make_shared_bytes(bytes);
  image.mime = "image/jpeg";
  image.alt = "A logo";
  model::DrawingHyperlink link;
  // The ampersand must be escaped in the XML and restored on reading for the target to compare
  // equal.
  link.target = "https://example.com/a?b=1&c=2";
  link.external = true;
  link.tooltip = "Open the site";
  image.hyperlink = link;
  wb.sheet_mut(0)->images.push_back(image);

  const model::Workbook back = read_back(wb);
  // Stops here if the read gave no sheet, before sheet(0) is used.
  ASSERT_EQ(back.sheet_count(), 1u);
  EXPECT_EQ(without_ids(back.sheet(0)->images), without_ids(wb.sheet(0)->images));
}

TEST(DrawingRoundTrip, ShapesOfEveryKindKeepTheirTextFormatAndLink) {
  model::Workbook wb = data_workbook();
  const model::ShapeKind kinds[] = {model::ShapeKind::Rectangle, model::ShapeKind::RoundedRectangle,
                                    model::ShapeKind::Ellipse,   model::ShapeKind::Triangle,
                                    model::ShapeKind::Line,      model::ShapeKind::Arrow,
                                    model::ShapeKind::TextBox};
  std::uint32_t row = 0;
  for (const model::ShapeKind kind : kinds) {
    model::Shape shape;
    shape.kind = kind;
    shape.name = "Shape " + std::to_string(row);
    // Three rows apart, so the seven shapes start at rows 0, 3, 6 and so on up to 18.
    shape.anchor = anchor_at(row * 3, 4, 96, 40);
    shape.fill = model::Color::from_rgb_value(0x336699);
    shape.line = model::Color::from_rgb_value(0x112233);
    // Covers a line break and the characters XML has to escape, all in one text.
    shape.text = "First line\nsecond & <third>";
    // DrawingML stores font sizes in hundredths of a point, so 12.5 is written as 1250 and a half
    // point can survive.
    shape.format.font_size = 12.5f;
    shape.format.bold = true;
    // Alternates over the kinds, so both values of the flag are written.
    shape.format.italic = row % 2 == 0;
    shape.format.font = "Georgia";
    shape.format.text_color = model::Color::from_rgb_value(0xAA0000);
    shape.format.align = model::ShapeTextAlign::Center;
    shape.format.anchor = model::ShapeTextAnchor::Middle;
    wb.sheet_mut(0)->shapes.push_back(shape);
    ++row;
  }
  // A shape without a line, one linked to a cell, one with an in-workbook link.
  model::Shape plain;
  plain.name = "Plain";
  plain.anchor = anchor_at(30, 1, 50, 50);
  plain.format.no_line = true;
  wb.sheet_mut(0)->shapes.push_back(plain);
  model::Shape linked;
  linked.name = "Linked";
  linked.anchor = anchor_at(34, 1, 50, 20);
  linked.text_link = "$B$2";
  // Matches the 100 that data_workbook puts in B2, so the shape's own text and its linked cell
  // agree.
  linked.text = "100";
  model::DrawingHyperlink inside;
  inside.target = "#Data!A1";
  inside.internal_sheet = "Data";
  linked.hyperlink = inside;
  wb.sheet_mut(0)->shapes.push_back(linked);

  const model::Workbook back = read_back(wb);
  const auto expected = without_ids(wb.sheet(0)->shapes);
  const auto got = without_ids(back.sheet(0)->shapes);
  // The loop indexes both lists by the same i, so their sizes must match first.
  ASSERT_EQ(got.size(), expected.size());
  for (std::size_t i = 0; i < got.size(); ++i) {
    EXPECT_TRUE(got[i] == expected[i]) << "shape " << i << "\nread:    " << json_of(got[i]) << "\nwritten: "
                                       << json_of(expected[i]);
  }
}

TEST(DrawingRoundTrip, InkStrokesComeBackAsInk) {
  model::Workbook wb = data_workbook();
  const model::Shape stroke = ink_stroke_at(2, 2);
  wb.sheet_mut(0)->shapes.push_back(stroke);

  const model::Workbook back = read_back(wb);
  ASSERT_EQ(back.sheet(0)->shapes.size(), 1u);
  const model::Shape& got = back.sheet(0)->shapes[0];
  EXPECT_EQ(got.kind, model::ShapeKind::Ink);
  ASSERT_TRUE(got.ink.has_value());
  EXPECT_EQ(got.ink->key, stroke.ink->key);
  EXPECT_EQ(got.ink->tool, stroke.ink->tool);
  EXPECT_EQ(got.line, stroke.line);
  EXPECT_EQ(got.anchor.cell, stroke.anchor.cell);
  // The strokes are compared as parsed points, because coordinates may shift slightly on the way
  // and the texts then differ.
  const auto points = model::parse_ink_points(got.text);
  const auto expected = model::parse_ink_points(stroke.text);
  // Both parses must succeed before the optionals are dereferenced.
  ASSERT_TRUE(points && expected);
  ASSERT_EQ(points->size(), expected->size());
  for (std::size_t i = 0; i < points->size(); ++i) {
    // Allows for rounding: 60.5 may come back as 60.46 but not as 60.44.
    EXPECT_NEAR((*points)[i].x, (*expected)[i].x, 0.05) << i;
    EXPECT_NEAR((*points)[i].y, (*expected)[i].y, 0.05) << i;
  }
}

TEST(DrawingRoundTrip, ExtendedChartsComeBackWithTheirSeries) {
  model::Workbook wb = data_workbook();
  for (const model::ChartKind kind : {model::ChartKind::Waterfall, model::ChartKind::Funnel}) {
    model::Chart chart;
    chart.kind = kind;
    // Both charts share one anchor, so the checks below match them by their order in the list.
    chart.anchor = anchor_at(6, 3, 320, 200);
    chart.title = "Bridge";
    model::Series series;
    series.name = "Data!$B$1";
    series.categories = "Data!$A$2:$A$5";
    series.values = "Data!$B$2:$B$5";
    chart.series.push_back(series);
    wb.sheet_mut(0)->charts.push_back(chart);
  }
  const model::Workbook back = read_back(wb);
  ASSERT_EQ(back.sheet(0)->charts.size(), 2u);
  for (std::size_t i = 0; i < 2; ++i) {
    const model::Chart& got = back.sheet(0)->charts[i];
    const model::Chart& want = wb.sheet(0)->charts[i];
    EXPECT_EQ(got.kind, want.kind);
    EXPECT_EQ(got.anchor, want.anchor);
    EXPECT_EQ(got.title, want.title);
    ASSERT_EQ(got.series.size(), 1u);
    EXPECT_EQ(got.series[0].values, want.series[0].values);
    EXPECT_EQ(got.series[0].categories, want.series[0].categories);
    // The generated style and colour parts are kept with the chart read.
    EXPECT_FALSE(got.style_part.empty());
    EXPECT_FALSE(got.color_style_part.empty());
  }
  // The chart data travel through hidden names that are not kept as names.
  EXPECT_TRUE(back.names.empty());
}

TEST(DrawingRoundTrip, ClassicChartsComeBackEqual) {
  model::Workbook wb = data_workbook();
  std::uint32_t row = 0;
  for (const model::ChartKind kind : {model::ChartKind::ColumnClustered, model::ChartKind::LineMarkers,
                                      model::ChartKind::Pie, model::ChartKind::BarStacked}) {
    model::Chart chart;
    chart.kind = kind;
    chart.anchor = anchor_at(row, 3, 320, 200);
    chart.title = "Amounts";
    chart.legend = model::LegendPos::Bottom;
    // The flag differs by kind because the whole chart is compared below.
    chart.gridlines = kind != model::ChartKind::Pie;  // a pie has no axes to carry them
    model::Series series;
    series.name = "Data!$B$1";
    series.categories = "Data!$A$2:$A$5";
    series.values = "Data!$B$2:$B$5";
    series.color = model::Color::from_rgb_value(0x4472C4);
    chart.series.push_back(series);
    if (kind != model::ChartKind::Pie) {
      // The first series was copied into the chart, so the same variable can be changed into a
      // second one. It keeps the categories but takes literal values in place of a range.
      series.values = "{1,2,3,4}";
      series.name = "Plan";  // a literal name
      series.color = model::Color::from_rgb_value(0xED7D31);
      chart.series.push_back(series);
    }
    wb.sheet_mut(0)->charts.push_back(chart);
    row += 12;
  }
  const model::Workbook back = read_back(wb);
  ASSERT_EQ(back.sheet(0)->charts.size(), wb.sheet(0)->charts.size());
  for (std::size_t i = 0; i < back.sheet(0)->charts.size(); ++i) {
    // A copy, so that the fields filled in by saving and reading can be reset before the
    // comparison.
    model::Chart got = back.sheet(0)->charts[i];
    // The style parts generated on saving are kept with the chart read back.
    got.style_part.clear();
    got.color_style_part.clear();
    // The written charts were never given an id, so only this side is reset; the comparison relies
    // on a new chart having id 0.
    got.id = 0;
    EXPECT_TRUE(got == wb.sheet(0)->charts[i]) << "chart " << i << "\nread:    " << json_of(got)
                                                << "\nwritten: " << json_of(wb.sheet(0)->charts[i]);
  }
}

TEST(DrawingRoundTrip, HiddenObjectsOfEveryKindStayHidden) {
  model::Workbook wb = data_workbook();
  model::Sheet& sheet = *wb.sheet_mut(0);
  // Hidden comes first, so index 0 is the hidden object and index 1 the shown one in both lists;
  // the checks at the end depend on this order.
  for (const bool hidden : {true, false}) {
    model::Image image;
    image.anchor = anchor_at(hidden ? 1 : 5, 6, 40, 30);
    image.data = model::make_shared_bytes({0x89, 'P', 'N', 'G'});
    image.mime = "image/png";
    image.hidden = hidden;
    sheet.images.push_back(image);
    model::Shape box;
    box.name = hidden ? "Hidden" : "Shown";
    box.anchor = anchor_at(hidden ? 10 : 14, 6, 50, 20);
    box.hidden = hidden;
    sheet.shapes.push_back(box);
  }
  model::Shape stroke = ink_stroke_at(20, 2);
  stroke.hidden = true;
  sheet.shapes.push_back(stroke);
  for (const model::ChartKind kind : {model::ChartKind::ColumnClustered, model::ChartKind::Waterfall}) {
    model::Chart chart;
    chart.kind = kind;
    chart.anchor = anchor_at(30, 3, 320, 200);
    model::Series series;
    series.values = "Data!$B$2:$B$5";
    chart.series.push_back(series);
    chart.hidden = kind == model::ChartKind::Waterfall;
    sheet.charts.push_back(chart);
  }

  // The flag sits on the object's own cNvPr: one picture, one shape, the ink
  // stroke's frame and its fallback picture, the extended chart's frame and
  // the fallback its readers show instead.
  auto bytes = write_xlsx_package(wb, PackageKind::Xlsx, nullptr);
  ASSERT_TRUE(bytes.ok()) << bytes.error().message();
  // Stays empty if the package has no such part, and the count below then fails with 0.
  std::string drawing;
  for (auto& [name, text] : testing::unzip_package(*bytes))
    if (name == "xl/drawings/drawing1.xml") drawing = text;
  std::size_t marks = 0;
  for (auto at = drawing.find(R"( hidden="1")"); at != std::string::npos; at = drawing.find(R"( hidden="1")", at + 1))
    ++marks;
  // One for the picture, one for the box, two for the ink stroke and two for the waterfall chart;
  // a flag written on a shown object would raise the count.
  EXPECT_EQ(marks, 6u) << drawing;
  // The search text starts with the closing quote of the attribute before it, so it also fixes the
  // order: hidden stands directly before name. If the writer changes that order, this line and the
  // next must change together, or the next would pass without checking anything.
  EXPECT_NE(drawing.find(R"(" hidden="1" name="Hidden")"), std::string::npos) << drawing;
  EXPECT_EQ(drawing.find(R"(" hidden="1" name="Shown")"), std::string::npos) << drawing;

  const model::Workbook back = read_back(wb);
  const model::Sheet& got = *back.sheet(0);
  ASSERT_EQ(got.images.size(), 2u);
  EXPECT_TRUE(got.images[0].hidden);
  EXPECT_FALSE(got.images[1].hidden);
  ASSERT_EQ(got.shapes.size(), 3u);
  // The list holds the hidden box, the shown box and the hidden stroke, each checked against the
  // shape that was written.
  for (std::size_t i = 0; i < got.shapes.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(got.shapes[i].kind, sheet.shapes[i].kind);
    EXPECT_EQ(got.shapes[i].hidden, sheet.shapes[i].hidden);
  }
  ASSERT_EQ(got.charts.size(), 2u);
  // Only the waterfall, added second, was hidden.
  EXPECT_FALSE(got.charts[0].hidden);
  EXPECT_TRUE(got.charts[1].hidden);
}

}  // namespace
}  // namespace drawing_round_trip_test
}  // namespace tabloom::io::xlsx
