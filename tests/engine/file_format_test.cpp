// The encoder choice on save with its refusals, and the codec table's
// entries reached for each writable format.
#include "engine/file/file_format.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "io/codecs.h"
#include "model/workbook.h"

namespace tabloom::engine {
namespace file_format_test {
namespace {

using io::FormatCodecs;
using io::ScopedFormatCodecsOverride;

// Each case pairs a path with the exact refusal text, so a change to the wording or to the list of
// writable formats must be made here too. The message names only the last path component:
// "out/Book.pdf" is reported as "Book.pdf". A leading dot does not start an extension, so ".xlsx"
// is a bare name, and "dir/", with nothing after the slash, is reported whole. Formats that can be
// imported but not written get their own sentence, matched without regard to case, as "Book.XLSB"
// shows.
TEST(SaveFormatForPath, RefusesUnknownAndImportOnlyFormats) {
  const model::Workbook wb;
  struct Case {
    std::string path;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"/tmp/Book", "Book: unknown file format. Save as .xlsx, .xlsm, .csv, .tsv, .json or .html."},
      {"/tmp/Book.", "Book.: unknown file format. Save as .xlsx, .xlsm, .csv, .tsv, .json or .html."},
      {"/tmp/.xlsx", ".xlsx: unknown file format. Save as .xlsx, .xlsm, .csv, .tsv, .json or .html."},
      {"out/Book.pdf", "Book.pdf: unknown file format. Save as .xlsx, .xlsm, .csv, .tsv, .json or .html."},
      {"dir/", "dir/: unknown file format. Save as .xlsx, .xlsm, .csv, .tsv, .json or .html."},
      {"x/Book.ods", "ODS is supported for data import only. Save as .xlsx or another supported export format."},
      {"Book.XLSB", "XLSB is supported for data import only. Save as .xlsx or another supported export format."},
      {"Book.xlt",
       "97-2003 (.xls) is supported for import only. Save as .xlsx or another supported export format."},
  };
  for (const Case& c : cases) {
    CommandResult<std::string> r = save_format_for_path(wb, c.path);
    // ASSERT rather than EXPECT, because the lines below call error(), which needs a failed
    // result.
    ASSERT_FALSE(r.ok()) << c.path;
    EXPECT_EQ(r.error().kind(), CommandError::Kind::Failed) << c.path;
    EXPECT_EQ(r.error().text(), c.message) << c.path;
  }
}

TEST(SaveFormatForPath, DelimitedTextIsTheActiveSheetWithItsDelimiter) {
  model::Workbook wb;
  // A default workbook already holds one sheet, so the pushed one gets index 1. Filling and
  // activating only that one shows that the active sheet is written, not the first.
  wb.push_sheet(model::Sheet::new_named("Second"));
  wb.sheet_mut(1)->set_cell(0, 0, model::Cell::from_value(core::Value::number(1)));
  wb.sheet_mut(1)->set_cell(0, 1, model::Cell::from_value(core::Value::text("x")));
  wb.active_sheet = 1;
  EXPECT_EQ(save_format_for_path(wb, "a/Book.csv").value(), "1,x\r\n");
  EXPECT_EQ(save_format_for_path(wb, "Book.txt").value(), "1\tx\r\n");
  // A workbook imported from semicolon-separated text saves back with semicolons; TSV stays tabs.
  wb.csv_delimiter = ';';
  // The upper-case extension still selects CSV, and the workbook's delimiter turns "1,x" into
  // "1;x".
  EXPECT_EQ(save_format_for_path(wb, "a/Book.CSV").value(), "1;x\r\n");
  EXPECT_EQ(save_format_for_path(wb, "Book.tsv").value(), "1\tx\r\n");
}

TEST(SaveFormatForPath, TheHintOffersOnlyFormatsThisBuildWrites) {
  const model::Workbook wb;
  // A default table has no writers, so the hint can list only the formats given one below.
  FormatCodecs codecs;
  codecs.row("json")->write = [](const model::Workbook&, const io::WriteOptions&) -> core::Result<std::string> {
    return std::string("{}");
  };
  {
    const ScopedFormatCodecsOverride scoped(codecs);
    EXPECT_EQ(save_format_for_path(wb, "Book.pdf").error().text(),
              "Book.pdf: unknown file format. Save as .json.");
  }
  codecs.row("html")->write = [](const model::Workbook&, const io::WriteOptions&) -> core::Result<std::string> {
    // Only the presence of a writer matters here: the path asks for .pdf, so this empty result is
    // never part of what is checked.
    return std::string();
  };
  {
    const ScopedFormatCodecsOverride scoped(codecs);
    EXPECT_EQ(save_format_for_path(wb, "Book.pdf").error().text(),
              "Book.pdf: unknown file format. Save as .json or .html.");
  }
  // With no writer at all the list of extensions is empty, and the hint falls back to the word
  // "nothing".
  const FormatCodecs no_codecs;
  const ScopedFormatCodecsOverride none(no_codecs);
  EXPECT_EQ(save_format_for_path(wb, "Book.pdf").error().text(),
            "Book.pdf: unknown file format. Save as nothing (no writer is installed).");
}

TEST(SaveFormatForPath, JsonIsThePrettyWorkbookFormThatReadsBack) {
  model::Workbook wb;
  wb.push_sheet(model::Sheet::new_named("Data"));
  CommandResult<std::string> r = save_format_for_path(wb, "Book.zqjson");
  ASSERT_TRUE(r.ok());
  // The five characters are the brace, the newline, two spaces of indent and the quote that opens
  // the first key. Compact JSON would fail here.
  EXPECT_EQ(r.value().substr(0, 5), "{\n  \"");
  EXPECT_NE(r.value().back(), '\n');
  EXPECT_EQ(r.value(), wb.to_json_bytes());
}

// A known extension without a writer is refused with a different message from an unknown one: it
// names the kind of document and gives no list of alternatives.
TEST(SaveFormatForPath, TheJsonFormNeedsItsCodecLikeEveryFormat) {
  const FormatCodecs none;
  ScopedFormatCodecsOverride scoped(none);
  CommandResult<std::string> r = save_format_for_path(model::Workbook(), "out/Book.json");
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().text(), "Book.json: saving JSON workbooks is not available in this build");
  CommandResult<std::string> page = save_format_for_path(model::Workbook(), "out/Book.htm");
  ASSERT_FALSE(page.ok());
  EXPECT_EQ(page.error().text(), "Book.htm: saving web pages is not available in this build");
}

// Fake writers that record what they were asked for.
struct WriterLog {
  std::vector<std::string> calls;
};
// The lambdas below capture nothing and reach the log through this pointer. It must be set before
// any of them runs, on the same thread, since each thread has its own copy that starts out null.
thread_local WriterLog* g_log = nullptr;

// Rows not filled in here, such as json, stay without a writer. The html writer logs its call and
// then fails, so a test can follow a writer's own error back to the caller.
FormatCodecs recording_writers() {
  FormatCodecs c;
  c.row("xlsx")->write = [](const model::Workbook&, const io::WriteOptions& options) -> core::Result<std::string> {
    g_log->calls.push_back("xlsx kind " + std::to_string(static_cast<int>(options.package)));
    return std::string("PK");
  };
  c.row("csv")->write = [](const model::Workbook& wb, const io::WriteOptions&) -> core::Result<std::string> {
    g_log->calls.push_back("csv sheet " + std::to_string(wb.active_sheet));
    return std::string("a,b\r\n");
  };
  c.row("tsv")->write = [](const model::Workbook& wb, const io::WriteOptions&) -> core::Result<std::string> {
    g_log->calls.push_back("tsv sheet " + std::to_string(wb.active_sheet));
    return std::string("a\tb\r\n");
  };
  c.row("html")->write = [](const model::Workbook&, const io::WriteOptions&) -> core::Result<std::string> {
    g_log->calls.push_back("html");
    return core::make_error("the page would be too large");
  };
  return c;
}

TEST(CheckSaveFormat, HandsEachWritableFormatToItsWriter) {
  WriterLog log;
  g_log = &log;
  const FormatCodecs codecs = recording_writers();
  // Declared after the table, so the override ends before the table is destroyed.
  ScopedFormatCodecsOverride scoped(codecs);
  model::Workbook wb;
  wb.push_sheet(model::Sheet::new_named("Two"));
  wb.active_sheet = 1;
  wb.csv_delimiter = ';';

  EXPECT_TRUE(save_format_for_path(wb, "a.csv").ok());
  EXPECT_TRUE(save_format_for_path(wb, "a.tab").ok());
  EXPECT_TRUE(save_format_for_path(wb, "a.xltm").ok());
  // The row is passed in directly, so the path needs no extension. This call logs "xlsx kind 0",
  // while the .xltm path before it logs "xlsx kind 3": the extension decides the package kind
  // handed to the same writer.
  EXPECT_TRUE(check_save_format(wb, "no-extension", *io::find_codec_row("xlsx")).ok());
  CommandResult<std::string> html = save_format_for_path(wb, "a.html");
  ASSERT_FALSE(html.ok());
  // The writer's text arrives unchanged, without the file name in front that the refusals below
  // carry.
  EXPECT_EQ(html.error().text(), "the page would be too large");
  const std::vector<std::string> want = {
      "csv sheet 1", "tsv sheet 1", "xlsx kind 3", "xlsx kind 0", "html",
  };
  // Comparing the whole list also proves that each call ran its writer exactly once and in order.
  EXPECT_EQ(log.calls, want);

  // Without an active sheet the one-sheet formats have nothing to write:
  // the save is refused, never an empty file reported as saved.
  log.calls.clear();
  // The workbook has sheets 0 and 1, so index 7 points at none.
  wb.active_sheet = 7;
  for (std::string_view path : {"a.csv", "a.tsv", "a.html"}) {
    CommandResult<std::string> r = save_format_for_path(wb, path);
    ASSERT_FALSE(r.ok()) << path;
    EXPECT_EQ(r.error().text(), std::string(path) + ": the workbook has no sheet to save; nothing was written");
  }
  EXPECT_TRUE(log.calls.empty());
  // A workbook without any sheet is refused in every format, before its writer runs.
  const model::Workbook none = model::Workbook::without_sheets();
  // The table has no json writer, yet b.json gets the same message as the others, so the check for
  // sheets comes before the one for a missing writer.
  for (std::string_view path : {"b.csv", "b.json", "b.xlsx", "b.html"}) {
    CommandResult<std::string> r = save_format_for_path(none, path);
    ASSERT_FALSE(r.ok()) << path;
    EXPECT_EQ(r.error().text(), std::string(path) + ": the workbook has no sheet to save; nothing was written");
  }
  EXPECT_TRUE(log.calls.empty());
  // The log is a local of this test, so the pointer must not outlive it.
  g_log = nullptr;
}

// A path that cannot be resolved fails with the system's reason, prefixed by the path as given
// rather than just the file name. For the empty path that prefix is empty, so the message starts
// with the colon.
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
}  // namespace file_format_test
}  // namespace tabloom::engine
