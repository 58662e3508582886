// A fixture for the Data Analysis tests: fills blocks of cells, runs the
// command and reads the report's cells back.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "core/value.h"
#include "engine/analysis/internal/analysis.h"
#include "engine/document.h"
#include "model/cell.h"
#include "../engine_test_util.h"

namespace tabloom::engine::test_util {

inline core::Value num(double x) { return core::Value::number(x); }
inline core::Value txt(std::string_view s) { return core::Value::text(s); }
inline core::Value blank() { return core::Value(); }

class AnalysisTest : public CommandTest {
 protected:
  // Writes the rows of values from the top-left cell on the first sheet.
  void put(std::string_view top_left, const std::vector<std::vector<core::Value>>& rows) {
    const core::CellRef start = at(top_left);
    prepare([&](model::Workbook&, model::Sheet& s) {
      for (std::size_t r = 0; r < rows.size(); ++r) {
        for (std::size_t c = 0; c < rows[r].size(); ++c) {
          if (rows[r][c].is_empty()) continue;
          s.set_cell(start.row + static_cast<std::uint32_t>(r), start.col + static_cast<std::uint32_t>(c),
                     model::Cell::from_value(rows[r][c]));
        }
      }
    });
  }
  // Writes the numbers down a column from the top cell.
  void column(std::string_view top, std::initializer_list<double> xs) {
    std::vector<std::vector<core::Value>> rows;
    for (double x : xs) rows.push_back({num(x)});
    put(top, rows);
  }
  std::string analyze(std::string_view params) { return run("data.analysisToolPak", params); }
  // The shown value of a cell of the given sheet (the active one by default).
  core::Value value(std::string_view a1, std::optional<std::size_t> sheet_index = std::nullopt) {
    const std::size_t i = sheet_index.value_or(doc().workbook->active_sheet);
    const core::CellRef c = at(a1);
    return sheet(i).value_at(c.row, c.col);
  }
  double number(std::string_view a1, std::optional<std::size_t> sheet_index = std::nullopt) {
    core::Value v = value(a1, sheet_index);
    EXPECT_TRUE(v.is_number()) << a1 << " holds " << v.to_text();
    return v.is_number() ? v.number_value() : 0.0;
  }
  std::string text(std::string_view a1, std::optional<std::size_t> sheet_index = std::nullopt) {
    return value(a1, sheet_index).to_text();
  }

 public:
  // The text of a report cell; empty when none is stored.
  static std::string cell_text(const AnalysisReport& report, std::uint32_t row, std::uint32_t col) {
    const core::Value* v = report.at(row, col);
    return v == nullptr ? std::string() : v->to_text();
  }
};

}  // namespace tabloom::engine::test_util
