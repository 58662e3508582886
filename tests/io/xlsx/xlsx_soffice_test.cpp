// The written packages checked by independent readers: LibreOffice and
// Gnumeric each convert every shared OOXML fixture and the package this
// program writes from it to CSV (first sheet), and the two texts must agree
// (sources whose text changes between two conversions, through volatile
// functions, are left out). scripts/install-deps.sh installs both; each
// check is skipped when its program is missing.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "../oracle_programs.h"
#include "io/format.h"
#include "io/image/png_encode.h"
#include "io/xlsx/workbook_reader.h"
#include "io/xlsx/write/xlsx_writer.h"
#include "xlsx_round_trip_util.h"
#include "xlsx_test_util.h"


namespace tabloom::io::xlsx {
namespace xlsx_soffice_test {
namespace {

namespace fs = std::filesystem;

using oracle::find_on_path;
using oracle::run;

class TempDir {
 public:
  TempDir() {
    std::string templ = (fs::temp_directory_path() / "yxo-soffice-XXXXXX").string();
    if (::mkdtemp(templ.data()) != nullptr) path_ = templ;
  }
  ~TempDir() {
    std::error_code ec;
    if (!path_.empty()) fs::remove_all(path_, ec);
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

// Converts every file to CSV in `out` with one LibreOffice process.
bool convert_to_csv(const fs::path& soffice, const fs::path& profile, const std::vector<fs::path>& files,
                    const fs::path& out) {
  std::vector<std::string> args = {"-env:UserInstallation=file://" + profile.string(), "--headless",
                                   "--convert-to", "csv", "--outdir", out.string()};
  for (const fs::path& f : files) args.push_back(f.string());
  return run(soffice, args) == 0;
}

// Sources whose CSV text differs for reasons outside the writer, each with
// the reason.
const std::map<std::string, std::string>& known_differences() {
  static const std::map<std::string, std::string> known = {
      {"date_iso.xlsx",
       "the source stores ISO dates (t=\"d\"), which LibreOffice shows in formats of its own; the written serial "
       "number with built-in format 21 is shown by LibreOffice with AM/PM"},
      {"inlineStr_with_value.xlsx",
       "an inline string with a cached value: LibreOffice shows the inline text, the reader keeps the value"},
  };
  return known;
}

struct WrittenFixtures {
  std::vector<fs::path> sources;
  std::vector<fs::path> written;
};

// Every shared OOXML fixture the reader opens, written again into `folder`.
WrittenFixtures write_fixtures(const fs::path& folder) {
  WrittenFixtures out;
  for (const fs::path& file : round_trip::ooxml_fixtures()) {
    const std::string bytes = round_trip::read_file(file);
    auto read = read_xlsx_package(testing::as_bytes(bytes), nullptr);
    if (!read.ok()) continue;
    auto package = write_xlsx_package(read->workbook, package_kind_for_path(file.string()));
    EXPECT_TRUE(package.ok()) << file.filename() << ": " << package.error().message();
    if (!package.ok()) continue;
    const fs::path written = folder / file.filename();
    std::ofstream(written, std::ios::binary)
        .write(reinterpret_cast<const char*>(package->data()), static_cast<std::streamsize>(package->size()));
    out.sources.push_back(file);
    out.written.push_back(written);
  }
  return out;
}

TEST(LibreOfficeOracle, WrittenPackagesConvertToTheSameCsvAsTheirSources) {
  const std::optional<fs::path> soffice = find_on_path("soffice");
  if (!soffice) GTEST_SKIP() << "LibreOffice (soffice) is not installed";
  const TempDir dir;
  ASSERT_FALSE(dir.path().empty());
  const fs::path written_dir = dir.path() / "written";
  const fs::path source_csv = dir.path() / "source_csv";
  const fs::path source_again_csv = dir.path() / "source_again_csv";
  const fs::path written_csv = dir.path() / "written_csv";
  for (const fs::path& d : {written_dir, source_csv, source_again_csv, written_csv}) fs::create_directory(d);

  const WrittenFixtures fixtures = write_fixtures(written_dir);
  const std::vector<fs::path>& sources = fixtures.sources;
  const std::vector<fs::path>& written = fixtures.written;
  if (sources.empty()) FAIL() << "no workbooks in the shared fixture folder " << YXO_SHARED_FIXTURES_DIR;
  ASSERT_TRUE(convert_to_csv(*soffice, dir.path() / "profile", sources, source_csv));
  ASSERT_TRUE(convert_to_csv(*soffice, dir.path() / "profile", sources, source_again_csv));
  ASSERT_TRUE(convert_to_csv(*soffice, dir.path() / "profile", written, written_csv));
  std::size_t compared = 0;
  for (const fs::path& file : sources) {
    const fs::path csv = fs::path(file.filename()).replace_extension(".csv");
    if (!fs::exists(source_csv / csv)) continue;  // LibreOffice could not read the source either
    // Volatile functions (RAND) give another text at each conversion.
    if (round_trip::read_file(source_csv / csv) != round_trip::read_file(source_again_csv / csv)) continue;
    if (known_differences().contains(file.filename().string())) continue;
    ASSERT_TRUE(fs::exists(written_csv / csv)) << "LibreOffice could not read the package written from "
                                              << file.filename();
    EXPECT_EQ(round_trip::read_file(written_csv / csv), round_trip::read_file(source_csv / csv)) << file.filename();
    ++compared;
  }
  EXPECT_GT(compared, 10u);
}


// A sheet with a picture, shapes, a classic chart and an extended chart:
// LibreOffice opens the package and keeps every object when it converts it.
TEST(LibreOfficeOracle, DrawingsOpenWithEveryObject) {
  const std::optional<fs::path> soffice = find_on_path("soffice");
  if (!soffice) GTEST_SKIP() << "LibreOffice (soffice) is not installed";
  const TempDir dir;
  ASSERT_FALSE(dir.path().empty());

  model::Workbook wb = model::Workbook::without_sheets();
  model::Sheet sheet = model::Sheet::new_named("Data");
  for (std::uint32_t r = 0; r < 4; ++r) {
    sheet.set_cell(r, 0, model::Cell::from_value(core::Value::text("Item " + std::to_string(r + 1))));
    sheet.set_cell(r, 1, model::Cell::from_value(core::Value::number(10.0 * (r + 1))));
  }
  auto anchored = [](std::uint32_t row, float width, float height) {
    model::Anchor a;
    a.cell = core::CellRef{row, 3};
    a.width = width;
    a.height = height;
    return a;
  };
  // A 2 x 2 picture: red, green / blue, white.
  const std::vector<std::uint8_t> pixels = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
  const auto png = encode_png_rgba(pixels, 2, 2);
  ASSERT_TRUE(png.has_value());
  model::Image image;
  image.anchor = anchored(0, 40, 40);
  image.data = model::make_shared_bytes(*png);
  image.mime = "image/png";
  sheet.images.push_back(image);
  for (const model::ShapeKind kind : {model::ShapeKind::Rectangle, model::ShapeKind::Ellipse, model::ShapeKind::TextBox}) {
    model::Shape shape;
    shape.kind = kind;
    shape.anchor = anchored(4, 80, 30);
    shape.text = "Shape text";
    sheet.shapes.push_back(shape);
  }
  for (const model::ChartKind kind : {model::ChartKind::ColumnClustered, model::ChartKind::Pie}) {
    model::Chart chart;
    chart.kind = kind;
    chart.anchor = anchored(8, 300, 180);
    chart.title = "Items";
    model::Series series;
    series.categories = "Data!$A$1:$A$4";
    series.values = "Data!$B$1:$B$4";
    chart.series.push_back(series);
    sheet.charts.push_back(chart);
  }
  wb.push_sheet(std::move(sheet));

  auto package = write_xlsx_package(wb, PackageKind::Xlsx);
  ASSERT_TRUE(package.ok()) << package.error().message();
  const fs::path xlsx = dir.path() / "drawn.xlsx";
  std::ofstream(xlsx, std::ios::binary)
      .write(reinterpret_cast<const char*>(package->data()), static_cast<std::streamsize>(package->size()));
  const std::vector<std::string> args = {"-env:UserInstallation=file://" + (dir.path() / "profile").string(),
                                         "--headless", "--convert-to", "ods", "--outdir", dir.path().string(),
                                         xlsx.string()};
  ASSERT_EQ(run(*soffice, args), 0);
  const std::string ods = round_trip::read_file(dir.path() / "drawn.ods");
  ASSERT_FALSE(ods.empty()) << "LibreOffice wrote no ods";
  std::string content;
  for (auto& [name, text] : testing::unzip_package(testing::as_bytes(ods))) {
    if (name == "content.xml") content = text;
  }
  auto count = [&](std::string_view needle) {
    std::size_t n = 0;
    for (auto at = content.find(needle); at != std::string::npos; at = content.find(needle, at + 1)) ++n;
    return n;
  };
  EXPECT_EQ(count("<draw:image xlink:href=\"Pictures/"), 1u) << content;  // charts have pictures of their own
  EXPECT_EQ(count("<draw:object "), 2u) << "the two charts";
  EXPECT_GE(count("Shape text"), 3u);
}

// Gnumeric's reading of the sources that it reads differently from the
// written packages, each with the reason.
const std::map<std::string, std::string>& gnumeric_known_differences() {
  static const std::map<std::string, std::string> known = {
      {"date_iso.xlsx",
       "Gnumeric reads the source's ISO dates (t=\"d\") as small serial numbers (1905/07/13); the written serial "
       "numbers show the dates LibreOffice and this program read"},
      {"issue_261.xlsx", "Gnumeric shows almost none of the source's cells, which LibreOffice and this program read"},
  };
  return known;
}

// The fields of CSV text, row by row; quoted fields lose their quotes.
// Empty fields at the end of a row and empty rows at the end are dropped:
// the extent Gnumeric exports follows formatting and drawings, not values.
std::vector<std::vector<std::string>> csv_fields(std::string_view text) {
  std::vector<std::vector<std::string>> rows(1);
  std::string field;
  bool quoted = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (quoted) {
      if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
        field += '"';
        ++i;
      } else if (c == '"') {
        quoted = false;
      } else {
        field += c;
      }
    } else if (c == '"') {
      quoted = true;
    } else if (c == ',' || c == '\n') {
      rows.back().push_back(std::move(field));
      field.clear();
      if (c == '\n') rows.emplace_back();
    } else {
      field += c;
    }
  }
  rows.back().push_back(std::move(field));
  for (std::vector<std::string>& row : rows) {
    while (!row.empty() && row.back().empty()) row.pop_back();
  }
  while (!rows.empty() && rows.back().empty()) rows.pop_back();
  return rows;
}

std::optional<double> whole_number(std::string_view text) {
  double value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// Equal texts, or numbers that are the same double: Gnumeric prints a number
// it read from 17 digits (0.77815125038364363) in 17 digits and the same
// double read from its shortest text (0.7781512503836436) in the shorter form.
bool same_csv(std::string_view a, std::string_view b) {
  const auto rows_a = csv_fields(a);
  const auto rows_b = csv_fields(b);
  if (rows_a.size() != rows_b.size()) return false;
  for (std::size_t r = 0; r < rows_a.size(); ++r) {
    if (rows_a[r].size() != rows_b[r].size()) return false;
    for (std::size_t c = 0; c < rows_a[r].size(); ++c) {
      if (rows_a[r][c] == rows_b[r][c]) continue;
      const auto x = whole_number(rows_a[r][c]);
      const auto y = whole_number(rows_b[r][c]);
      if (!x || !y || *x != *y) return false;
    }
  }
  return true;
}

TEST(GnumericOracle, WrittenPackagesConvertToTheSameCsvAsTheirSources) {
  const std::optional<fs::path> ssconvert = find_on_path("ssconvert");
  if (!ssconvert) GTEST_SKIP() << "Gnumeric (ssconvert) is not installed";
  const TempDir dir;
  ASSERT_FALSE(dir.path().empty());
  const fs::path written_dir = dir.path() / "written";
  fs::create_directory(written_dir);
  const WrittenFixtures fixtures = write_fixtures(written_dir);
  if (fixtures.sources.empty()) FAIL() << "no workbooks in the shared fixture folder " << YXO_SHARED_FIXTURES_DIR;
  auto convert = [&](const fs::path& file, const std::string& tag) -> std::optional<std::string> {
    const fs::path csv = dir.path() / (file.filename().string() + "." + tag + ".csv");
    if (run(*ssconvert, {file.string(), csv.string()}) != 0 || !fs::exists(csv)) return std::nullopt;
    return round_trip::read_file(csv);
  };
  std::size_t compared = 0;
  for (std::size_t i = 0; i < fixtures.sources.size(); ++i) {
    const fs::path& file = fixtures.sources[i];
    const auto source = convert(file, "source");
    // Gnumeric could not read the source, or none of its values.
    if (!source || csv_fields(*source).empty()) continue;
    if (convert(file, "again") != source) continue;
    if (gnumeric_known_differences().contains(file.filename().string())) continue;
    const auto written = convert(fixtures.written[i], "written");
    ASSERT_TRUE(written.has_value()) << "Gnumeric could not read the package written from " << file.filename();
    EXPECT_TRUE(same_csv(*written, *source)) << file.filename() << "\nwritten:\n" << *written << "\nsource:\n"
                                             << *source;
    ++compared;
  }
  EXPECT_GT(compared, 10u);
}

// The column widths Gnumeric reads from a workbook whose columns are given
// the default width one by one (it takes the sheet's default width in other
// units than the columns') are the same after our rewrite.
TEST(GnumericOracle, ColumnsGivenTheirWidthsKeepThemInGnumeric) {
  const std::optional<fs::path> ssconvert = find_on_path("ssconvert");
  const std::optional<fs::path> gzip = find_on_path("gzip");
  if (!ssconvert || !gzip) GTEST_SKIP() << "Gnumeric (ssconvert) or gzip is not installed";
  const TempDir dir;
  ASSERT_FALSE(dir.path().empty());
  const fs::path source = fs::path(YXO_SHARED_FIXTURES_DIR) / "temperature-in-middle.xlsx";
  ASSERT_TRUE(fs::exists(source)) << source;
  const std::string bytes = round_trip::read_file(source);
  auto read = read_xlsx_package(testing::as_bytes(bytes), nullptr);
  ASSERT_TRUE(read.ok());
  auto package = write_xlsx_package(read->workbook, package_kind_for_path(source.string()));
  ASSERT_TRUE(package.ok());
  const fs::path written = dir.path() / "written.xlsx";
  std::ofstream(written, std::ios::binary)
      .write(reinterpret_cast<const char*>(package->data()), static_cast<std::streamsize>(package->size()));
  // Gnumeric's own file (gzip-compressed XML): its columns' first index,
  // count and width in points.
  struct Column {
    std::string no, count;
    double points = 0;
  };
  auto columns = [&](const fs::path& file, const std::string& tag) {
    std::vector<Column> out;
    const fs::path gz = dir.path() / (tag + ".xml.gz");
    if (run(*ssconvert, {"-T", "Gnumeric_XmlIO:sax", file.string(), gz.string()}) != 0) return out;
    if (run(*gzip, {"-d", "-f", gz.string()}) != 0) return out;
    const std::string xml = round_trip::read_file(dir.path() / (tag + ".xml"));
    auto attr = [](const std::string& element, const std::string& name) {
      const std::size_t at = element.find(" " + name + "=\"");
      if (at == std::string::npos) return std::string();
      const std::size_t begin = at + name.size() + 3;
      return element.substr(begin, element.find('"', begin) - begin);
    };
    for (std::size_t at = xml.find("<gnm:ColInfo"); at != std::string::npos; at = xml.find("<gnm:ColInfo", at + 1)) {
      const std::string element = xml.substr(at, xml.find("/>", at) - at);
      out.push_back(Column{attr(element, "No"), attr(element, "Count"), std::atof(attr(element, "Unit").c_str())});
    }
    return out;
  };
  const std::vector<Column> want = columns(source, "source");
  const std::vector<Column> got = columns(written, "written");
  ASSERT_FALSE(want.empty());
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(got[i].no, want[i].no) << i;
    EXPECT_EQ(got[i].count, want[i].count) << i;
    // The width held in whole pixels may round a little.
    EXPECT_NEAR(got[i].points, want[i].points, want[i].points * 0.01) << i;
  }
}

}  // namespace
}  // namespace xlsx_soffice_test
}  // namespace tabloom::io::xlsx
