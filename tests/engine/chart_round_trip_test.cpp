// Charts made by the chart commands (insert.chart and the design commands
// after it), saved as a workbook file, read back by this program and by
// LibreOffice: both find the charts the commands made. LibreOffice is an
// independent reader used as an oracle only; its check is skipped when
// `soffice` is not installed.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "../io/oracle_programs.h"
#include "engine/document.h"
#include "engine_test_util.h"
#include "engine/file/program_codecs.h"
#include "model/chart.h"
#include "model/sheet.h"
#include "model/workbook.h"
#include "package/opc/package.h"

namespace tabloom::engine {
namespace chart_round_trip_test {
namespace {

namespace fs = std::filesystem;

class ChartRoundTrip : public test_util::CommandTest {
 protected:
  void SetUp() override {
    engine::install_program_codecs();
    test_util::CommandTest::SetUp();
    std::string templ = (fs::temp_directory_path() / "yxo-chart-trip-XXXXXX").string();
    ASSERT_NE(::mkdtemp(templ.data()), nullptr);
    dir_ = templ;
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  // Runs a command that must succeed.
  void ok(std::string_view id, std::string_view params) {
    const std::string r = run(id, params);
    ASSERT_FALSE(r.starts_with("error: ")) << id << ": " << r;
  }
  // The charts of the first sheet, as made by the commands.
  std::vector<model::Chart> charts_of(const Engine& e) const { return e.active_document()->workbook->sheet(0)->charts; }

  fs::path dir_;
};

// What a saved chart must keep: its kind, title, axis titles, legend, data
// labels and series.
void expect_same_chart(const model::Chart& got, const model::Chart& made, std::size_t index) {
  SCOPED_TRACE("chart " + std::to_string(index));
  EXPECT_EQ(got.kind, made.kind);
  EXPECT_EQ(got.title, made.title);
  EXPECT_EQ(got.x_title, made.x_title);
  EXPECT_EQ(got.y_title, made.y_title);
  EXPECT_EQ(got.legend, made.legend);
  EXPECT_EQ(got.data_labels, made.data_labels);
  ASSERT_EQ(got.series.size(), made.series.size());
  for (std::size_t i = 0; i < made.series.size(); ++i) {
    EXPECT_EQ(got.series[i].values, made.series[i].values) << "series " << i;
    EXPECT_EQ(got.series[i].categories, made.series[i].categories) << "series " << i;
    EXPECT_EQ(got.series[i].name, made.series[i].name) << "series " << i;
  }
}

std::string read_all(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST_F(ChartRoundTrip, ChartsOfTheCommandsSurviveASaveAndOpenHereAndInLibreOffice) {
  ok("range.setValues",
     R"({"range":"A1","values":[["Month","Sales","Costs"],["Jan",10,4],["Feb",20,8],["Mar",15,9],["Apr",30,12]]})");
  // A column chart with its design changed, a line chart made from it, and a pie.
  ok("insert.chart", R"({"range":"A1:C5","type":"column","title":"Sales and costs","at":"E2"})");
  ok("chart.addElement", R"({"chart":1,"element":"dataLabels","on":true})");
  ok("chart.set", R"({"chart":1,"legend":"bottom","xTitle":"Month","yTitle":"Amount"})");
  ok("insert.chart", R"({"range":"A1:B5","type":"column","title":"Sales","at":"E20"})");
  ok("chart.changeType", R"({"chart":2,"type":"line","subtype":"markers"})");
  ok("insert.chart", R"({"range":"A1:B5","type":"pie","title":"Share","at":"M2"})");
  const std::vector<model::Chart> made = charts_of(engine);
  ASSERT_EQ(made.size(), 3u);

  const fs::path saved = dir_ / "charts.xlsx";
  ok("file.save", R"({"path":")" + saved.string() + R"("})");

  // This program reads back every chart as the commands left it.
  Engine reopened;
  const CommandResult<core::json::JsonValue> opened =
      dispatch_command(reopened, "file.open", test_util::js(R"({"path":")" + saved.string() + R"("})"));
  ASSERT_TRUE(opened.ok()) << opened.error().text();
  const std::vector<model::Chart> read = charts_of(reopened);
  ASSERT_EQ(read.size(), made.size());
  for (std::size_t i = 0; i < made.size(); ++i) expect_same_chart(read[i], made[i], i);

  // LibreOffice opens the file with the three charts, of their kinds, with
  // their titles and the series' cells.
  const std::optional<fs::path> soffice = io::oracle::find_on_path("soffice");
  if (!soffice) GTEST_SKIP() << "LibreOffice (soffice) is not installed: only this program's reading was checked";
  const std::vector<std::string> args = {"-env:UserInstallation=file://" + (dir_ / "profile").string(), "--headless",
                                         "--convert-to", "ods", "--outdir", dir_.string(), saved.string()};
  ASSERT_EQ(io::oracle::run(*soffice, args), 0);
  const std::string ods = read_all(dir_ / "charts.ods");
  ASSERT_FALSE(ods.empty()) << "LibreOffice wrote no ods";
  const std::span<const std::uint8_t> ods_bytes(reinterpret_cast<const std::uint8_t*>(ods.data()), ods.size());
  package::XlsxResult<package::Package> package = package::open_package(ods_bytes);
  ASSERT_TRUE(package.ok());
  std::string charts_text;
  std::size_t chart_objects = 0;
  for (const std::string& name : package->part_names()) {
    if (!name.starts_with("Object ") || !name.ends_with("/content.xml")) continue;
    auto part = package::read_package_part_default(*package, name);
    ASSERT_TRUE(part.ok() && part->has_value()) << name;
    const std::string text((*part)->begin(), (*part)->end());
    if (text.find("<chart:chart ") == std::string::npos) continue;
    ++chart_objects;
    charts_text += text;
  }
  EXPECT_EQ(chart_objects, 3u);
  for (const char* kind : {"chart:class=\"chart:bar\"", "chart:class=\"chart:line\"", "chart:class=\"chart:circle\""}) {
    EXPECT_NE(charts_text.find(kind), std::string::npos) << kind;
  }
  for (const char* title : {"Sales and costs", "Sales", "Share", "Month", "Amount"}) {
    EXPECT_NE(charts_text.find(std::string(">") + title + "<"), std::string::npos) << title;
  }
  // The cells of the series and categories, in whichever form of address
  // the reader writes ("Sheet1.B2:Sheet1.B5", "$Sheet1.$B$2:.$B$5").
  std::string addresses;
  for (const char* attribute : {"chart:values-cell-range-address=\"", "table:cell-range-address=\""}) {
    for (std::size_t at = charts_text.find(attribute); at != std::string::npos;
         at = charts_text.find(attribute, at + 1)) {
      const std::size_t start = at + std::string_view(attribute).size();
      std::string address = charts_text.substr(start, charts_text.find('"', start) - start);
      std::erase(address, '$');
      for (std::size_t dot = address.find(":."); dot != std::string::npos; dot = address.find(":.", dot + 1)) {
        address.replace(dot, 2, ":Sheet1.");
      }
      addresses += address + " ";
    }
  }
  for (const char* cells : {"Sheet1.B2:Sheet1.B5 ", "Sheet1.C2:Sheet1.C5 ", "Sheet1.A2:Sheet1.A5 "}) {
    EXPECT_NE(addresses.find(cells), std::string::npos) << cells << " among " << addresses;
  }
}

}  // namespace
}  // namespace chart_round_trip_test
}  // namespace tabloom::engine
