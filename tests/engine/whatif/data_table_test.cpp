// Data tables: the three modes, inputs on other sheets, the limits, stopping,
// and the results compared with LibreOffice's MULTIPLE.OPERATIONS.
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

class DataTable : public WhatIfFixture {};

TEST_F(DataTable, ColumnMode) {
  set("B2", "1");
  set("E2", "=B2*10");
  set("F2", "=B2+0.5");
  for (int i = 0; i < 8; ++i) set("D" + std::to_string(3 + i), std::to_string(i + 1));
  const JsonValue r = ok("data.dataTable", R"({"range": "D2:F10", "columnInput": "B2", "rowInput": ""})");
  EXPECT_EQ(core::json::to_string(r), R"({"cells":16,"mode":"column","range":"E3:F10","static":true})");
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(num("E" + std::to_string(3 + i)), (i + 1) * 10);
    EXPECT_EQ(num("F" + std::to_string(3 + i)), i + 1.5);
    EXPECT_FALSE(has_formula("E" + std::to_string(3 + i)));
  }
  EXPECT_EQ(num("B2"), 1);
  EXPECT_TRUE(has_formula("E2"));
}

TEST_F(DataTable, RowModeBlanksAndErrors) {
  set("B1", "2");
  set("A3", "=1/B1");
  set("A4", "=IF(ISBLANK(B1),\"blank\",B1*3)");
  set("B2", "4");
  set("D2", "0");
  const JsonValue r = ok("data.dataTable", R"({"range": "A2:D4", "rowInput": "B1"})");
  EXPECT_EQ(r.find("mode")->as_string(), "row");
  EXPECT_EQ(r.find("range")->as_string(), "B3:D4");
  EXPECT_EQ(num("B3"), 0.25);
  EXPECT_EQ(shown("C4"), "blank");   // C2 is empty, so B1 is emptied for that column
  EXPECT_EQ(shown("D3"), "#DIV/0!");  // errors are values, written as they come
  EXPECT_EQ(num("B1"), 2);
}

TEST_F(DataTable, TwoVariablesWithInputsOnAnotherSheet) {
  add_sheet("Inputs");
  set("A1", "1", "Inputs");
  set("A2", "1", "Inputs");
  set("A3", "=A1*100+A2", "Inputs");
  set("C3", "=Inputs!A3");
  set("D3", "1");
  set("E3", "2");
  set("C4", "7");
  set("C5", "8");
  // The inputs' addresses lie inside the table's coordinates, but on another sheet.
  const JsonValue r =
      ok("data.dataTable", R"({"range": "C3:E5", "rowInput": "Inputs!A1", "columnInput": "'Inputs'!A2"})");
  EXPECT_EQ(r.find("mode")->as_string(), "twoVariable");
  EXPECT_EQ(num("D4"), 107);
  EXPECT_EQ(num("E4"), 207);
  EXPECT_EQ(num("E5"), 208);
  EXPECT_EQ(num("A3", 1), 101);
  // Both inputs one cell: the column value is the one in force.
  set("G1", "0");
  set("G3", "=G1");
  set("H3", "1");
  set("G4", "5");
  ok("data.dataTable", R"({"range": "G3:H4", "rowInput": "G1", "columnInput": "G1"})");
  EXPECT_EQ(num("H4"), 5);
}

TEST_F(DataTable, RefusesBadTables) {
  struct Case {
    const char* params;
    const char* message;
  };
  const Case cases[] = {
      {R"({"range": "D2:D10", "columnInput": "B2"})", "the table needs at least two rows and two columns"},
      {R"({"range": "D2:F10", "rowInput": "", "columnInput": null})", "give `rowInput`, `columnInput` or both"},
      {R"({"range": "D2:F10", "columnInput": "D5"})", "Input cell reference is not valid."},
      {R"({"range": "D2:F10", "rowInput": "F2", "columnInput": "B1"})", "Input cell reference is not valid."},
      {R"({"range": "D2:F10", "columnInput": "B2:B3"})", "`columnInput` is not a cell: `B2:B3`"},
      {R"({"range": "A1:B100002", "columnInput": "Z1"})", "the table body is too large (100000 cells max)"},
      {R"({"range": "Nope!A1:B2", "columnInput": "Z1"})", "no sheet named `Nope`"},
  };
  for (const Case& c : cases) {
    EXPECT_NE(error("data.dataTable", c.params).find(c.message), std::string::npos) << c.params;
  }
}

TEST_F(DataTable, FullSizeBodyOverwritesFormulasKeepingStyles) {
  set("B1", "1");
  set("E1", "=B1*2");
  set("D100001", "21");
  set("E5", "=1+1");
  ok("home.numberFormat", R"({"range": "E5", "code": "0.00"})");
  const model::StyleId styled = sheet().style_at(4, 4);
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
  const std::uint64_t revision = doc().revision;
  EXPECT_NE(error("data.dataTable", R"({"range": "D1:E50", "columnInput": "B1"})").find("stopped"), std::string::npos);
  EXPECT_EQ(doc().revision, revision);
  EXPECT_TRUE(value("E2").is_empty());
}

// ---- LibreOffice oracle ----

std::string fods_cell(const std::string& content) {
  if (content.empty()) return "<table:table-cell/>";
  if (content[0] == '=') return "<table:table-cell table:formula=\"of:" + content + "\"/>";
  return "<table:table-cell office:value-type=\"float\" office:value=\"" + content + "\"/>";
}

std::vector<std::vector<std::string>> read_csv(const fs::path& path) {
  std::ifstream in(path);
  std::vector<std::vector<std::string>> rows;
  std::string line;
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
  ok("data.dataTable", R"({"range": "D2:H7", "rowInput": "B1", "columnInput": "B2"})");
  ok("data.dataTable", R"({"range": "D10:F13", "columnInput": "B2"})");

  // The same model in a flat OpenDocument file, the bodies computed by
  // MULTIPLE.OPERATIONS.
  std::map<std::string, std::string> oracle = model;
  const std::string cols = "EFGH";
  for (int r = 3; r <= 7; ++r) {
    for (char c : cols) {
      oracle[std::string(1, c) + std::to_string(r)] = "=MULTIPLE.OPERATIONS([.$D$2];[.$B$1];[." + std::string(1, c) +
                                                      "$2];[.$B$2];[.$D" + std::to_string(r) + "])";
    }
  }
  for (int r = 11; r <= 13; ++r) {
    for (char c : std::string("EF")) {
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
      auto it = oracle.find(std::string(1, c) + std::to_string(r));
      xml += fods_cell(it == oracle.end() ? "" : it->second);
    }
    xml += "</table:table-row>";
  }
  xml += "</table:table></office:spreadsheet></office:body></office:document>\n";

  std::string templ = (fs::temp_directory_path() / "yxo-datatable-XXXXXX").string();
  ASSERT_NE(::mkdtemp(templ.data()), nullptr);
  const fs::path dir = templ;
  std::ofstream(dir / "table.fods") << xml;
  const std::vector<std::string> args = {"-env:UserInstallation=file://" + (dir / "profile").string(), "--headless",
                                         "--convert-to", "csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,false",
                                         "--outdir", dir.string(), (dir / "table.fods").string()};
  ASSERT_EQ(io::oracle::run(*soffice, args), 0);
  const auto rows = read_csv(dir / "table.csv");
  std::error_code ec;
  fs::remove_all(dir, ec);
  ASSERT_GE(rows.size(), 13u);
  int compared = 0;
  for (const auto& [cell, formula] : oracle) {
    if (formula.rfind("=MULTIPLE", 0) != 0) continue;
    const core::CellRef pos = at(cell);
    ASSERT_GT(rows[pos.row].size(), pos.col) << cell;
    const double theirs = std::stod(rows[pos.row][pos.col]);
    EXPECT_NEAR(num(cell), theirs, 1e-9 * (1 + std::fabs(theirs))) << cell;
    ++compared;
  }
  EXPECT_EQ(compared, 26);
}

}  // namespace
}  // namespace tabloom::engine::whatif_test
