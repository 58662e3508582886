// Drawing parts of workbooks other programs made, opened whole: the
// pictures over the cells come out with their anchors, bytes and types.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../feature_test_util.h"
#include "io/xlsx/workbook_reader.h"

namespace tabloom::io::xlsx {
namespace drawing_fixtures_test {
namespace {

using testing::as_bytes;
using testing::shared_fixture;

// Opens real workbook packages, reads them in full and checks what lies over the cells of the
// first sheet. Each test gets its workbook through open_fixture and stops at once when that gives
// nothing. The package bytes stay beside the read outcome because part_bytes opens the same
// package a second time and takes out the media part that the image's bytes must equal. Finally
// the warnings are searched, so a drawing that reads correctly but leaves a complaint still fails.
struct Opened {
  std::string file;
  XlsxReadOutcome outcome;
};

// The fixture read whole; the test fails when it cannot be read.
std::optional<Opened> open_fixture(std::string_view name) {
  std::string file = shared_fixture(name);
  EXPECT_FALSE(file.empty()) << name;
  auto read = read_xlsx_package(as_bytes(file), nullptr);
  EXPECT_TRUE(read.ok()) << name << ": " << (read.ok() ? "" : read.error().message());
  if (!read.ok()) return std::nullopt;
  return Opened{std::move(file), std::move(read).value()};
}

// Gives an empty vector for an unreadable package, a failed read and an absent part alike, so
// callers check the expected size first; otherwise two empty results would compare equal.
std::vector<std::uint8_t> part_bytes(const std::string& file, std::string_view part) {
  auto package = package::open_package(as_bytes(file));
  if (!package.ok()) return {};
  auto bytes = package::read_package_part_default(*package, part);
  return bytes.ok() && bytes->has_value() ? **bytes : std::vector<std::uint8_t>{};
}

std::vector<std::uint8_t> bytes_of(const model::Image& image) { return {image.bytes().begin(), image.bytes().end()}; }

// A plain, case-sensitive substring search: one matching warning is enough, and warnings on other
// subjects are ignored.
bool mentions_drawing(const std::vector<std::string>& warnings) {
  for (const std::string& w : warnings) {
    if (w.find("drawing") != std::string::npos || w.find("picture") != std::string::npos) return true;
  }
  return false;
}

TEST(DrawingFixtures, ALogoOverTwoColumns) {
  const auto opened = open_fixture("issue_261.xlsx");
  ASSERT_TRUE(opened);
  const model::Sheet& sheet = *opened->outcome.workbook.sheets.at(0);
  ASSERT_EQ(sheet.images.size(), 1u);
  EXPECT_TRUE(sheet.shapes.empty());
  const model::Image& logo = sheet.images[0];
  EXPECT_EQ(logo.id, 1u);
  EXPECT_EQ(logo.mime, "image/png");
  EXPECT_EQ(logo.alt, "comsysto.png");
  EXPECT_FALSE(logo.hyperlink);
  const std::vector<std::uint8_t> expected = part_bytes(opened->file, "xl/media/image1.png");
  EXPECT_EQ(expected.size(), 6645u);
  EXPECT_EQ(bytes_of(logo), expected);
  // From F1 (49,867 and 33,020 EMU in) to G4 (1,202,201 and 58,420 EMU in).
  EXPECT_EQ(logo.anchor.cell, (core::CellRef{0, 5}));
  EXPECT_NEAR(logo.anchor.dx, 49867.0 / 9525.0, 1e-4);
  EXPECT_NEAR(logo.anchor.dy, 33020.0 / 9525.0, 1e-4);
  // The picture starts in F and ends in G, so its width is the whole of F plus the difference of
  // the two offsets: 1,152,334 EMU / 9,525 is about 120.98 pixels. The height likewise is rows 1
  // to 3 plus 25,400 / 9,525, about 2.67.
  EXPECT_NEAR(logo.anchor.width, sheet.col_width(5) + (1202201.0 - 49867.0) / 9525.0, 1e-3);
  EXPECT_NEAR(logo.anchor.height, sheet.row_offset(3) + (58420.0 - 33020.0) / 9525.0, 1e-3);
  EXPECT_EQ(logo.anchor.mode, model::AnchorMode::MoveOnly);
  EXPECT_FALSE(mentions_drawing(opened->outcome.warnings.texts()));
}

TEST(DrawingFixtures, APictureOverACellBesideInCellPictures) {
  const auto opened = open_fixture("pictures_in_cell_and_over_cell.xlsx");
  ASSERT_TRUE(opened);
  const model::Sheet& sheet = *opened->outcome.workbook.sheets.at(0);
  ASSERT_EQ(sheet.images.size(), 1u);
  const model::Image& red = sheet.images[0];
  EXPECT_EQ(red.id, 1u);
  EXPECT_EQ(red.mime, "image/png");
  EXPECT_EQ(red.alt, "red.png");
  const std::vector<std::uint8_t> expected = part_bytes(opened->file, "xl/media/image3.png");
  EXPECT_EQ(expected.size(), 200u);
  EXPECT_EQ(bytes_of(red), expected);
  // E9 to 32 pixels into E and 12 into row 10.
  EXPECT_EQ(red.anchor, (model::Anchor{core::CellRef{8, 4}, 0.0f, 0.0f, 32.0f, sheet.row_height(8) + 12.0f,
                                       model::AnchorMode::MoveOnly}));
  EXPECT_FALSE(mentions_drawing(opened->outcome.warnings.texts()));
}

TEST(DrawingFixtures, AnEmptyDrawingAddsNothing) {
  const auto opened = open_fixture("empty_sheet.xlsx");
  ASSERT_TRUE(opened);
  const model::Sheet& sheet = *opened->outcome.workbook.sheets.at(0);
  // The three lists are checked apart, since pictures, shapes and charts are stored separately on
  // the sheet.
  EXPECT_TRUE(sheet.images.empty());
  EXPECT_TRUE(sheet.shapes.empty());
  EXPECT_TRUE(sheet.charts.empty());
  EXPECT_FALSE(mentions_drawing(opened->outcome.warnings.texts()));
}

}  // namespace
}  // namespace drawing_fixtures_test
}  // namespace tabloom::io::xlsx
