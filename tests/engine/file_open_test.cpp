// Opening workbook bytes: which reader the extension and the content choose,
// how much of a file that reader can use, the messages of each branch and of
// decryption, text-import sheet names and the row-height pass.
#include "engine/file/file_open.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "../package/vba/vba_test_support.h"
#include "core/value.h"
#include "engine/file/file_io.h"
#include "io/builtin_codecs.h"
#include "io/codecs.h"
#include "model/sheet.h"
#include "model/workbook.h"

namespace tabloom::engine {
namespace file_open_test {
namespace {

using core::Value;
using io::CsvImportOptions;
using io::DecryptError;
using io::DecryptOutcome;
using io::FormatCodecs;
using io::ImportedWorkbook;
using io::ReadOptions;
using io::ScopedFormatCodecsOverride;

// The length is given by hand: 4 signature bytes and 6 letters. The signature is what matters,
// since the fake readers ignore the bytes they get.
const std::string kZip("PK\x03\x04zipped", 10);
const std::string kCfb = std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
// The stream name as a compound file's directory stores it, two bytes per character: 8 letters and
// a closing null make 18 bytes. Without the length, the string would end at the first zero byte.
const std::string kXls = kCfb + std::string("W\0o\0r\0k\0b\0o\0o\0k\0\0\0", 18);
// The right signature followed by filler, so that no stream name can be found and the container
// cannot be read.
const std::string kOtherCfb = kCfb + std::string(32, '\x7F');
// The stream name that marks an encrypted package: 14 letters of two bytes each make the 28.
const std::string kEncrypted = kCfb + std::string("E\0n\0c\0r\0y\0p\0t\0i\0o\0n\0I\0n\0f\0o\0", 28);
// A real archive whose first entry is "mimetype", stored, as OpenDocument
// writers make it: both the table's probe and the approximation without it
// recognise it.
const std::string kOds = [] {
  const std::string mime = "application/vnd.oasis.opendocument.spreadsheet";
  // The CRC-32 that ZIP requires, computed bit by bit: it starts with all bits set and is inverted
  // at the end.
  std::uint32_t crc = 0xFFFFFFFFu;
  for (unsigned char ch : mime) {
    crc ^= ch;
    // The bracket is all ones when the low bit is set and zero otherwise, so the polynomial is
    // mixed in just for a bit that is shifted out as 1.
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  crc = ~crc;
  // Appends the low bytes of v, lowest first, as ZIP stores its numbers: 0x1234 in two bytes
  // becomes 34 12.
  const auto le = [](std::string& out, std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
  };
  const auto size = static_cast<std::uint32_t>(mime.size());
  std::string z("PK\x03\x04", 4);
  // The local header after its signature: version, flags, method 0 (stored), time and date, then
  // the checksum and both sizes, which are equal because nothing is compressed.
  le(z, 20, 2), le(z, 0, 2), le(z, 0, 2), le(z, 0, 2), le(z, 0, 2), le(z, crc, 4), le(z, size, 4), le(z, size, 4);
  le(z, 8, 2), le(z, 0, 2);
  z += "mimetype" + mime;
  // The directory starts where the entry ends: 30 bytes of header, 8 of name and 46 of content put
  // it at offset 84. It must be taken before the directory is appended.
  const auto central = static_cast<std::uint32_t>(z.size());
  z += std::string("PK\x01\x02", 4);
  // The directory repeats the checksum, sizes and name length of the local header. The two must
  // agree for a strict reader to accept the archive.
  le(z, 20, 2), le(z, 20, 2), le(z, 0, 2), le(z, 0, 2), le(z, 0, 2), le(z, 0, 2), le(z, crc, 4), le(z, size, 4);
  le(z, size, 4), le(z, 8, 2), le(z, 0, 2), le(z, 0, 2), le(z, 0, 2), le(z, 0, 2), le(z, 0, 4), le(z, 0, 4);
  z += "mimetype";
  // The 46-byte fixed part and the 8-byte name make 54, measured before the closing record is
  // added so that the record does not count itself.
  const auto central_size = static_cast<std::uint32_t>(z.size()) - central;
  z += std::string("PK\x05\x06", 4);
  le(z, 0, 2), le(z, 0, 2), le(z, 1, 2), le(z, 1, 2), le(z, central_size, 4), le(z, central, 4), le(z, 0, 2);
  return z;
}();
// Control characters that match no known signature and cannot pass for text.
const std::string kUnknown("\x01\x02\x03\x04", 4);
// A sound compound file holding a VBA project and no workbook stream.
const std::string kSoundCfb = [] {
  // Built with the VBA test helper because this file has to survive a real parse: it leads to the
  // message about a missing workbook stream, where kOtherCfb leads to the one about damage.
  const auto bytes = package::testing::one_module_project("Module1", "Attribute VB_Name = \"Module1\"\r\n");
  return std::string(bytes.begin(), bytes.end());
}();

// What the fake readers were asked to do, in order.
thread_local std::vector<std::string>* g_calls = nullptr;

// Starts without the default sheet, so the named sheet is at index 0, where the tests look for it.
model::Workbook one_sheet(std::string_view name) {
  model::Workbook wb = model::Workbook::without_sheets();
  wb.push_sheet(model::Sheet::new_named(std::string(name)));
  return wb;
}

// The tag appears in the call list, the sheet name and the warning, so a test can see both which
// reader ran and that its result came through unchanged.
core::Result<ImportedWorkbook> fake_package(std::string_view tag) {
  g_calls->push_back(std::string(tag));
  return ImportedWorkbook{one_sheet(tag), {std::string(tag) + " warning"}};
}

// Starts from the built-in table and swaps the parts the tests need to watch, so the choice of a
// reader still runs through the real rows.
FormatCodecs fake_readers() {
  FormatCodecs c = io::builtin_format_codecs();
  // The test's compound files carry only a stream name, which the built-in
  // approximation recognises and the real container test does not.
  c.row("xls")->probe = nullptr;
  c.row("xlsx")->read = [](std::string_view, const ReadOptions&) { return fake_package("xlsx"); };
  c.row("xls")->read = [](std::string_view, const ReadOptions&) { return fake_package("xls"); };
  c.row("xlsb")->read = [](std::string_view, const ReadOptions&) -> core::Result<ImportedWorkbook> {
    g_calls->push_back("xlsb");
    return core::make_error("XLSB: missing part");
  };
  c.row("ods")->read = [](std::string_view, const ReadOptions&) { return fake_package("ods"); };
  // Every text form goes to the one delimited-text import, with its row's delimiter.
  for (std::string_view text : {"csv", "tsv", "html"}) {
    c.row(text)->read = [](std::string_view, const ReadOptions& options) -> core::Result<ImportedWorkbook> {
      const CsvImportOptions& o = options.text;
      // The delimiter is recorded as a number, so a tab shows as 9. The last word tells whether
      // the cells were to be parsed as values or kept as text.
      g_calls->push_back("csv delimiter " + std::to_string(o.delimiter) + (o.parse_values ? " values" : " text"));
      // Named "Sheet1" on purpose: an outcome such as "Book" or "data" in the cases then proves
      // that the opener renamed the sheet after the file.
      return ImportedWorkbook{one_sheet("Sheet1"), {}};
    };
  }
  return c;
}

TEST(OpenByFormat, TheContentWinsForPackagesAndTheExtensionAmongTexts) {
  std::vector<std::string> calls;
  g_calls = &calls;
  const FormatCodecs codecs = fake_readers();
  ScopedFormatCodecsOverride scoped(codecs);
  struct Case {
    std::string name;
    std::string bytes;
    bool csv_as_text;
    std::string reader;   // the one call expected, or empty
    std::string outcome;  // the first sheet's name, or the error text
  };
  // To trace one row: "/some/dir/My:Data[1].tsv" loses its folder, its extension and the
  // characters : [ ], which leaves the sheet name MyData1. The .tsv row gives delimiter 9, and the
  // true flag turns "values" into "text".
  const std::vector<Case> cases = {
      {"data.csv", kZip, false, "xlsx", "xlsx"},
      {"Book.xls", kZip, false, "xlsx", "xlsx"},
      {"Book.xlsx", "a;b\n1;2", false, "csv delimiter 0 values", "Book"},
      // Bytes that are neither a workbook's nor text are refused by what they
      // look like, whatever the extension says.
      {"Book.xlsx", kUnknown, false, "", "We can't open 'Book.xlsx': it looks like binary data, not a workbook."},
      {"Book.xlsx", "", false, "xlsx", "xlsx"},
      {"Book.xlsb", kUnknown, false, "", "We can't open 'Book.xlsb': it looks like binary data, not a workbook."},
      {"photo.png", std::string("\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16), false, "",
       "We can't open 'photo.png': it looks like a PNG image, not a workbook."},
      {"data.csv", std::string("\xFF\xD8\xFF\xE0\0\x10JFIF\0", 11), false, "",
       "We can't open 'data.csv': it looks like a JPEG image, not a workbook."},
      {"Book.ods", "", false, "ods", "ods"},
      {"Book.ods", kZip, false, "xlsx", "xlsx"},
      {"data.bin", kOds, false, "ods", "ods"},
      {"data.bin", kXls, false, "xls", "xls"},
      {"Budget.XLSX", kXls, false, "xls", "xls"},
      // A compound file that cannot be read is called damaged; a sound one
      // without a workbook stream is no workbook.
      {"x.xls", kOtherCfb, false, "", "We can't open 'x.xls': it is a damaged compound file: "},
      {"x.xls", kSoundCfb, false, "",
       "'x.xls' is a legacy binary file but not a BIFF8 workbook (no workbook stream). YXO Sheets can't open it."},
      {"page.html", "<table></table>", false, "csv delimiter 0 values", "page"},
      {"data.txt", "a;b", false, "csv delimiter 9 values", "data"},
      {"/some/dir/My:Data[1].tsv", "a", true, "csv delimiter 9 text", "MyData1"},
      {"data.csv", "001,1/2/2024", true, "csv delimiter 0 text", "data"},
      {"noext", "a", false, "csv delimiter 0 values", "noext"},
      {"Book.json", "[1,2]", false, "", "We can't open 'Book.json': not a YXO Sheets JSON workbook: "},
      // A workbook extension over text: the content decides, and the open says what it found.
      {"Book.xlsx", "\xEF\xBB\xBF {\"a\": 1}", false, "",
       "We can't open 'Book.xlsx': its content is JSON text, not what its extension .xlsx says; not a YXO Sheets "
       "JSON workbook: "},
      {"Book.xlsm", "[1,2]", false, "csv delimiter 0 values", "Book"},
      {"data.csv", "{\"a\": 1}", false, "csv delimiter 0 values", "data"},
      {"noext", " {\"a\": 1}", false, "", "We can't open 'noext': not a YXO Sheets JSON workbook: "},
  };
  for (const Case& c : cases) {
    // The vector is shared by all cases, so it is emptied before each open.
    calls.clear();
    CommandResult<OpenedWorkbook> r = open_by_format(c.name, c.bytes, c.csv_as_text);
    // An empty reader stands for no call at all: the bytes were refused before any of the fake
    // readers was asked.
    const std::vector<std::string> want_calls =
        c.reader.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.reader};
    EXPECT_EQ(calls, want_calls) << c.name;
    if (r.ok()) {
      EXPECT_EQ(r.value().workbook.sheet(0)->name, c.outcome) << c.name;
    } else {
      // Only the beginning is compared, as several messages end in ": " and go on with the detail
      // of the parser that failed.
      EXPECT_EQ(r.error().text().substr(0, c.outcome.size()), c.outcome) << c.name;
    }
  }
  g_calls = nullptr;
}

TEST(OpenByFormat, UnbuiltReadersNameTheirFormat) {
  struct Case {
    std::string name;
    std::string bytes;
    std::string message;
  };
  // Each message names the format that was chosen, which shows the choice even without readers.
  // The text under .xlsb still goes to the XLSB row, while "a;b" under .xlsx was imported as text
  // in the test above.
  const std::vector<Case> cases = {
      {"Book.xlsx", kZip, "Book.xlsx: reading OOXML workbooks is not available in this build"},
      {"Book.xls", kXls, "Book.xls: reading 97-2003 (.xls) workbooks is not available in this build"},
      {"Book.xlsb", "not a package", "Book.xlsb: reading XLSB workbooks is not available in this build"},
      {"Book.ods", kOds, "Book.ods: reading ODS spreadsheets is not available in this build"},
      {"data.csv", "a,b", "data.csv: reading delimited text is not available in this build"},
      {"Book.xlsx", kEncrypted, "Book.xlsx: reading password-protected workbooks is not available in this build"},
  };
  // A table made by default holds no readers, so every open gets as far as choosing one and then
  // stops.
  const FormatCodecs none;
  const ScopedFormatCodecsOverride without_readers(none);
  for (const Case& c : cases) {
    CommandResult<OpenedWorkbook> r = open_workbook_bytes(c.name, c.bytes, std::nullopt, false);
    ASSERT_FALSE(r.ok()) << c.name;
    EXPECT_EQ(r.error().text(), c.message);
  }
}

TEST(OpenByFormat, TheJsonFormIsReadThroughTheTableLikeEveryFormat) {
  // A new workbook's own JSON is sure to be valid, so the second open below can fail for no reason
  // but the empty table.
  const std::string json = model::Workbook().to_json_bytes();
  CommandResult<OpenedWorkbook> installed = open_by_format("Book.json", json, false);
  ASSERT_TRUE(installed.ok()) << installed.error().text();
  // The name stays "Sheet1" although the file is Book.json: a JSON workbook keeps its own sheet
  // names, unlike an imported text.
  EXPECT_EQ(installed.value().workbook.sheet(0)->name, "Sheet1");

  const FormatCodecs none;
  ScopedFormatCodecsOverride scoped(none);
  CommandResult<OpenedWorkbook> r = open_by_format("Book.json", json, false);
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().text(), "Book.json: reading JSON workbooks is not available in this build");
}

TEST(OpenByFormat, AJsonWorkbookUnderAPackageExtensionOpensAndSaysWhatItFound) {
  model::Workbook saved;
  saved.sheet_mut(0)->set_cell(0, 0, model::Cell::from_value(core::Value::number(42)));
  CommandResult<OpenedWorkbook> r = open_by_format("Report.xlsx", saved.to_json_bytes(), false);
  ASSERT_TRUE(r.ok()) << r.error().text();
  EXPECT_EQ(r.value().workbook.sheet(0)->value_at(0, 0), core::Value::number(42));
  // An assertion and not an expectation, because front() on an empty vector is undefined.
  ASSERT_FALSE(r.value().warnings.empty());
  EXPECT_EQ(r.value().warnings.front(),
            "'Report.xlsx': its content is JSON text, not what its extension .xlsx says: it was opened as a JSON "
            "workbook");

  // Text that is not JSON is still imported, with the same kind of note.
  r = open_by_format("Report.xls", "a,b\n1,2\n", false);
  ASSERT_TRUE(r.ok()) << r.error().text();
  // Cell (1, 1) holds the number 2 and not the text "2", since the last argument did not ask for
  // the cells to be kept as text.
  EXPECT_EQ(r.value().workbook.sheet(0)->value_at(1, 1), core::Value::number(2));
  ASSERT_FALSE(r.value().warnings.empty());
  EXPECT_EQ(r.value().warnings.front(),
            "'Report.xls': its content is text, not what its extension .xls says: it was imported as delimited text");
}

FormatCodecs fake_encryption() {
  FormatCodecs c = fake_readers();
  c.read_encryption_info = [](std::string_view bytes) -> std::optional<DecryptError> {
    // The letters RC4 anywhere in the bytes stand for an unsupported method, so a case picks this
    // branch by appending them to kEncrypted.
    if (bytes.find("RC4") != std::string_view::npos) return DecryptError{DecryptError::Kind::Unsupported, "RC4"};
    return std::nullopt;
  };
  // The password picks the outcome. Any other one, the format's default password included, is
  // answered as wrong, so trying the default first changes nothing for these cases.
  c.decrypt_ooxml_package = [](std::string_view, std::string_view password) -> DecryptOutcome {
    if (password == "right") return {kZip, std::nullopt};
    if (password == "nested") return {kEncrypted, std::nullopt};
    if (password == "broken") return {"", DecryptError{DecryptError::Kind::Damaged, "integrity check failed"}};
    return {"", DecryptError{DecryptError::Kind::WrongPassword, ""}};
  };
  return c;
}

TEST(OpenWorkbookBytes, EncryptedPackagesNeedTheRightPassword) {
  std::vector<std::string> calls;
  g_calls = &calls;
  const FormatCodecs codecs = fake_encryption();
  ScopedFormatCodecsOverride scoped(codecs);
  struct Case {
    std::string bytes;
    std::optional<std::string> password;
    std::string message;
  };
  // The two cases without a password differ: supported encryption asks for one, while an
  // unsupported method says so at once, as no password would help. A decrypted result that is
  // encrypted again counts as damage and is not unpacked further.
  const std::vector<Case> cases = {
      {kEncrypted, std::nullopt, "'Pay.xlsx' is password-protected. Enter its password to open it."},
      {kEncrypted + "RC4", std::nullopt,
       "'Pay.xlsx' uses RC4 encryption, which YXO Sheets can't open yet. Remove the password in the program that "
       "made it and try again."},
      {kEncrypted, "wrong", "The password is incorrect. Check that Caps Lock is off and try again."},
      {kEncrypted, "broken", "We can't open 'Pay.xlsx': the encrypted file is damaged (integrity check failed)."},
      {kEncrypted, "nested",
       "We can't open 'Pay.xlsx': the encrypted file is damaged (it holds another encrypted file)."},
  };
  for (const Case& c : cases) {
    CommandResult<OpenedWorkbook> r = open_workbook_bytes("Pay.xlsx", c.bytes, c.password, false);
    ASSERT_FALSE(r.ok()) << c.message;
    EXPECT_EQ(r.error().text(), c.message);
  }
  // None of the failures reached a reader, so undecrypted bytes were not handed to the package
  // import.
  EXPECT_TRUE(calls.empty());

  CommandResult<OpenedWorkbook> ok = open_workbook_bytes("Pay.xlsx", kEncrypted, "right", false);
  ASSERT_TRUE(ok.ok());
  // The note about the password comes before the reader's own warnings. The fake decryption
  // returned kZip, which the content test then sent to the xlsx reader.
  const std::vector<std::string> warnings = {std::string(kPasswordNote), "xlsx warning"};
  EXPECT_EQ(ok.value().warnings, warnings);

  // A password given for plain bytes is ignored.
  CommandResult<OpenedWorkbook> plain = open_workbook_bytes("Pay.xlsx", kZip, "anything", false);
  ASSERT_TRUE(plain.ok());
  EXPECT_EQ(plain.value().warnings, std::vector<std::string>{"xlsx warning"});
  g_calls = nullptr;
}

// The format's default password is tried before the user is asked, and
// after a given password that does not fit.
TEST(OpenWorkbookBytes, TheDefaultPasswordIsTriedFirst) {
  std::vector<std::string> calls;
  g_calls = &calls;
  FormatCodecs codecs = fake_encryption();
  codecs.decrypt_ooxml_package = [](std::string_view bytes, std::string_view password) -> DecryptOutcome {
    // The bytes decide which password fits: those ending in "default" open with the default one
    // alone, the others with "right" alone.
    const bool by_default = bytes.ends_with("default");
    if ((by_default && password == kDefaultPackagePassword) || (!by_default && password == "right"))
      return {kZip, std::nullopt};
    return {"", DecryptError{DecryptError::Kind::WrongPassword, ""}};
  };
  ScopedFormatCodecsOverride scoped(codecs);
  // First no password, then the wrong one "x". Both opens succeed through the default password, so
  // a wrong entry does not lock the user out of such a file.
  for (const std::optional<std::string>& password : {std::optional<std::string>(), std::optional<std::string>("x")}) {
    CommandResult<OpenedWorkbook> r = open_workbook_bytes("Pay.xlsx", kEncrypted + "default", password, false);
    ASSERT_TRUE(r.ok()) << r.error().text();
    EXPECT_EQ(r.value().warnings, (std::vector<std::string>{std::string(kPasswordNote), "xlsx warning"}));
  }
  // No password was given here and the default one does not fit, so the user is asked for a
  // password and not told that one was incorrect.
  CommandResult<OpenedWorkbook> asked = open_workbook_bytes("Pay.xlsx", kEncrypted, std::nullopt, false);
  ASSERT_FALSE(asked.ok());
  EXPECT_EQ(asked.error().text(), "'Pay.xlsx' is password-protected. Enter its password to open it.");
  g_calls = nullptr;
}

// A workbook another program wrote encrypted with the default password:
// LibreOffice opens it without asking and shows these texts (CSV).
TEST(OpenWorkbookBytes, AWorkbookUnderTheDefaultPasswordOpensWithoutOne) {
  std::ifstream in(std::string(YXO_OUTSIDE_FIXTURES_DIR) + "/58616.xlsx", std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  // A stream that failed to open also gives no bytes, so a missing fixture stops the test here
  // with a clear cause.
  ASSERT_FALSE(bytes.empty());
  ScopedFormatCodecsOverride scoped(io::builtin_format_codecs());
  CommandResult<OpenedWorkbook> r = open_workbook_bytes("58616.xlsx", bytes, std::nullopt, false);
  ASSERT_TRUE(r.ok()) << r.error().text();
  EXPECT_EQ(r.value().warnings.front(), kPasswordNote);
  const model::Sheet& sheet = *r.value().workbook.sheet(0);
  // Two cells are checked by content, since an open that succeeded could still have lost or
  // shifted the text.
  EXPECT_EQ(sheet.cells.get(0, 0)->value(), Value::text("EPQ Manual Template v2.3.19 Daika"));
  EXPECT_EQ(sheet.cells.get(3, 3)->value(), Value::text("Muangchonburi, Thailand"));
}

// Workbooks of the binary formats before the legacy one that is read are
// named for what they are (LibreOffice reads these very bytes as BIFF3
// and BIFF4 worksheets holding 42.5 in A1).
TEST(OpenWorkbookBytes, OlderBinaryWorkbooksAreNamedAndRefused) {
  // Builds a small worksheet stream: an opening record with the given id, length, version and
  // type, a number record and an end record. For 0x0209, 6, 0x0300 and 0x0010 it begins with the
  // bytes 09 02 06 00 00 03 10 00.
  const auto biff = [](std::uint16_t bof, std::uint16_t length, std::uint16_t version, std::uint16_t type) {
    std::string b;
    const auto word = [&b](std::uint16_t v) {
      b += static_cast<char>(v & 0xFF);
      b += static_cast<char>(v >> 8);
    };
    word(bof), word(length), word(version), word(type);
    // Pads the body with zero words up to the stated length. Version and type already fill 4
    // bytes, so a length of 6 adds one word and a length of 4 adds none.
    for (std::uint16_t i = 4; i < length; i += 2) word(0);
    // A number cell (42.5 in A1) and the end-of-file record.
    word(static_cast<std::uint16_t>((bof & 0xFF00) | 0x03)), word(14), word(0), word(0), word(0);
    // The eight bytes are 42.5 as a little-endian double. With the three words for row, column and
    // attributes they make up the length 14. The record's id takes its high byte from the opening
    // record: 0x0209 leads to 0x0203.
    b += std::string("\0\0\0\0\0\x40\x45\x40", 8);
    word(0x000A), word(0);
    return b;
  };
  struct Case {
    std::string bytes;
    std::string message;
  };
  const std::string tail = " workbook, a format YXO Sheets does not support; save the file as .xlsx in the program that "
                           "made it and try again.";
  const Case cases[] = {
      {biff(0x0209, 6, 0x0300, 0x0010), "We can't open 'old.xls': it is a BIFF3 (3.0)" + tail},
      {biff(0x0409, 6, 0x0400, 0x0010), "We can't open 'old.xls': it is a BIFF4 (4.0)" + tail},
      {biff(0x0409, 6, 0x0400, 0x0100), "We can't open 'old.xls': it is a BIFF4 (4.0)" + tail},
      {biff(0x0009, 4, 0x0002, 0x0010), "We can't open 'old.xls': it is a BIFF2 (2.x)" + tail},
      // Another type word, or another record first: only binary data.
      {biff(0x0409, 6, 0x0400, 0x0077), "We can't open 'old.xls': it looks like binary data, not a workbook."},
      {biff(0x0509, 6, 0x0400, 0x0010), "We can't open 'old.xls': it looks like binary data, not a workbook."},
  };
  ScopedFormatCodecsOverride scoped(io::builtin_format_codecs());
  for (const Case& c : cases) {
    CommandResult<OpenedWorkbook> r = open_workbook_bytes("old.xls", c.bytes, std::nullopt, false);
    ASSERT_FALSE(r.ok()) << c.message;
    EXPECT_EQ(r.error().text(), c.message);
  }
}

model::Style font_of_size(float size) {
  model::Style style;
  style.font.size = size;
  return style;
}

TEST(NameSheetAfterFile, TakesACleanedStem) {
  struct Case {
    std::string name;
    std::string want;
  };
  const std::vector<Case> cases = {
      {"My:Data[1].csv", "MyData1"},
      {"/home/u/'quoted'.csv", "quoted"},
      {"history.csv", "Sheet1"},
      {"HISTORY.txt", "Sheet1"},
      {"'''.csv", "Sheet1"},
      {"*?.csv", "Sheet1"},
      {std::string(40, 'a') + ".csv", std::string(31, 'a')},
      {std::string(30, 'a') + "\u00e9\u00e9.csv", std::string(30, 'a') + "\u00e9"},
      {"a.b.csv", "a.b"},
      {"Report", "Report"},
  };
  for (const Case& c : cases) {
    // A new workbook's sheet is called "Sheet1", which is what remains when cleaning leaves
    // nothing usable.
    model::Workbook wb;
    name_sheet_after_file(wb, c.name);
    EXPECT_EQ(wb.sheet(0)->name, c.want) << c.name;
  }
}

// A row record of the given size; hidden or custom as asked.
model::LineInfo fit_test_line(float size, bool hidden, bool custom) {
  model::LineInfo line;
  line.size = size;
  line.hidden = hidden;
  line.custom = custom;
  return line;
}

TEST(FitRowsAfterOpen, AStoredHeightIsAFloor) {
  model::Workbook wb;
  // Interned before the workbook is copied for the probe, so the same style id is valid in both.
  const model::StyleId big = wb.styles.intern(font_of_size(24.0f));
  // The height a row of 24-point text fits to, measured on a row without a stored size.
  const float fit = [&] {
    // The fit is measured by the code under test on a copy, so the cases need no fixed height that
    // would depend on font metrics, and wb itself stays unfitted.
    model::Workbook probe = wb;
    model::Cell cell = model::Cell::from_value(Value::text("x"));
    cell.style = big;
    probe.sheet_mut(0)->set_cell(0, 0, cell);
    fit_rows_after_open(probe);
    return probe.sheet(0)->rows.at(0).size.value();
  }();
  // Keeps the cases meaningful: with a fit above 40, the stored 15 must really grow, and the
  // untouched 30 cannot be mistaken for a fitted height.
  ASSERT_GT(fit, 40.0f);
  model::Sheet* s = wb.sheet_mut(0);
  struct Case {
    std::uint32_t row;
    std::optional<float> stored;
    bool big_font;
    std::optional<float> want;
  };
  const std::vector<Case> cases = {
      {0, 30.0f, false, 30.0f},         // plain text fits to the default: the stored height stays
      {1, 15.0f, true, fit},            // grows to fit
      {2, fit + 7.0f, true, fit + 7.0f},  // never shrinks below the stored height...
      {3, fit + 0.3f, true, fit},       // ...unless within half a unit of the fit
      {4, std::nullopt, true, fit},
      {5, std::nullopt, false, std::nullopt},
  };
  for (const Case& c : cases) {
    model::Cell cell = model::Cell::from_value(Value::text("x"));
    if (c.big_font) cell.style = big;
    s->set_cell(c.row, 0, cell);
    // The subscript creates the row record, so it is used just where a height is stored; rows 4
    // and 5 go into the fit without a stored size.
    if (c.stored) s->rows[c.row].size = c.stored;
  }
  s->rows[9].size = 33.0f;  // a row without cells is not looked at
  fit_rows_after_open(wb);
  const model::Sheet& after = *wb.sheet(0);
  for (const Case& c : cases) {
    const auto it = after.rows.find(c.row);
    // A row without a record and a record without a size both count as no height, so the test does
    // not care which of them the fit leaves.
    const std::optional<float> size = it == after.rows.end() ? std::nullopt : it->second.size;
    EXPECT_EQ(size, c.want) << "row " << c.row;
  }
  EXPECT_EQ(after.rows.at(9).size, 33.0f);
}

// Every row record of every sheet, as text, so that a difference names the row.
std::string fitted_rows_text(const model::Workbook& wb) {
  std::string out;
  for (std::size_t i = 0; i < wb.sheet_count(); ++i) {
    for (const auto& [row, info] : wb.sheet(i)->rows) {
      // A row 3 of the first sheet with height 30 reads "0!3=30.000000; ", and a dash stands for
      // no stored size.
      out += std::to_string(i) + "!" + std::to_string(row) + "=" +
             (info.size ? std::to_string(*info.size) : std::string("-")) + (info.hidden ? " hidden" : "") +
             (info.custom ? " custom" : "") + "; ";
    }
  }
  return out;
}

TEST(FitRowsAfterOpen, FittingOnlyRowsThatCanGrowGivesTheHeightsOfFittingEveryRow) {
  model::Style wrap;
  wrap.align.wrap = true;
  model::Style rotated_big = font_of_size(20.0f);
  rotated_big.align.rotation = 45;
  model::Style rotated_plain;
  rotated_plain.align.rotation = 90;
  model::Style stacked = wrap;
  stacked.align.rotation = 255;
  const std::string long_text = "a long text that wraps over several lines in a narrow column";
  // Style id 0 is the default style of the workbook's table, so cells put without a style depend
  // on what that default is; the last case makes use of this.
  const auto put = [](model::Workbook& wb, std::size_t sheet, std::uint32_t row, std::uint32_t col, Value value,
                      model::StyleId style = 0) {
    model::Cell cell = model::Cell::from_value(std::move(value));
    cell.style = style;
    wb.sheet_mut(sheet)->set_cell(row, col, cell);
  };
  struct Case {
    std::string name;
    std::function<void(model::Workbook&)> fill;
    bool changes;  // the fit changes some row, so that the comparison is not of untouched sheets
  };
  const std::vector<Case> cases = {
      {"numbers in the default font with stored heights",
       [&](model::Workbook& wb) {
         // 200 rows of 11 plain numbers, none of which needs more than the default height. The
         // expected result is no change, whatever sizes and marks the rows below carry.
         for (std::uint32_t r = 0; r < 200; ++r)
           for (std::uint32_t c = 0; c < 11; ++c) put(wb, 0, r, c, Value::number(r * 11.0 + c));
         model::Sheet& s = *wb.sheet_mut(0);
         s.rows[3].size = 30.0f;
         s.rows[7] = fit_test_line(12.0f, true, false);
         s.rows[9] = fit_test_line(40.0f, false, true);
         // Creates a record that is hidden but has no size, which a walk must not confuse with a
         // row of height zero.
         s.rows[150].hidden = true;
         // A font of 8 points adds a second style that cannot make its row grow, so a non-default
         // style alone is no reason for a change.
         put(wb, 0, 10, 2, Value::text("plain text"), wb.styles.intern(font_of_size(8.0f)));
       },
       false},
      {"wrapped text in a narrow column",
       [&](model::Workbook& wb) {
         const model::StyleId w = wb.styles.intern(wrap);
         // The width of 30 forces the long text onto several lines; the same text in a wide column
         // would ask for less height.
         wb.sheet_mut(0)->cols[1].size = 30.0f;
         for (std::uint32_t r = 0; r < 6; ++r) put(wb, 0, r, 0, Value::number(r));
         put(wb, 0, 0, 1, Value::text(long_text), w);
         put(wb, 0, 1, 1, Value::text(long_text), w);
         put(wb, 0, 2, 1, Value::text("short"), w);
         put(wb, 0, 3, 1, Value::number(12345), w);
         put(wb, 0, 4, 5, Value(), w);  // a wrapping blank cell measures nothing
         wb.sheet_mut(0)->rows[0].size = 300.0f;  // stays: a floor
         wb.sheet_mut(0)->rows[1].size = 25.0f;   // grows
         wb.sheet_mut(0)->rows[2].size = 60.0f;
       },
       true},
      {"big fonts on numbers, blank cells and text after plain cells",
       [&](model::Workbook& wb) {
         const model::StyleId big = wb.styles.intern(font_of_size(24.0f));
         const model::StyleId huge = wb.styles.intern(font_of_size(409.0f));
         // Twelve plain cells come before the tall one, so a walk that judged the row by its first
         // cells would miss it.
         for (std::uint32_t c = 0; c < 12; ++c) put(wb, 0, 0, c, Value::number(c));
         put(wb, 0, 0, 12, Value::number(7), big);  // the row's last cell is the tall one
         put(wb, 0, 1, 3, Value(), big);     // a styled blank cell is as tall as its font
         put(wb, 0, 2, 0, Value::text("x"), huge);  // capped
         put(wb, 0, 3, 0, Value::text("x"), wb.styles.intern(font_of_size(11.5f)));
         wb.sheet_mut(0)->rows[4].size = 50.0f;
         put(wb, 0, 4, 0, Value::text("x"), big);
       },
       true},
      {"line breaks in the default font",
       [&](model::Workbook& wb) {
         // These cells have no wrapping style: the line breaks in the text are the one thing here
         // that can ask for more height.
         put(wb, 0, 0, 0, Value::text("one\ntwo\nthree"));
         put(wb, 0, 1, 0, Value::text("one\r\ntwo"));
         put(wb, 0, 2, 0, Value::text("\n"));
         put(wb, 0, 3, 0, Value::text("no break"));
         wb.sheet_mut(0)->rows[0].size = 120.0f;
       },
       true},
      {"merged cells",
       [&](model::Workbook& wb) {
         const model::StyleId w = wb.styles.intern(wrap);
         const model::StyleId big = wb.styles.intern(font_of_size(18.0f));
         model::Sheet& s = *wb.sheet_mut(0);
         // The texts below sit in the first cells of the two ranges, (0, 0) and (4, 3), with a
         // wrapping and a big style that would matter in an unmerged cell. Both walks have to
         // treat them alike.
         s.merges.push_back(core::RangeRef::make(0, 0, 2, 1));
         s.merges.push_back(core::RangeRef::make(4, 3, 8, 3));
         put(wb, 0, 0, 0, Value::text(long_text), w);
         put(wb, 0, 4, 3, Value::text("big"), big);
         put(wb, 0, 6, 0, Value::number(1));
       },
       true},
      {"rotated text",
       [&](model::Workbook& wb) {
         put(wb, 0, 0, 0, Value::text("up"), wb.styles.intern(rotated_plain));
         put(wb, 0, 1, 0, Value::text("slanted"), wb.styles.intern(rotated_big));
         put(wb, 0, 2, 0, Value::text(long_text), wb.styles.intern(stacked));
         wb.sheet_mut(0)->rows[0].size = 80.0f;
       },
       true},
      {"hidden rows",
       [&](model::Workbook& wb) {
         const model::StyleId big = wb.styles.intern(font_of_size(24.0f));
         model::Sheet& s = *wb.sheet_mut(0);
         // The four rows cover hidden without a size, hidden and too low, hidden and more than
         // high enough, and, as a contrast, row 3, which is visible and has no record.
         s.rows[0].hidden = true;
         s.rows[1] = fit_test_line(10.0f, true, false);
         s.rows[2] = fit_test_line(90.0f, true, false);
         for (std::uint32_t r = 0; r < 4; ++r) put(wb, 0, r, 0, Value::text("tall"), big);
       },
       true},
      {"explicit heights",
       [&](model::Workbook& wb) {
         const model::StyleId big = wb.styles.intern(font_of_size(24.0f));
         const model::StyleId w = wb.styles.intern(wrap);
         model::Sheet& s = *wb.sheet_mut(0);
         // Rows 0 and 1 carry the custom mark with a low and a high size; rows 2 and 3 have sizes
         // without it. The walks must agree on whether the mark matters.
         s.rows[0] = fit_test_line(12.0f, false, true);
         s.rows[1] = fit_test_line(200.0f, false, true);
         s.rows[2].size = 5.0f;
         s.rows[3].size = 21.0f;
         put(wb, 0, 0, 0, Value::text("tall"), big);
         put(wb, 0, 1, 0, Value::text(long_text), w);
         put(wb, 0, 2, 0, Value::text("tall"), big);
         put(wb, 0, 3, 0, Value::number(3));
       },
       true},
      {"sheets with their own sizes, rows across bands and a style beyond the table",
       [&](model::Workbook& wb) {
         // Here the default style itself wraps, so cells with style 0 can need more height, and a
         // walk that took style 0 for plain would skip them.
         wb.styles = model::StyleTable::with_default_style(wrap);
         wb.push_sheet(model::Sheet::new_named("Two"));
         model::Sheet& two = *wb.sheet_mut(1);
         two.default_row_height = 30.0f;
         two.default_col_width = 20.0f;
         // Rows 63 and 64 lie on either side of a multiple of 64, 70000 lies far down and the last
         // row is the highest index there is, so a slip at a boundary or in the range shows up.
         const std::uint32_t rows[] = {0, 63, 64, 70000, core::kMaxRows - 1};
         for (std::uint32_t r : rows) {
           put(wb, 0, r, 0, Value::number(r));
           // Id 999 is far beyond the few styles in the table, so both walks must cope with an id
           // that has no entry, and do so with the same result.
           put(wb, 1, r, core::kMaxCols - 1, Value::text(long_text), 999);
         }
         two.rows[64].size = 500.0f;
         const model::StyleId plain = wb.styles.intern(model::Style{});
         put(wb, 1, 100, 0, Value::text(long_text), plain);
         two.rows[100].size = 45.0f;
       },
       true},
  };
  for (const Case& c : cases) {
    model::Workbook built;
    c.fill(built);
    model::Workbook general = built;
    // The walk over every row is the reference. Both walks start from their own copy of the same
    // workbook, so neither sees the other's heights.
    fit_rows_after_open(general, RowFitWalk::every_row);
    model::Workbook fast = built;
    fit_rows_after_open(fast, RowFitWalk::rows_that_can_grow);
    EXPECT_EQ(fitted_rows_text(fast), fitted_rows_text(general)) << c.name;
    // The text above names the row that differs; this comparison of whole workbooks also catches a
    // difference outside the row records.
    EXPECT_TRUE(fast == general) << c.name;
    EXPECT_EQ(fitted_rows_text(general) != fitted_rows_text(built), c.changes) << c.name;
  }
}

TEST(WarnFormulasBeyondLimits, NamesTheFirstCellsAndCountsTheRest) {
  // 300 brackets on each side make 602 characters, far below the length limit of 8192, so this
  // formula can break the nesting limit alone.
  std::string deep = "=";
  for (int i = 0; i < 300; ++i) deep += "(";
  deep += "1";
  for (int i = 0; i < 300; ++i) deep += ")";
  model::Workbook wb;
  model::Sheet& sheet = *wb.sheet_mut(0);
  const auto put = [&](std::uint32_t row, std::string_view text) {
    // Column index 1 is B and rows count from 0, so the formula put at row 2 is reported as B3.
    sheet.set_cell(row, 1, model::Cell::with_formula(model::SavedFormula::from_text(text)));
  };
  put(0, "=SUM(1,2)");
  put(1, "=1+");  // an ordinary syntax error: no limit
  put(2, deep);
  // 9001 characters without any nesting, so this one breaks the length limit alone.
  put(3, "=" + std::string(9000, '1'));
  std::vector<std::string> warnings;
  warn_formulas_beyond_limits(wb, warnings);
  const std::string name = sheet.name;
  EXPECT_EQ(warnings, (std::vector<std::string>{
                          name + "!B3: formula is nested too deeply; the cell shows #NAME?",
                          name + "!B4: formula is longer than 8192 characters; the cell shows #NAME?"}));
  // Six more make eight formulas beyond the limits. Five are named and the sixth warning counts
  // the other three.
  for (std::uint32_t row = 4; row < 10; ++row) put(row, deep);
  // Emptied so that the six warnings counted next all come from the second call.
  warnings.clear();
  warn_formulas_beyond_limits(wb, warnings);
  ASSERT_EQ(warnings.size(), 6u);
  EXPECT_EQ(warnings.back(), "3 more formulas are beyond the length or nesting limit and show #NAME?");
}

TEST(WorkbookHasScripts, NeedsAScriptInTheStore) {
  struct Case {
    std::string formula;
    bool want;
  };
  // The store's formula is a quoted text in which each inner quote is doubled, so the first row
  // stands for {"Tidy":{"steps":[]}}. An empty object, an array, a lone quote and JSON without the
  // outer quotes all count as no scripts.
  const std::vector<Case> cases = {
      {"\"{\"\"Tidy\"\":{\"\"steps\"\":[]}}\"", true},
      {"\"{}\"", false},
      {"\"[1]\"", false},
      {"\"", false},
      {"{\"a\":1}", false},
  };
  for (const Case& c : cases) {
    model::Workbook wb;
    wb.names.push_back(model::DefinedName{"_zq_scripts", std::nullopt, c.formula, {}, true});
    EXPECT_EQ(workbook_has_scripts(wb), c.want) << c.formula;
  }
  EXPECT_FALSE(workbook_has_scripts(model::Workbook()));
}

TEST(OpenReadLimit, TheTextImportBoundsTheReadOfText) {
  const std::uint64_t text = io::builtin_format_codecs().row("csv")->read_limit;
  // 512 times 1024 times 1024 bytes. The file sizes and the message in the last test of this file
  // rest on this number.
  ASSERT_EQ(text, 536'870'912u);
  struct Case {
    std::string name;
    std::string head;
    std::uint64_t limit;
  };
  // An empty head follows the name: without an extension the file counts as text, while an empty
  // .xlsx goes to the package reader and gets the full limit. This matches the readers chosen in
  // the OpenByFormat cases.
  const std::vector<Case> cases = {
      {"data.csv", "a,b\n1,2", text},
      {"data.txt", "a\tb", text},
      {"page.html", "<table>", text},
      {"Book.xlsx", "a;b", text},  // text bytes under an OOXML name are imported
      {"noext", "", text},
      {"data.csv", kZip, kOpenFileLimit},  // the package reader needs the end of the file
      // Binary bytes are refused from their head: read no further than text.
      {"Book.xlsx", kUnknown, text},
      {"Book.xlsx", "", kOpenFileLimit},
      {"Book.xls", kCfb, kOpenFileLimit},
      {"data.csv", kEncrypted, kOpenFileLimit},
      {"Book.xlsb", "a,b", kOpenFileLimit},
      {"Book.json", "{\"sheets\":[]}", kOpenFileLimit},
  };
  for (const Case& c : cases) EXPECT_EQ(open_read_limit(c.name, c.head), c.limit) << c.name;
  // A table whose text import sets no limit of its own.
  FormatCodecs unlimited = io::builtin_format_codecs();
  // A limit of 0 in the table means that the row sets none, and the general limit applies; it does
  // not mean that no byte may be read.
  unlimited.row("csv")->read_limit = 0;
  ScopedFormatCodecsOverride scoped(unlimited);
  EXPECT_EQ(open_read_limit("data.csv", "a,b"), kOpenFileLimit);
}

// A folder for each test, like the one in the file reader's tests, but with a write() that returns
// the full path, which the messages begin with.
class ReadWorkbookFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string templ = (std::filesystem::temp_directory_path() / "yxo-read-workbook-XXXXXX").string();
    ASSERT_NE(::mkdtemp(templ.data()), nullptr);
    dir_ = std::filesystem::canonical(templ);
  }
  void TearDown() override {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  std::string write(std::string_view name, std::string_view bytes) const {
    const std::string path = (dir_ / name).string();
    // The unnamed stream is closed at the end of this statement, so the file is complete when its
    // path is returned.
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }

  std::filesystem::path dir_;
};

// The limit follows the reader that the first bytes choose; the refusal
// comes from the file's size, before its bytes are read.
TEST_F(ReadWorkbookFileTest, TextBeyondTheImportLimitIsRefusedFromItsSize) {
  FormatCodecs small = io::builtin_format_codecs();
  // Lowers the limit of the csv row alone, so small files can show which limit was chosen; the
  // package and JSON rows keep theirs.
  small.row("csv")->read_limit = 100;
  {
    ScopedFormatCodecsOverride scoped(small);
    const std::string text_100 = write("exact.csv", std::string(100, 'a'));
    const std::string text_101 = write("over.csv", std::string(101, 'a'));
    // The 10 signature bytes and 91 letters make 101, one over the text limit. The name says .csv,
    // but the head chooses the package reader, so the file is read whole.
    const std::string zip_101 = write("zip.csv", kZip + std::string(101 - kZip.size(), 'z'));
    // One bracket, 99 spaces and one bracket make 101 bytes. They are read and not parsed here, so
    // it does not matter that they are no workbook.
    const std::string json_101 = write("book.json", "[" + std::string(99, ' ') + "]");
    // Exactly 100 bytes pass, and 101 are refused below: the limit is the largest size allowed.
    EXPECT_EQ(read_workbook_file(text_100).value(), std::string(100, 'a'));
    CommandResult<std::string> over = read_workbook_file(text_101);
    ASSERT_FALSE(over.ok());
    EXPECT_EQ(over.error().text(), text_101 + ": file is larger than the 100-byte limit");
    EXPECT_EQ(read_workbook_file(zip_101).value().size(), 101u);
    EXPECT_EQ(read_workbook_file(json_101).value().size(), 101u);
  }
  // A text file one byte over the real import limit, sparse so that it uses
  // no disk: refused without reading half a gigabyte.
  const std::string huge = (dir_ / "huge.csv").string();
  // The block above has ended, so the built-in table and its real text limit are in force again.
  const int fd = ::open(huge.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  ASSERT_GE(fd, 0);
  // 536,870,913 is the text limit plus one. ftruncate extends the empty file with a hole, which
  // has a size but no stored data.
  ASSERT_EQ(::ftruncate(fd, 536'870'913), 0);
  ::close(fd);
  CommandResult<std::string> refused = read_workbook_file(huge);
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error().text(), huge + ": file is larger than the 536870912-byte limit");
}

}  // namespace
}  // namespace file_open_test
}  // namespace tabloom::engine
