// A sheet's AutoFilter saved with the hidden name other programs read its
// range from: one name per filtered sheet, read back as the filter and not
// as a name of the user's, written once again on the next save; and
// LibreOffice, reading the saved file, keeps the filter, so SUBTOTAL leaves
// the rows it hides out.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "../oracle_programs.h"
#include "io/xlsx/workbook_reader.h"
#include "io/xlsx/write/xlsx_writer.h"
#include "model/autofilter.h"
#include "model/workbook.h"
#include "package/xml/element.h"
#include "xlsx_test_util.h"

namespace tabloom::io::xlsx {
namespace filter_database_test {
namespace {

namespace fs = std::filesystem;
using package::XmlElement;

std::string saved_bytes(const model::Workbook& wb) {
  auto written = write_xlsx_package(wb, PackageKind::Xlsx);
  EXPECT_TRUE(written.ok()) << written.error().message();
  return written.ok() ? std::string(written->begin(), written->end()) : std::string();
}

// "name|localSheetId|hidden|text" of each defined name of the saved workbook part.
std::vector<std::string> saved_names(const std::string& bytes) {
  std::vector<std::string> out;
  for (const auto& [part, text] : testing::unzip_package(testing::as_bytes(bytes))) {
    if (part != "xl/workbook.xml") continue;
    auto root = XmlElement::parse(text);
    EXPECT_TRUE(root.ok());
    if (!root.ok() || root->child("definedNames") == nullptr) return out;
    for (const XmlElement& name : root->child("definedNames")->children_named("definedName")) {
      out.push_back(std::string(name.attr("name").value_or("")) + "|" +
                    std::string(name.attr("localSheetId").value_or("-")) + "|" +
                    std::string(name.attr("hidden").value_or("-")) + "|" + name.text);
    }
  }
  return out;
}

model::AutoFilter filter_over(std::string_view a1) {
  model::AutoFilter filter;
  filter.range = *core::RangeRef::parse_a1(a1);
  return filter;
}

TEST(FilterDatabaseName, EveryFilteredSheetGetsItsHiddenNameOnce) {
  model::Workbook wb = model::Workbook::without_sheets();
  for (const char* name : {"Data", "Plain", "My Sheet"}) wb.push_sheet(model::Sheet::new_named(name));
  wb.sheet_mut(0)->autofilter = filter_over("A1:B5");
  wb.sheet_mut(2)->autofilter = filter_over("C3:D9");
  // A name of that spelling another reader kept for a filtered sheet gives way to the filter's own.
  wb.names.push_back(model::DefinedName{"_xlnm._FilterDatabase", 0, "Data!$A$1:$Z$99", {}, true});
  wb.names.push_back(model::DefinedName{"Total", std::nullopt, "Data!$B$5", {}, false});

  const std::vector<std::string> expected = {
      "Total|-|-|Data!$B$5",
      "_xlnm._FilterDatabase|0|1|Data!$A$1:$B$5",
      "_xlnm._FilterDatabase|2|1|'My Sheet'!$C$3:$D$9",
  };
  const std::string first = saved_bytes(wb);
  EXPECT_EQ(saved_names(first), expected);

  // Read back: the filters, and of the names only the user's.
  auto read = read_xlsx_package(testing::as_bytes(first), nullptr);
  ASSERT_TRUE(read.ok());
  const model::Workbook& again = read->workbook;
  ASSERT_EQ(again.names.size(), 1u);
  EXPECT_EQ(again.names[0].name, "Total");
  ASSERT_TRUE(again.sheet(0)->autofilter.has_value());
  EXPECT_EQ(again.sheet(0)->autofilter->range, *core::RangeRef::parse_a1("A1:B5"));
  EXPECT_FALSE(again.sheet(1)->autofilter.has_value());
  ASSERT_TRUE(again.sheet(2)->autofilter.has_value());
  EXPECT_EQ(saved_names(saved_bytes(again)), expected);
}

TEST(FilterDatabaseName, LibreOfficeKeepsTheFilterOfTheSavedFile) {
  const std::optional<fs::path> soffice = oracle::find_on_path("soffice");
  if (!soffice) GTEST_SKIP() << "LibreOffice (soffice) is not installed";
  // Rows of "b" filtered out; the totals are left for LibreOffice to work out.
  model::Workbook wb = model::Workbook::without_sheets();
  model::Sheet sheet = model::Sheet::new_named("Sheet1");
  sheet.set_cell(0, 0, model::Cell::from_value(core::Value::text("Key")));
  sheet.set_cell(0, 1, model::Cell::from_value(core::Value::text("Amount")));
  const std::pair<const char*, double> rows[] = {{"a", 1}, {"b", 2}, {"a", 4}, {"b", 8}};
  for (std::uint32_t r = 0; r < 4; ++r) {
    sheet.set_cell(r + 1, 0, model::Cell::from_value(core::Value::text(rows[r].first)));
    sheet.set_cell(r + 1, 1, model::Cell::from_value(core::Value::number(rows[r].second)));
    if (std::string_view(rows[r].first) == "b") sheet.rows[r + 1].hidden = true;
  }
  model::AutoFilter filter = filter_over("A1:B5");
  model::ValuesFilter values;
  values.values = {"a"};
  filter.criteria.emplace_back(0, model::FilterCriterion(values));
  sheet.autofilter = filter;
  sheet.set_cell(6, 1, model::Cell::with_formula(model::SavedFormula::from_text("SUBTOTAL(9,B2:B5)")));
  sheet.set_cell(6, 2, model::Cell::with_formula(model::SavedFormula::from_text("SUBTOTAL(109,B2:B5)")));
  wb.push_sheet(std::move(sheet));

  const std::string csv = oracle::libreoffice_converted(*soffice, saved_bytes(wb), "csv");
  ASSERT_FALSE(csv.empty()) << "LibreOffice wrote no csv";
  // With the filter kept, the filtered rows are left out of both totals;
  // as rows hidden by hand they would count in the first (15).
  EXPECT_NE(csv.find("\n,5,5"), std::string::npos) << csv;
}

}  // namespace
}  // namespace filter_database_test
}  // namespace tabloom::io::xlsx
