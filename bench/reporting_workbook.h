// Workbooks shaped like real reports, shared by the benchmarks and the
// workloads of the comparison with other programs: conditional aggregations
// over data columns that are themselves formulas, and the peer comparison's
// 10,000 SUMIFS with one input turned into a formula.
#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "core/value.h"
#include "model/cell.h"
#include "model/sheet.h"
#include "model/workbook.h"

namespace reporting_workbook {

inline void put_text(tabloom::model::Sheet& sheet, std::uint32_t row, std::uint32_t col, const std::string& text) {
  sheet.set_cell(row, col, tabloom::model::Cell::from_value(tabloom::core::Value::text(text)));
}

inline void put_number(tabloom::model::Sheet& sheet, std::uint32_t row, std::uint32_t col, double x) {
  sheet.set_cell(row, col, tabloom::model::Cell::from_value(tabloom::core::Value::number(x)));
}

inline void put_formula(tabloom::model::Sheet& sheet, std::uint32_t row, std::uint32_t col, const std::string& text) {
  sheet.set_cell(row, col, tabloom::model::Cell::with_formula(tabloom::model::SavedFormula::from_text(text)));
}

constexpr std::uint32_t kDataSheets = 4;
constexpr std::uint32_t kReportSheets = 15;
constexpr std::uint32_t kDataRows = 15'600;
// Rows of a report sheet; three formulas each.
constexpr std::uint32_t kReportRows = 272;
constexpr std::uint32_t kRegions = 12;
constexpr std::uint32_t kProducts = 40;

inline std::string data_sheet_name(std::uint32_t i) { return "Data" + std::to_string(i + 1); }

// The region and product of data row r (every pair about 32 times).
inline std::uint32_t region_of(std::uint32_t r) { return r % kRegions; }
inline std::uint32_t product_of(std::uint32_t r) { return (r / kRegions) % kProducts; }

// A summary sheet first, then four data sheets of 15,600 rows: region (A,
// text), product (B), quantity (C) and price (D) typed in; the key
// E = A&"-"&B, the amount F = C*D and the size G = IF(C>50,"big","small")
// are formulas (187,200 of them). Then fifteen report sheets over the data
// sheets in turn, of 272 rows: a key (A) and a size (B) typed in, then
// SUMIFS of the amounts by key and size, COUNTIFS by key and SUMIFS by key
// alone (12,240 formulas). The summary sums each report (15 formulas), so a
// program that calculates only what the first sheet shows still calculates
// every report. 199,455 formulas in all.
inline tabloom::model::Workbook build_reporting() {
  using namespace tabloom;
  model::Workbook wb = model::Workbook::without_sheets();
  model::Sheet summary = model::Sheet::new_named("Summary");
  for (std::uint32_t k = 0; k < kReportSheets; ++k) {
    const std::string report = "Report" + std::to_string(k + 1);
    put_text(summary, k, 0, report);
    put_formula(summary, k, 1, "=SUM(" + report + "!C1:E" + std::to_string(kReportRows) + ")");
  }
  wb.push_sheet(std::move(summary));
  for (std::uint32_t d = 0; d < kDataSheets; ++d) {
    model::Sheet sheet = model::Sheet::new_named(data_sheet_name(d));
    for (std::uint32_t r = 0; r < kDataRows; ++r) {
      const std::string n = std::to_string(r + 1);
      put_text(sheet, r, 0, "R" + std::to_string(region_of(r)));
      put_number(sheet, r, 1, product_of(r));
      put_number(sheet, r, 2, (r * 37 + d * 11) % 100);
      put_number(sheet, r, 3, 1.25 + (r * 13 + d) % 40);
      put_formula(sheet, r, 4, "=A" + n + "&\"-\"&B" + n);
      put_formula(sheet, r, 5, "=C" + n + "*D" + n);
      put_formula(sheet, r, 6, "=IF(C" + n + ">50,\"big\",\"small\")");
    }
    wb.push_sheet(std::move(sheet));
  }
  const std::string rows = std::to_string(kDataRows);
  for (std::uint32_t k = 0; k < kReportSheets; ++k) {
    model::Sheet sheet = model::Sheet::new_named("Report" + std::to_string(k + 1));
    const std::string data = data_sheet_name(k % kDataSheets) + "!";
    const std::string keys = data + "$E$1:$E$" + rows;
    const std::string amounts = data + "$F$1:$F$" + rows;
    const std::string sizes = data + "$G$1:$G$" + rows;
    for (std::uint32_t r = 0; r < kReportRows; ++r) {
      const std::string n = std::to_string(r + 1);
      // Keys spread over the pairs, a few that no row has.
      const std::uint32_t pair = (r * 7 + k * 13) % (kRegions * kProducts + 20);
      put_text(sheet, r, 0, "R" + std::to_string(pair % kRegions) + "-" + std::to_string(pair / kRegions));
      put_text(sheet, r, 1, (r + k) % 3 == 0 ? "big" : "small");
      put_formula(sheet, r, 2, "=SUMIFS(" + amounts + "," + keys + ",$A" + n + "," + sizes + ",$B" + n + ")");
      put_formula(sheet, r, 3, "=COUNTIFS(" + keys + ",$A" + n + ")");
      put_formula(sheet, r, 4, "=SUMIFS(" + amounts + "," + keys + ",$A" + n + ")");
    }
    wb.push_sheet(std::move(sheet));
  }
  return wb;
}

// Which input of the 10,000-SUMIFS workload is a formula: none, the band
// B1 (=0 for the 0 it holds) or the key A1 (="k0").
enum class SumifsFormulaCell { None, Band, Key };

// The peer comparison's 10,000 SUMIFS: keys (A, 100 texts), bands (B) and
// amounts (C) in 100,000 rows; G(n) sums the amounts whose key is E(n) and
// whose band is F(n), each matching ten rows.
inline void fill_sumifs(tabloom::model::Sheet& s, SumifsFormulaCell formula = SumifsFormulaCell::None) {
  constexpr std::uint32_t kRows = 100'000;
  for (std::uint32_t r = 0; r < kRows; ++r) {
    put_text(s, r, 0, "k" + std::to_string(r % 100));
    put_number(s, r, 1, r % 100 + (r / 100) % 100);
    put_number(s, r, 2, r * 0.5);
  }
  if (formula == SumifsFormulaCell::Band) put_formula(s, 0, 1, "=0");
  if (formula == SumifsFormulaCell::Key) put_formula(s, 0, 0, "=\"k0\"");
  for (std::uint32_t r = 0; r < 10'000; ++r) {
    const std::string n = std::to_string(r + 1);
    put_text(s, r, 4, "k" + std::to_string(r % 100));
    put_number(s, r, 5, r % 100 + (r / 100) % 100);
    put_formula(s, r, 6, "=SUMIFS($C$1:$C$100000,$A$1:$A$100000,E" + n + ",$B$1:$B$100000,F" + n + ")");
  }
}

}  // namespace reporting_workbook
