// A printed page checked by independent readers: qpdf finds no problem,
// pdffonts lists the embedded subsets of the text and the headings' standard font,
// pdftotext reads the cells, headings, header and footer in their rows, and
// pdftoppm's pixels show the fills, the conditional format, the heading
// boxes, the gridlines, the picture and the chart where they belong. Each
// check is skipped with a message when its tool is missing. The page is
// also written as a PNG under the build folder for people to look at.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/json.h"
#include "engine/document.h"
#include "engine/engine.h"
#include "engine/executor.h"
#include "engine/print/export.h"
#include "io/base64.h"
#include "io/image/png_encode.h"
#include "model/sheet.h"
#include "model/workbook.h"
#include "support/ppm_image.h"

namespace tabloom::engine::print {
namespace {

namespace fs = std::filesystem;

bool have(const char* tool) { return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0; }

// Runs a command line made of fixed words and our own temporary paths.
std::pair<int, std::string> shell(const std::string& command) {
  std::pair<int, std::string> r{-1, ""};
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return r;
  std::array<char, 4096> buf{};
  for (std::size_t n; (n = fread(buf.data(), 1, buf.size(), pipe)) > 0;) r.second.append(buf.data(), n);
  r.first = pclose(pipe);
  return r;
}

using Ppm = testing::PpmImage;
using testing::read_ppm;

class PageHarness : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("yxo_page_harness_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
    engine.new_workbook();
    run("range.setValues", R"({"range": "A1", "values": [["Region", "Total"], ["North", 42], [5, 7], ["South", 30]]})");
    run("home.fillColor", R"({"range": "B2", "color": "#FFFF00"})");
    run("home.conditionalFormat", R"({"range": "A3", "rule": {"type": "cellIs", "operator": "greaterThan", "value": "1", "preset": "lightRedFill"}})");
    std::vector<std::uint8_t> px;
    for (int i = 0; i < 16 * 16; ++i) px.insert(px.end(), {0, 0, 255, 255});
    const auto png = io::encode_png_rgba(px, 16, 16);
    run("insert.picture", R"({"base64": ")" + io::encode_base64(std::string(png->begin(), png->end())) +
                              R"(", "at": "E2", "width": 100, "height": 100})");
    run("insert.chart", R"({"range": "A1:B2", "type": "pie", "title": "Share", "at": "B8", "width": 240, "height": 160})");
    run("pageLayout.pageSetup", R"({"headings": true, "gridlines": true, "header": "&LQuarterly&RPage &P of &N", "footer": "&C&A"})");
    path_ = (dir_ / "page.pdf").string();
    const auto written = write_pdf_file(*engine.documents()[0].workbook, {}, path_);
    ASSERT_TRUE(written.ok());
    ASSERT_EQ(written.value().pages, 1u);
  }
  void TearDown() override { fs::remove_all(dir_); }
  void run(std::string_view id, const std::string& params) {
    auto r = execute(engine, id, core::json::parse(params).value());
    ASSERT_TRUE(r.ok()) << id << ": " << r.error();
  }
  Engine engine;
  fs::path dir_;
  std::string path_;
};

TEST_F(PageHarness, QpdfAndPdffontsAccept) {
  if (!have("qpdf") || !have("pdffonts")) GTEST_SKIP() << "qpdf or poppler-utils is not installed";
  const auto check = shell("qpdf --check '" + path_ + "' 2>&1");
  EXPECT_EQ(check.first, 0) << check.second;
  const auto fonts = shell("pdffonts '" + path_ + "' 2>&1");
  ASSERT_EQ(fonts.first, 0);
  std::istringstream lines(fonts.second);
  std::string line;
  std::getline(lines, line);
  std::getline(lines, line);
  std::vector<std::string> names;
  while (std::getline(lines, line)) {
    names.push_back(line.substr(0, line.find(' ')));
    if (names.back() == "Helvetica") {
      // The headings' letters and digits stay in the standard font, not embedded.
      EXPECT_NE(line.find("Type 1            WinAnsi          no  no  no"), std::string::npos) << line;
      continue;
    }
    // The cells, header and footer in embedded subsets that copy and search as text.
    EXPECT_NE(line.find("CID TrueType      Identity-H       yes yes yes"), std::string::npos) << line;
    EXPECT_EQ(line[6], '+') << line;
  }
  EXPECT_EQ(names.size(), 3u);
  EXPECT_NE(std::find(names.begin(), names.end(), "Helvetica"), names.end());
}

TEST_F(PageHarness, PdftotextReadsCellsHeadingsHeaderAndFooter) {
  if (!have("pdftotext")) GTEST_SKIP() << "poppler-utils is not installed";
  const auto text = shell("pdftotext -layout '" + path_ + "' - 2>&1");
  ASSERT_EQ(text.first, 0);
  const std::string& t = text.second;
  auto line_of = [&](const std::string& word) {
    const std::size_t at = t.find(word);
    if (at == std::string::npos) return std::string("<missing " + word + ">");
    const std::size_t start = t.rfind('\n', at) + 1;
    return t.substr(start, t.find('\n', at) - start);
  };
  EXPECT_NE(line_of("Quarterly").find("Page 1 of 1"), std::string::npos);
  EXPECT_NE(line_of("Region").find("Total"), std::string::npos);
  EXPECT_LT(line_of("Region").find("Region"), line_of("Region").find("Total"));
  EXPECT_NE(line_of("North").find("42"), std::string::npos);
  EXPECT_NE(line_of("South").find("30"), std::string::npos);
  EXPECT_NE(t.find("Sheet1"), std::string::npos);
  EXPECT_NE(t.find("Share"), std::string::npos);
  // The column letters above the cells.
  const std::string letters = line_of(" A ");
  EXPECT_LT(letters.find(" A "), letters.find(" B "));
}

TEST_F(PageHarness, PdftoppmShowsFillsHeadingsGridlinesPictureAndChart) {
  if (!have("pdftoppm")) GTEST_SKIP() << "poppler-utils is not installed";
  const auto r = shell("pdftoppm -r 72 '" + path_ + "' '" + (dir_ / "page").string() + "' 2>&1");
  ASSERT_EQ(r.first, 0);
  EXPECT_EQ(r.second, "");
  const Ppm img = read_ppm(dir_ / "page-1.ppm");
  ASSERT_EQ(img.width, 612);
  ASSERT_EQ(img.height, 792);
  using C = std::array<int, 3>;
  // Cells start 18 points right of the 50.4-point margin (row numbers of two
  // digits: the chart widens the print range to row 16) and 15 points below
  // the 54-point margin (the letters).
  EXPECT_EQ(img.at(120, 95), (C{255, 255, 0}));    // B2's fill
  EXPECT_EQ(img.at(75, 111), (C{255, 199, 206}));  // A3, coloured by its conditional format
  EXPECT_EQ(img.at(57, 60), (C{242, 242, 242}));   // the corner box
  EXPECT_EQ(img.at(72, 58), (C{242, 242, 242}));   // column A's heading box
  EXPECT_EQ(img.at(292, 121), (C{0, 0, 255}));      // the picture at E2
  EXPECT_EQ(img.at(600, 400), (C{255, 255, 255}));  // paper past the cells
  const C grid = img.at(116, 135);                  // the gridline between A and B, under no cell
  EXPECT_LT(grid[0], 250);
  EXPECT_EQ(grid[0], grid[2]);
  // The pie's slices are coloured (not grey) inside the chart's box at B8.
  int coloured = 0;
  for (int y = 180; y < 290; y += 4)
    for (int x = 115; x < 290; x += 4) {
      const C p = img.at(x, y);
      coloured += std::max({p[0], p[1], p[2]}) - std::min({p[0], p[1], p[2]}) > 60;
    }
  EXPECT_GT(coloured, 100);
  // A larger picture for people to look at.
  const fs::path out = fs::current_path() / "print_pages";
  fs::create_directories(out);
  shell("pdftoppm -r 110 -png '" + path_ + "' '" + (out / "harness").string() + "' 2>&1");
}

// A cell's picture prints as the screen shows it: fitted into the whole
// cell (no inset), and an IMAGE formula naming another cell's picture
// prints that picture, fitted or covering the cell.
TEST(PrintedCellPictures, AnImageFormulaPrintsAnotherCellsPictureFittedOrFillingTheWholeCell) {
  if (!have("pdftoppm")) GTEST_SKIP() << "poppler-utils is not installed";
  const fs::path dir = fs::temp_directory_path() / ("yxo_cell_pictures_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  Engine engine;
  engine.new_workbook();
  auto run = [&](std::string_view id, const std::string& params) {
    auto r = execute(engine, id, core::json::parse(params).value());
    ASSERT_TRUE(r.ok()) << id << ": " << r.error();
  };
  // Red at the left, blue at the right, twice as wide as tall.
  std::vector<std::uint8_t> px;
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 40; ++x) px.insert(px.end(), {static_cast<std::uint8_t>(x < 20 ? 230 : 20), 20, static_cast<std::uint8_t>(x < 20 ? 20 : 230), 255});
  const auto png = io::encode_png_rgba(px, 40, 20);
  run("home.rowHeight", R"({"rows": "2:4", "height": 40})");
  run("insert.picture", R"({"base64": ")" + io::encode_base64(std::string(png->begin(), png->end())) +
                            R"(", "at": "B2", "placement": "cell"})");
  run("cell.set", R"j({"cell": "D4", "input": "=IMAGE(\"yxo-cell:B2\",,1)"})j");
  run("cell.set", R"j({"cell": "F4", "input": "=IMAGE(\"yxo-cell:B2\")"})j");
  run("cell.set", R"({"cell": "A1", "input": "first"})");  // the printed range starts at A1
  run("cell.set", R"({"cell": "H4", "input": "last"})");
  const std::string path = (dir / "pictures.pdf").string();
  ASSERT_TRUE(write_pdf_file(*engine.documents()[0].workbook, {}, path).ok());
  const auto r = shell("pdftoppm -r 144 '" + path + "' '" + (dir / "page").string() + "' 2>&1");
  ASSERT_EQ(r.first, 0) << r.second;
  const Ppm img = read_ppm(dir / "page-1.ppm");
  ASSERT_EQ(img.width, 1224);
  // A cell's box in pixels (2 a point): the page's margins are 0.7 and 0.75 inch, sheet units 0.75 point.
  const model::Sheet& sheet = *engine.documents()[0].workbook->sheets[0];
  struct Box {
    float left, top, right, bottom;
  };
  auto box = [&](std::uint32_t row, std::uint32_t col) {
    float x = 50.4f, y = 54.0f;
    for (std::uint32_t c = 0; c < col; ++c) x += sheet.col_width(c) * 0.75f;
    for (std::uint32_t rr = 0; rr < row; ++rr) y += sheet.row_height(rr) * 0.75f;
    return Box{2 * x, 2 * y, 2 * (x + sheet.col_width(col) * 0.75f), 2 * (y + sheet.row_height(row) * 0.75f)};
  };
  using C = std::array<int, 3>;
  auto red = [&](float x, float y) {
    const C p = img.at(static_cast<int>(x), static_cast<int>(y));
    return p[0] > 180 && p[2] < 80;
  };
  auto blue = [&](float x, float y) {
    const C p = img.at(static_cast<int>(x), static_cast<int>(y));
    return p[2] > 180 && p[0] < 80;
  };
  auto white = [&](float x, float y) { return img.at(static_cast<int>(x), static_cast<int>(y)) == C{255, 255, 255}; };
  // D4 is covered to its corners, red at the left and blue at the right.
  const Box d4 = box(3, 3);
  const float in = 2.5f;  // pixels inside the edge: within the 2-point inset an inset picture leaves white
  EXPECT_TRUE(red(d4.left + in, d4.top + in));
  EXPECT_TRUE(red(d4.left + in, d4.bottom - in));
  EXPECT_TRUE(blue(d4.right - in, d4.top + in));
  EXPECT_TRUE(blue(d4.right - in, d4.bottom - in));
  // F4 and B2 (its own) show the whole picture as wide as the cell, paper above and below.
  for (const Box b : {box(3, 5), box(1, 1)}) {
    const float mid = (b.top + b.bottom) / 2;
    EXPECT_TRUE(red(b.left + in, mid));
    EXPECT_TRUE(blue(b.right - in, mid));
    EXPECT_TRUE(white((b.left + b.right) / 2, b.top + in));
    EXPECT_TRUE(white((b.left + b.right) / 2, b.bottom - in));
  }
  // No formula's value is printed in their place.
  const auto text = shell("pdftotext '" + path + "' - 2>&1");
  EXPECT_EQ(text.second.find("yxo-cell"), std::string::npos);
  EXPECT_NE(text.second.find("last"), std::string::npos);
  const fs::path out = fs::current_path() / "print_pages";
  fs::create_directories(out);
  shell("pdftoppm -r 110 -png '" + path + "' '" + (out / "cell-pictures").string() + "' 2>&1");
  fs::remove_all(dir);
}

}  // namespace
}  // namespace tabloom::engine::print
