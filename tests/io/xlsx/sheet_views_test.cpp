// The first sheet view of a worksheet read into the sheet's view settings.
#include "io/xlsx/internal/sheet_views.h"

#include <gtest/gtest.h>

#include <string>

namespace tabloom::io::xlsx {
namespace sheet_views_test {
namespace {

// Parses the fragment and applies it to a fresh sheet named "S", so a setting the XML doesn't
// touch keeps the model's default. A parse failure is recorded as a test failure and the untouched
// sheet is returned, so the caller's own checks still run.
model::Sheet read(std::string_view xml) {
  model::Sheet sheet = model::Sheet::new_named("S");
  auto parsed = package::XmlElement::parse(xml);
  EXPECT_TRUE(parsed.ok()) << xml;
  if (parsed.ok()) read_sheet_views(*parsed, sheet);
  return sheet;
}

// The parse result is dereferenced unchecked, here and in the range helper, so pass only valid A1
// literals.
core::CellRef cell(std::string_view a1) { return *core::CellRef::parse_a1(a1); }
core::RangeRef range(std::string_view a1) { return *core::RangeRef::parse_a1(a1); }

TEST(ReadSheetViews, FlagsModeAndZoom) {
  // The second view disagrees with the first on gridlines and zoom, so the checks fail if a later
  // view overrides the first. The flag "x" is no boolean and leaves the outline symbols shown.
  const model::Sheet sheet = read(
      R"(<sheetViews><sheetView showGridLines="0" showRowColHeaders="false" showOutlineSymbols="x" showFormulas="1")"
      R"( showZeros="off" rightToLeft="true" view="pageBreakPreview" zoomScale="5" zoomScaleNormal="0"/>)"
      R"(<sheetView showGridLines="1" zoomScale="200"/></sheetViews>)");
  EXPECT_FALSE(sheet.show_gridlines);
  EXPECT_FALSE(sheet.show_headings);
  EXPECT_TRUE(sheet.show_outline_symbols);
  EXPECT_TRUE(sheet.show_formulas);
  EXPECT_FALSE(sheet.show_zeros);
  EXPECT_TRUE(sheet.right_to_left);
  EXPECT_EQ(sheet.view, model::SheetViewMode::PageBreakPreview);
  // A zoom of 5 is raised to the minimum of 10.
  EXPECT_EQ(sheet.zoom, 10);
  // Zero is kept as a present value for the normal zoom, while the main zoom clamps it to 10.
  EXPECT_EQ(sheet.zoom_normal, 0);

  struct Zoom {
    const char* attrs;
    std::uint16_t zoom;
    std::optional<std::uint16_t> normal;
  };
  // The main zoom is clamped to 10..400 and falls back to 100 when missing or unreadable. The
  // normal zoom isn't clamped: 500 and 9 lie outside the range and leave it unset, 85 is kept.
  const Zoom zooms[] = {{R"(zoomScale="0")", 10, std::nullopt},
                        {R"(zoomScale="1000" zoomScaleNormal="500")", 400, std::nullopt},
                        {R"(zoomScale="x" zoomScaleNormal="85")", 100, 85},
                        {R"(zoomScaleNormal="9")", 100, std::nullopt}};
  for (const Zoom& z : zooms) {
    const model::Sheet s = read(std::string("<sheetViews><sheetView ") + z.attrs + "/></sheetViews>");
    EXPECT_EQ(s.zoom, z.zoom) << z.attrs;
    EXPECT_EQ(s.zoom_normal, z.normal) << z.attrs;
    EXPECT_EQ(s.view, model::SheetViewMode::Normal);
  }
  // With no view inside, the sheet stays equal to a new one.
  EXPECT_EQ(read("<sheetViews/>"), model::Sheet::new_named("S"));
}

TEST(ReadSheetViews, FrozenPanes) {
  struct Case {
    const char* pane;
    // Frozen rows first, then frozen columns, so ySplit fills the first number.
    std::optional<std::pair<std::uint32_t, std::uint32_t>> freeze;
  };
  // Fractions are cut off, 2.7 to 2, and 20000 columns are capped at 16383, which leaves one of
  // the 16384 columns unfrozen. A pane that is merely split, has no state or has no split counts
  // freezes nothing.
  const Case cases[] = {
      {R"(<pane state="frozen" ySplit="1"/>)", std::make_pair(1u, 0u)},
      {R"(<pane state="frozenSplit" xSplit="20000" ySplit="2.7"/>)", std::make_pair(2u, 16383u)},
      {R"(<pane state="split" xSplit="2" ySplit="2"/>)", std::nullopt},
      {R"(<pane xSplit="2" ySplit="2"/>)", std::nullopt},
      {R"(<pane state="frozen"/>)", std::nullopt},
  };
  for (const Case& c : cases) {
    const model::Sheet sheet = read(std::string(R"(<sheetViews><sheetView topLeftCell="C5">)") + c.pane +
                                    "</sheetView></sheetViews>");
    EXPECT_EQ(sheet.freeze, c.freeze) << c.pane;
    EXPECT_EQ(sheet.view_top_left, cell("C5")) << c.pane;
    // The view's own corner is recorded a second time only when the panes are frozen.
    EXPECT_EQ(sheet.view_top_left_frozen, c.freeze ? std::optional(cell("C5")) : std::nullopt) << c.pane;
  }
  const model::Sheet pane_top_left = read(
      R"(<sheetViews><sheetView><pane state="frozen" xSplit="1" topLeftCell="B9"/></sheetView></sheetViews>)");
  // The pane's corner supplies the scroll position here, but the frozen corner stays unset because
  // the view itself names none.
  EXPECT_EQ(pane_top_left.view_top_left, cell("B9"));
  EXPECT_EQ(pane_top_left.view_top_left_frozen, std::nullopt);
}

TEST(ReadSheetViews, SelectionOfTheActivePane) {
  const model::Sheet sheet = read(
      R"(<sheetViews><sheetView><pane state="frozen" ySplit="1" activePane="bottomLeft"/>)"
      R"(<selection pane="topLeft" activeCell="Z1" sqref="Z1"/>)"
      R"(<selection pane="bottomLeft" activeCell="D9" activeCellId="1" sqref="A1 B2:C3"/></sheetView></sheetViews>)");
  // activeCellId 1 picks the second range, B2:C3. D9 lies outside it, so the active cell becomes
  // that range's first cell.
  EXPECT_EQ(sheet.view_active, cell("B2"));
  // The active range is repeated at the end of the list, after the ranges in their written order.
  EXPECT_EQ(sheet.view_ranges, (std::vector<core::RangeRef>{range("A1"), range("B2:C3"), range("B2:C3")}));

  const model::Sheet past_end = read(
      R"(<sheetViews><sheetView><selection activeCell="C3" activeCellId="7" sqref="A1  B2:C3"/></sheetView></sheetViews>)");
  EXPECT_EQ(past_end.view_active, cell("C3"));
  // Index 7 is past the two ranges, yet B2:C3, which holds C3, is still the one repeated. The
  // double space in sqref adds no empty range.
  EXPECT_EQ(past_end.view_ranges, (std::vector<core::RangeRef>{range("A1"), range("B2:C3"), range("B2:C3")}));

  // No pane: the selection without a pane attribute matches.
  const model::Sheet unparsable = read(
      R"(<sheetViews><sheetView><selection pane="x" activeCell="A1"/><selection activeCell="E5" sqref="? ??"/></sheetView></sheetViews>)");
  // The active cell survives even though no range in sqref can be parsed.
  EXPECT_EQ(unparsable.view_active, cell("E5"));
  EXPECT_TRUE(unparsable.view_ranges.empty());
}

}  // namespace
}  // namespace sheet_views_test
}  // namespace tabloom::io::xlsx
