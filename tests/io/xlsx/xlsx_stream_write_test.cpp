// Saving an OOXML package as a stream: for workbooks made by other programs
// (pictures, macros, pivot-free and rich ones) and for a large workbook whose
// sheet part is deflated while it is made, the streamed bytes and warnings
// are those of the in-memory save; a workbook the save refuses hands out
// nothing.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "io/format.h"
#include "io/xlsx/workbook_reader.h"
#include "io/xlsx/write/xlsx_writer.h"
#include "model/sheet.h"
#include "model/workbook.h"
#include "package/zip/zip_writer.h"

namespace tabloom::io::xlsx {
namespace xlsx_stream_write_test {
namespace {

// A sink that keeps the streamed bytes in one buffer, so that they can be compared with the vector
// the in-memory save returns. Each write succeeds, so a failed save in these tests comes from the
// writer and not from its output.
class CollectingZipOutput final : public package::zip::ZipOutput {
 public:
  bool write(std::span<const std::uint8_t> bytes) override {
    bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
    ++calls_;
    return true;
  }
  std::vector<std::uint8_t> bytes_;
  // Counted apart from the bytes, because a write of an empty span would leave bytes_ unchanged
  // and still be a call.
  std::size_t calls_ = 0;
};

// A file that cannot be opened gives an empty string rather than an error, so the caller has to
// check for that.
std::string fixture_bytes(const std::string& name) {
  std::ifstream in(std::string(YXO_SHARED_FIXTURES_DIR) + "/" + name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

model::Workbook large_workbook() {
  model::Workbook wb = model::Workbook::without_sheets();
  model::Sheet sheet = model::Sheet::new_named("Big");
  // The formula is parsed once, and all 60000 formula cells refer to this one object.
  const model::FormulaRef shared =
      std::make_shared<const model::SavedFormula>(model::SavedFormula::from_text("=A1+1"));
  for (std::uint32_t r = 0; r < 60000; ++r) {
    model::Cell number;
    number.value = core::Value::number(r * 0.25);
    sheet.set_cell(r, 0, std::move(number));
    model::Cell text;
    // The remainder leaves 977 distinct texts, "row 0" to "row 976"; row index 977 gives "row 0"
    // again, so the sheet has both many strings and repeated ones.
    text.value = core::Value::text("row " + std::to_string(r % 977));
    sheet.set_cell(r, 1, std::move(text));
    model::Cell formula;
    formula.formula = shared;
    // The cached value is set by hand and not computed from the formula; the test only needs both
    // saves to see the same one.
    formula.value = core::Value::number(r);
    sheet.set_cell(r, 2, std::move(formula));
  }
  wb.push_sheet(std::move(sheet));
  return wb;
}

// Saves one workbook both ways and compares the results. A failed ASSERT here leaves only this
// function, so the calling test goes on with its next workbook.
void expect_same_save(const model::Workbook& wb, PackageKind kind, const std::string& label) {
  std::vector<std::string> whole_warnings;
  package::XlsxResult<std::vector<std::uint8_t>> whole = write_xlsx_package(wb, kind, &whole_warnings);
  ASSERT_TRUE(whole.ok()) << label << ": " << whole.error().message();
  CollectingZipOutput output;
  std::vector<std::string> streamed_warnings;
  package::XlsxResult<void> streamed = write_xlsx_package_to(wb, kind, output, &streamed_warnings);
  ASSERT_TRUE(streamed.ok()) << label << ": " << streamed.error().message();
  // Compared inside EXPECT_TRUE so that a mismatch reports the two sizes instead of printing the
  // byte vectors.
  EXPECT_TRUE(output.bytes_ == whole.value()) << label << ": " << output.bytes_.size() << " bytes streamed, "
                                              << whole.value().size() << " in memory";
  // More than two writes show that the package arrives in pieces; handing over one finished buffer
  // would fail here.
  EXPECT_GT(output.calls_, 2u) << label;
  EXPECT_EQ(streamed_warnings, whole_warnings) << label;
}

TEST(XlsxStreamWrite, StreamedPackagesAreTheInMemoryPackages) {
  for (const std::string name : {"picture_richdata.xlsx", "pictures_in_cell_and_over_cell.xlsx", "issue221.xlsm",
                                 "hyperlinks.xlsx", "inventory-table.xlsx", "merge_cells.xlsx", "date_1904.xlsx"}) {
    const std::string bytes = fixture_bytes(name);
    // Without this check a missing fixture would only show up as a read error. The ASSERT ends the
    // whole test, so the fixtures after it and the large workbook are then not tried.
    ASSERT_FALSE(bytes.empty()) << name;
    core::Result<ImportedWorkbook> read = read_xlsx(bytes, nullptr);
    ASSERT_TRUE(read.ok()) << name << ": " << read.error();
    expect_same_save(read->workbook, package_kind_for_path(name), name);
  }
  expect_same_save(large_workbook(), PackageKind::Xlsx, "large workbook");
}

TEST(XlsxStreamWrite, ARefusedWorkbookHandsOutNothing) {
  CollectingZipOutput output;
  package::XlsxResult<void> streamed =
      write_xlsx_package_to(model::Workbook::without_sheets(), PackageKind::Xlsx, output);
  ASSERT_FALSE(streamed.ok());
  EXPECT_EQ(streamed.error().message(), "the file is not a valid spreadsheet: a workbook needs at least one sheet");
  // Zero calls is stricter than zero bytes: the sheet check has to come before the first write, or
  // the receiver would already hold the start of a package.
  EXPECT_EQ(output.calls_, 0u);
}

}  // namespace
}  // namespace xlsx_stream_write_test
}  // namespace tabloom::io::xlsx
