// Every catalog function in a formula of both kinds, a dynamic-array formula
// and a legacy one (implicit intersection), written as a workbook file and
// read back: each formula still computes what it computed before, measured by
// a fresh evaluation of the workbook read back. Arguments are drawn at random
// (a fixed seed) from ranges, single cells and numbers.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "calc/state.h"
#include "check.h"
#include "engine/file/file_format.h"
#include "engine/file/file_open.h"
#include "calc/once.h"
#include "functions/catalog.h"
#include "io/xlsx/write/array_formula.h"
#include "model/workbook.h"

namespace tabloom::cli {
namespace formula_kinds_round_trip_test {
namespace {

using core::Value;

struct Placed {
  std::string function;
  std::string text;
  core::CellRef at;
  bool legacy = false;
};

// One argument for the position: a range where the function takes it whole,
// else a single cell, a number or (to make a dynamic formula lift) a range.
std::string argument(const functions::CatalogRow& row, std::size_t position, std::mt19937& random) {
  if (functions::takes_argument_whole(row, position)) return random() % 4 == 0 ? "$B$1:$C$3" : "$B$1:$B$3";
  switch (random() % 4) {
    case 0: return "$D$1";
    case 1: return "$B$1:$B$3";
    case 2: return std::to_string(1 + random() % 5);
    default: return "$D$2";
  }
}

bool worth_a_formula(const functions::CatalogRow& row) {
  if (row.is_volatile || row.route == functions::CallRoute::External) return false;
  if (row.family == functions::FunctionFamily::Evaluator) return false;  // LET, LAMBDA and the like need shapes
  return row.min_args <= 4;
}

// The data the formulas read: B1:C3 numbers, D1 and D2 small numbers.
void put_data(model::Sheet& sheet) {
  const double numbers[3][2] = {{3, 8}, {5, 2}, {9, 4}};
  for (std::uint32_t r = 0; r < 3; ++r) {
    for (std::uint32_t c = 0; c < 2; ++c) sheet.set_cell(r, 1 + c, model::Cell::from_value(Value::number(numbers[r][c])));
  }
  sheet.set_cell(0, 3, model::Cell::from_value(Value::number(2)));
  sheet.set_cell(1, 3, model::Cell::from_value(Value::number(0.5)));
}

TEST(FormulaKindsRoundTrip, EveryCatalogFunctionKeepsItsResultInBothKinds) {
  std::mt19937 random(20260518);
  model::Workbook workbook;
  model::Sheet& sheet = *workbook.sheet_mut(0);
  put_data(sheet);
  std::vector<Placed> placed;
  std::uint32_t row = 0;
  for (const functions::CatalogRow& catalog_row : functions::function_catalog()) {
    if (!worth_a_formula(catalog_row)) continue;
    const std::uint64_t most = std::min<std::uint64_t>(catalog_row.max_args, catalog_row.min_args + 2);
    const std::uint64_t count =
        catalog_row.min_args + (most > catalog_row.min_args ? random() % (most - catalog_row.min_args + 1) : 0);
    std::string text = std::string(catalog_row.name) + "(";
    for (std::uint64_t i = 0; i < count; ++i) {
      if (i > 0) text += ",";
      text += argument(catalog_row, i, random);
    }
    text += ")";
    // A dynamic formula in a row of its own, far enough from the next for
    // any spill; its legacy twin in the data's second row, where a range of
    // rows 1 to 3 meets the formula's row.
    const core::CellRef dynamic_at{10 + row * 40, 5};
    const core::CellRef legacy_at{1, 10 + row};
    ++row;
    for (const bool legacy : {false, true}) {
      const core::CellRef at = legacy ? legacy_at : dynamic_at;
      model::SavedFormula formula = model::SavedFormula::from_text(text);
      if (legacy) formula = formula.with_legacy_implicit(true);
      sheet.set_cell(at.row, at.col, model::Cell::with_formula(std::move(formula)));
      placed.push_back({std::string(catalog_row.name), text, at, legacy});
    }
  }
  ASSERT_GT(placed.size(), 600u);
  calc::CalcState state;
  state.recalc_all(workbook);

  for (const std::string_view name : {"x.xlsx", "x.json"}) {
    engine::CommandResult<std::string> bytes = engine::save_format_for_path(workbook, name);
    ASSERT_TRUE(bytes.ok()) << name;
    engine::CommandResult<engine::OpenedWorkbook> opened =
        engine::open_workbook_bytes(name, bytes.value(), std::nullopt, false);
    ASSERT_TRUE(opened.ok()) << name << ": " << opened.error().text();
    model::Workbook reread = std::move(opened.value().workbook);
    calc::CalcState fresh;
    fresh.recalc_all(reread);
    std::size_t differing = 0;
    for (const Placed& p : placed) {
      const Value before = workbook.sheet(0)->value_at(p.at.row, p.at.col).to_scalar();
      const Value after = reread.sheet(0)->value_at(p.at.row, p.at.col).to_scalar();
      if (values_match(before, after, 1e-9) || (before.is_empty() && after.is_empty())) continue;
      ++differing;
      ADD_FAILURE() << name << ": " << (p.legacy ? "legacy " : "dynamic ") << p.text << " at "
                    << p.at.to_a1() << ": " << check_value_text(before) << " became " << check_value_text(after);
      if (differing > 20) return;
    }
  }
}

// One formula per catalog function, ranges where it takes them whole and
// single cells elsewhere: a formula whose value is one value is never
// stored as an array formula (one that spills is, from its spill range).
TEST(FormulaKindsRoundTrip, TheArrayFlagFollowsTheResult) {
  model::Workbook workbook;
  put_data(*workbook.sheet_mut(0));
  calc::CalcState state;
  state.recalc_all(workbook);
  io::xlsx::ArrayNameCache cache;
  std::size_t checked = 0;
  for (const functions::CatalogRow& row : functions::function_catalog()) {
    if (!worth_a_formula(row)) continue;
    std::string text = std::string(row.name) + "(";
    bool any_range = false;
    for (std::uint64_t i = 0; i < std::max<std::uint64_t>(row.min_args, 1) && i < row.max_args; ++i) {
      if (i > 0) text += ",";
      const bool whole = functions::takes_argument_whole(row, i);
      text += whole ? "$B$1:$B$3" : "$D$1";
      any_range = any_range || whole;
    }
    text += ")";
    if (!any_range) continue;
    const Value value = calc::evaluate_formula_text(workbook, 0, 20, 5, text);
    const bool spills = value.is_array() && (value.array_value().rows() > 1 || value.array_value().cols() > 1);
    const bool flagged = io::xlsx::is_dynamic_array_formula(workbook, 0, 20, 5, model::SavedFormula::from_text(text), cache);
    // An error (arguments of the wrong shape here) says nothing of the kind.
    if (spills || value.is_error()) continue;
    EXPECT_FALSE(flagged) << text << " gives one value";
    ++checked;
  }
  EXPECT_GT(checked, 80u);
}

}  // namespace
}  // namespace formula_kinds_round_trip_test
}  // namespace tabloom::cli
