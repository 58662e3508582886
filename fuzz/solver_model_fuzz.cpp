// Fuzz target: a Solver model as a workbook file carries it. The input's
// lines are either `name=text` pairs, stored as hidden names of the first
// sheet (the saved model), or formulas stacked from H1 down (a block written
// by Save Model). Reading the hidden names must give an object with the
// model's keys or nothing; Load Model must load the block or refuse it with
// a message, and a loaded model saved again with Save Model and loaded back
// must read the same.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "calc/state.h"
#include "core/json.h"
#include "engine/document.h"
#include "engine/engine.h"
#include "engine/executor.h"
#include "engine/solver/model.h"
#include "engine/solver/saved_names.h"
#include "fuzz_check.h"
#include "fuzz_util.h"
#include "model/workbook.h"

namespace tabloom::fuzz {
namespace {

using core::json::JsonValue;

void check_saved_names(const model::Workbook& wb) {
  const std::optional<JsonValue> params = engine::solver::saved_solver_params(wb, 0);
  if (!params) return;
  for (std::string_view key : {"objective", "goal", "value", "variables", "constraints", "nonNegative", "method"}) {
    FUZZ_CHECK(params->find(key) != nullptr, "the saved model lacks " << key);
  }
  for (const JsonValue& c : params->find("constraints")->items()) {
    FUZZ_CHECK(c.is_string(), "a saved constraint that is not a text");
  }
}

}  // namespace
}  // namespace tabloom::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tabloom;
  using core::json::JsonValue;
  if (size > 4096) return 0;
  const std::string_view text = fuzz::as_text(data, size);
  if (!fuzz::valid_utf8(text)) return 0;
  engine::Engine eng;
  eng.new_workbook();
  engine::Document& doc = *eng.active_document_mut();
  model::Workbook wb = doc.workbook->duplicate();
  // A small model for the loaded parameters to refer to: B2:B4 constants,
  // B5 and B10 formulas over them.
  model::Sheet& sheet = *wb.sheet_mut(0);
  for (std::uint32_t r = 1; r <= 3; ++r) sheet.set_cell(r, 1, model::Cell::from_value(core::Value::number(r)));
  sheet.set_cell(4, 1, model::Cell::with_formula(model::SavedFormula::from_text("=B2+B3")));
  sheet.set_cell(9, 1, model::Cell::with_formula(model::SavedFormula::from_text("=B2+B3+B4")));
  std::uint32_t row = 0;
  for (std::string_view line : fuzz::split_parts(text, '\n', 64)) {
    const std::size_t eq = line.find('=');
    if (eq != std::string_view::npos && eq > 0 && line.front() != '=') {
      wb.names.push_back(model::DefinedName{std::string(line.substr(0, eq)), 0, std::string(line.substr(eq + 1)), {}, true});
      continue;
    }
    if (line.empty() || line.front() != '=') continue;
    wb.sheet_mut(0)->set_cell(row++, 7, model::Cell::with_formula(model::SavedFormula::from_text(line)));
  }
  fuzz::check_saved_names(wb);
  for (std::string_view line : fuzz::split_parts(text, '\n', 64)) (void)engine::solver::parse_constraint_text(line);
  doc.calc->recalc_all(wb);
  doc.workbook = engine::make_workbook_ref(std::move(wb));
  JsonValue from = JsonValue::object();
  from.set("from", "H1");
  engine::CommandResult<JsonValue> loaded = engine::dispatch_command(eng, "data.solverLoadModel", from);
  if (!loaded.ok()) {
    FUZZ_CHECK(!loaded.error().text().empty(), "a refusal without a message: " << fuzz::quote_bytes(text));
    return 0;
  }
  JsonValue save = JsonValue::object();
  save.set("to", "J1");
  save.set("overwrite", true);
  engine::CommandResult<JsonValue> saved = engine::dispatch_command(eng, "data.solverSaveModel", save);
  if (!saved.ok()) return 0;  // the block may not fit beside the model's cells
  JsonValue again = JsonValue::object();
  again.set("from", "J1");
  engine::CommandResult<JsonValue> reloaded = engine::dispatch_command(eng, "data.solverLoadModel", again);
  FUZZ_CHECK(reloaded.ok(), "a saved block does not load: " << fuzz::quote_bytes(text) << ": "
                                                            << reloaded.error().text());
  FUZZ_CHECK(*reloaded.value().find("model") == *loaded.value().find("model"),
             "the model changed through Save and Load: " << fuzz::quote_bytes(text));
  return 0;
}
