// info, cat and convert on workbook files, run as a program: a round trip
// run -> info -> cat -> convert -> cat, the sheet choice by name or index,
// the summary's sheet, visibility and name lines, the output-format check
// before reading, and the commands and functions listings.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "cli_output.h"
#include "cli_args.h"
#include "cli_process.h"
#include "core/json.h"
#include "engine/document.h"
#include "engine/engine.h"
#include "engine/executor.h"
#include "model/names.h"
#include "model/sheet.h"
#include "model/workbook.h"

namespace tabloom::cli::test {
namespace cli_files_test {
namespace {

using core::json::JsonValue;

// getline drops the newline and yields nothing after a final one, so "a\n\nb\n" gives "a", "" and
// "b", and empty text gives no lines. The listing tests compare the size of this vector with twice
// the number of entries, which holds only because a closing newline adds no element.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Import notices are the only thing a read-only subcommand writes to standard error.
void expect_only_warnings(const std::string& err) {
  // Empty text passes, as the loop then has nothing to look at: warnings are allowed here, not
  // required.
  for (const std::string& line : lines_of(err)) EXPECT_TRUE(line.starts_with("Warning: ")) << line;
}

// googletest builds a new fixture object for each TEST_F, so every test gets its own scratch
// directory and its own freshly saved book, and none can see files another one wrote.
class CliFiles : public ::testing::Test {
 protected:
  ScratchDir dir;
  // Must stay below `dir`: members are initialized in the order they are declared, and this
  // initializer calls a method of `dir`.
  std::string book = dir.path("book.json");

  void SetUp() override {
    // The book is made by the program itself, so a broken `run` fails every test of this fixture
    // here. Three rows of four values go in from A1. The formulas give D2 = 2*1.5 = 3 and D3 =
    // 10*3.25 = 32.5, and the comma inside "Notebook, A5" is what makes the CSV case need quotes.
    const ProcessResult made = run_cli(
        {"run", "--quiet", "--out", book, "--cmd",
         R"j(range.setValues {"range":"A1","values":[["Item","Qty","Price","Total"],["Pen",2,1.5,"=B2*C2"],["Notebook, A5",10,3.25,"=B3*C3"]]})j"});
    // A fatal failure in SetUp keeps googletest from running the test body, so no test goes on
    // without its book.
    ASSERT_EQ(made.code, 0) << made.err;
  }
};

TEST_F(CliFiles, RoundTripThroughInfoCatAndConvert) {
  const ProcessResult info = run_cli({"info", book});
  EXPECT_EQ(info.code, 0);
  // The 12 cells are 3 rows of 4, the header row and the two formula cells included. The first
  // line is the bare file name although the full path was passed.
  EXPECT_EQ(info.out, "book.json\nformat: JSON workbook\n* Sheet1: used A1:D3, 12 cells\n");
  expect_only_warnings(info.err);

  const ProcessResult info_json = run_cli({"info", book, "--json"});
  EXPECT_EQ(info_json.code, 0);
  // Checked on the raw text, because the parsed value would not show whether the output ends in
  // exactly one closing brace and a newline.
  ASSERT_TRUE(info_json.out.ends_with("}\n"));
  core::Result<JsonValue> summary = core::json::parse(info_json.out);
  ASSERT_TRUE(summary.ok()) << summary.error();
  ASSERT_TRUE(summary.value().is_object());
  std::vector<std::string> keys;
  for (const auto& member : summary.value().members()) keys.push_back(member.first);
  // The comparison is by byte, so a key starting with a capital would have to come before the
  // lower-case ones.
  EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end()));
  EXPECT_EQ(summary.value().find("sheets")->items().size(), 1u);
  // Searched in the raw text, since parsing loses the layout: the two-space indent, and the comma
  // that shows another member follows.
  EXPECT_NE(info_json.out.find("\n  \"activeSheet\": 0,\n"), std::string::npos);

  // Each column is as wide as its widest entry, with two spaces between columns. "Notebook, A5"
  // has 12 characters, so the second column starts at offset 14. Numbers are set to the right
  // within their column, and "Qty" makes that one 3 wide, so the 2 of the Pen row stands at offset
  // 16.
  const std::string table =
      "Item          Qty  Price  Total\n"
      "Pen             2    1.5      3\n"
      "Notebook, A5   10   3.25   32.5\n";
  struct Case {
    std::vector<std::string> args;
    std::string out;
  };
  // The rows cover the plain table, CSV quoting, formulas, the `--range=` spelling with a sheet
  // name in it, and a cell outside the used range. With --formulas a constant such as 1.5 still
  // shows as its value and the columns are set to the left. The empty cell F9 prints one blank
  // line, not nothing.
  const std::vector<Case> cases = {
      {{"cat", book}, table},
      {{"cat", book, "--csv"}, "Item,Qty,Price,Total\nPen,2,1.5,3\n\"Notebook, A5\",10,3.25,32.5\n"},
      {{"cat", book, "--range", "C2:D3", "--formulas"}, "1.5   =B2*C2\n3.25  =B3*C3\n"},
      {{"cat", book, "--range=Sheet1!A3:B3"}, "Notebook, A5  10\n"},
      {{"cat", book, "--range", "F9"}, "\n"},
  };
  for (const Case& c : cases) {
    // Adds the arguments to every failure reported in this pass, as the expectations below are the
    // same lines for all cases.
    SCOPED_TRACE(testing::PrintToString(c.args));
    const ProcessResult r = run_cli(c.args);
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, c.out);
    expect_only_warnings(r.err);
  }

  // The second name shows that the extension is recognized in capitals too.
  for (const std::string name : {"copy.json", "COPY2.JSON"}) {
    SCOPED_TRACE(name);
    const std::string out = dir.path(name);
    const ProcessResult converted = run_cli({"convert", book, out});
    EXPECT_EQ(converted.code, 0) << converted.err;
    EXPECT_EQ(converted.out, "");
    // Fatal, because the size of this file is read a few lines further down.
    ASSERT_TRUE(file_exists(out));
    const std::vector<std::string> err = lines_of(converted.err);
    // Guards back(), which is undefined on an empty vector. Only the last line is compared, so
    // warnings may come before the "wrote" line, and the byte count is taken from the file itself.
    ASSERT_FALSE(err.empty());
    EXPECT_EQ(err.back(), "wrote " + out + " (" + std::to_string(read_file(out).size()) + " bytes)");
    const ProcessResult again = run_cli({"cat", out});
    EXPECT_EQ(again.code, 0) << again.err;
    // The same table as for the source book, so values, formula results and number display have
    // all come through the conversion.
    EXPECT_EQ(again.out, table);
  }
}

TEST_F(CliFiles, OutputFormatIsCheckedBeforeTheInputIsRead) {
  // This file is never created, so the complaint that comes out tells which check ran first: one
  // about the output name, or one about the missing input.
  const std::string missing = dir.path("missing.json");
  struct Case {
    std::string out;
    std::string err;
  };
  // A known extension lets the program go on to the input, which then fails as missing. Only
  // "noext" is stopped earlier, with the list of formats. "out.XLSX" and "out.Tsv" show that the
  // extension check ignores case.
  const std::vector<Case> cases = {
      {dir.path("out.pdf"), missing + ": No such file or directory"},
      {dir.path("noext"), dir.path("noext") + ": unknown output format (use " + output_formats_text() + ")"},
      {dir.path("out.XLSX"), missing + ": No such file or directory"},
      {dir.path("out.Tsv"), missing + ": No such file or directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.out);
    const ProcessResult r = run_cli({"convert", missing, c.out});
    EXPECT_EQ(r.code, 1);
    // The whole of standard error is compared, so a second message next to the expected one fails
    // too.
    EXPECT_EQ(r.err, "yxo-sheets-cli: " + c.err + "\n");
    EXPECT_FALSE(file_exists(c.out));
  }
  // PDF is written by the print export: the active sheet's pages.
  const ProcessResult pdf = run_cli({"convert", book, dir.path("out.pdf")});
  EXPECT_EQ(pdf.code, 0) << pdf.err;
  // Taking the first 8 bytes from position 0 cannot throw, even on an empty file; a file that is
  // too short just compares unequal.
  EXPECT_EQ(read_file(dir.path("out.pdf")).substr(0, 8), "%PDF-1.7");
  // Matched only up to the parenthesis, so the byte count and anything after it may change freely.
  EXPECT_NE(pdf.err.find("wrote " + dir.path("out.pdf") + " ("), std::string::npos) << pdf.err;
  // An import-only format passes the extension check and is refused by the engine.
  const ProcessResult xls = run_cli({"convert", book, dir.path("out.xls")});
  // Only the refusal is fixed here, not its wording: exit code 1, nothing on standard output and
  // no file left behind.
  EXPECT_EQ(xls.code, 1);
  EXPECT_EQ(xls.out, "");
  EXPECT_FALSE(file_exists(dir.path("out.xls")));
}

TEST_F(CliFiles, PicturesAndOtherBinaryFilesAreRefusedByWhatTheyLookLike) {
  struct Case {
    std::string name;
    std::string bytes;
    std::string kind;
  };
  // The lengths are given because the literals hold NUL bytes, and a string built from the pointer
  // alone would stop at the first one. They must follow any change to the text: 8 + 4 + 4 = 16
  // bytes for the PNG start, 4 + 2 + 4 + 1 = 11 for the JPEG one. The padding makes the files
  // longer than a bare signature. The last row has neither a NUL nor a known start, and gets the
  // general wording.
  const std::vector<Case> cases = {
      {"photo.png", std::string("\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16) + std::string(64, '\0'), "a PNG image"},
      {"photo.jpg", std::string("\xFF\xD8\xFF\xE0\0\x10JFIF\0", 11) + std::string(64, '\x01'), "a JPEG image"},
      // The extension of a workbook does not make a picture one.
      {"photo.csv", std::string("\xFF\xD8\xFF\xE0\0\x10JFIF\0", 11) + std::string(64, '\x01'), "a JPEG image"},
      {"photo.xlsx", std::string("\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16) + std::string(64, '\0'), "a PNG image"},
      {"blob.bin", std::string(100, '\x02'), "binary data"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir.path(c.name);
    write_file(path, c.bytes);
    // Only the path and the kind vary, so photo.jpg and photo.csv, which hold the same bytes, must
    // be described alike.
    const std::string expected =
        "yxo-sheets-cli: We can't open '" + path + "': it looks like " + c.kind + ", not a workbook.\n";
    // All three subcommands must refuse with the same text. The output name given to convert has a
    // valid extension, so the refusal can only be about the input.
    for (const std::vector<std::string>& args : {std::vector<std::string>{"info", path},
                                                 std::vector<std::string>{"cat", path},
                                                 std::vector<std::string>{"convert", path, dir.path("out.csv")}}) {
      const ProcessResult r = run_cli(args);
      EXPECT_EQ(r.code, 1) << args.front();
      EXPECT_EQ(r.out, "") << args.front();
      EXPECT_EQ(r.err, expected) << args.front();
    }
  }
  // One check after the loops is enough: nothing removes out.csv, so a file written in any of the
  // passes would still be here.
  EXPECT_FALSE(file_exists(dir.path("out.csv")));
  // Text with a NUL byte past the first 4 KiB is no delimited text either.
  const std::string nul = dir.path("nul.csv");
  // The NUL stands at offset 5000, beyond the first 4096 bytes, so looking only at the start of
  // the file would miss it. It is added as a counted string because a plain "\0" literal would add
  // nothing.
  write_file(nul, std::string(5000, 'a') + std::string(1, '\0') + "b\n");
  const ProcessResult r = run_cli({"cat", nul});
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("it holds NUL bytes, so it is not delimited text"), std::string::npos) << r.err;
}

// A workbook of three sheets (the second active, the third hidden) and a
// defined name, saved through the engine.
std::string save_three_sheet_book(const ScratchDir& dir) {
  engine::Engine engine;
  engine.new_workbook();
  // The edits are made on a duplicate, which is put back as a whole through make_workbook_ref once
  // it is complete; the document's own workbook is not changed in place.
  model::Workbook w = engine.active_document()->workbook->duplicate();
  w.sheet_mut(0)->name = "Data";
  w.sheet_mut(0)->set_cell(0, 0, model::Cell::from_value(core::Value::number(1)));
  // A sheet named by digits separates choice by name from choice by position: `2023` can only be
  // the name, as its position is 1.
  model::Sheet year("2023");
  year.set_cell(0, 0, model::Cell::from_value(core::Value::text("year")));
  year.set_cell(0, 1, model::Cell::from_value(core::Value::number(2023)));
  // The order of the pushes fixes the positions the tests use: Data 0, 2023 1, Notes 2. `year` has
  // been moved from and must not be read after this.
  w.push_sheet(std::move(year));
  model::Sheet notes("Notes");
  notes.visibility = model::Visibility::Hidden;
  w.push_sheet(std::move(notes));
  // A 0-based position, so the sheet "2023" is what commands show when no --sheet is given.
  w.active_sheet = 1;
  model::DefinedName rate;
  rate.name = "Rate";
  // Stored without an equals sign; info prints one in front of it, as "Rate =Data!$A$1".
  rate.formula = "Data!$A$1";
  w.names.push_back(rate);
  engine.active_document_mut()->workbook = engine::make_workbook_ref(std::move(w));
  const std::string path = dir.path("three.json");
  JsonValue params = JsonValue::object();
  params.set("path", path);
  core::Result<JsonValue> saved = engine::execute(engine, "file.save", std::move(params));
  // EXPECT and not ASSERT, because ASSERT returns without a value and would not compile in a
  // function that returns a string. The path is therefore returned even if saving failed, and the
  // caller then fails on reading it.
  EXPECT_TRUE(saved.ok()) << saved.error();
  return path;
}

TEST_F(CliFiles, InfoMarksTheActiveSheetAndListsNames) {
  const std::string three = save_three_sheet_book(dir);
  const ProcessResult r = run_cli({"info", three});
  EXPECT_EQ(r.code, 0) << r.err;
  // The star takes the first of the two indent columns, so sheet names stay aligned. A state other
  // than visible follows the name in parentheses, and a sheet without cells reads "(empty)" where
  // the range would be.
  EXPECT_EQ(r.out,
            "three.json\n"
            "format: JSON workbook\n"
            "  Data: used A1, 1 cells\n"
            "* 2023: used A1:B1, 2 cells\n"
            "  Notes (Hidden): used (empty), 0 cells\n"
            "names:\n"
            "  Rate =Data!$A$1\n");
}

TEST_F(CliFiles, SheetsAreChosenByNameOrIndex) {
  const std::string three = save_three_sheet_book(dir);
  // `code` decides what `out` means: with 0 it is compared with standard output, otherwise with
  // standard error.
  struct Case {
    std::vector<std::string> args;
    int code;
    std::string out;  // or the error line
  };
  // Trace of the choice: "2023" matches a name and prints the second sheet, "0" matches none and
  // becomes position 0, which is Data. "data" finds Data in any case, and "+0" is read as 0. "3"
  // is one past the last position, and the 20-digit number is larger than 64 bits can hold, so it
  // must be refused like an unknown name and not wrap round to some valid position.
  const std::vector<Case> cases = {
      // A sheet's name first; digits that name no sheet are its 0-based position.
      {{"cat", three, "--sheet", "Data", "--csv"}, 0, "1\n"},
      {{"cat", three, "--sheet", "2023", "--csv"}, 0, "year,2023\n"},
      {{"cat", three, "--csv"}, 0, "year,2023\n"},
      {{"cat", three, "--sheet", "0", "--csv"}, 0, "1\n"},
      {{"cat", three, "--sheet", "data", "--csv"}, 0, "1\n"},
      {{"cat", three, "--sheet", "1", "--range", "A1", "--csv"}, 0, "year\n"},
      {{"run", "--in", three, "--sheet", "0", "--print", "A1", "--csv"}, 0, "1\n"},
      {{"run", "--in", three, "--sheet", "0", "--cmd", R"(cell.set {"cell":"B1","input":"=A1*2"})", "--quiet",
        "--print", "A1:B1", "--csv"},
       0, "1,2\n"},
      {{"eval", "--in", three, "=A1", "--sheet", "0"}, 0, "1\n"},
      {{"eval", "--in", three, "=A1", "--sheet", "+0"}, 0, "1\n"},
      {{"eval", "--in", three, "=A1", "--sheet", "2023"}, 0, "year\n"},
      {{"eval", "--in", three, "=A1", "--sheet", "data"}, 0, "1\n"},
      // A sheet that is not there is refused, naming those that are.
      {{"eval", "--in", three, "=A1", "--sheet", "99999999999999999999"}, 1,
       "yxo-sheets-cli: no sheet named `99999999999999999999` (the sheets: Data, 2023, Notes; or 0 to 2 by position)\n"},
      {{"cat", three, "--sheet", "Nope"}, 1,
       "yxo-sheets-cli: no sheet named `Nope` (the sheets: Data, 2023, Notes; or 0 to 2 by position)\n"},
      {{"cat", three, "--sheet", "3"}, 1,
       "yxo-sheets-cli: no sheet named `3` (the sheets: Data, 2023, Notes; or 0 to 2 by position)\n"},
      {{"run", "--in", three, "--sheet", "Nope", "--print", "A1"}, 1,
       "yxo-sheets-cli: no sheet named `Nope` (the sheets: Data, 2023, Notes; or 0 to 2 by position)\n"},
      {{"convert", three, "x.csv", "--sheet", "Nope"}, 1,
       "yxo-sheets-cli: no sheet named `Nope` (the sheets: Data, 2023, Notes; or 0 to 2 by position)\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    const ProcessResult r = run_cli(c.args);
    EXPECT_EQ(r.code, c.code);
    if (c.code == 0) {
      // Standard error is only shown on a mismatch here, so a successful command may warn; a
      // refused one must match its error text exactly.
      EXPECT_EQ(r.out, c.out) << r.err;
    } else {
      EXPECT_EQ(r.err, c.out);
    }
  }
  // convert makes the chosen sheet active in what it writes: digits that
  // name no sheet are an index.
  const std::string first = dir.path("first.json");
  const std::string second = dir.path("second.json");
  // Each step reads the file the step before wrote, so a failed conversion ends the test. The cat
  // calls give no --sheet and so show whichever sheet was saved as active: Data, then 2023, then
  // Data again.
  ASSERT_EQ(run_cli({"convert", three, first, "--sheet", "0"}).code, 0);
  EXPECT_EQ(run_cli({"cat", first, "--csv"}).out, "1\n");
  ASSERT_EQ(run_cli({"convert", first, second, "--sheet", "1"}).code, 0);
  EXPECT_EQ(run_cli({"cat", second, "--csv"}).out, "year,2023\n");
  ASSERT_EQ(run_cli({"convert", second, first, "--sheet", "DATA"}).code, 0);
  EXPECT_EQ(run_cli({"cat", first, "--csv"}).out, "1\n");
}

TEST(CliListings, CommandsListEveryRegisteredCommand) {
  // The JSON listing is read first and serves as the measure for the text listing below, which
  // must show the same commands in the same order.
  const ProcessResult json = run_cli({"commands", "--json"});
  ASSERT_EQ(json.code, 0);
  EXPECT_EQ(json.err, "");
  core::Result<JsonValue> list = core::json::parse(json.out);
  ASSERT_TRUE(list.ok() && list.value().is_array()) << json.out;
  // Collects the length of the longest id, from which the text listing's columns are worked out.
  // `auto_sum` points into `list`, which must therefore stay alive and unchanged while it is used.
  std::size_t width = 0;
  const JsonValue* auto_sum = nullptr;
  for (const JsonValue& c : list.value().items()) {
    width = std::max(width, c.find("id")->as_string().size());
    if (c.find("id")->as_string() == "formulas.autoSum") auto_sum = &c;
  }
  ASSERT_NE(auto_sum, nullptr);
  // Comparing the serialized form checks names, values and member order at once. The raw strings
  // need their own delimiter because the text itself holds a closing parenthesis followed by a
  // quote, in "(default: the selection)", which would end a plain raw string.
  EXPECT_EQ(core::json::to_string(*auto_sum),
            R"j({"id":"formulas.autoSum","label":"AutoSum","menu":["Formulas","Function Library"],)j"
            R"j("parameters":[{"choices":["SUM","AVERAGE","COUNT","MAX","MIN"],"default":"SUM","description":"any letter case",)j"
            R"j("handler_checks":true,"name":"function","required":false,"type":"choice"},)j"
            R"j({"description":"the cells to work on (default: the selection)","name":"range","required":false,"type":"range"},)j"
            R"j({"description":"default true; false starts editing the total instead","name":"enter","required":false,)j"
            R"j("type":"boolean"}],)j"
            R"j("params":"{function?: SUM|AVERAGE|COUNT|MAX|MIN = \"SUM\", range?: range, enter?: boolean}","shortcut":"Ctrl+Shift+T"})j");

  const ProcessResult text = run_cli({"commands"});
  ASSERT_EQ(text.code, 0);
  const std::size_t count = list.value().items().size();
  // The count goes to standard error, so standard output holds nothing but the listing.
  EXPECT_EQ(text.err, std::to_string(count) + " commands\n");
  const std::vector<std::string> lines = lines_of(text.out);
  // Two lines for each command; fatal, because the loop indexes up to 2 * count - 1.
  ASSERT_EQ(lines.size(), 2 * count);
  for (std::size_t i = 0; i < count; ++i) {
    const JsonValue& c = list.value().items()[i];
    const std::string& id = c.find("id")->as_string();
    // The id is padded to the width of the longest one plus two spaces. If the longest has 24
    // characters, the 16 of formulas.autoSum are followed by 24 + 2 - 16 = 10 spaces. The
    // subtraction cannot wrap, as no id is longer than `width`.
    EXPECT_EQ(lines[2 * i].substr(0, width + 2), id + std::string(width + 2 - id.size(), ' ')) << lines[2 * i];
    // The second line is the JSON form's "params": the synopsis made from the
    // typed parameters listed there, then what the command answers.
    const std::string& synopsis = lines[2 * i + 1];
    // Room for the indent of width + 4 and at least the two braces. It also keeps the substr and
    // the index below within the line.
    ASSERT_GE(synopsis.size(), width + 6) << id;
    EXPECT_EQ(synopsis.substr(0, width + 4), std::string(width + 4, ' ')) << synopsis;
    EXPECT_EQ(synopsis.substr(width + 4), c.find("params")->as_string()) << synopsis;
    EXPECT_EQ(synopsis[width + 4], '{') << synopsis;
    for (const JsonValue& p : c.find("parameters")->items()) {
      EXPECT_NE(synopsis.find(p.find("name")->as_string()), std::string::npos) << synopsis;
    }
  }
}

TEST(CliListings, CommandSearchIsCaseInsensitiveAndNarrowsTheColumn) {
  struct Case {
    std::vector<std::string> args;
    std::string out;
    std::string err;
  };
  // The column is now measured over the matching commands alone: formulas.evaluateFormula has 24
  // characters, so labels start at 26 and synopses at 28. In the second row the --search text wins
  // over the bare word. The count has no singular form, and finding nothing is still a success.
  const std::vector<Case> cases = {
      {{"commands", "FORMULAS.EVALUATE"},
       "formulas.evaluateFormula  Evaluate Formula (Formulas > Formula Auditing)\n"
       "                            {cell?: cell, formula?: text} \u2192 steps\n"
       "formulas.evaluate         Evaluate\n"
       "                            {formula: text, cell?: cell} \u2192 value without changing the sheet\n",
       "2 commands\n"},
      {{"commands", "ignored", "--search", "Insert Function"},
       "formulas.insertFunction  Insert Function (Formulas > Function Library) [Shift+F3]\n"
       "                           {name?: text} (UI opens the dialog; with a name, starts the formula in the active cell)\n",
       "1 commands\n"},
      {{"commands", "no-such-command-anywhere"}, "", "0 commands\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    const ProcessResult r = run_cli(c.args);
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, c.err);
  }
  // A search text found only in a menu path lists the commands under that menu.
  const ProcessResult menu = run_cli({"commands", "function library"});
  EXPECT_EQ(menu.code, 0);
  EXPECT_NE(menu.out.find("formulas.autoSum"), std::string::npos);
  // This also rules out formulas.evaluateFormula, whose id begins with the same text.
  EXPECT_EQ(menu.out.find("formulas.evaluate"), std::string::npos);
}

TEST(CliListings, FunctionsListTheCatalog) {
  // The program shows what the engine's listing gives for the same filters.
  struct Case {
    std::vector<std::string> args;
    std::string params;
  };
  // `params` is what the arguments on its left should amount to: a bare word becomes "search", and
  // --search replaces it when both are given. Each row must hold --json, which is taken out again
  // further down.
  const std::vector<Case> cases = {
      {{"functions", "--json"}, "{}"},
      {{"functions", "--json", "--category", "special"}, R"j({"category":"special"})j"},
      {{"functions", "--json", "Sum", "--category", "MathTrig"}, R"j({"category":"MathTrig","search":"Sum"})j"},
      {{"functions", "--json", "ignored", "--search", "lookup"}, R"j({"search":"lookup"})j"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    // The expected entries are worked out in this process by a new engine for each case, so a
    // function added to the catalog needs no change here.
    engine::Engine engine;
    core::Result<JsonValue> expected = engine::execute(engine, "formulas.functions", *core::json::parse(c.params));
    ASSERT_TRUE(expected.ok());
    const ProcessResult json = run_cli(c.args);
    EXPECT_EQ(json.code, 0);
    EXPECT_EQ(json.err, "");
    EXPECT_EQ(json.out, cli_pretty_json(expected.value()) + "\n");

    std::vector<std::string> text_args = c.args;
    // Relies on --json being present: find would otherwise return end(), which must not be passed
    // to erase.
    text_args.erase(std::find(text_args.begin(), text_args.end(), "--json"));
    const ProcessResult text = run_cli(text_args);
    EXPECT_EQ(text.code, 0);
    const std::vector<JsonValue>& entries = expected.value().items();
    EXPECT_EQ(text.err, std::to_string(entries.size()) + " functions\n");
    const std::vector<std::string> lines = lines_of(text.out);
    ASSERT_EQ(lines.size(), 2 * entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
      EXPECT_EQ(lines[2 * i], entries[i].find("signature")->as_string());
      EXPECT_EQ(lines[2 * i + 1], "    " + entries[i].find("category")->as_string() + ": " +
                                      entries[i].find("description")->as_string());
    }
  }

  struct Fixed {
    std::vector<std::string> args;
    std::string out;
    std::string err;
  };
  // The expectations above come from the engine's own listing, so a changed description would pass
  // there. This row spells the text out.
  const std::vector<Fixed> fixed = {
      {{"functions", "isomitted"}, "ISOMITTED(argument)\n    Information: TRUE when a LAMBDA argument was left out.\n",
       "1 functions\n"},
  };
  for (const Fixed& c : fixed) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    const ProcessResult r = run_cli(c.args);
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, c.err);
  }
  // A category that is none is refused rather than listing nothing.
  const ProcessResult none = run_cli({"functions", "--category", "Math"});
  EXPECT_EQ(none.code, 1);
  // Only the start is compared, leaving the rest of the category list free to grow. "Math" is the
  // beginning of "MathTrig", so this also shows that a category must be given in full.
  EXPECT_TRUE(none.err.starts_with("yxo-sheets-cli: unknown category `Math` (the categories: AddIn, ")) << none.err;
  EXPECT_EQ(none.out, "");
}

}  // namespace
}  // namespace cli_files_test
}  // namespace tabloom::cli::test
