// Writes the workloads of the side-by-side comparison with other
// spreadsheet programs, each as an .xlsx package and in our JSON form, into
// the folder named on the command line (scripts/peer_compare.py runs it).
// Formula cells carry no saved result, so every program has to calculate.
// values_1m's package is written here by hand, its texts inline strings as
// some programs and generators write them.
#include <algorithm>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "io/format.h"
#include "reporting_workbook.h"
#include "io/xlsx/write/xlsx_writer.h"
#include "model/sheet.h"
#include "model/workbook.h"
#include "package/opc/package.h"

namespace {

using namespace tabloom;

void put_number(model::Sheet& sheet, std::uint32_t row, std::uint32_t col, double x) {
  model::Cell cell;
  cell.value = core::Value::number(x);
  sheet.set_cell(row, col, std::move(cell));
}

void put_formula(model::Sheet& sheet, std::uint32_t row, std::uint32_t col, const std::string& text) {
  model::Cell cell;
  cell.formula = std::make_shared<const model::SavedFormula>(model::SavedFormula::from_text(text));
  sheet.set_cell(row, col, std::move(cell));
}

// 1,100,000 numbers: 100,000 rows by 11 columns.
void numbers(model::Sheet& s) {
  for (std::uint32_t r = 0; r < 100000; ++r)
    for (std::uint32_t c = 0; c < 11; ++c) put_number(s, r, c, r * 11.0 + c + 0.5);
}

// A1 = 1, A(n) = A(n-1) + 1 for 200,000 rows.
void chain(model::Sheet& s) {
  put_number(s, 0, 0, 1);
  for (std::uint32_t r = 1; r < 200000; ++r) put_formula(s, r, 0, "=A" + std::to_string(r) + "+1");
}

// 100,000 rows of 4 inputs and 4 formulas over them.
void rows_of_formulas(model::Sheet& s) {
  for (std::uint32_t r = 0; r < 100000; ++r) {
    for (std::uint32_t c = 0; c < 4; ++c) put_number(s, r, c, (r % 97) + c * 1.5);
    const std::string n = std::to_string(r + 1);
    put_formula(s, r, 4, "=A" + n + "+B" + n);
    put_formula(s, r, 5, "=C" + n + "*D" + n);
    put_formula(s, r, 6, "=E" + n + "-F" + n);
    put_formula(s, r, 7, "=IF(G" + n + ">0,G" + n + ",-G" + n + ")");
  }
}

// 100,000 rows of a number and four formulas over it, each formula written
// on its own (not as a shared group): B = A*1.5, C = B+A, D = C less 100
// above 100, E = D/3 to two places. A(r) = (r*7 mod 300) + 0.25.
void grid_100k(model::Sheet& s) {
  for (std::uint32_t r = 0; r < 100000; ++r) {
    put_number(s, r, 0, (r * 7 % 300) + 0.25);
    const std::string n = std::to_string(r + 1);
    put_formula(s, r, 1, "=A" + n + "*1.5");
    put_formula(s, r, 2, "=B" + n + "+A" + n);
    put_formula(s, r, 3, "=IF(C" + n + ">100,C" + n + "-100,C" + n + ")");
    put_formula(s, r, 4, "=ROUND(D" + n + "/3,2)");
  }
}

// SUMIFS of 10,000 key pairs over 100,000 rows with two criteria; the
// variants turn one band (B1) or one key (A1) into a formula.
void sumifs(model::Sheet& s) { reporting_workbook::fill_sumifs(s); }
void sumifs_formula_band(model::Sheet& s) {
  reporting_workbook::fill_sumifs(s, reporting_workbook::SumifsFormulaCell::Band);
}
void sumifs_formula_key(model::Sheet& s) {
  reporting_workbook::fill_sumifs(s, reporting_workbook::SumifsFormulaCell::Key);
}

// VLOOKUP exact of 50,000 keys in a 100,000-row table.
void vlookups(model::Sheet& s) {
  std::vector<std::uint32_t> keys(100000);
  for (std::uint32_t i = 0; i < keys.size(); ++i) keys[i] = i + 1;
  std::mt19937 rng(43);
  std::shuffle(keys.begin(), keys.end(), rng);
  for (std::uint32_t r = 0; r < 100000; ++r) {
    put_number(s, r, 0, keys[r]);
    put_number(s, r, 1, keys[r] * 3.0);
  }
  for (std::uint32_t r = 0; r < 50000; ++r) {
    const std::string n = std::to_string(r + 1);
    put_number(s, r, 3, (r * 7919u) % 100000 + 1);
    put_formula(s, r, 4, "=VLOOKUP(D" + n + ",$A$1:$B$100000,2,FALSE)");
  }
}

// One number: what a program costs to start and write a file.
void startup(model::Sheet& s) { put_number(s, 0, 0, 1); }

bool write_file(const std::filesystem::path& path, const void* data, std::size_t size) {
  std::ofstream out(path, std::ios::binary);
  out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
  return static_cast<bool>(out);
}

bool write_book(const std::filesystem::path& folder, const std::string& name, const model::Workbook& wb) {
  const std::string json = wb.to_json_bytes();
  if (!write_file(folder / (name + ".json"), json.data(), json.size())) return false;
  package::XlsxResult<std::vector<std::uint8_t>> xlsx = io::xlsx::write_xlsx_package(wb, io::PackageKind::Xlsx);
  if (!xlsx) {
    std::fprintf(stderr, "%s: %s\n", name.c_str(), xlsx.error().message().c_str());
    return false;
  }
  return write_file(folder / (name + ".xlsx"), xlsx.value().data(), xlsx.value().size());
}

// 1,000,000 values in 100,000 rows x 10 columns: nine columns of numbers,
// the tenth a text (100,000 texts).
constexpr std::uint32_t kValueRows = 100000;
double value_number(std::uint32_t r, std::uint32_t c) { return r * 0.25 + c * 1000.0 + 0.5; }
std::string value_text(std::uint32_t r) { return "label " + std::to_string(r % 1000) + " of row " + std::to_string(r + 1); }

void values_1m(model::Sheet& s) {
  for (std::uint32_t r = 0; r < kValueRows; ++r) {
    for (std::uint32_t c = 0; c < 9; ++c) put_number(s, r, c, value_number(r, c));
    reporting_workbook::put_text(s, r, 9, value_text(r));
  }
}

std::string column_letters(std::uint32_t c) { return std::string(1, static_cast<char>('A' + c)); }

// The same cells as values_1m, as a package whose texts are inline strings.
std::string values_1m_sheet_xml() {
  std::string s =
      "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
      "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>";
  char number[32];
  for (std::uint32_t r = 0; r < kValueRows; ++r) {
    const std::string n = std::to_string(r + 1);
    s += "<row r=\"" + n + "\">";
    for (std::uint32_t c = 0; c < 9; ++c) {
      const auto end = std::to_chars(number, number + sizeof number, value_number(r, c)).ptr;
      s += "<c r=\"" + column_letters(c) + n + "\"><v>";
      s.append(number, end);
      s += "</v></c>";
    }
    s += "<c r=\"J" + n + "\" t=\"inlineStr\"><is><t>" + value_text(r) + "</t></is></c></row>";
  }
  s += "</sheetData></worksheet>";
  return s;
}

bool write_values_1m_xlsx(const std::filesystem::path& path) {
  const std::pair<std::string_view, std::string> parts[] = {
      {"[Content_Types].xml",
       "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Types "
       "xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"><Default Extension=\"rels\" "
       "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/><Default Extension=\"xml\" "
       "ContentType=\"application/xml\"/><Override PartName=\"/xl/workbook.xml\" "
       "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/><Override "
       "PartName=\"/xl/worksheets/sheet1.xml\" "
       "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/></Types>"},
      {"_rels/.rels",
       "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships "
       "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"><Relationship Id=\"rId1\" "
       "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
       "Target=\"xl/workbook.xml\"/></Relationships>"},
      {"xl/workbook.xml",
       "<?xml version=\"1.0\" encoding=\"UTF-8\"?><workbook "
       "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
       "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><sheets><sheet "
       "name=\"Sheet1\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>"},
      {"xl/_rels/workbook.xml.rels",
       "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships "
       "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"><Relationship Id=\"rId1\" "
       "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" "
       "Target=\"worksheets/sheet1.xml\"/></Relationships>"},
      {"xl/worksheets/sheet1.xml", values_1m_sheet_xml()},
  };
  package::zip::ZipWriter writer = package::new_zip_writer();
  for (const auto& [name, text] : parts) {
    if (!package::write_zip_entry(writer, name, {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}))
      return false;
  }
  auto bytes = package::finish_zip_writer(writer);
  return bytes && write_file(path, bytes.value().data(), bytes.value().size());
}

bool write_workload(const std::filesystem::path& folder, const std::string& name,
                    const std::function<void(model::Sheet&)>& fill) {
  model::Workbook wb = model::Workbook::without_sheets();
  model::Sheet sheet = model::Sheet::new_named("Sheet1");
  fill(sheet);
  wb.push_sheet(std::move(sheet));
  return write_book(folder, name, wb);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: yxo_peer_workloads <folder>\n");
    return 1;
  }
  const std::filesystem::path folder(argv[1]);
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  const std::pair<const char*, void (*)(model::Sheet&)> workloads[] = {
      {"startup", startup}, {"numbers", numbers}, {"chain", chain}, {"rows_of_formulas", rows_of_formulas},
      {"grid_100k", grid_100k},
      {"sumifs", sumifs},   {"vlookups", vlookups},
      {"sumifs_formula_band", sumifs_formula_band}, {"sumifs_formula_key", sumifs_formula_key},
  };
  for (const auto& [name, fill] : workloads) {
    if (!write_workload(folder, name, fill)) {
      std::fprintf(stderr, "could not write %s into %s\n", name, argv[1]);
      return 1;
    }
  }
  // Twenty sheets: formula data columns under conditional aggregations.
  if (!write_book(folder, "reporting", reporting_workbook::build_reporting())) {
    std::fprintf(stderr, "could not write reporting into %s\n", argv[1]);
    return 1;
  }
  // values_1m: the JSON form from the model, the package by hand over the
  // one the writer made.
  if (!write_workload(folder, "values_1m", values_1m) || !write_values_1m_xlsx(folder / "values_1m.xlsx")) {
    std::fprintf(stderr, "could not write values_1m into %s\n", argv[1]);
    return 1;
  }
  return 0;
}
