// Helpers of the recalculation tests: a fixture holding a workbook and its
// calculation state, with edits that go through the edit entry point, cell
// readers, and a registry that adds a call-counting function to the
// test-only functions.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "calc/state.h"
#include "calc_test_util.h"
#include "model/workbook.h"

namespace tabloom::core {
// Values in test failure messages: 1, "a", TRUE, #N/A, {1,2;3,4}, <empty>.
inline void PrintTo(const Value& v, std::ostream* os) { *os << calc::testing::show(v); }
}  // namespace tabloom::core

namespace tabloom::calc::testing {

// Number of TICK calls evaluated since the last reset (the evaluation
// thread has finished whenever a test reads it).
inline std::uint64_t& tick_count() {
  static std::uint64_t count = 0;
  return count;
}

namespace fns {
// TICK(x): x (0 without an argument), counting the call.
inline Value tick(ArgList args, EvalContext&) {
  ++tick_count();
  return args.empty() ? num(0) : args[0].value;
}
// FAIL(): throws, as an unexpected internal fault would.
inline Value fail(ArgList, EvalContext&) { throw std::runtime_error("internal fault"); }
}  // namespace fns

inline const functions::FunctionRegistry& recalc_registry() {
  static const functions::FunctionRegistry registry([] {
    const auto base = test_registry().specs();
    std::vector<functions::FunctionSpec> rows(base.begin(), base.end());
    rows.push_back(spec("TICK", fns::tick, 0, 1));
    rows.push_back(spec("FAIL", fns::fail, 0, 0));
    return rows;
  }());
  return registry;
}

inline CellKey key_of(std::string_view a1, std::uint64_t sheet = 0) {
  const core::CellRef c = cell(a1);
  return CellKey{sheet, c.row, c.col};
}

class RecalcTest : public ::testing::Test {
 protected:
  RecalcTest() { tick_count() = 0; }

  // Typed into cells; nothing is recalculated.
  void set(std::string_view a1, Value v, std::uint64_t sheet = 0) { put(wb, sheet, a1, std::move(v)); }
  void formula(std::string_view a1, std::string_view text, std::uint64_t sheet = 0) {
    put_formula(wb, sheet, a1, text);
  }
  void clear(std::string_view a1, std::uint64_t sheet = 0) {
    const core::CellRef c = cell(a1);
    wb.sheet_mut(sheet)->remove_cell(c.row, c.col);
  }

  // The edit entry point over the given cells of the first sheet.
  void changed(std::initializer_list<std::string_view> cells) {
    std::vector<CellKey> keys;
    for (std::string_view a1 : cells) keys.push_back(key_of(a1));
    state.recalc_changed(wb, keys);
  }
  // Typed into one cell and recalculated as an edit.
  void edit(std::string_view a1, Value v) {
    set(a1, std::move(v));
    changed({a1});
  }
  void edit_formula(std::string_view a1, std::string_view text) {
    formula(a1, text);
    changed({a1});
  }

  Value at(std::string_view a1, std::uint64_t sheet = 0) const {
    const core::CellRef c = cell(a1);
    return wb.sheet(sheet)->value_at(c.row, c.col);
  }
  std::string shown(std::string_view a1, std::uint64_t sheet = 0) const { return show(at(a1, sheet)); }
  std::optional<core::RangeRef> spill_of(std::string_view a1, std::uint64_t sheet = 0) const {
    const auto& ranges = wb.sheet(sheet)->spill_ranges;
    auto it = ranges.find(cell(a1));
    if (it == ranges.end()) return std::nullopt;
    return it->second;
  }
  static core::RangeRef range(std::string_view a1) { return *core::RangeRef::parse_a1(a1); }

  functions::ScopedRegistryOverride registry_override_{recalc_registry()};
  model::Workbook wb = workbook_with_sheets({"Sheet1", "Sheet2"});
  CalcState state;
};

}  // namespace tabloom::calc::testing
