// A fixture for the formatting command tests: a new workbook, its document,
// direct preparation of the workbook, command runs and style lookups.
#pragma once

#include <gtest/gtest.h>

#include <string_view>

#include "../engine_test_util.h"
#include "calc/state.h"
#include "core/json.h"
#include "engine/document.h"
#include "engine/engine.h"
#include "engine/executor.h"
#include "model/sheet.h"
#include "model/workbook.h"

namespace tabloom::engine::format_test {

using namespace test_util;

class FormatFixture : public ::testing::Test {
 protected:
  Engine engine;
  void SetUp() override {
    engine.new_workbook();
    doc().selection = Selection::from_range(rng("A1"));
  }
  Document& doc() { return *engine.active_document_mut(); }
  const model::Workbook& book() { return *doc().workbook; }
  const model::Sheet& sheet(std::uint64_t index = 0) { return *doc().workbook->sheet(index); }

  template <class F>
  void prepare(F&& change) {
    model::Workbook w = doc().workbook->duplicate();
    change(w);
    doc().workbook = make_workbook_ref(std::move(w));
    doc().calc->sync_dependencies(*doc().workbook);
  }
  CommandResult<core::json::JsonValue> run(std::string_view id, std::string_view params = "{}") {
    return dispatch_command(engine, id, js(params));
  }
  // The style in force at the cell of the first sheet.
  const model::Style& style(std::string_view a1, std::uint64_t index = 0) {
    const core::CellRef c = at(a1);
    return book().styles.get(sheet(index).style_at(c.row, c.col));
  }
  void select(std::string_view a1) { doc().selection = Selection::from_range(rng(a1)); }
};

}  // namespace tabloom::engine::format_test
