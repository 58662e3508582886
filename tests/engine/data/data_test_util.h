// The fixture of the data command tests: typed cells in, a range's inputs
// and shown values out.
#pragma once

#include <string>
#include <utility>

#include "../engine_test_util.h"
#include "model/sheet.h"
#include "model/table.h"
#include "model/workbook.h"

namespace tabloom::engine::data_test {

class DataTest : public test_util::CommandTest {
 protected:
  // Types each input down from the first cell ("" leaves the cell alone).
  void column(std::string_view first, std::initializer_list<std::string_view> inputs) {
    core::CellRef at = test_util::at(first);
    for (const std::string_view input : inputs) {
      if (!input.empty()) {
        EXPECT_EQ(set(core::CellRef{at.row, at.col}.to_a1(), input), "ok") << input;
      }
      ++at.row;
    }
  }
  // The input texts of the cells of a range (row by row, "|" between), "-" for no cell.
  std::string inputs(std::string_view range) {
    std::string out;
    bool first = true;
    for (const core::CellRef pos : test_util::rng(range).cells()) {
      if (!first) out += '|';
      first = false;
      const std::optional<model::CellView> cell = sheet().cell(pos);
      out += cell ? cell->to_cell().input_text() : "-";
    }
    return out;
  }
  // A table named T1, T2, ... over the range, with a header row.
  void add_table(std::string_view range, bool totals = false) {
    prepare([&](model::Workbook&, model::Sheet& s) {
      model::Table t;
      t.name = "T" + std::to_string(s.tables.size() + 1);
      t.range = test_util::rng(range);
      t.totals_row = totals;
      s.tables.push_back(t);
    });
  }
  // The shown values of the cells of a range (row by row, "|" between, "" for an empty cell).
  std::string shown(std::string_view range) {
    std::string out;
    bool first = true;
    for (const core::CellRef pos : test_util::rng(range).cells()) {
      if (!first) out += '|';
      first = false;
      out += sheet().value_at(pos.row, pos.col).to_text();
    }
    return out;
  }
};

}  // namespace tabloom::engine::data_test
