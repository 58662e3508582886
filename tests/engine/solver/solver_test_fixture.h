// A fixture for the Solver command tests: a new workbook, typed cell input
// and command runs.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <string_view>

#include "../engine_test_util.h"
#include "core/json.h"
#include "engine/engine.h"
#include "engine/executor.h"
#include "model/sheet.h"
#include "model/workbook.h"

namespace tabloom::engine::solver_test {

using namespace test_util;

// Gives the Solver tests an engine with a fresh workbook, and short ways to type into cells, run
// commands and read results. A derived SetUp must call this one first, since doc(), book() and
// sheet() dereference the active document. The references they return belong to the present
// workbook; fetch them again after it is replaced.
class SolverFixture : public ::testing::Test {
 protected:
  Engine engine;
  void SetUp() override { engine.new_workbook(); }
  Document& doc() { return *engine.active_document_mut(); }
  const model::Workbook& book() { return *doc().workbook; }
  const model::Sheet& sheet(std::uint64_t index = 0) { return *doc().workbook->sheet(index); }
  // ASSERT_TRUE ends only this helper, not the calling test.
  void set(const std::string& cell, const std::string& input) {
    core::json::JsonValue p = core::json::JsonValue::object();
    p.set("cell", cell);
    p.set("input", input);
    ASSERT_TRUE(dispatch_command(engine, "cell.set", p).ok()) << cell;
  }
  CommandResult<core::json::JsonValue> run(std::string_view id, std::string_view params = "{}") {
    return dispatch_command(engine, id, js(params));
  }
  // NaN equals nothing, itself included, so a comparison with a missing number fails instead of
  // passing by chance.
  double num(std::string_view a1, std::uint64_t index = 0) {
    const core::Value v = sheet(index).value_at(at(a1).row, at(a1).col);
    return v.is_number() ? v.number_value() : std::nan("");
  }
  static double field(const core::json::JsonValue& v, std::string_view key) {
    const core::json::JsonValue* f = v.find(key);
    return f != nullptr && f->is_number() ? f->as_number().as_f64() : std::nan("");
  }
  static std::string text(const core::json::JsonValue& v, std::string_view key) {
    const core::json::JsonValue* f = v.find(key);
    return f != nullptr && f->is_string() ? f->as_string() : std::string("<none>");
  }
};

}  // namespace tabloom::engine::solver_test
