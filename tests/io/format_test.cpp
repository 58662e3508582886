// Workbook file formats: names by extension, the package kind of a save
// path, and recognition from leading bytes.
#include "io/format.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "io/codecs.h"

namespace tabloom::io {
namespace format_test {
namespace {

using FF = FileFormat;
using WF = WorkbookFormat;

// Takes ints because values such as 0xD0 would be a narrowing error in a braced list of char where
// char is signed. Each is cast to one byte, so the list may also hold zeros, which stay in the
// string.
std::string bytes(std::initializer_list<int> list) {
  std::string out;
  for (int b : list) out += static_cast<char>(b);
  return out;
}

// Gives little-endian UTF-16, with each character followed by a zero byte, so "Workbook" becomes
// 16 bytes. This holds for ASCII input only.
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
  // These 18 bytes run from the signature to the end of the checksum field. The method field is
  // zero, which means stored, and the checksum is left at zero too.
  std::string out = bytes({'P', 'K', 3, 4, 20, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
  // ZIP numbers are little-endian, so the lowest byte goes first. It is called twice, for the
  // compressed and the uncompressed size, which are equal for a stored entry.
  auto u32 = [&](std::size_t v) {
    for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
  };
  u32(data.size());
  u32(data.size());
  // The name length is a two-byte field whose high byte is the zero appended next, so a name must
  // stay under 256 bytes. The two zeros after that say there is no extra field, which puts the
  // name at offset 30.
  out += static_cast<char>(name.size());
  out += '\0';
  out += '\0';
  out += '\0';
  out += name;
  out += data;
  return out;
}

// The signature that opens a compound file. The cases below append UTF-16 names straight after it,
// without building a real directory.
const std::string kCfb = bytes({0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1});

TEST(FileFormatForExtension, NamesTheFormatOfTheFinalComponent) {
  struct Case {
    std::string path;
    std::optional<FF> want;
  };
  // Only the text after the last dot of the last path component counts, in any letter case:
  // "archive.tar.csv" is Csv, and "dir.csv/Book" has no format. A leading dot starts a name and
  // not an extension, so ".xlsx" gives none.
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

// Anything without a macro or template extension falls back to Xlsx, including "a.bin" and the dot
// file ".xlsm".
TEST(PackageKindForPath, FollowsTheExtension) {
  EXPECT_EQ(package_kind_for_path("a.XLSM"), PackageKind::Xlsm);
  EXPECT_EQ(package_kind_for_path("a.xltx"), PackageKind::Xltx);
  EXPECT_EQ(package_kind_for_path("a.xltm"), PackageKind::Xltm);
  EXPECT_EQ(package_kind_for_path("a.xlsx"), PackageKind::Xlsx);
  EXPECT_EQ(package_kind_for_path(".xlsm"), PackageKind::Xlsx);
  EXPECT_EQ(package_kind_for_path("a.bin"), PackageKind::Xlsx);
}

TEST(DetectWorkbookFormat, RecognisesSignaturesAndText) {
  // The byte approximations, which serve when no table gives the content
  // probes: another test of this program may have installed the built-in one.
  const FormatCodecs no_probes;
  ScopedFormatCodecsOverride scoped(no_probes);
  // 19 letters and one control byte make 1 in 20, exactly 5 percent, which still passes as text.
  // The next string has 1 in 19, about 5.3 percent, and does not.
  std::string twenty(19, 'a');
  twenty += '\x01';  // one control byte in twenty: still text
  std::string nineteen(18, 'a');
  nineteen += '\x01';
  // The NUL sits at offset 4096, just after 4,096 letters, so the Text result shows that the
  // sample ends before it.
  std::string late_nul(4096, 'a');
  late_nul += '\0';
  struct Case {
    std::string name;
    std::string data;
    WF want;
  };
  // A byte order mark is decisive even when a NUL follows, while a NUL without one gives Unknown.
  // A ZIP whose first entry says nothing special counts as Xlsx. The "nul byte" data passes its
  // length, 5, because the literal would otherwise end at the NUL.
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

}  // namespace
}  // namespace format_test
}  // namespace tabloom::io
