// Small helpers shared by the engine tests: A1 cells and ranges, JSON
// parameters from text, and a fixture that runs commands on a new workbook.
#pragma once

#include <gtest/gtest.h>

#include <string_view>

#include "calc/state.h"
#include "core/addr.h"
#include "core/json.h"
#include "engine/document.h"
#include "engine/engine.h"
#include "engine/executor.h"
#include "model/sheet.h"
#include "model/workbook.h"

namespace tabloom::engine::test_util {

inline core::CellRef at(std::string_view a1) { return *core::CellRef::parse_a1(a1); }
inline core::RangeRef rng(std::string_view a1) { return *core::RangeRef::parse_a1(a1); }

// The JSON text as a value; a text that does not parse fails the test.
inline core::json::JsonValue js(std::string_view text) {
  core::Result<core::json::JsonValue> parsed = core::json::parse(text);
  EXPECT_TRUE(parsed.ok()) << text;
  return parsed.ok() ? std::move(parsed).value() : core::json::JsonValue();
}

// An engine with one new workbook, and commands run through the dispatcher
// the way every entry runs them.
class CommandTest : public ::testing::Test {
 protected:
  Engine engine;
  void SetUp() override { engine.new_workbook(); }
  Document& doc() { return *engine.active_document_mut(); }
  const model::Sheet& sheet(std::size_t i = 0) { return *doc().workbook->sheet(i); }
  // The result as compact JSON, or "error: " and the error's text.
  std::string run(std::string_view id, std::string_view params) {
    CommandResult<core::json::JsonValue> r = dispatch_command(engine, id, js(params));
    return r.ok() ? core::json::to_string(r.value()) : "error: " + r.error().text();
  }
  // Changes the first sheet directly (for what no command sets) and installs
  // the result as the document's workbook.
  template <class F>
  void prepare(F&& change) {
    model::Workbook w = doc().workbook->duplicate();
    change(w, *w.sheet_mut(0));
    doc().workbook = make_workbook_ref(std::move(w));
    doc().calc->sync_dependencies(*doc().workbook);
  }
  // Types the input into the cell through cell.set; "ok" or the error's text.
  std::string set(std::string_view cell, std::string_view input, std::uint64_t sheet_index = 0) {
    core::json::JsonValue params = core::json::JsonValue::object();
    params.set("cell", std::string(cell));
    params.set("input", std::string(input));
    if (sheet_index != 0) params.set("sheet", sheet_index);
    CommandResult<core::json::JsonValue> r = dispatch_command(engine, "cell.set", std::move(params));
    return r.ok() ? "ok" : r.error().text();
  }
};

}  // namespace tabloom::engine::test_util
