// Drawings, charts and sparklines inside the worksheet's JSON form: a
// feature-rich workbook fixture read and written byte for byte in both
// layouts, a record error ending the whole read, and picture bytes shared
// between sheet copies.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "core/json.h"
#include "model/chart.h"
#include "model/drawing.h"
#include "model/sparkline.h"
#include "model/workbook.h"

namespace tabloom::model {
namespace features_drawings_test {
namespace {

using core::CellRef;

// The second and third Anchor values are fixed at 4.5 and 2.0, fractions a float holds exactly, so
// no rounding shows in the JSON text.
Anchor at(std::uint32_t row, std::uint32_t col, float w, float h, AnchorMode mode = AnchorMode::MoveAndSize) {
  return Anchor{CellRef{row, col}, 4.5f, 2.0f, w, h, mode};
}

// Ids 1 to 7 are used here and 8 to 10 in add_charts. The fixture file mirrors these values, so a
// change here needs the same change there.
void add_drawings(Sheet& s) {
  Image logo;
  logo.id = 1;
  logo.anchor = at(0, 6, 96.0f, 48.0f, AnchorMode::Absolute);
  // The data holds a zero byte and values above 0x7F, so it has to be carried by length and not as
  // NUL-ended text.
  logo.data = make_shared_bytes({0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00});
  logo.mime = "image/png";
  logo.alt = "Company logo \u00e9";
  logo.hyperlink =
      DrawingHyperlink{"https://example.test/?q=\"a\"", true, std::nullopt, "Home", std::nullopt};
  Image photo;
  photo.id = 2;
  photo.anchor = at(10, 6, 320.0f, 240.0f);
  photo.data = make_shared_bytes({0xFF, 0xD8, 0xFF, 0xE0});
  photo.mime = "image/jpeg";
  s.images = {logo, photo};

  Shape box;
  box.id = 3;
  box.name = "Box 1";
  box.kind = ShapeKind::TextBox;
  box.anchor = at(2, 1, 200.0f, 60.0f, AnchorMode::MoveOnly);
  box.fill = Color::theme(4, 400);
  box.line = Color::rgb(0x1F, 0x4E, 0x79);
  box.text = "First line\nSecond \"line\"";
  box.format.font_size = 14.0f;
  box.format.bold = true;
  box.format.font = "Aptos";
  box.format.text_color = Color::rgb(255, 255, 255);
  box.format.text_outline = std::pair{Color::rgb(0, 0, 0), 0.75f};
  box.format.align = ShapeTextAlign::Center;
  box.format.anchor = ShapeTextAnchor::Middle;
  box.hyperlink = DrawingHyperlink{"#'Other sheet'!A1", false, "Other sheet", std::nullopt, "act"};
  Shape icon;
  icon.id = 4;
  icon.text_link = "$A$1";
  icon.kind = ShapeKind::Icon;
  icon.anchor = at(5, 1, 32.0f, 32.0f);
  icon.fill = Color::rgb(0xC0, 0, 0);
  icon.line = Color::automatic();
  icon.text = "star";
  icon.format.no_line = true;
  icon.format.rtl = true;
  Shape stroke;
  stroke.id = 5;
  stroke.kind = ShapeKind::Ink;
  stroke.anchor = at(7, 2, 3.5f, 12.5f);
  stroke.fill = Color::rgb(3, 0, 0);
  stroke.line = Color::rgb(0, 0, 255);
  // The two points reach 3.5 and 12.5, the anchor's width and height, and ink.pressure below has
  // two values as well.
  stroke.text = "0.0,12.5;3.5,0.0";
  InkStyle ink;
  ink.tool = InkTool::Highlighter;
  ink.width_cm = 0.3f;
  ink.height_cm = 0.1f;
  ink.effect = InkEffect::Galaxy;
  ink.anchor = {1.5f, 2.5f};
  ink.scale = 2.0f;
  ink.texture = std::string(64, 'c');
  ink.pressure = {100, 32767};
  ink.order = 1;
  // A fixed counter must give the same key on each run, or the comparison with the fixture would
  // fail.
  ink.key = ink_guid_from_counter(0);
  stroke.ink = ink;
  s.shapes = {box, icon, stroke};

  Slicer region;
  region.id = 6;
  region.table = "Sales";
  region.column = "Region";
  region.caption = "Region";
  region.anchor = at(0, 10, 144.0f, 200.0f);
  region.selected = std::vector<std::string>{"East", "West"};
  region.columns = 2;
  // Starting from a copy keeps region's table and anchor. The selection is then reset to absent,
  // which is not the same as an empty list.
  Slicer product = region;
  product.id = 7;
  product.column = product.caption = "Product";
  product.selected.reset();
  product.columns = 1;
  s.slicers = {region, product};
}

// The charts differ in how much they fill in: a line chart with few fields set, a combo with most
// of them, and a stock chart without series. Optional fields are thus written both set and unset.
void add_charts(Sheet& s) {
  Chart line;
  line.id = 8;
  line.kind = ChartKind::LineMarkers;
  line.anchor = at(20, 0, 480.0f, 288.0f);
  Series q;
  q.name = "Sheet1!$B$1";
  q.categories = "Sheet1!$A$2:$A$5";
  q.values = "Sheet1!$B$2:$B$5";
  line.series = {q};
  line.legend = LegendPos::Bottom;
  line.source = "Sheet1!A1:B5";

  Chart combo;
  combo.id = 9;
  combo.kind = ChartKind::Combo;
  combo.anchor = at(20, 8, 640.0f, 360.0f, AnchorMode::MoveOnly);
  combo.title = "Sales and \"trend\"";
  Series bars;
  bars.name = "\"North\"";
  bars.values = "Sheet1!$C$2:$C$5";
  bars.color = Color::theme(5, -250);
  bars.kind = ChartKind::ColumnClustered;
  // One entry for each way of giving the amount used here; the custom one has a single range and
  // leaves the other absent. The values are positional, so a field inserted into ErrorBars would
  // shift them.
  bars.error_bars = {
      ErrorBars{ErrorBarDirection::Y, ErrorBarSides::Both, ErrorAmount::fixed(2.5), false, std::nullopt,
                std::nullopt, std::nullopt},
      ErrorBars{ErrorBarDirection::Y, ErrorBarSides::Plus, ErrorAmount::percentage(5.0), true,
                Color::rgb(255, 0, 0), 1.25f, LineDash::Dash},
      ErrorBars{ErrorBarDirection::X, ErrorBarSides::Minus, ErrorAmount::std_dev(1.0), false, std::nullopt,
                0.5f, LineDash::SysDot},
      ErrorBars{ErrorBarDirection::Y, ErrorBarSides::Both, ErrorAmount::std_err(), false, std::nullopt,
                std::nullopt, std::nullopt},
      ErrorBars{ErrorBarDirection::Y, ErrorBarSides::Both,
                ErrorAmount::custom("Sheet1!$E$2:$E$5", std::nullopt), false, std::nullopt, std::nullopt,
                std::nullopt},
  };
  bars.label_number_format = "#,##0.0";
  bars.labels = SeriesLabels{true, true, false, LabelPosition::OutEnd, -45.0f};
  Series trend;
  trend.values = "Sheet1!$D$2:$D$5";
  trend.secondary = true;
  trend.kind = ChartKind::Line;
  trend.smooth = true;
  // Zero and absent must stay apart: the third number is 0.25 in the first trendline and absent in
  // the others, while the two before it are written even when 0.0.
  trend.trendlines = {
      Trendline{TrendlineKind::polynomial(3), "Cubic", 1.5, 0.0, 0.25, true, true, Color::theme(1, 0), 2.0f,
                LineDash::LgDashDotDot},
      Trendline{TrendlineKind::moving_average(4), std::nullopt, 0.0, 0.5, std::nullopt, false, false,
                std::nullopt, std::nullopt, std::nullopt},
      Trendline{TrendlineKind::plain(TrendlineKind::Type::Exponential), std::nullopt, 0.0, 0.0, std::nullopt,
                false, true, std::nullopt, std::nullopt, std::nullopt},
  };
  // The series are copied at this point, so bars and trend must be complete before it.
  combo.series = {bars, trend};
  combo.legend = LegendPos::Right;
  combo.data_labels = true;
  combo.data_table = ChartDataTable{true, false, true, false};
  combo.gridlines = false;
  combo.style = 201;
  // The XML is kept as plain text; its quotes and line break have to survive JSON escaping.
  combo.style_part = "<cs:chartStyle xmlns:cs=\"x\" id=\"201\">\n</cs:chartStyle>";
  combo.color_style_part = "<cs:colorStyle meth=\"cycle\"/>";
  combo.x_title = "Quarter";
  combo.y_title = "Amount \u20ac";
  combo.source = "'Sales data'!A1:D5";
  combo.by_rows = true;
  combo.pivot = "PivotTable1";
  combo.show_hidden_data = true;
  combo.empty_cells = ChartEmptyCells::Span;
  combo.up_down_bars = ChartUpDownBars{80, Color::rgb(0, 176, 80), Color::rgb(192, 0, 0), 60, std::nullopt};
  combo.axis_number_formats.y = "0%";
  combo.axis_number_formats.y2 = "#,##0";
  // Absent and false are different values here. The title has an absent third field and a false
  // fourth, the value axis a false third, and both states must come back as they were.
  combo.text.title = ChartTextStyle{18.0f, true, std::nullopt, false};
  combo.text.value_axis = ChartTextStyle{std::nullopt, std::nullopt, false, true};

  Chart stock;
  stock.id = 10;
  // The one chart of this kind. The record error test searches the fixture for it and misspells
  // it.
  stock.kind = ChartKind::Stock;
  stock.anchor = at(40, 0, 300.0f, 200.0f);
  stock.legend = LegendPos::None;
  stock.style = 48;
  s.charts = {line, combo, stock};

  s.sparklines = {
      Sparkline{CellRef{1, 13}, "B2:M2", SparklineKind::Line, Color::rgb(0x37, 0x60, 0x92), true},
      Sparkline{CellRef{2, 13}, "Sheet1!B3:M3", SparklineKind::Column, Color::theme(4, 0), false},
      Sparkline{CellRef{3, 13}, "B4:M4", SparklineKind::WinLoss, Color::automatic(), false},
  };
}

// Relies on a new Workbook already having sheet 0, since the result of sheet_mut is dereferenced
// unchecked. The two helpers fill separate lists, so their order does not matter.
Workbook build_sample() {
  Workbook wb;
  Sheet& s = *wb.sheet_mut(0);
  add_drawings(s);
  add_charts(s);
  return wb;
}

std::string fixture_path() { return std::string(YXO_FIXTURES_DIR) + "/model/features_drawings.json"; }

// Binary mode keeps line ends untouched, which a byte comparison needs. A file that cannot be
// opened gives an empty string, which the round-trip test rules out first.
std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Unlike to_json_bytes, which yields the fixture's spaced layout, this drives the writer in the
// compact one. The text is taken last, once the workbook is fully written.
std::string compact_of(const Workbook& wb) {
  core::json::Writer w(core::json::Layout::Compact);
  wb.write_json(w);
  return w.take();
}

TEST(FeaturesDrawingsJson, FixtureRoundTripsByteForByteInBothLayouts) {
  const std::string fixture = read_file(fixture_path());
  ASSERT_FALSE(fixture.empty()) << fixture_path();
  const Workbook sample = build_sample();
  EXPECT_EQ(sample.to_json_bytes(), fixture);

  auto read = Workbook::from_json_bytes(fixture);
  ASSERT_TRUE(read.ok()) << read.error();
  EXPECT_EQ(read->to_json_bytes(), fixture);
  // Equal text would not reveal a field that writer and reader both skip. The sample has not
  // passed through JSON, so comparing with it can.
  EXPECT_TRUE(*read == sample);

  const std::string compact = compact_of(sample);
  auto from_compact = Workbook::from_json_bytes(compact);
  ASSERT_TRUE(from_compact.ok()) << from_compact.error();
  EXPECT_EQ(compact_of(*from_compact), compact);
  // Going from compact text through the model to the fixture's layout shows that nothing depends
  // on which layout was read.
  EXPECT_EQ(from_compact->to_json_bytes(), fixture);
}

TEST(FeaturesDrawingsJson, ARecordErrorEndsTheWholeRead) {
  std::string text = read_file(fixture_path());
  // The space after the colon matches the fixture's layout. The replacement differs in case alone,
  // so variant names are case-sensitive.
  const std::string from = "\"kind\": \"Stock\"";
  const std::size_t at = text.find(from);
  ASSERT_NE(at, std::string::npos);
  text.replace(at, from.size(), "\"kind\": \"stock\"");
  auto read = Workbook::from_json_bytes(text);
  ASSERT_FALSE(read.ok());
  // A search from position 0 backwards can match only at the start, so this is a prefix test; the
  // rest of the variant list is left open.
  EXPECT_EQ(read.error().rfind("unknown variant `stock`, expected one of `ColumnClustered`", 0), 0u)
      << read.error();
}

TEST(FeaturesDrawingsJson, SheetCopiesSharePictureBytes) {
  Workbook wb = build_sample();
  Workbook copy = wb.duplicate();
  Sheet* changed = copy.sheet_mut(0);  // copies the sheet record
  changed->charts.clear();
  EXPECT_FALSE(wb.sheet(0)->charts.empty());
  ASSERT_EQ(changed->images.size(), 2u);
  // Compares addresses, not contents: after the sheet record is copied, both records must still
  // point to the same buffer.
  EXPECT_EQ(changed->images[0].data.get(), wb.sheet(0)->images[0].data.get());
}

TEST(FeaturesDrawingsJson, ObjectIdsShareOneSpace) {
  Workbook wb = build_sample();
  // The highest id is the stock chart's 10. Moving a slicer to 40 gives 41 although there are
  // still ten objects, so the result is the highest id over the lists plus one, not a count.
  EXPECT_EQ(*wb.next_object_id(), 11u);
  wb.sheet_mut(0)->slicers[1].id = 40;
  EXPECT_EQ(*wb.next_object_id(), 41u);
}

}  // namespace
}  // namespace features_drawings_test
}  // namespace tabloom::model
