// Data tables where a case file cannot say it: a full-size body keeping its
// styles, a stopped table, and the results compared with LibreOffice's
// MULTIPLE.OPERATIONS. The modes and refusals are in whatif.cases.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "../../io/oracle_programs.h"
#include "engine/progress.h"
#include "whatif_fixture.h"

namespace tabloom::engine::whatif_test {
namespace {

namespace fs = std::filesystem;

// Runs the data table command on one body of full size and on one that is stopped, then compares
// computed bodies with LibreOffice. For the comparison one map of cell inputs feeds both sides: it
// is typed into the workbook, and it is written to a flat OpenDocument file whose bodies are
// formulas. LibreOffice converts that file to CSV, and each body cell is matched by its row and
// column.
class DataTable : public WhatIfFixture {};

TEST_F(DataTable, FullSizeBodyOverwritesFormulasKeepingStyles) {
  set("B1", "1");
  set("E1", "=B1*2");
  set("D100001", "21");
  set("E5", "=1+1");
  ok("home.numberFormat", R"({"range": "E5", "code": "0.00"})");
  // Style positions count from zero, so (4, 4) is E5, the cell whose formula is about to be
  // overwritten.
  const model::StyleId styled = sheet().style_at(4, 4);
  // Column D from row 2 holds the inputs and E1 the formula, so the body is E2:E100001, 100,000
  // cells. The last input, 21, gives 21 * 2 = 42.
  const JsonValue r = ok("data.dataTable", R"({"range": "D1:E100001", "columnInput": "B1"})");
  EXPECT_EQ(field(r, "cells"), 100000);
  EXPECT_EQ(num("E100001"), 42);
  EXPECT_EQ(num("E5"), 0);  // a blank input value empties B1
  EXPECT_FALSE(has_formula("E5"));
  EXPECT_EQ(sheet().style_at(4, 4), styled);
}

TEST_F(DataTable, StoppedTableChangesNothing) {
  set("B1", "1");
  set("E1", "=B1*2");
  auto sink = std::make_shared<StopFlagSink>();
  sink->request_stop();
  engine.progress = sink;
  // Taken after the setup edits, so any difference later could come only from the stopped command.
  const std::uint64_t revision = doc().revision;
  EXPECT_NE(error("data.dataTable", R"({"range": "D1:E50", "columnInput": "B1"})").find("stopped"), std::string::npos);
  EXPECT_EQ(doc().revision, revision);
  EXPECT_TRUE(value("E2").is_empty());
}

// ---- LibreOffice oracle ----

std::string fods_cell(const std::string& content) {
  // An empty cell still needs its element, or the cells after it in the row would move one column
  // to the left. The content is inserted without XML escaping, so callers must pass text free of
  // markup characters and quotes.
  if (content.empty()) return "<table:table-cell/>";
  if (content[0] == '=') return "<table:table-cell table:formula=\"of:" + content + "\"/>";
  return "<table:table-cell office:value-type=\"float\" office:value=\"" + content + "\"/>";
}

std::vector<std::vector<std::string>> read_csv(const fs::path& path) {
  std::ifstream in(path);
  std::vector<std::vector<std::string>> rows;
  std::string line;
  // A plain split at commas with no handling of quotes, which suffices for a sheet of numbers. An
  // empty field after the last comma is not returned, so a row can be shorter than the sheet is
  // wide.
  while (std::getline(in, line)) {
    std::vector<std::string> cells;
    std::stringstream ss(line);
    std::string cell;
    while (std::getline(ss, cell, ',')) cells.push_back(cell);
    rows.push_back(cells);
  }
  return rows;
}

TEST_F(DataTable, AgreesWithMultipleOperations) {
  const std::optional<fs::path> soffice = io::oracle::find_on_path("soffice");
  if (!soffice) GTEST_SKIP() << "LibreOffice (soffice) is not installed";
  // The model: B1 and B2 are inputs, B3 an intermediate formula.
  // D2:H7 is a two-variable table, D10:F13 a one-variable column table.
  std::map<std::string, std::string> model = {
      {"B1", "3"}, {"B2", "4"}, {"B3", "=B1*B2"}, {"D2", "=B3+SQRT(B1)+B2^2"},
      {"E2", "1"}, {"F2", "2"}, {"G2", "3.5"}, {"H2", "9"},
      {"D3", "0.5"}, {"D4", "1"}, {"D5", "1.5"}, {"D6", "-2"}, {"D7", "2.5"},
      {"E10", "=B3*2"}, {"F10", "=B2^3-LN(B1)"}, {"D11", "1"}, {"D12", "2.5"}, {"D13", "-1"}};
  for (const auto& [cell, input] : model) set(cell, input);
  // The top row E2:H2 goes into B1 and the left column D3:D7 into B2. For E3 that means B1 = 1 and
  // B2 = 0.5, so D2 gives 0.5 + 1 + 0.25 = 1.75.
  ok("data.dataTable", R"({"range": "D2:H7", "rowInput": "B1", "columnInput": "B2"})");
  ok("data.dataTable", R"({"range": "D10:F13", "columnInput": "B2"})");

  // The same model in a flat OpenDocument file, the bodies computed by
  // MULTIPLE.OPERATIONS.
  std::map<std::string, std::string> oracle = model;
  const std::string cols = "EFGH";
  for (int r = 3; r <= 7; ++r) {
    for (char c : cols) {
      // The arguments are the formula cell, then pairs of an input cell and the cell that replaces
      // it; E3 replaces B1 by E2 and B2 by D3.
      oracle[std::string(1, c) + std::to_string(r)] = "=MULTIPLE.OPERATIONS([.$D$2];[.$B$1];[." + std::string(1, c) +
                                                      "$2];[.$B$2];[.$D" + std::to_string(r) + "])";
    }
  }
  for (int r = 11; r <= 13; ++r) {
    for (char c : std::string("EF")) {
      // One pair only, and the formula is taken from row 10 of the same column. E11 puts 1 into
      // B2, so E10 gives 3 * 1 * 2 = 6.
      oracle[std::string(1, c) + std::to_string(r)] = "=MULTIPLE.OPERATIONS([." + std::string(1, c) + "$10];[.$B$2];[.$D" +
                                                      std::to_string(r) + "])";
    }
  }
  std::string xml =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<office:document xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
      "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
      "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
      "xmlns:of=\"urn:oasis:names:tc:opendocument:xmlns:of:1.2\" office:version=\"1.2\" "
      "office:mimetype=\"application/vnd.oasis.opendocument.spreadsheet\"><office:body><office:spreadsheet>"
      "<table:table table:name=\"Sheet1\">";
  for (int r = 1; r <= 13; ++r) {
    xml += "<table:table-row>";
    for (char c : std::string("ABCDEFGH")) {
      // Cells absent from the map are written as empty ones, which keeps the CSV positions equal
      // to the sheet positions.
      auto it = oracle.find(std::string(1, c) + std::to_string(r));
      xml += fods_cell(it == oracle.end() ? "" : it->second);
    }
    xml += "</table:table-row>";
  }
  xml += "</table:table></office:spreadsheet></office:body></office:document>\n";

  std::string templ = (fs::temp_directory_path() / "yxo-datatable-XXXXXX").string();
  // mkdtemp writes the final name over the X characters in place, so it needs the string's own
  // writable buffer.
  ASSERT_NE(::mkdtemp(templ.data()), nullptr);
  const fs::path dir = templ;
  // The temporary stream closes at the end of this statement, so the file is complete before
  // LibreOffice opens it.
  std::ofstream(dir / "table.fods") << xml;
  // A profile inside the temporary directory keeps the run apart from the user's own LibreOffice
  // profile and from an instance already running on it.
  const std::vector<std::string> args = {"-env:UserInstallation=file://" + (dir / "profile").string(), "--headless",
                                         "--convert-to", "csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,false",
                                         "--outdir", dir.string(), (dir / "table.fods").string()};
  ASSERT_EQ(io::oracle::run(*soffice, args), 0);
  const auto rows = read_csv(dir / "table.csv");
  std::error_code ec;
  // The CSV is already in memory. The error code overload keeps a failed cleanup from throwing.
  fs::remove_all(dir, ec);
  ASSERT_GE(rows.size(), 13u);
  int compared = 0;
  for (const auto& [cell, formula] : oracle) {
    if (formula.rfind("=MULTIPLE", 0) != 0) continue;
    const core::CellRef pos = at(cell);
    // Guards the index below, since a row that ends in empty cells is read back shorter.
    ASSERT_GT(rows[pos.row].size(), pos.col) << cell;
    const double theirs = std::stod(rows[pos.row][pos.col]);
    // The tolerance is relative for large results and stays at 1e-9 near zero.
    EXPECT_NEAR(num(cell), theirs, 1e-9 * (1 + std::fabs(theirs))) << cell;
    ++compared;
  }
  // 5 rows of 4 cells plus 3 rows of 2; the count proves that no body cell was passed over.
  EXPECT_EQ(compared, 26);
}

}  // namespace
}  // namespace tabloom::engine::whatif_test
