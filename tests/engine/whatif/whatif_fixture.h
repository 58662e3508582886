// A fixture for the what-if command tests: a new workbook, typed cell input
// on any sheet and command runs.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <string_view>

#include "../engine_test_util.h"
#include "core/json.h"
#include "engine/document.h"
#include "engine/engine.h"
#include "engine/executor.h"
#include "model/sheet.h"
#include "model/workbook.h"

namespace tabloom::engine::whatif_test {

using namespace test_util;
using core::json::JsonValue;

// Sends cell input and commands through dispatch_command on an engine owned by the test, and reads
// the results directly from the workbook model. SetUp has to create the workbook first, since
// doc() dereferences the active document unchecked. Failures are handled in three ways: run()
// returns the raw result, ok() expects success, and error() yields the message for comparison. The
// readers take A1 text and a sheet index that defaults to 0.
class WhatIfFixture : public ::testing::Test {
 protected:
  Engine engine;
  void SetUp() override { engine.new_workbook(); }
  Document& doc() { return *engine.active_document_mut(); }
  const model::Workbook& book() { return *doc().workbook; }
  const model::Sheet& sheet(std::uint64_t index = 0) { return *doc().workbook->sheet(index); }
  // With no sheet_name the "sheet" parameter is left out altogether. A failed ASSERT leaves this
  // helper but not the calling test, which goes on.
  void set(const std::string& cell, const std::string& input, std::string_view sheet_name = {}) {
    JsonValue p = JsonValue::object();
    p.set("cell", cell);
    p.set("input", input);
    if (!sheet_name.empty()) p.set("sheet", std::string(sheet_name));
    CommandResult<JsonValue> r = dispatch_command(engine, "cell.set", p);
    ASSERT_TRUE(r.ok()) << cell << ": " << r.error().text();
  }
  void add_sheet(std::string_view name) {
    JsonValue p = JsonValue::object();
    p.set("name", std::string(name));
    ASSERT_TRUE(dispatch_command(engine, "home.insertSheet", p).ok());
    // Activates index 0 again, so the test continues there whichever sheet the insert left active.
    ASSERT_TRUE(dispatch_command(engine, "sheet.activate", js("{\"sheet\": 0}")).ok());
  }
  CommandResult<JsonValue> run(std::string_view id, std::string_view params = "{}") {
    return dispatch_command(engine, id, js(params));
  }
  // A failure is recorded without stopping the test, and the caller gets a default JsonValue.
  JsonValue ok(std::string_view id, std::string_view params = "{}") {
    CommandResult<JsonValue> r = run(id, params);
    EXPECT_TRUE(r.ok()) << id << " " << params << ": " << (r.ok() ? "" : r.error().text());
    return r.ok() ? r.value() : JsonValue();
  }
  std::string error(std::string_view id, std::string_view params = "{}") {
    CommandResult<JsonValue> r = run(id, params);
    // The "<ok>" marker makes an unexpected success fail a comparison with an error message.
    return r.ok() ? "<ok>" : r.error().text();
  }
  core::Value value(std::string_view a1, std::uint64_t index = 0) {
    return sheet(index).value_at(at(a1).row, at(a1).col);
  }
  double num(std::string_view a1, std::uint64_t index = 0) {
    const core::Value v = value(a1, index);
    // NaN equals nothing, so a numeric expectation on a text, empty or error cell fails instead of
    // matching 0.
    return v.is_number() ? v.number_value() : std::nan("");
  }
  // Text comes back unmarked, so a text cell holding TRUE reads the same as the boolean.
  std::string shown(std::string_view a1, std::uint64_t index = 0) {
    const core::Value v = value(a1, index);
    if (v.is_empty()) return "<empty>";
    if (v.is_number()) return core::json::format_f64(v.number_value());
    if (v.is_text()) return std::string(v.text_value());
    if (v.is_bool()) return v.bool_value() ? "TRUE" : "FALSE";
    if (v.is_error()) return std::string(core::as_str(v.error_value()));
    return "<array>";
  }
  bool has_formula(std::string_view a1, std::uint64_t index = 0) {
    std::optional<model::CellView> c = sheet(index).cell(at(a1));
    return c && c->has_formula();
  }
  static double field(const JsonValue& v, std::string_view key) {
    const JsonValue* f = v.find(key);
    return f != nullptr && f->is_number() ? f->as_number().as_f64() : std::nan("");
  }
};

}  // namespace tabloom::engine::whatif_test
