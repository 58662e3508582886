// What a workbook file holds stays through an open, edits and a save:
// conditional formats of the worksheet extension follow the rows inserted
// on their sheet and on the sheet their formulas read; dynamic-array
// formulas keep the results saved with them; and formulas over a name
// that refers to another workbook keep their saved results when the
// workbook is calculated again.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "../../io/xlsx/cf_extension_fixture.h"
#include "../engine_test_util.h"
#include "core/json.h"
#include "engine/document.h"
#include "engine/engine.h"
#include "engine/executor.h"
#include "engine/file/program_codecs.h"
#include "model/sheet.h"
#include "model/workbook.h"
#include "package/xml/element.h"

namespace tabloom::engine {
namespace kept_through_save_test {
namespace {

namespace fs = std::filesystem;
using core::CellError;
using core::Value;
using package::XmlElement;

class KeptThroughSave : public ::testing::Test {
 protected:
  void SetUp() override {
    install_program_codecs();
    std::string templ = (fs::temp_directory_path() / "yxo-kept-XXXXXX").string();
    ASSERT_NE(::mkdtemp(templ.data()), nullptr);
    dir_ = templ;
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  // Runs a command that must succeed.
  void ok(std::string_view id, const std::string& params) {
    const CommandResult<core::json::JsonValue> r = dispatch_command(engine_, id, test_util::js(params));
    ASSERT_TRUE(r.ok()) << id << ": " << r.error().text();
  }
  void open(const std::string& bytes) {
    const fs::path path = dir_ / "source.xlsx";
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    ok("file.open", R"({"path":")" + path.string() + R"("})");
  }
  // The part of the package saved to a new file.
  std::string save_and_read(std::string_view part) {
    const fs::path path = dir_ / "saved.xlsx";
    ok("file.save", R"({"path":")" + path.string() + R"("})");
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (const auto& [name, text] : io::xlsx::testing::unzip_package(io::xlsx::testing::as_bytes(bytes))) {
      if (name == part) return text;
    }
    ADD_FAILURE() << "no part " << part;
    return {};
  }
  Value value_at(std::string_view a1, std::size_t sheet = 0) {
    const core::CellRef at = test_util::at(a1);
    return engine_.active_document()->workbook->sheet(sheet)->value_at(at.row, at.col);
  }

  Engine engine_;
  fs::path dir_;
};

XmlElement parsed(const std::string& text) {
  auto root = XmlElement::parse(text);
  EXPECT_TRUE(root.ok());
  return root.ok() ? std::move(root).value() : XmlElement{};
}

// Type, the cells and the first formula of each rule of the worksheet's
// conditional-format extension, "dataBar D1:D5" and "expression B3:C4 Key!B3=...".
std::vector<std::string> extension_rules(const XmlElement& worksheet) {
  std::vector<std::string> out;
  const XmlElement* list = worksheet.child("extLst");
  if (list == nullptr) return out;
  for (const XmlElement& ext : list->children_named("ext")) {
    const XmlElement* formats = ext.child("conditionalFormattings");
    if (formats == nullptr) continue;
    for (const XmlElement& format : formats->children_named("conditionalFormatting")) {
      for (const XmlElement& rule : format.children_named("cfRule")) {
        std::string line = std::string(rule.attr("type").value_or("")) + " " + format.child("sqref")->text;
        if (const XmlElement* formula = rule.child("f")) line += " " + formula->text;
        out.push_back(line);
      }
    }
  }
  return out;
}

TEST_F(KeptThroughSave, ExtensionRulesMoveWithTheRowsOfTheirSheets) {
  open(io::xlsx::testing::cf_extension_package());
  ok("home.insertRows", R"({"rows":"1","sheet":0})");
  ok("home.insertRows", R"({"rows":"1:2","sheet":1})");
  const XmlElement grid = parsed(save_and_read("xl/worksheets/sheet1.xml"));
  EXPECT_EQ(extension_rules(grid), (std::vector<std::string>{"dataBar D2:D6", "expression B4:C5 Key!B5=\"#\"",
                                                             "iconSet A2:A4", "iconSet E2:E4", "iconSet F2:F4"}));
  // The bar's 2007 rule moved with them.
  const XmlElement* main_rule = grid.child("conditionalFormatting");
  ASSERT_NE(main_rule, nullptr);
  EXPECT_EQ(main_rule->attr("sqref"), "D2:D6");
}

// A rule whose cells are all deleted goes, as a rule of the main part does.
TEST_F(KeptThroughSave, AnExtensionRuleWhoseCellsAreDeletedGoes) {
  open(io::xlsx::testing::cf_extension_package());
  ok("home.deleteColumns", R"({"cols":"E:F","sheet":0})");
  EXPECT_EQ(extension_rules(parsed(save_and_read("xl/worksheets/sheet1.xml"))),
            (std::vector<std::string>{"dataBar D1:D5", "expression B3:C4 Key!B3=\"#\"", "iconSet A1:A3"}));
}

// One sheet of the given cells, and what the workbook adds.
std::string package_of(const std::string& rows, io::xlsx::testing::WorkbookParts book = {}) {
  book.sheets = {{"Sheet1", R"(<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>)" +
                                rows + "</sheetData></worksheet>"}};
  return io::xlsx::testing::workbook_package(book);
}

// The saved result of a formula marked as a dynamic array is its result as
// much as an unmarked one's: both show it, and a save writes it back.
TEST_F(KeptThroughSave, DynamicArrayFormulasKeepTheirSavedResults) {
  open(package_of(R"(<row r="1"><c r="A1" cm="1" t="e"><f>1+1</f><v>#N/A</v></c>)"
                  R"(<c r="B1" t="e"><f>1+1</f><v>#N/A</v></c></row>)"));
  EXPECT_EQ(value_at("A1"), Value::error(CellError::NA));
  EXPECT_EQ(value_at("B1"), Value::error(CellError::NA));
  // Calculated again, both compute.
  ok("formulas.calculateNow", "{}");
  EXPECT_EQ(value_at("A1"), Value::number(2));
  EXPECT_EQ(value_at("B1"), Value::number(2));
}

// A name over another workbook's cell is read as that workbook's cell: the
// formulas over it keep the results saved with them, as a direct reference
// to that workbook does, through a calculation and a save.
TEST_F(KeptThroughSave, FormulasOverANameInAnotherWorkbookKeepTheirResults) {
  io::xlsx::testing::WorkbookParts book;
  book.after_sheets = R"(<externalReferences><externalReference r:id="rId100"/></externalReferences>)"
                      R"(<definedNames><definedName name="m">[1]Sheet1!$A$1</definedName></definedNames>)";
  book.relationships =
      R"(<Relationship Id="rId100" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/externalLink" )"
      R"(Target="externalLinks/externalLink1.xml"/>)";
  book.content_types = R"(<Override PartName="/xl/externalLinks/externalLink1.xml" )"
                       R"(ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.externalLink+xml"/>)";
  book.extra_parts = {
      {"xl/externalLinks/externalLink1.xml",
       R"(<externalLink xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" )"
       R"(xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">)"
       R"(<externalBook r:id="rId1"><sheetNames><sheetName val="Sheet1"/></sheetNames><sheetDataSet>)"
       R"(<sheetData sheetId="0"><row r="1"><cell r="A1"><v>2</v></cell></row></sheetData></sheetDataSet>)"
       R"(</externalBook></externalLink>)"},
      {"xl/externalLinks/_rels/externalLink1.xml.rels",
       R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
       R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/externalLinkPath" )"
       R"(Target="other.xlsx" TargetMode="External"/></Relationships>)"},
  };
  open(package_of(R"(<row r="1"><c r="A1"><f>m</f><v>2</v></c><c r="B1"><f>m+1</f><v>3</v></c>)"
                  R"(<c r="C1"><f>[1]Sheet1!$A$1</f><v>2</v></c></row>)",
                  book));
  ok("formulas.calculateNow", "{}");
  EXPECT_EQ(value_at("A1"), Value::number(2));
  EXPECT_EQ(value_at("B1"), Value::number(3));
  EXPECT_EQ(value_at("C1"), Value::number(2));
  const XmlElement sheet = parsed(save_and_read("xl/worksheets/sheet1.xml"));
  std::vector<std::string> saved;
  for (const XmlElement& c : sheet.child("sheetData")->child("row")->children_named("c")) {
    saved.push_back(c.child("v") == nullptr ? std::string("-") : c.child("v")->text);
  }
  EXPECT_EQ(saved, (std::vector<std::string>{"2", "3", "2"}));
}

}  // namespace
}  // namespace kept_through_save_test
}  // namespace tabloom::engine
