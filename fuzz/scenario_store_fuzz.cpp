// Fuzz target: the formula text of the hidden name that stores a workbook's
// scenarios, as a file carries it. Reading never fails: a text that is not a
// scenario list reads as a damaged, empty list. A list that reads is written
// back and must read again as the same list.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/whatif/scenario_store.h"
#include "fuzz_check.h"
#include "fuzz_util.h"
#include "model/workbook.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tabloom;
  const std::string_view text = fuzz::as_text(data, size);
  model::Workbook wb;
  model::DefinedName name;
  name.name = std::string(engine::kScenarioStoreName);
  name.formula = std::string(text);
  wb.names.push_back(std::move(name));
  const engine::ScenarioList list = engine::load_scenarios(wb);
  FUZZ_CHECK(!list.damaged || list.scenarios.empty(), "a damaged list with entries: " << fuzz::quote_bytes(text));
  FUZZ_CHECK(list.scenarios.size() <= engine::kMaxScenarios, "more scenarios than the limit");
  if (list.damaged) return 0;
  for (const engine::Scenario& s : list.scenarios) {
    for (const core::json::JsonValue& v : s.values) (void)engine::scenario_cell_value(v);
  }
  if (!engine::save_scenarios(wb, list.scenarios).ok()) return 0;
  const engine::ScenarioList again = engine::load_scenarios(wb);
  FUZZ_CHECK(!again.damaged && again.scenarios.size() == list.scenarios.size(),
             "a written list does not read back: " << fuzz::quote_bytes(text));
  for (std::size_t i = 0; i < list.scenarios.size(); ++i) {
    const engine::Scenario& a = list.scenarios[i];
    const engine::Scenario& b = again.scenarios[i];
    FUZZ_CHECK(a.name == b.name && a.sheet == b.sheet && a.changing == b.changing && a.comment == b.comment &&
                   a.values == b.values,
               "scenario " << i << " changed on the way back: " << fuzz::quote_bytes(text));
  }
  return 0;
}
