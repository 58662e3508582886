// Round trips of the real workbooks in the shared fixtures: each OOXML file
// is read, written, and read back, and the two models are compared whole:
// workbook settings, names, styles, properties, then every sheet with its
// cells, merges, views, print settings and features.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "io/format.h"
#include "io/xlsx/workbook_reader.h"
#include "io/xlsx/write/xlsx_writer.h"
#include "xlsx_round_trip_util.h"
#include "xlsx_test_util.h"

namespace tabloom::io::xlsx {
namespace xlsx_round_trip_test {
namespace {

using round_trip::comparable;
using round_trip::compare_sheet;
using round_trip::compare_workbook_settings;
using round_trip::ooxml_fixtures;
using round_trip::read_file;

TEST(XlsxRoundTrip, EveryOoxmlFixtureReadsBackAsTheSameModel) {
  const std::vector<std::filesystem::path> files = ooxml_fixtures();
  if (files.empty()) FAIL() << "no workbooks in the shared fixture folder " << YXO_SHARED_FIXTURES_DIR;
  std::size_t compared = 0;
  for (const std::filesystem::path& file : files) {
    SCOPED_TRACE(file.filename().string());
    const std::string bytes = read_file(file);
    auto first = read_xlsx_package(testing::as_bytes(bytes), nullptr);
    if (!first.ok()) continue;  // files the reader refuses have their own tests
    auto written = write_xlsx_package(first->workbook, package_kind_for_path(file.string()));
    ASSERT_TRUE(written.ok()) << written.error().message();
    auto again = read_xlsx_package(*written, nullptr);
    ASSERT_TRUE(again.ok()) << again.error().message();
    ++compared;
    const model::Workbook a = comparable(first->workbook);
    const model::Workbook b = comparable(again->workbook);
    compare_workbook_settings(a, b);
    for (std::size_t i = 0; i < std::min(a.sheet_count(), b.sheet_count()); ++i) compare_sheet(*a.sheet(i), *b.sheet(i));
    EXPECT_TRUE(a == b) << "the models differ beyond the parts compared one by one";
  }
  EXPECT_GT(compared, 10u);
}

}  // namespace
}  // namespace xlsx_round_trip_test
}  // namespace tabloom::io::xlsx
