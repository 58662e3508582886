// The fixture shared by the copy and paste command tests: a fresh engine with
// one workbook, commands run through the executor, direct changes to the
// document's workbook, and cells shown as "=formula" or their value.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "../support/show_value.h"
#include "calc/state.h"
#include "core/json.h"
#include "engine/document.h"
#include "engine/edit/internal/edit.h"
#include "engine/engine.h"
#include "engine/executor.h"
#include "engine_test_util.h"
#include "model/sheet.h"
#include "model/workbook.h"

namespace tabloom::engine::test_util {

class ClipboardCommandTest : public ::testing::Test {
 protected:
  Engine engine;

  void SetUp() override { engine.new_workbook(); }
  Document& doc() { return *engine.active_document_mut(); }
  const model::Sheet& sheet(std::uint64_t i = 0) { return *doc().workbook->sheet(i); }
  const model::Style& style_at(std::string_view a1, std::uint64_t s = 0) {
    const core::CellRef p = at(a1);
    return doc().workbook->styles.get(sheet(s).style_at(p.row, p.col));
  }

  CommandResult<core::json::JsonValue> runj(std::string_view id, const core::json::JsonValue& params) {
    return dispatch_command(engine, id, params);
  }
  CommandResult<core::json::JsonValue> run(std::string_view id, std::string_view params) {
    return runj(id, js(params));
  }
  void ok(std::string_view id, std::string_view params) {
    CommandResult<core::json::JsonValue> r = run(id, params);
    ASSERT_TRUE(r.ok()) << id << " " << params << ": " << r.error().text();
  }
  void set(std::string_view cell, std::string_view input) {
    core::json::JsonValue p = core::json::JsonValue::object();
    p.set_ordered("cell", std::string(cell));
    p.set_ordered("input", std::string(input));
    ASSERT_TRUE(runj("cell.set", p).ok()) << cell;
  }
  void select(std::string_view range) {
    ok("selection.set", R"({"range": ")" + std::string(range) + R"("})");
  }
  void add_sheet(std::string name, std::size_t index) {
    EditResult r = run_edit(engine, [&](EditContext& ctx) -> EditResult {
      ctx.workbook.sheets.insert(ctx.workbook.sheets.begin() + static_cast<std::ptrdiff_t>(index),
                                 model::make_sheet_block(model::Sheet::new_named(name)));
      ctx.structure_changed = true;
      return core::json::JsonValue();
    });
    ASSERT_TRUE(r.ok());
  }
  // Changes the document's workbook directly: `change` takes (workbook,
  // first sheet) or the first sheet alone.
  template <class F>
  void prepare(F&& change) {
    model::Workbook w = doc().workbook->duplicate();
    if constexpr (std::is_invocable_v<F, model::Workbook&, model::Sheet&>) {
      change(w, *w.sheet_mut(0));
    } else {
      change(*w.sheet_mut(0));
    }
    doc().workbook = make_workbook_ref(std::move(w));
    doc().calc->sync_dependencies(*doc().workbook);
  }
  // "=formula" or the shown value; "" for a position without a cell.
  std::string content(std::string_view a1, std::uint64_t s = 0) {
    const std::optional<model::CellView> c = sheet(s).cell(at(a1));
    if (!c) return "";
    return c->has_formula() ? "=" + c->formula()->text() : test_support::show(c->value());
  }
  // "A1:content" of every cell of the range that has one, space-separated.
  std::string contents(std::string_view range, std::uint64_t s = 0) {
    std::string out;
    for (const core::CellRef p : rng(range).cells()) {
      const std::string c = content(p.to_a1(), s);
      if (!c.empty()) out += (out.empty() ? "" : " ") + p.to_a1() + ":" + c;
    }
    return out;
  }
  // The value shown at the position, spilled values included.
  std::string shown(std::string_view a1, std::uint64_t s = 0) {
    const core::CellRef p = at(a1);
    return test_support::show(sheet(s).value_at(p.row, p.col));
  }
  std::string value(std::string_view a1, std::uint64_t s = 0) { return shown(a1, s); }
  // A result as compact JSON, or "error: " and the message.
  std::string outcome(const CommandResult<core::json::JsonValue>& r) {
    return r.ok() ? core::json::to_string(r.value()) : "error: " + r.error().text();
  }
  std::string pasted(const CommandResult<core::json::JsonValue>& r) { return outcome(r); }
  // A member of a result object as text ("<absent>" when missing).
  std::string member(const core::json::JsonValue& v, std::string_view key) {
    const core::json::JsonValue* m = v.find(key);
    return m == nullptr ? "<absent>" : m->is_string() ? m->as_string() : core::json::to_string(*m);
  }
};

}  // namespace tabloom::engine::test_util
