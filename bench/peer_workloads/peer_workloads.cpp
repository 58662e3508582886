// Writes the workloads of the side-by-side comparison with other
// spreadsheet programs, each as an .xlsx package and in our JSON form, into
// the folder named on the command line (scripts/peer_compare.py runs it).
// Formula cells carry no saved result, so every program has to calculate.
#include <algorithm>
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
  return 0;
}
