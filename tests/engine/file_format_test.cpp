// Workbook file formats: names by extension, recognition from leading bytes,
// the encoder choice on save with its refusals, and the codec table's
// entries reached for each writable format.
#include "engine/file_format.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/file_codecs.h"
#include "model/workbook.h"

namespace tabloom::engine {
namespace {

using FF = FileFormat;
using WF = WorkbookFormat;

std::string bytes(std::initializer_list<int> list) {
  std::string out;
  for (int b : list) out += static_cast<char>(b);
  return out;
}

std::string utf16(std::string_view ascii) {
  std::string out;
  for (char c : ascii) {
    out += c;
    out += '\0';
  }
  return out;
}

// A ZIP local header whose first entry is stored uncompressed.
std::string zip_with_first_entry(std::string_view name, std::string_view data) {
  std::string out = bytes({'P', 'K', 3, 4, 20, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
  auto u32 = [&](std::size_t v) {
    for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
  };
  u32(data.size());
  u32(data.size());
  out += static_cast<char>(name.size());
  out += '\0';
  out += '\0';
  out += '\0';
  out += name;
  out += data;
  return out;
}

const std::string kCfb = bytes({0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1});

TEST(FileFormatForExtension, NamesTheFormatOfTheFinalComponent) {
  struct Case {
    std::string path;
    std::optional<FF> want;
  };
  const std::vector<Case> cases = {
      {"Report.XLSM", FF::Xlsx},        {"Report.Xlsx", FF::Xlsx},
      {"report.xltm", FF::Xlsx},        {"t.xltx", FF::Xlsx},
      {"old.xls", FF::Xls},             {"old.XLT", FF::Xls},
      {"b.xlsb", FF::Xlsb},             {"o.ods", FF::Ods},
      {"data.TXT", FF::Tsv},            {"d.tab", FF::Tsv},
      {"d.tsv", FF::Tsv},               {"archive.tar.csv", FF::Csv},
      {"w.zqjson", FF::Json},           {"/tmp/dir.xlsx/w.json", FF::Json},
      {"p.htm", FF::Html},              {"p.HTML", FF::Html},
      {".xlsx", std::nullopt},          {"Book", std::nullopt},
      {"Book.", std::nullopt},          {"dir.csv/Book", std::nullopt},
      {"Book.pdf", std::nullopt},       {"..", std::nullopt},
      {"Book.x\xFFlsx", std::nullopt},  {"", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(file_format_for_extension(c.path), c.want) << c.path;
}

TEST(PackageKindForPath, FollowsTheExtension) {
  EXPECT_EQ(package_kind_for_path("a.XLSM"), PackageKind::Xlsm);
  EXPECT_EQ(package_kind_for_path("a.xltx"), PackageKind::Xltx);
  EXPECT_EQ(package_kind_for_path("a.xltm"), PackageKind::Xltm);
  EXPECT_EQ(package_kind_for_path("a.xlsx"), PackageKind::Xlsx);
  EXPECT_EQ(package_kind_for_path(".xlsm"), PackageKind::Xlsx);
  EXPECT_EQ(package_kind_for_path("a.bin"), PackageKind::Xlsx);
}

TEST(DetectWorkbookFormat, RecognisesSignaturesAndText) {
  std::string twenty(19, 'a');
  twenty += '\x01';  // one control byte in twenty: still text
  std::string nineteen(18, 'a');
  nineteen += '\x01';
  std::string late_nul(4096, 'a');
  late_nul += '\0';
  struct Case {
    std::string name;
    std::string data;
    WF want;
  };
  const std::vector<Case> cases = {
      {"zip local header", bytes({'P', 'K', 3, 4, 0, 0}), WF::Xlsx},
      {"zip end record", bytes({'P', 'K', 5, 6}), WF::Xlsx},
      {"zip spanned", bytes({'P', 'K', 7, 8}), WF::Xlsx},
      {"zip of another kind", bytes({'P', 'K', 1, 2}), WF::Unknown},
      {"ods", zip_with_first_entry("mimetype", "application/vnd.oasis.opendocument.spreadsheet"), WF::Ods},
      {"odt is not ods", zip_with_first_entry("mimetype", "application/vnd.oasis.opendocument.text"), WF::Xlsx},
      {"xlsb", zip_with_first_entry("xl/workbook.bin", "x"), WF::Xlsb},
      {"encrypted", kCfb + std::string(40, '\0') + utf16("EncryptionInfo"), WF::EncryptedOoxml},
      {"encrypted package", kCfb + utf16("EncryptedPackage"), WF::EncryptedOoxml},
      {"xls", kCfb + utf16("Workbook") + std::string(2, '\0'), WF::Xls},
      {"other compound file", kCfb + utf16("WordDocument") + std::string(2, '\0'), WF::OtherCompoundFile},
      {"utf-8 bom", bytes({0xEF, 0xBB, 0xBF, 0}), WF::Text},
      {"utf-16le bom", bytes({0xFF, 0xFE, 'a', 0}), WF::Text},
      {"utf-16be bom", bytes({0xFE, 0xFF, 0, 'a'}), WF::Text},
      {"empty", "", WF::Unknown},
      {"nul byte", std::string("a,b\0c", 5), WF::Unknown},
      {"plain csv", "a;b\r\n1;2\r\n", WF::Text},
      {"one control in twenty", twenty, WF::Text},
      {"one control in nineteen", nineteen, WF::Unknown},
      {"nul past the sample", late_nul, WF::Text},
  };
  for (const Case& c : cases) EXPECT_EQ(detect_workbook_format(c.data), c.want) << c.name;
}

TEST(SaveFormatForPath, RefusesUnknownAndImportOnlyFormats) {
  const model::Workbook wb;
  struct Case {
    std::string path;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"/tmp/Book", "Book: unknown file format. Save as .xlsx, .csv, .tsv, .json or .html."},
      {"/tmp/Book.", "Book.: unknown file format. Save as .xlsx, .csv, .tsv, .json or .html."},
      {"/tmp/.xlsx", ".xlsx: unknown file format. Save as .xlsx, .csv, .tsv, .json or .html."},
      {"out/Book.pdf", "Book.pdf: unknown file format. Save as .xlsx, .csv, .tsv, .json or .html."},
      {"dir/", "dir/: unknown file format. Save as .xlsx, .csv, .tsv, .json or .html."},
      {"x/Book.ods", "ODS is supported for data import only. Save as .xlsx or another supported export format."},
      {"Book.XLSB", "XLSB is supported for data import only. Save as .xlsx or another supported export format."},
      {"Book.xlt",
       "97-2003 (.xls) is supported for import only. Save as .xlsx or another supported export format."},
      {"Book.xlsx", "Book.xlsx: saving OOXML workbooks is not available in this build"},
      {"a/Book.csv", "Book.csv: saving CSV files is not available in this build"},
      {"Book.txt", "Book.txt: saving tab-separated text files is not available in this build"},
      {"Book.htm", "Book.htm: saving web pages is not available in this build"},
  };
  for (const Case& c : cases) {
    CommandResult<std::string> r = save_format_for_path(wb, c.path);
    ASSERT_FALSE(r.ok()) << c.path;
    EXPECT_EQ(r.error().kind(), CommandError::Kind::Failed) << c.path;
    EXPECT_EQ(r.error().text(), c.message) << c.path;
  }
}

TEST(SaveFormatForPath, JsonIsThePrettyWorkbookFormThatReadsBack) {
  model::Workbook wb;
  wb.push_sheet(model::Sheet::new_named("Data"));
  CommandResult<std::string> r = save_format_for_path(wb, "Book.zqjson");
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(r.value().substr(0, 5), "{\n  \"");
  EXPECT_NE(r.value().back(), '\n');
  EXPECT_EQ(r.value(), wb.to_json_bytes());
}

// Fake writers that record what they were asked for.
struct WriterLog {
  std::vector<std::string> calls;
};
thread_local WriterLog* g_log = nullptr;

FormatCodecs recording_writers() {
  FormatCodecs c;
  c.write_xlsx = [](const model::Workbook&, PackageKind kind) -> core::Result<std::string> {
    g_log->calls.push_back("xlsx kind " + std::to_string(static_cast<int>(kind)));
    return std::string("PK");
  };
  c.write_delimited_text = [](const model::Workbook&, std::uint64_t sheet, std::uint8_t delimiter,
                              std::size_t limit) -> core::Result<std::string> {
    g_log->calls.push_back("text sheet " + std::to_string(sheet) + " delimiter " +
                           std::to_string(static_cast<int>(delimiter)) + " limit " + std::to_string(limit));
    return std::string("a,b\r\n");
  };
  c.export_html = [](const model::Workbook&, std::size_t limit, std::size_t merged) -> core::Result<std::string> {
    g_log->calls.push_back("html limit " + std::to_string(limit) + " merged " + std::to_string(merged));
    return core::make_error("the page would be too large");
  };
  return c;
}

TEST(CheckSaveFormat, HandsEachWritableFormatToItsWriter) {
  WriterLog log;
  g_log = &log;
  const FormatCodecs codecs = recording_writers();
  ScopedFormatCodecsOverride scoped(codecs);
  model::Workbook wb;
  wb.push_sheet(model::Sheet::new_named("Two"));
  wb.active_sheet = 1;
  wb.csv_delimiter = ';';

  EXPECT_TRUE(save_format_for_path(wb, "a.csv").ok());
  EXPECT_TRUE(save_format_for_path(wb, "a.tab").ok());
  EXPECT_TRUE(save_format_for_path(wb, "a.xltm").ok());
  EXPECT_TRUE(check_save_format(wb, "no-extension", FileFormat::Xlsx).ok());
  CommandResult<std::string> html = save_format_for_path(wb, "a.html");
  ASSERT_FALSE(html.ok());
  EXPECT_EQ(html.error().text(), "the page would be too large");
  const std::vector<std::string> want = {
      "text sheet 1 delimiter 59 limit 536870912",
      "text sheet 1 delimiter 9 limit 536870912",
      "xlsx kind 3",
      "xlsx kind 0",
      "html limit 268435456 merged 250000",
  };
  EXPECT_EQ(log.calls, want);

  // Without an active sheet the one-sheet formats give no bytes at all.
  log.calls.clear();
  wb.active_sheet = 7;
  for (std::string_view path : {"a.csv", "a.tsv", "a.html"}) {
    CommandResult<std::string> r = save_format_for_path(wb, path);
    ASSERT_TRUE(r.ok()) << path;
    EXPECT_EQ(r.value(), "") << path;
  }
  EXPECT_TRUE(log.calls.empty());
  g_log = nullptr;
}

TEST(WorkbookBytesForPath, ResolvesTheOutputPathFirst) {
  const model::Workbook wb;
  CommandResult<std::string> missing = workbook_bytes_for_path(wb, "/nonexistent-folder-yxo/out.json");
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error().text(), "/nonexistent-folder-yxo/out.json: No such file or directory");
  CommandResult<std::string> empty = workbook_bytes_for_path(wb, "");
  ASSERT_FALSE(empty.ok());
  EXPECT_EQ(empty.error().text(), ": cannot make an empty path absolute");
  CommandResult<std::string> ok = workbook_bytes_for_path(wb, "/tmp/out.json");
  ASSERT_TRUE(ok.ok());
  EXPECT_EQ(ok.value(), wb.to_json_bytes());
}

}  // namespace
}  // namespace tabloom::engine
