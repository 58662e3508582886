// What a file keeps through the program as a user runs it: spilled results
// read back in every format the program writes, formulas stored without
// dynamic-array metadata read with implicit intersection, and files the user
// protected never replaced.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "check_test_util.h"
#include "cli_process.h"

namespace tabloom::cli::test {
namespace cli_fidelity_test {
namespace {

// Runs one formula through the program against a saved file, so each call is a fresh open of what
// is on disk. A failed run is recorded with EXPECT, as ASSERT cannot return from a function that
// yields a value; the caller then compares whatever reached standard output.
std::string eval_in(const std::string& book, const std::string& formula) {
  const ProcessResult r = run_cli({"eval", "--in", book, formula});
  EXPECT_EQ(r.code, 0) << formula << ": " << r.err;
  // Newlines are stripped from the end alone, so a value compares bare, "21\n" as "21", while the
  // newlines between the rows of an array result stay.
  std::string out = r.out;
  while (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

// Builds the text of one `--cmd` argument. Both strings go into the JSON as they are, so an input
// holding a double quote or a backslash must come already escaped. For A1 and 1 the result is
// cell.set {"cell":"A1","input":"1"}.
std::string cell_set(const std::string& cell, const std::string& input) {
  return R"j(cell.set {"cell":")j" + cell + R"j(","input":")j" + input + R"j("})j";
}

// A workbook of one sheet whose sheetData holds `rows`, as a producer of
// files writes it.
std::string workbook_with_rows(const std::string& rows) {
  // The parts refer to each other by path and id: the root relationships lead to xl/workbook.xml,
  // whose r:id rId1 is resolved by workbook.xml.rels to sheet1.xml. Rename one and the others must
  // follow. There is no styles or shared strings part, so cells carry plain numbers, and `rows` is
  // inserted unescaped: a `>` in a formula is written &gt; by the caller.
  const Parts parts = {
      {"[Content_Types].xml",
       R"(<?xml version="1.0" encoding="UTF-8"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
       R"(<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>)"
       R"(<Default Extension="xml" ContentType="application/xml"/>)"
       R"(<Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>)"
       R"(<Override PartName="/xl/worksheets/sheet1.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>)"
       R"(</Types>)"},
      {"_rels/.rels",
       R"(<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
       R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/>)"
       R"(</Relationships>)"},
      {"xl/workbook.xml",
       R"(<?xml version="1.0" encoding="UTF-8"?><workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" )"
       R"(xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">)"
       R"(<sheets><sheet name="Sheet1" sheetId="1" r:id="rId1"/></sheets></workbook>)"},
      {"xl/_rels/workbook.xml.rels",
       R"(<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
       R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/>)"
       R"(</Relationships>)"},
      {"xl/worksheets/sheet1.xml",
       R"(<?xml version="1.0" encoding="UTF-8"?><worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">)"
       R"(<sheetData>)" + rows + R"(</sheetData></worksheet>)"},
  };
  return zip_of(parts);
}

TEST(CliFidelity, SpilledResultsSurviveAReopenInEveryWrittenFormat) {
  ScratchDir dir;
  for (const std::string ext : {"xlsx", "xlsm", "json"}) {
    const std::string book = dir.path("seq." + ext);
    const ProcessResult made = run_cli({"run", "--quiet", "--cmd", cell_set("A1", "=SEQUENCE(3,2)"), "--out", book});
    ASSERT_EQ(made.code, 0) << made.err;
    // SEQUENCE(3,2) fills A1:B3 with 1 to 6, which sum to 21. This reads the cells by address; the
    // next check reads A1#, which works just when A1 is still known as the anchor of a spill after
    // the reopen.
    EXPECT_EQ(eval_in(book, "=SUM(A1:B3)"), "21") << ext;
    EXPECT_EQ(eval_in(book, "=SUM(A1#)"), "21") << ext;
    EXPECT_EQ(eval_in(book, "=B3"), "6") << ext;
    const ProcessResult shown = run_cli({"cat", book, "--csv"});
    EXPECT_EQ(shown.out, "1,2\n3,4\n5,6\n") << ext;
  }
}

// The legacy file format keeps a spill as an array formula over its range,
// as another program writes it; its cells read back whole.
TEST(CliFidelity, ASpillWrittenToTheLegacyFormatByAnotherProgramReadsBackWhole) {
  const std::optional<std::string> soffice = find_program("soffice");
  if (!soffice) GTEST_SKIP() << "LibreOffice is not installed";
  ScratchDir dir;
  const std::string book = dir.path("seq.xlsx");
  // The source range D1:E3 sums to 21, so the doubled spill in A1:B3 sums to 42, and B3 is E3*2 =
  // 12.
  const ProcessResult made = run_cli({"run", "--quiet", "--cmd", R"j(range.setValues {"range":"D1:E3","values":[[1,2],[3,4],[5,6]]})j",
                                      "--cmd", cell_set("A1", "=D1:E3*2"), "--out", book});
  ASSERT_EQ(made.code, 0) << made.err;
  // The profile inside the scratch directory keeps this run apart from the user's own LibreOffice,
  // whose running instance could otherwise take over the request. The exit status is not looked
  // at; the presence of seq.xls decides whether the test goes on.
  run_program(*soffice, {"-env:UserInstallation=file://" + dir.path("profile"), "--headless", "--convert-to", "xls",
                         "--outdir", dir.dir(), book});
  const std::string xls = dir.path("seq.xls");
  if (!file_exists(xls)) GTEST_SKIP() << "LibreOffice did not convert the workbook";
  EXPECT_EQ(eval_in(xls, "=SUM(A1:B3)"), "42");
  EXPECT_EQ(eval_in(xls, "=B3"), "12");
}

TEST(CliFidelity, ABlockedSpillStaysBlockedAndSpillsOnceFreed) {
  ScratchDir dir;
  for (const std::string ext : {"xlsx", "json"}) {
    const std::string book = dir.path("blocked." + ext);
    // The commands run in order: A2 is filled first, so SEQUENCE(3), which needs A1:A3, finds its
    // range occupied.
    const ProcessResult made = run_cli({"run", "--quiet", "--cmd", cell_set("A2", "x"), "--cmd",
                                        cell_set("A1", "=SEQUENCE(3)"), "--out", book});
    ASSERT_EQ(made.code, 0) << made.err;
    EXPECT_EQ(eval_in(book, "=A1"), "#SPILL!") << ext;
    EXPECT_EQ(eval_in(book, "=A2"), "x") << ext;
    const std::string freed = dir.path("freed." + ext);
    // Clearing happens in a separate run that reopens the file. A1 can then spill 1, 2, 3, with
    // sum 6, because the file kept the formula and not just its #SPILL! result.
    const ProcessResult cleared =
        run_cli({"run", "--quiet", "--in", book, "--cmd", R"j(edit.clearAll {"range":"A2"})j", "--out", freed});
    ASSERT_EQ(cleared.code, 0) << cleared.err;
    EXPECT_EQ(eval_in(freed, "=SUM(A1#)"), "6") << ext;
  }
}

// B1:B3 hold 10, 20, 30. A formula stored without dynamic-array metadata is
// a formula of a file from before dynamic arrays: the range meets the
// formula's row (implicit intersection). One stored with it spills.
TEST(CliFidelity, FormulasWithoutDynamicArrayMetadataIntersect) {
  ScratchDir dir;
  const std::string book = dir.path("legacy.xlsx");
  // A1, A2 and C3 are plain formulas; A5 has the cm attribute and an array reference, and is the
  // one that spills.
  write_file(book, workbook_with_rows(
                       R"(<row r="1"><c r="A1"><f>B1:B3*2</f></c><c r="B1"><v>10</v></c></row>)"
                       R"(<row r="2"><c r="A2"><f>SUM(IF(B1:B3&gt;15,1,0))</f></c><c r="B2"><v>20</v></c></row>)"
                       R"(<row r="3"><c r="B3"><v>30</v></c><c r="C3"><f>SUM(B1:B3)</f></c></row>)"
                       R"(<row r="5"><c r="A5" cm="1"><f t="array" ref="A5:A7">B1:B3*2</f></c></row>)"));
  // Row 1 meets B1, so the result is 10*2 = 20. Had A1 spilled, the occupied A2 below it would
  // have made this #SPILL!.
  EXPECT_EQ(eval_in(book, "=A1"), "20");
  // In row 2 the condition sees B2 alone: 20 > 15 gives 1. Evaluated over the whole range it would
  // be 0+1+1 = 2.
  EXPECT_EQ(eval_in(book, "=A2"), "1");
  // An argument that takes a range is not intersected: SUM still adds 10+20+30.
  EXPECT_EQ(eval_in(book, "=C3"), "60");
  // The spilled values are 20, 40 and 60.
  EXPECT_EQ(eval_in(book, "=SUM(A5#)"), "120");
  // The program's own save keeps each formula's meaning.
  const std::string saved = dir.path("saved.xlsx");
  const ProcessResult converted = run_cli({"convert", book, saved});
  ASSERT_EQ(converted.code, 0) << converted.err;
  EXPECT_EQ(eval_in(saved, "=A1"), "20");
  EXPECT_EQ(eval_in(saved, "=A2"), "1");
  EXPECT_EQ(eval_in(saved, "=SUM(A5#)"), "120");
}

TEST(CliFidelity, AProtectedFileIsNeverReplaced) {
  ScratchDir dir;
  const std::string target = dir.path("kept.xlsx");
  write_file(target, "original bytes");
  // Replacing a file by renaming another over it needs write permission on the directory, not on
  // the file, so the refusal has to come from the target's own mode. Both ways of writing are
  // tried, `run --out` and `convert`.
  ASSERT_EQ(::chmod(target.c_str(), 0444), 0);
  const ProcessResult run =
      run_cli({"run", "--quiet", "--cmd", cell_set("A1", "1"), "--out", target});
  EXPECT_EQ(run.code, 1);
  EXPECT_NE(run.err.find(target + ": Permission denied"), std::string::npos) << run.err;
  const std::string source = dir.path("source.json");
  ASSERT_EQ(run_cli({"run", "--quiet", "--cmd", cell_set("A1", "1"), "--out", source}).code, 0);
  const ProcessResult convert = run_cli({"convert", source, target});
  EXPECT_EQ(convert.code, 1);
  EXPECT_NE(convert.err.find(target + ": Permission denied"), std::string::npos) << convert.err;
  EXPECT_EQ(read_file(target), "original bytes");
  struct stat st {};
  ASSERT_EQ(::stat(target.c_str(), &st), 0);
  // The mask drops the file type and keeps the permission, set-id and sticky bits, so a changed
  // mode shows as well as changed content.
  EXPECT_EQ(st.st_mode & 07777, 0444u);
}

TEST(CliFidelity, ReplacingAFileDropsItsSetIdBits) {
  ScratchDir dir;
  const std::string target = dir.path("book.json");
  write_file(target, "{}");
  // 06644 is set-user-ID and set-group-ID on top of 0644; after the save the ordinary permissions
  // remain and the two set-id bits are gone.
  ASSERT_EQ(::chmod(target.c_str(), 06644), 0);
  const ProcessResult run = run_cli({"run", "--quiet", "--cmd", cell_set("A1", "1"), "--out", target});
  ASSERT_EQ(run.code, 0) << run.err;
  struct stat st {};
  ASSERT_EQ(::stat(target.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0644u);
}

// A workbook whose sheet part is cut in the middle of its rows.
std::string damaged_workbook() {
  std::string rows;
  // Each row holds its own number in column A, so the output shows which rows survived.
  for (int r = 1; r <= 40; ++r) {
    const std::string n = std::to_string(r);
    rows += "<row r=\"" + n + "\"><c r=\"A" + n + "\"><v>" + n + "</v></c></row>";
  }
  std::string whole = workbook_with_rows(rows);
  Parts parts = package_parts(whole);
  for (auto& [name, text] : parts) {
    // Cutting the XML text before zipping again leaves the archive itself well formed; the damage
    // lies inside the sheet part. Half the text ends well past row 3, which the check of the first
    // rows relies on.
    if (name == "xl/worksheets/sheet1.xml") text.resize(text.size() / 2);
  }
  return zip_of(parts);
}

TEST(CliFidelity, ASalvagedCopyNeverReplacesItsSourceUnasked) {
  ScratchDir dir;
  const std::string book = dir.path("cut.xlsx");
  const std::string original = damaged_workbook();
  write_file(book, original);
  const ProcessResult shown = run_cli({"cat", book, "--csv"});
  ASSERT_EQ(shown.code, 0) << shown.err;
  EXPECT_TRUE(shown.out.starts_with("1\n2\n3\n")) << shown.out;  // the rows before the damage are kept
  EXPECT_NE(shown.err.find("is damaged"), std::string::npos) << shown.err;

  // Source and target are the same path here. Both refusals must leave the file byte for byte as
  // it was, so the comparison comes before the forced run, which does overwrite it.
  const ProcessResult convert = run_cli({"convert", book, book});
  EXPECT_EQ(convert.code, 1);
  EXPECT_NE(convert.err.find("salvaged copy"), std::string::npos) << convert.err;
  const ProcessResult run = run_cli({"run", "--quiet", "--in", book, "--out", book});
  EXPECT_EQ(run.code, 1);
  EXPECT_NE(run.err.find("salvaged copy"), std::string::npos) << run.err;
  EXPECT_EQ(read_file(book), original);

  // Elsewhere, or when the caller says so, the salvaged copy is written.
  EXPECT_EQ(run_cli({"convert", book, dir.path("copy.xlsx")}).code, 0);
  const ProcessResult forced = run_cli({"convert", "--force", book, book});
  EXPECT_EQ(forced.code, 0) << forced.err;
  EXPECT_NE(read_file(book), original);
}

// --quiet, which every subcommand takes, keeps the warnings about content
// an open had to skip and drops the others.
TEST(CliFidelity, QuietKeepsOnlyWarningsOfLostContent) {
  ScratchDir dir;
  const std::string book = dir.path("cut.xlsx");
  write_file(book, damaged_workbook());
  for (const std::string sub : {"info", "cat"}) {
    const ProcessResult quiet = run_cli({sub, "--quiet", book});
    EXPECT_EQ(quiet.code, 0) << quiet.err;
    EXPECT_NE(quiet.err.find("is damaged"), std::string::npos) << sub << ": " << quiet.err;
  }
  const std::string plain = std::string(YXO_SHARED_FIXTURES_DIR) + "/empty_shared_string_value.xlsx";
  // The run without --quiet shows that this file does raise a warning; without it, the empty
  // standard error below would prove nothing.
  EXPECT_NE(run_cli({"info", plain}).err.find("no styles part"), std::string::npos);
  const ProcessResult quiet = run_cli({"info", "--quiet", plain});
  EXPECT_EQ(quiet.code, 0) << quiet.err;
  EXPECT_EQ(quiet.err, "");
  EXPECT_EQ(run_cli({"eval", "--quiet", "1+1"}).out, "2\n");
}

TEST(CliFidelity, CheckFailsAFileThatLostContentOnReading) {
  ScratchDir dir;
  const std::string book = dir.path("cut.xlsx");
  write_file(book, damaged_workbook());
  // The same damage that `cat` opens with exit code 0 and a warning is a failure for `check`,
  // which reports it on standard output.
  const ProcessResult check = run_cli({"check", book});
  EXPECT_EQ(check.code, 1);
  EXPECT_NE(check.out.find("lost on reading: sheet \"Sheet1\" is damaged"), std::string::npos) << check.out;
}

}  // namespace
}  // namespace cli_fidelity_test
}  // namespace tabloom::cli::test
