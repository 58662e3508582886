// Real .xls files made by other programs: each opens or is refused with a
// clear message, and the values and formulas read agree with what
// LibreOffice reads from the same files (it converts them to .xlsx, which
// the OOXML reader opens; each check is skipped when LibreOffice is missing).
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "../oracle_programs.h"
#include "io/builtin_codecs.h"
#include "io/format.h"
#include "io/xls/xls_reader.h"
#include "io/xlsx/workbook_reader.h"
#include "model/workbook.h"


namespace tabloom::io::xls {
namespace xls_fixtures_test {
namespace {

namespace fs = std::filesystem;

const fs::path kFixtures = YXO_SHARED_FIXTURES_DIR;

std::vector<std::uint8_t> read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

XlsxResult<XlsReadOutcome> open_fixture(std::string_view name) { return read_xls_container(read_file(kFixtures / name)); }

std::vector<fs::path> xls_fixtures() {
  std::vector<fs::path> out;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(kFixtures, ec))
    if (entry.path().extension() == ".xls") out.push_back(entry.path());
  std::sort(out.begin(), out.end());
  return out;
}

TEST(XlsFixtures, EveryFileOpensOrIsRefusedClearly) {
  const std::vector<fs::path> files = xls_fixtures();
  if (files.empty()) GTEST_SKIP() << "no shared fixtures at " << kFixtures;
  const std::map<std::string, std::string> refused = {
      {"OOM_alloc2.xls", std::string("XLS: ") + std::string(kBiff5Refusal)},
      {"issue_643_biff5_formula.xls", std::string("XLS: ") + std::string(kBiff5Refusal)},
      {"misc_biff5_parsing.xls", std::string("XLS: ") + std::string(kBiff5Refusal)},
      {"capitalized_wbook_stream.xls", std::string("XLS: ") + std::string(kBiff5Refusal)},
      {"issue219.xls", "XLS: damaged compound file: sector out of range (the file may be truncated)"},
      {"issue_385.xls",
       "XLS: this .xls workbook is password-protected (encrypted). YXO Sheets can't open encrypted .xls files; remove "
       "the password in the program that made it and try again."},
      {"too_small.xls", "XLS: damaged compound file: missing signature"},
  };
  for (const fs::path& file : files) {
    const std::string name = file.filename().string();
    auto r = read_xls_container(read_file(file));
    if (auto it = refused.find(name); it != refused.end()) {
      EXPECT_FALSE(r.ok()) << name;
      if (!r.ok()) {
        EXPECT_EQ(r.error().text, it->second) << name;
      }
      continue;
    }
    ASSERT_TRUE(r.ok()) << name << ": " << r.error().text;
    EXPECT_GT(r->workbook.sheet_count(), 0u) << name;
    EXPECT_EQ(r->warnings.front(), kXlsSummary) << name;
  }
}

TEST(XlsFixtures, KnownContent) {
  auto formulas = open_fixture("xls_formula.xls");
  ASSERT_TRUE(formulas.ok());
  const model::Sheet& s = *formulas->workbook.sheet(0);
  EXPECT_EQ(s.cell(1, 0)->formula()->text(), "A1*2");
  EXPECT_EQ(s.cell(2, 0)->formula()->text(), "2*Sheet2!A1");
  EXPECT_EQ(s.value_at(1, 0), core::Value::number(20));
  auto dates = open_fixture("date_1904.xls");
  ASSERT_TRUE(dates.ok());
  EXPECT_EQ(dates->workbook.date_system, core::DateSystem::D1904);
  auto merged = open_fixture("merged_range.xls");
  ASSERT_TRUE(merged.ok());
  EXPECT_FALSE(merged->workbook.sheet(0)->merges.empty());
  auto cyrillic = open_fixture("issue343.xls");
  ASSERT_TRUE(cyrillic.ok());
  EXPECT_EQ(cyrillic->workbook.sheet(0)->name, "\xD0\x9B\xD0\xB8\xD1\x81\xD1\x82" "1");
}

XlsxResult<XlsReadOutcome> open_outside(std::string_view name) {
  return read_xls_container(read_file(kFixtures.parent_path() / "outside" / name));
}

// Stream names compare without regard to case: "WORKBOOK" is the workbook
// stream, "BOOK" the older version's, and a file holding both a "Book" and
// a "WorkBook" stream is read from the newer one.
TEST(XlsFixtures, StreamNamesInCapitals) {
  if (!fs::exists(kFixtures.parent_path() / "outside")) GTEST_SKIP() << "no outside fixtures";
  auto capitals = open_outside("WORKBOOK_in_capitals.xls");
  ASSERT_TRUE(capitals.ok()) << capitals.error().text;
  EXPECT_GT(capitals->workbook.sheet_count(), 0u);
  auto book = open_outside("BOOK_in_capitals.xls");
  ASSERT_FALSE(book.ok());
  EXPECT_EQ(book.error().text, std::string("XLS: ") + std::string(kBiff5Refusal));
  auto both = open_fixture("biff5-rich-text-string.xls");
  ASSERT_TRUE(both.ok()) << both.error().text;
  EXPECT_GT(both->workbook.sheet_count(), 0u);
}

// Formula records stored under an older version's record number keep their
// formulas and saved results (as LibreOffice reads them).
TEST(XlsFixtures, FormulaRecordsUnderOlderRecordNumbers) {
  if (!fs::exists(kFixtures.parent_path() / "outside")) GTEST_SKIP() << "no outside fixtures";
  auto read = open_outside("WrongFormulaRecordType.xls");
  ASSERT_TRUE(read.ok()) << read.error().text;
  const model::Sheet& s = *read->workbook.sheet(0);
  const struct {
    std::uint32_t col;
    const char* formula;
    double value;
  } cases[] = {{0, "SUM(A2:A3)", 3}, {1, "MAX(B2:B3)", 2}, {2, "MAX(C2:C3)", 38353}};
  for (const auto& c : cases) {
    const auto cell = s.cell(3, c.col);
    ASSERT_TRUE(cell && cell->has_formula()) << c.formula;
    EXPECT_EQ(cell->formula()->text(), c.formula);
    EXPECT_EQ(s.value_at(3, c.col), core::Value::number(c.value)) << c.formula;
  }
}

// A name that reads as a cell of today's grid is renamed in the name list
// and in the formulas; the saved result of =SUM(On2) is #REF!, as the name
// points at a deleted sheet.
TEST(XlsFixtures, NamesThatReadAsCellsAreRenamed) {
  if (!fs::exists(kFixtures.parent_path() / "outside")) GTEST_SKIP() << "no outside fixtures";
  auto read = open_outside("30978-deleted.xls");
  ASSERT_TRUE(read.ok()) << read.error().text;
  std::vector<std::string> names;
  for (const model::DefinedName& n : read->workbook.names) names.push_back(n.name);
  EXPECT_NE(std::find(names.begin(), names.end(), "_On2"), names.end());
  EXPECT_EQ(std::find(names.begin(), names.end(), "On2"), names.end());
  EXPECT_NE(std::find(names.begin(), names.end(), "OnOne"), names.end());
  const auto a1 = read->workbook.sheet(0)->cell(0, 0);
  ASSERT_TRUE(a1 && a1->has_formula());
  EXPECT_EQ(a1->formula()->text(), "SUM(_On2)");
  EXPECT_EQ(read->workbook.sheet(0)->value_at(0, 0), core::Value::error(core::CellError::Ref));
  EXPECT_NE(std::find_if(read->warnings.begin(), read->warnings.end(),
                         [](const std::string& w) { return w.find("renamed _On2") != std::string::npos; }),
            read->warnings.end());
}

// Cells stored as constants (BOOLERR records) stay constants, as Gnumeric
// reads them; only LibreOffice, which has no logical cell type, shows them
// as =TRUE() and =FALSE().
TEST(XlsFixtures, LogicalConstantsStayConstants) {
  if (!fs::exists(kFixtures.parent_path() / "outside")) GTEST_SKIP() << "no outside fixtures";
  auto read = open_outside("countblankExamples.xls");
  ASSERT_TRUE(read.ok()) << read.error().text;
  const model::Sheet& s = *read->workbook.sheet(0);
  EXPECT_EQ(s.value_at(4, 0), core::Value::boolean(true));
  EXPECT_EQ(s.value_at(4, 1), core::Value::boolean(false));
  EXPECT_FALSE(s.cell(4, 0)->has_formula());
}

// The codec table recognises .xls files by their content, whatever their
// name says, and reads them through this reader.
TEST(XlsFixtures, TheCodecTableRecognisesAndReadsXlsFiles) {
  const std::vector<std::uint8_t> date = read_file(kFixtures / "date.xls");
  if (date.empty()) GTEST_SKIP() << "no shared fixtures";
  ScopedFormatCodecsOverride scoped(builtin_format_codecs());
  auto text = [](const std::vector<std::uint8_t>& b) { return std::string_view(reinterpret_cast<const char*>(b.data()), b.size()); };
  EXPECT_EQ(detect_workbook_format(text(date)), WorkbookFormat::Xls);
  EXPECT_EQ(detect_workbook_format(text(read_file(kFixtures / "issue_385.xls"))), WorkbookFormat::Xls);
  EXPECT_EQ(detect_workbook_format(text(read_file(kFixtures / "capitalized_wbook_stream.xls"))),
            WorkbookFormat::Xls);
  auto read = format_codecs().row("xls")->read(text(date), {});
  ASSERT_TRUE(read.ok()) << read.error();
  EXPECT_EQ(read->warnings.front(), kXlsSummary);
  EXPECT_EQ(read->workbook.sheet(0)->name, "Sheet1");
  auto encrypted = format_codecs().row("xls")->read(text(read_file(kFixtures / "issue_385.xls")), {});
  ASSERT_FALSE(encrypted.ok());
  EXPECT_NE(encrypted.error().find("password-protected"), std::string::npos);
}

// The damaged files stay small in memory: the reader reads what the bytes
// hold, never what a count declares.
TEST(XlsFixtures, DamagedFilesAreCheap) {
  for (std::string_view name : {"OOM_alloc.xls", "OOM_alloc2.xls", "gh548_incorrect_sst_unique_count.xls"}) {
    const std::vector<std::uint8_t> bytes = read_file(kFixtures / name);
    if (bytes.empty()) GTEST_SKIP() << "no shared fixtures";
    ImportBudget budget;
    auto r = read_xls_streams(bytes, budget);
    EXPECT_LT(budget.text_bytes, 4u * bytes.size()) << name;
    EXPECT_LT(budget.records, bytes.size()) << name;
  }
}

// ------------------------------------------------------------ LibreOffice

using oracle::find_on_path;
using oracle::run;

std::string describe(const core::Value& v) {
  if (v.is_empty()) return "(empty)";
  std::ostringstream out;
  if (v.is_number()) {
    out << v.number_value();
  } else {
    out << v.to_text();
  }
  return out.str();
}

// Where the two readings differ for reasons outside this reader, by file
// and cell ("*" for the whole file, "merges:Sheet" for a sheet's merges).
const std::map<std::pair<std::string, std::string>, std::string>& known_differences() {
  static const std::map<std::pair<std::string, std::string>, std::string> known = {
      {{"optional_records.xls", "*"}, "LibreOffice does not read this file as a workbook (one text sheet)"},
      {{"issue_646_unsupported_formula_function.xls", "A1"},
       "a macro-sheet command: this reader keeps the saved result, LibreOffice shows #NAME?"},
      {{"empty-string.xls", "B1"},
       "ISBLANK of a cell holding an empty text: the saved result is FALSE, LibreOffice recalculates TRUE"},
      {{"gh548_incorrect_sst_unique_count.xls", "merges:Acute Trust Mapping"},
       "LibreOffice adds a merged range G3:J3 that no MERGEDCELLS record of the sheet holds"},
  };
  return known;
}

bool known(const std::string& file, const std::string& what) {
  return known_differences().contains({file, what}) || known_differences().contains({file, "*"});
}

bool same_value(const core::Value& ours, const core::Value& theirs) {
  // LibreOffice writes a logical formula result as the number 1 or 0.
  if (ours.is_bool() && theirs.is_number()) return theirs.number_value() == (ours.bool_value() ? 1.0 : 0.0);
  if (ours.is_number() && theirs.is_number())
    return std::fabs(ours.number_value() - theirs.number_value()) <= 1e-9 * std::max(1.0, std::fabs(theirs.number_value()));
  // LibreOffice writes no cell for an empty text result.
  if (theirs.is_empty() && ours.is_text() && ours.text_value().empty()) return true;
  return ours == theirs;
}

// The formula text without "$" signs and spaces, for a comparison that
// LibreOffice's own spelling of absolute references does not disturb.
std::string loose(std::string_view text) {
  std::string out;
  for (char c : text)
    if (c != '$' && c != ' ') out += c;
  return out;
}

TEST(XlsFixtures, ValuesAndFormulasAgreeWithLibreOffice) {
  const std::optional<fs::path> soffice = find_on_path("soffice");
  if (!soffice) GTEST_SKIP() << "LibreOffice (soffice) is not installed";
  std::vector<fs::path> files;
  for (const fs::path& f : xls_fixtures())
    if (read_xls_container(read_file(f)).ok()) files.push_back(f);
  if (files.empty()) GTEST_SKIP() << "no shared fixtures";
  char templ[] = "/tmp/yxo-xls-lo-XXXXXX";
  ASSERT_NE(::mkdtemp(templ), nullptr);
  const fs::path dir = templ;
  std::vector<std::string> args = {"-env:UserInstallation=file://" + (dir / "profile").string(), "--headless",
                                   "--convert-to", "xlsx", "--outdir", (dir / "out").string()};
  for (const fs::path& f : files) args.push_back(f.string());
  ASSERT_EQ(run(*soffice, args), 0);

  std::size_t cells = 0;
  std::size_t formulas = 0;
  for (const fs::path& file : files) {
    const std::string name = file.filename().string();
    auto ours = read_xls_container(read_file(file));
    const std::vector<std::uint8_t> converted = read_file(dir / "out" / fs::path(name).replace_extension(".xlsx"));
    ASSERT_FALSE(converted.empty()) << name;
    auto theirs = xlsx::read_xlsx_package(converted, nullptr);
    ASSERT_TRUE(theirs.ok()) << name;
    if (known(name, "*")) continue;
    const model::Workbook& a = ours->workbook;
    const model::Workbook& b = theirs->workbook;
    ASSERT_EQ(a.sheet_count(), b.sheet_count()) << name;
    for (std::size_t i = 0; i < a.sheet_count(); ++i) {
      const model::Sheet& sa = *a.sheet(i);
      const model::Sheet& sb = *b.sheet(i);
      EXPECT_EQ(sa.name, sb.name) << name;
      if (!known(name, "merges:" + sa.name)) {
        EXPECT_EQ(sa.merges.size(), sb.merges.size()) << name << " " << sa.name;
      }
      for (const auto& [pos, cell] : sb.cells.iter()) {
        const core::Value mine = sa.value_at(pos.row, pos.col);
        if (known(name, pos.to_a1())) continue;
        EXPECT_TRUE(same_value(mine, cell.value()))
            << name << " " << sa.name << " " << pos.to_a1() << ": ours " << describe(mine) << ", LibreOffice "
            << describe(cell.value());
        ++cells;
        const auto my_cell = sa.cell(pos.row, pos.col);
        if (!cell.has_formula()) continue;
        ++formulas;
        ASSERT_TRUE(my_cell.has_value()) << name << " " << pos.to_a1();
        // Formulas this reader keeps as values are reported in the warnings.
        if (!my_cell->has_formula()) continue;
        EXPECT_EQ(loose(my_cell->formula()->text()), loose(cell.formula()->text())) << name << " " << sa.name << " "
                                                                                << pos.to_a1();
      }
    }
  }
  std::error_code ec;
  fs::remove_all(dir, ec);
  EXPECT_GT(cells, 1000u);
  EXPECT_GT(formulas, 20u);
}

}  // namespace
}  // namespace xls_fixtures_test
}  // namespace tabloom::io::xls
