// `yxo-sheets-cli check` as a user runs it: usage errors, the files gathered
// from folders, failures that are reported and never skipped, workbooks
// written by LibreOffice and Gnumeric with their cached values, a wrong
// cached value, and the shared real workbooks.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "../io/ods/ods_test_util.h"
#include "../io/xls/xls_test_util.h"
#include "check.h"
#include "check_test_util.h"
#include "cli_process.h"
#include "core/json.h"

namespace tabloom::cli::test {
namespace check_driver_test {
namespace {

namespace fs = std::filesystem;

// YXO_SHARED_FIXTURES_DIR comes from the build as a macro and must be a string; `name` is relative
// to that folder.
std::string fixture(const char* name) { return std::string(YXO_SHARED_FIXTURES_DIR) + "/" + name; }

bool contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

TEST(CheckDriver, UsageErrorsExitWithTwo) {
  // Both ways of giving a value are covered, `--name value` and `--name=value`. A word after an
  // option is taken as its value even when it starts with a dash, so `-1` and `-3` are reported as
  // bad values and not as unknown options. `inf` is refused although it is spelled as a number.
  const struct {
    std::vector<std::string> args;
    const char* message;
  } cases[] = {
      {{"check"}, "missing <file-or-dir>"},
      {{"check", "a.xlsx", "--fast"}, "unknown option --fast"},
      {{"check", "a.xlsx", "--tolerance", "-1"}, "--tolerance needs a number \u2265 0, not `-1`"},
      {{"check", "a.xlsx", "--tolerance=abc"}, "--tolerance needs a number \u2265 0, not `abc`"},
      {{"check", "a.xlsx", "--tolerance", "inf"}, "--tolerance needs a number \u2265 0, not `inf`"},
      {{"check", "a.xlsx", "--max-report", "-3"}, "--max-report needs a whole number, not `-3`"},
      {{"check", "a.xlsx", "--max-report=2.5"}, "--max-report needs a whole number, not `2.5`"},
      {{"check", "a.xlsx", "--max-report", "1", "--max-report", "2"}, "--max-report given twice"},
      {{"check", "a.xlsx", "--tolerance"}, "--tolerance needs a value"},
  };
  for (const auto& c : cases) {
    const ProcessResult r = run_cli(c.args);
    // Code 2 keeps wrong usage apart from a check that failed, which exits with 1. Standard output
    // stays empty, so a script reading the report gets nothing that looks like one.
    EXPECT_EQ(r.code, 2) << c.message;
    // One line, pointing at check's own help.
    EXPECT_EQ(r.err, "yxo-sheets-cli: " + std::string(c.message) + " (see `yxo-sheets-cli check --help`)\n");
    EXPECT_TRUE(r.out.empty());
  }
}

TEST(CheckDriver, FoldersAreWalkedInByteOrderSkippingHiddenAndLockFiles) {
  ScratchDir dir;
  for (const char* name : {"b.xlsx", "A.XLSM", "c.xls", "~$b.xlsx", ".hidden.xlsx"})
    write_file(dir.path(name), "x");
  fs::create_directory(dir.path(".git"));
  write_file(dir.path(".git/in.xlsx"), "x");
  fs::create_directory(dir.path("sub"));
  write_file(dir.path("sub/d.xlsx"), "x");
  // Arguments keep their order: what the folder yields comes first, then named.csv. That file does
  // not exist, yet it is listed without an error, since collecting does not open files named
  // directly.
  const std::vector<std::string> args = {dir.dir(), dir.path("named.csv")};
  const CollectedPaths collected = collect_check_files(args);
  std::vector<std::string> paths;
  for (const CheckInput& input : collected.inputs) {
    EXPECT_FALSE(input.error.has_value()) << input.path;
    paths.push_back(input.path);
  }
  // In byte order the capital A of A.XLSM sorts before b.xlsx, and sub comes last. The extension
  // matches in any case, as A.XLSM shows, but c.xls is not gathered from a folder. The lock file,
  // the hidden file and the content of .git are left out.
  EXPECT_EQ(paths, (std::vector<std::string>{dir.path("A.XLSM"), dir.path("b.xlsx"), dir.path("sub/d.xlsx"),
                                             dir.path("named.csv")}));
  EXPECT_FALSE(collected.capped);
}

TEST(CheckDriver, ThePathCapIsMarkedWhenReached) {
  ScratchDir dir;
  fs::create_directory(dir.path("many"));
  // The loop runs to kMaxCheckPaths inclusive, so the folder holds one file more than the cap.
  for (std::size_t i = 0; i <= kMaxCheckPaths; ++i) {
    std::ofstream(dir.path("many/" + std::to_string(i) + ".xlsx"));
  }
  const CollectedPaths collected = collect_check_files(std::vector<std::string>{dir.path("many"), "after.xlsx"});
  EXPECT_TRUE(collected.capped);
  // The result is cut to exactly the cap, and after.xlsx, named behind the full folder, is not
  // added. The first path is still the first in byte order, so the cut comes off the end.
  ASSERT_EQ(collected.inputs.size(), kMaxCheckPaths);
  EXPECT_EQ(collected.inputs.front().path, dir.path("many/0.xlsx"));
}

TEST(CheckDriver, LinkLoopsEnd) {
  ScratchDir dir;
  fs::create_directory(dir.path("top"));
  write_file(dir.path("top/a.xlsx"), "x");
  // top/again points back to its own parent folder. A walk that followed links without remembering
  // visited folders would go round, or list a.xlsx again under top/again.
  fs::create_directory_symlink(dir.path("top"), dir.path("top/again"));
  const std::vector<std::string> args = {dir.path("top")};
  const CollectedPaths collected = collect_check_files(args);
  ASSERT_EQ(collected.inputs.size(), 1u);
  EXPECT_EQ(collected.inputs[0].path, dir.path("top/a.xlsx"));
}

TEST(CheckDriver, UnreadableFilesAndFoldersAreFailuresNeverSkipped) {
  ScratchDir dir;
  // A file that cannot be opened still gets its own heading in the report and counts in the
  // totals, and the exit code is 1.
  const ProcessResult missing = run_cli({"check", dir.path("none.xlsx")});
  EXPECT_EQ(missing.code, 1);
  EXPECT_TRUE(contains(missing.out, "== " + dir.path("none.xlsx") + "\n  can't open: ")) << missing.out;
  EXPECT_TRUE(contains(missing.out, "files: 1 (0 opened, 1 failed to open)\n")) << missing.out;

  // The text begins with the signature of a ZIP entry, so it looks like a package at first sight
  // and fails later than plain text would. The space after \x04 also ends the hex escape.
  write_file(dir.path("text.xlsx"), "PK\x03\x04 not a package");
  const ProcessResult junk = run_cli({"check", dir.path("text.xlsx"), "--json"});
  EXPECT_EQ(junk.code, 1);
  // With --json the failure must still be a complete document: the file has an entry with `opened`
  // false and its error as a string.
  auto doc = core::json::parse(junk.out);
  ASSERT_TRUE(doc.ok()) << junk.out;
  const core::json::JsonValue& file = doc->find("files")->items().at(0);
  EXPECT_FALSE(file.find("opened")->as_bool());
  EXPECT_TRUE(file.find("error")->is_string());

  if (::geteuid() != 0) {  // root reads any folder
    fs::create_directory(dir.path("locked"));
    // The file has to be written before the folder loses its permissions; afterwards it could not
    // be created.
    write_file(dir.path("locked/a.xlsx"), "x");
    ::chmod(dir.path("locked").c_str(), 0);
    // The permissions are given back right after collecting and before the ASSERT lines, which
    // leave the test at once on failure. Otherwise the scratch folder could not be emptied.
    const CollectedPaths collected = collect_check_files(std::vector<std::string>{dir.dir()});
    ::chmod(dir.path("locked").c_str(), 0700);
    // Two inputs are expected: the locked folder itself, carrying the error in place of its files,
    // and text.xlsx from above. "locked" sorts first, which is why index 0 is looked at.
    ASSERT_EQ(collected.inputs.size(), 2u);
    EXPECT_EQ(collected.inputs[0].path, dir.path("locked"));
    ASSERT_TRUE(collected.inputs[0].error.has_value());
    EXPECT_TRUE(collected.inputs[0].error->starts_with("can't list folder: ")) << *collected.inputs[0].error;
  }
}

TEST(CheckDriver, ARunThatCheckedNothingDoesNotPass) {
  ScratchDir dir;
  write_file(dir.path("notes.txt"), "x");
  // The folder holds just a text file, which a walk does not pick up. The totals are still printed
  // and the explanation goes to standard error, but the code is 1, so a mistyped folder in a
  // script cannot pass as a good run.
  const ProcessResult r = run_cli({"check", dir.dir()});
  EXPECT_EQ(r.code, 1);
  EXPECT_TRUE(contains(r.err, "yxo-sheets-cli: no workbook was found to check\n")) << r.err;
  EXPECT_TRUE(contains(r.out, "files: 0 (0 opened, 0 failed to open)\n")) << r.out;

  // A file named on the command line is checked whatever its extension.
  write_file(dir.path("table.csv"), "1,2\nx,3\n");
  const ProcessResult named = run_cli({"check", dir.path("table.csv")});
  EXPECT_EQ(named.code, 0) << named.out << named.err;
  EXPECT_TRUE(contains(named.out, "files: 1 (1 opened, 0 failed to open)\n")) << named.out;
}

// Workbooks made from a CSV with formulas by another program, which stores
// its own results as cached values; none when the program is missing.
std::optional<std::string> made_by(const std::string& program, const ScratchDir& dir) {
  std::optional<std::string> path = find_program(program);
  if (!path) return std::nullopt;
  // Another program must not hang the tests: it gets two minutes.
  std::vector<std::string> prefix;
  // With the timeout tool present the command becomes `timeout 120 <program> ...`. `prefix` must
  // take the program's path before `path` is replaced; without the tool the program runs directly
  // and `prefix` stays empty.
  if (const std::optional<std::string> timeout = find_program("timeout")) {
    prefix = {"120", *path};
    path = timeout;
  }
  const std::string csv = dir.path(program + ".csv");
  // Row 1 becomes 3, 4, 7, 14, "33", TRUE and 7. The last one is MAX(A1:D1)/2, that is 14/2, so it
  // does not depend on whether C1 holds 7 or the 9 that a later step writes there.
  write_file(csv, "3,4,=A1+B1,=SUM(A1:B1)*2,=REPT(A1,2),=A1<B1,=MAX(A1:D1)/2\n");
  const std::string out = dir.path(program + ".xlsx");
  // ssconvert takes the input and output paths as they are. The other branch converts into a
  // folder and names the result after the CSV, so the file is moved to `out` afterwards.
  if (program == "ssconvert") {
    std::vector<std::string> args = prefix;
    args.insert(args.end(), {csv, out});
    run_program(*path, args);
  } else {
    fs::create_directory(dir.path("lo"));
    std::vector<std::string> args = prefix;
    // The profile lies in the scratch folder, so the run neither needs nor changes the user's own
    // LibreOffice settings.
    args.insert(args.end(),
                {"--headless", "--norestore", "-env:UserInstallation=file://" + dir.path("profile"),
                 "--infilter=CSV:44,34,76,1,,1033,false,false,false,false,false,-1,true", "--convert-to",
                 "xlsx", "--outdir", dir.path("lo"), csv});
    run_program(*path, args);
    // The error code overload does not throw when there was no output to move.
    std::error_code ec;
    fs::rename(dir.path("lo/" + program + ".xlsx"), out, ec);
  }
  // The program's result is not consulted: the output file decides. A failed or timed-out
  // conversion looks the same to the caller as a missing program.
  if (!file_exists(out)) return std::nullopt;
  return out;
}

TEST(CheckDriver, WorkbooksOfOtherProgramsAgreeAndAWrongCachedValueIsNamed) {
  ScratchDir dir;
  bool any = false;
  for (const std::string program : {"ssconvert", "soffice"}) {
    const std::optional<std::string> book = made_by(program, dir);
    // A program that is not installed is passed over; the test is skipped at the end only when
    // neither gave a workbook.
    if (!book) continue;
    any = true;
    const ProcessResult good = run_cli({"check", *book});
    EXPECT_EQ(good.code, 0) << program << "\n" << good.out << good.err;
    EXPECT_TRUE(contains(good.out, " matched, 0 mismatched, 0 no oracle, 0 volatile\n")) << good.out;
    // Guards against an empty success: with no formulas in the book, "0 mismatched" would hold
    // without proving anything.
    EXPECT_FALSE(contains(good.out, "formulas 0:")) << good.out;
    EXPECT_TRUE(contains(good.out, "  round trip: all equal\n")) << good.out;

    // The producer's result of A1+B1 (7) changed to 9 in the file.
    Parts parts = package_parts(read_file(*book));
    bool changed = false;
    for (auto& [name, text] : parts) {
      if (name != "xl/worksheets/sheet1.xml") continue;
      // The first match is C1. G1 also caches 7 but comes later in the row, so it stays untouched
      // and the report has one mismatch.
      const std::size_t at = text.find("<v>7</v>");
      ASSERT_NE(at, std::string::npos) << text;
      // 8 is the length of the searched text, and the replacement is just as long.
      text.replace(at, 8, "<v>9</v>");
      changed = true;
    }
    // Without this, a package that names its sheet part differently would be zipped again
    // unchanged, and the failure below would be hard to explain.
    ASSERT_TRUE(changed);
    const std::string wrong = dir.path(program + "-wrong.xlsx");
    write_file(wrong, zip_of(parts));
    const ProcessResult bad = run_cli({"check", wrong});
    EXPECT_EQ(bad.code, 1) << bad.out;
    // "expected" is the value stored in the file and "got" the recalculated one. A1+B1 calls no
    // function, so the mismatch is filed under "(no function)".
    EXPECT_TRUE(contains(bad.out, "!C1  =A1+B1  expected 9  got 7  [(no function)]\n")) << bad.out;
    EXPECT_TRUE(contains(
        bad.out, "mismatch signatures (expected \u2192 YXO Sheets):\n         1  number \u2192 number\n"))
        << bad.out;
  }
  if (!any) GTEST_SKIP() << "neither Gnumeric nor LibreOffice is installed";
}

TEST(CheckDriver, SharedRealWorkbooksAgreeWithTheirCachedValues) {
  const ProcessResult r = run_cli({"check", fixture("issue446.xlsx"), fixture("shared_formula_reversed.xlsx"),
                                   fixture("non_monotonic_si.xlsx"), "--json"});
  EXPECT_EQ(r.code, 0) << r.out << r.err;
  auto doc = core::json::parse(r.out);
  ASSERT_TRUE(doc.ok()) << r.out;
  const core::json::JsonValue& totals = *doc->find("totals");
  EXPECT_EQ(totals.find("files")->as_number().u, 3u);
  // `checked` above 0 makes the next line meaningful, since 0 matched of 0 checked would satisfy
  // it too.
  EXPECT_GT(totals.find("checked")->as_number().u, 0u);
  EXPECT_EQ(totals.find("checked")->as_number().u, totals.find("matched")->as_number().u);
  EXPECT_EQ(totals.find("roundTripDiffering")->as_number().u, 0u);

  // A package protected by a password is reported, not skipped.
  const ProcessResult locked = run_cli({"check", fixture("pass_protected.xlsx")});
  EXPECT_EQ(locked.code, 1);
  EXPECT_TRUE(contains(locked.out, "is password-protected")) << locked.out;
}

// A workbook of one sheet whose A1 is the shared string "kept" and B1 the
// number 2, with its parts as given.
Parts small_book(const std::string& strings, const std::string& sheet_cells) {
  // `strings` is the whole string part, so a case can put a prolog or a DOCTYPE before its root
  // element, while `sheet_cells` is only the content of row 1.
  const std::string main = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
  const std::string rels = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
  const std::string pkg = "http://schemas.openxmlformats.org/package/2006/relationships";
  // The content types come first, and a later test relies on that when it damages `parts[0]`.
  return {
      {"[Content_Types].xml",
       "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
       "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
       "<Default Extension=\"xml\" ContentType=\"application/xml\"/></Types>"},
      {"_rels/.rels", "<Relationships xmlns=\"" + pkg + "\"><Relationship Id=\"rId1\" Type=\"" + rels +
                          "/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>"},
      {"xl/workbook.xml", "<workbook xmlns=\"" + main + "\" xmlns:r=\"" + rels +
                              "\"><sheets><sheet name=\"Data\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>"},
      {"xl/_rels/workbook.xml.rels",
       "<Relationships xmlns=\"" + pkg + "\"><Relationship Id=\"rId1\" Type=\"" + rels +
           "/worksheet\" Target=\"worksheets/sheet1.xml\"/><Relationship Id=\"rId2\" Type=\"" + rels +
           "/sharedStrings\" Target=\"sharedStrings.xml\"/></Relationships>"},
      {"xl/sharedStrings.xml", strings},
      {"xl/worksheets/sheet1.xml", "<worksheet xmlns=\"" + main + "\"><sheetData><row r=\"1\">" + sheet_cells +
                                       "</row></sheetData></worksheet>"},
  };
}

// Content dropped on reading fails the check, whatever dropped it: shared
// strings refused for a document type declaration, a cell whose shared
// string is missing, a number that cannot be read. The same workbook without
// the fault passes.
TEST(CheckDriver, AWorkbookThatLostContentOnReadingFails) {
  const std::string sst_head = "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">";
  const std::string good_strings = sst_head + "<si><t>kept</t></si></sst>";
  const std::string good_cells = "<c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\"><v>2</v></c>";
  struct Case {
    const char* name;
    std::string strings;
    std::string cells;
    const char* loss;  // empty: the check passes
  };
  // The first case proves that the base workbook passes, so a failure in the others comes from the
  // one thing changed. Index 5 points past a table with a single string, and "two" is no number
  // though its cell is numeric by default.
  const Case cases[] = {
      {"clean", good_strings, good_cells, ""},
      {"doctype", "<?xml version=\"1.0\"?><!DOCTYPE sst [<!ENTITY e \"x\">]>" + good_strings, good_cells,
       "shared strings are damaged (a document type declaration (DOCTYPE) is not allowed"},
      {"missing string", good_strings, "<c r=\"A1\" t=\"s\"><v>5</v></c><c r=\"B1\"><v>2</v></c>",
       "some cells refer to missing shared strings"},
      {"bad number", good_strings, "<c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\"><v>two</v></c>",
       "some numeric cells could not be read"},
  };
  ScratchDir dir;
  for (const Case& c : cases) {
    const std::string book = dir.path(std::string(c.name) + ".xlsx");
    write_file(book, zip_of(small_book(c.strings, c.cells)));
    const ProcessResult r = run_cli({"check", book});
    // An empty `loss` marks the case that must pass. The other texts are only the beginning of the
    // reported line, which is why the DOCTYPE one stops inside its parenthesis.
    if (*c.loss == 0) {
      EXPECT_EQ(r.code, 0) << c.name << "\n" << r.out << r.err;
      EXPECT_FALSE(contains(r.out, "lost on reading")) << c.name << "\n" << r.out;
      continue;
    }
    EXPECT_EQ(r.code, 1) << c.name << "\n" << r.out << r.err;
    EXPECT_TRUE(contains(r.out, "  lost on reading: " + std::string(c.loss))) << c.name << "\n" << r.out;
  }
}

// Content the open left out, which a save would not write back, fails the
// check as well: a data validation on deleted cells beside one the sheet
// keeps, a macro sheet whose part is missing. The same book without them
// passes.
TEST(CheckDriver, ContentASaveWouldNotKeepFails) {
  const std::string strings =
      "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><si><t>kept</t></si></sst>";
  const std::string cells = "<c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\"><v>2</v></c>";
  // `parts` is taken by value, so `clean` stays as it is and serves as the base of each variant. A
  // name that matches no part leaves the copy unchanged.
  const auto with_part = [](Parts parts, const std::string& name, const std::function<std::string(std::string)>& edit) {
    for (auto& [part, text] : parts)
      if (part == name) text = edit(text);
    return parts;
  };
  // Replaces the first occurrence only. When `what` is absent the text comes back as it was, and
  // the case that needed the edit then fails on its exit code.
  const auto replaced = [](std::string text, const std::string& what, const std::string& by) {
    const std::size_t at = text.find(what);
    if (at != std::string::npos) text.replace(at, what.size(), by);
    return text;
  };
  const Parts clean = small_book(strings, cells);
  // The validation on #REF! has no cells left to apply to, while the one on B1 is ordinary. The
  // sheet therefore still has validations after opening, and the loss shows only if the skipped
  // one is reported by itself.
  const Parts validations = with_part(clean, "xl/worksheets/sheet1.xml", [&](std::string text) {
    return replaced(text, "</sheetData>",
                    "</sheetData><dataValidations count=\"2\"><dataValidation type=\"whole\" sqref=\"#REF!\">"
                    "<formula1>1</formula1></dataValidation><dataValidation type=\"whole\" sqref=\"B1\">"
                    "<formula1>1</formula1></dataValidation></dataValidations>");
  });
  // Two edits belong together: the workbook lists Macro1 under rId3, and the relationships below
  // give rId3 its type and target. No part is added at that target, so the sheet is known by name
  // and kind but has no content.
  Parts macro = with_part(clean, "xl/workbook.xml", [&](std::string text) {
    return replaced(text, "</sheets>", "<sheet name=\"Macro1\" sheetId=\"2\" r:id=\"rId3\"/></sheets>");
  });
  macro = with_part(macro, "xl/_rels/workbook.xml.rels", [&](std::string text) {
    return replaced(text, "</Relationships>",
                    "<Relationship Id=\"rId3\" Type=\"http://schemas.microsoft.com/office/2006/relationships/"
                    "xlMacrosheet\" Target=\"macrosheets/sheet1.xml\"/></Relationships>");
  });
  struct Case {
    const char* name;
    // Points at the local packages above, which live until the test ends.
    const Parts* parts;
    const char* loss;  // empty: the check passes
  };
  const Case cases[] = {
      {"clean.xlsm", &clean, ""},
      {"validation.xlsx", &validations, "sheet \"Data\": a data validation on \"#REF!\" was skipped"},
      {"macro.xlsm", &macro, "sheet \"Macro1\" is a xlMacrosheet and was skipped"},
  };
  ScratchDir dir;
  for (const Case& c : cases) {
    const std::string book = dir.path(c.name);
    write_file(book, zip_of(*c.parts));
    const ProcessResult r = run_cli({"check", book});
    // The clean package is saved under .xlsm, so the macro case differs from it by its extra sheet
    // and not by its extension.
    if (*c.loss == 0) {
      EXPECT_EQ(r.code, 0) << c.name << "\n" << r.out << r.err;
      EXPECT_FALSE(contains(r.out, "not kept on saving")) << c.name << "\n" << r.out;
      continue;
    }
    EXPECT_EQ(r.code, 1) << c.name << "\n" << r.out << r.err;
    EXPECT_TRUE(contains(r.out, "  lost on reading: " + std::string(c.loss))) << c.name << "\n" << r.out;
  }
}

// What reading dropped fails the check in every format, not only in OOXML
// packages: cells of a legacy workbook outside its grid, a value of an
// OpenDocument file with nothing left to show, a text of a CSV file cut to
// fit in a cell. The same files without the fault pass.
TEST(CheckDriver, ContentLostOnReadingFailsInEveryFormat) {
  namespace xls = io::xls::testing;
  const auto xls_book = [](const xls::Bytes& cells) {
    const xls::Bytes file = xls::container(xls::workbook_stream({}, {{"Data", cells}}));
    return std::string(file.begin(), file.end());
  };
  xls::Bytes outside;
  // Column index 300 is past the 256 columns of a legacy sheet. Rows 0 to 5 give six such cells,
  // the number the expected message names.
  for (std::uint16_t r = 0; r < 6; ++r) outside = xls::cat({outside, xls::number(r, 300, r)});
  // `cell` is placed in a row of its own, in a table named Data.
  const auto ods_book = [](std::string_view cell) {
    using namespace io::ods::test_util;
    return ods_package(content_doc(table("Data", "<table:table-row>" + std::string(cell) + "</table:table-row>")));
  };
  struct Case {
    std::string name;
    std::string bytes;
    std::string loss;  // empty: the check passes
  };
  // outside.xls also holds one good cell, so the workbook opens with content and still has to
  // fail. lost.ods declares a float but gives neither a value nor a text to fall back on. In
  // cut.csv the second field has 40,000 characters, more than the 32,767 a cell can hold.
  const Case cases[] = {
      {"clean.xls", xls_book(xls::cat({xls::number(0, 0, 1), xls::number(0, 1, 2)})), ""},
      {"outside.xls", xls_book(xls::cat({xls::number(0, 0, 1), outside})), "6 cells outside the grid were skipped."},
      {"clean.ods", ods_book(R"(<table:table-cell office:value-type="float" office:value="2"/>)"), ""},
      {"lost.ods", ods_book(R"(<table:table-cell office:value-type="float"/>)"),
       "Some ODS cells held values that could not be read"},
      {"clean.csv", "a,b\n1,2\n", ""},
      {"cut.csv", "a," + std::string(40'000, 'x') + "\n", "texts longer than 32,767 characters were cut"},
  };
  ScratchDir dir;
  for (const Case& c : cases) {
    const std::string book = dir.path(c.name);
    write_file(book, c.bytes);
    const ProcessResult r = run_cli({"check", book});
    // The passing cases look for "lost on reading" as well as the exit code, so a loss that is
    // printed without failing the check is caught too.
    if (c.loss.empty()) {
      EXPECT_EQ(r.code, 0) << c.name << "\n" << r.out << r.err;
      EXPECT_FALSE(contains(r.out, "lost on reading")) << c.name << "\n" << r.out;
      continue;
    }
    EXPECT_EQ(r.code, 1) << c.name << "\n" << r.out << r.err;
    EXPECT_TRUE(contains(r.out, "  lost on reading: " + c.loss)) << c.name << "\n" << r.out;
  }
}

// Every warning of a reader that content was skipped, dropped or kept only
// as a value fails the check and is named in the report: legacy workbooks
// that lost their pictures, chart, defined names or a formula; a legacy
// workbook whose records were cut; an OpenDocument file whose formula,
// note, chart and conditional format were left out; a package whose
// content types were skipped as invalid.
TEST(CheckDriver, EveryReaderLossFailsTheCheckAndIsNamed) {
  namespace xls = io::xls::testing;
  ScratchDir dir;
  struct Case {
    std::string path;
    std::vector<std::string> losses;
  };
  // The fixtures lose different things and share one rule: the text the reader gives for the loss
  // must appear in the report, not merely an exit code of 1.
  std::vector<Case> cases = {
      {fixture("picture.xls"), {"Pictures, charts and shapes in .xls files are not imported yet."}},
      {fixture("xls_cross_sheet_chart.xls"), {"Pictures, charts and shapes in .xls files are not imported yet."}},
      {fixture("optional_records.xls"),
       {"Some defined names use references to other workbooks (external links) and were skipped."}},
      {fixture("issue_646_unsupported_formula_function.xls"),
       {"Some formulas use macro sheet commands; their saved results were kept as values."}},
  };
  // Six numbers whose records end before their value.
  xls::Bytes cut;
  // Each body is four 16-bit words, 8 bytes together. After the cell's position there is no room
  // left for a number of 8 bytes, so the reader has to skip the cell without reading on into the
  // next record.
  for (std::uint16_t r = 0; r < 6; ++r) cut = xls::cat({cut, xls::rec(0x0203, xls::B().u16(r).u16(0).u16(0).u16(1))});
  const xls::Bytes cut_file = xls::container(xls::workbook_stream({}, {{"Data", cut}}));
  cases.push_back({dir.path("cut.xls"), {"Some .xls cells were stored in records shorter than their contents and were skipped."}});
  write_file(cases.back().path, std::string(cut_file.begin(), cut_file.end()));
  {
    using namespace io::ods::test_util;
    // The prefix is declared on the frame itself, so the fragment is valid whatever namespaces the
    // document's root declares.
    const std::string draw = "xmlns:draw=\"urn:oasis:names:tc:opendocument:xmlns:drawing:1.0\"";
    const std::string row =
        R"(<table:table-row><table:table-cell office:value-type="float" office:value="1"/>)"
        R"(<table:table-cell table:formula="of:=[.A1]*2" office:value-type="float" office:value="2">)"
        R"(<text:p>2</text:p><office:annotation><text:p>A note</text:p></office:annotation></table:table-cell>)"
        "</table:table-row>";
    const std::string shapes = "<table:shapes><draw:frame " + draw + "><draw:object/></draw:frame></table:shapes>";
    const std::string formats =
        R"(<calcext:conditional-formats><calcext:conditional-format calcext:target-range-address="Data.A1">)"
        R"(<calcext:condition calcext:apply-style-name="Bad" calcext:value="&gt;0"/></calcext:conditional-format>)"
        "</calcext:conditional-formats>";
    // One file holds four kinds of loss, and each must have its own line. A report that stopped at
    // the first one would fail here.
    cases.push_back({dir.path("small.ods"),
                     {"ODS formulas were kept as values (their saved results); they will not recalculate.",
                      "Cell comments in ODS files are not imported yet.",
                      "Charts, pictures and shapes in ODS files are not imported yet.",
                      "Conditional formatting in ODS files is not imported yet."}});
    write_file(cases.back().path, ods_package(content_doc(table("Data", shapes + row + formats))));
  }
  {
    Parts parts = small_book("<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><si><t>kept</t></si></sst>",
                             "<c r=\"A1\" t=\"s\"><v>0</v></c>");
    // The XML breaks off inside a tag. The book still opens, since the message speaks of a skipped
    // part, and the exit code is what keeps this from passing as a complete read. The index works
    // because small_book puts the content types first.
    parts[0].second = "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"><Default";
    cases.push_back({dir.path("types.xlsx"), {"skipped [Content_Types].xml: the file contains invalid XML"}});
    write_file(cases.back().path, zip_of(parts));
  }
  // Losses beyond the listed ones are allowed; the loop looks for the expected lines and does not
  // count the others.
  for (const Case& c : cases) {
    const ProcessResult r = run_cli({"check", c.path});
    EXPECT_EQ(r.code, 1) << c.path << "\n" << r.out << r.err;
    for (const std::string& loss : c.losses)
      EXPECT_TRUE(contains(r.out, "  lost on reading: " + loss)) << c.path << "\n" << r.out;
  }
}

// The same for a workbook LibreOffice saves as OpenDocument from one with
// a formula, a note and a conditional format.
TEST(CheckDriver, AnOpenDocumentFileOfLibreOfficeThatLostContentFails) {
  const std::optional<std::string> soffice = find_program("soffice");
  if (!soffice) GTEST_SKIP() << "LibreOffice is not installed";
  ScratchDir dir;
  // A flat OpenDocument file needs no ZIP container, so the source can be written as one text. B1
  // has the value 3, the note, and a style whose map supplies the condition; C1 adds A1 and B1 to
  // 4. These give the three losses expected below.
  write_file(dir.path("small.fods"),
             R"(<?xml version="1.0" encoding="UTF-8"?>)"
             R"(<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" )"
             R"(xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" )"
             R"(xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" )"
             R"(xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" office:version="1.3" )"
             R"(office:mimetype="application/vnd.oasis.opendocument.spreadsheet"><office:automatic-styles>)"
             R"(<style:style style:name="ce1" style:family="table-cell" style:parent-style-name="Default">)"
             R"(<style:map style:condition="cell-content()&gt;2" style:apply-style-name="Accent" )"
             R"(style:base-cell-address="Sheet1.B1"/></style:style></office:automatic-styles>)"
             R"(<office:body><office:spreadsheet><table:table table:name="Sheet1"><table:table-row>)"
             R"(<table:table-cell office:value-type="float" office:value="1"><text:p>1</text:p></table:table-cell>)"
             R"(<table:table-cell table:style-name="ce1" office:value-type="float" office:value="3"><text:p>3</text:p>)"
             R"(<office:annotation><text:p>A note</text:p></office:annotation></table:table-cell>)"
             R"(<table:table-cell table:formula="of:=[.A1]+[.B1]" office:value-type="float" office:value="4">)"
             R"(<text:p>4</text:p></table:table-cell></table:table-row></table:table>)"
             R"(</office:spreadsheet></office:body></office:document>)");
  // A profile in the scratch folder keeps the run apart from the user's own settings and from an
  // instance that is already open.
  run_program(*soffice, {"-env:UserInstallation=file://" + dir.path("profile"), "--headless", "--convert-to", "ods",
                         "--outdir", dir.dir(), dir.path("small.fods")});
  const std::string ods = dir.path("small.ods");
  // A conversion that gave no file says nothing about the check, so the test is skipped and not
  // failed.
  if (!file_exists(ods)) GTEST_SKIP() << "LibreOffice did not convert the workbook";
  const ProcessResult r = run_cli({"check", ods});
  EXPECT_EQ(r.code, 1) << r.out << r.err;
  for (const char* loss : {"ODS formulas were kept as values (their saved results); they will not recalculate.",
                           "Cell comments in ODS files are not imported yet.",
                           "Conditional formatting in ODS files is not imported yet."})
    EXPECT_TRUE(contains(r.out, std::string("  lost on reading: ") + loss)) << r.out;
}

TEST(CheckDriver, AReaderThatGoesAwayEndsOutputSilently) {
  // Runs the CLI with its standard output closed, as when the program it is piped into has ended
  // early.
  RunOptions closed;
  closed.close_stdout = true;
  for (const bool json : {false, true}) {
    std::vector<std::string> good = {"check", fixture("issue446.xlsx")};
    // The second list adds a file that does not exist, so its verdict is 1 for a reason that has
    // nothing to do with the output.
    std::vector<std::string> bad = {"check", fixture("issue446.xlsx"), "no-such-file.xlsx"};
    if (json) {
      good.push_back("--json");
      bad.push_back("--json");
    }
    const ProcessResult ok = run_cli(good, closed);
    // Failing to write must not change the verdict: the good workbook still gives 0, with no
    // complaint on standard error. A process killed by the broken pipe would show another code.
    // Text and JSON are both run, so neither form of output can break this alone.
    EXPECT_EQ(ok.code, 0) << ok.err;
    EXPECT_TRUE(ok.err.empty()) << ok.err;
    // The bad run must still give 1, so a script that stops reading early does not take a failed
    // check for a good one.
    EXPECT_EQ(run_cli(bad, closed).code, 1);
  }
}

}  // namespace
}  // namespace check_driver_test
}  // namespace tabloom::cli::test
