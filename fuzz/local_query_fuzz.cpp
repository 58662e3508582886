// Fuzz target: the saved local query definition read from JSON text, as a
// workbook file carries it. A definition that reads must write compact text
// that reads back as the same definition and writes the same text again;
// its document form must read back too; every step operand either becomes
// a cell value or is refused with one of the two operand messages.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/json.h"
#include "fuzz_check.h"
#include "fuzz_util.h"
#include "model/local_query.h"

namespace tabloom::fuzz {
namespace {

using model::local_query::Definition;

void check_operand(const core::json::JsonValue& operand) {
  core::Result<core::Value> v = model::local_query::json_scalar_to_value(operand);
  if (v.ok()) return;
  FUZZ_CHECK(v.error() == "Use a finite number" || v.error() == "Use a scalar text, number, boolean or null value",
             "an operand refused with another message: " << v.error());
}

void check_definition(std::string_view text, const Definition& d) {
  const std::string written = d.write_json();
  core::Result<core::json::JsonValue> parsed = core::json::parse(written);
  FUZZ_CHECK(parsed.ok(), "written text does not parse: " << quote_bytes(text) << " wrote " << quote_bytes(written));
  core::Result<Definition> again = Definition::read_json(parsed.value());
  FUZZ_CHECK(again.ok(), "written text does not read: " << quote_bytes(written) << ": " << again.error());
  FUZZ_CHECK(again.value().write_json() == written, "writing is not stable: " << quote_bytes(written));
  core::Result<Definition> from_document = Definition::read_json(d.to_json_value());
  FUZZ_CHECK(from_document.ok() && from_document.value().write_json() == written,
             "the document form does not read back: " << quote_bytes(written));
  for (const model::local_query::Step& step : d.steps) {
    check_operand(step.from);
    check_operand(step.replacement);
    check_operand(step.value);
  }
}

}  // namespace
}  // namespace tabloom::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tabloom;
  const std::string_view text = fuzz::as_text(data, size);
  core::Result<core::json::JsonValue> value = core::json::parse(text);
  if (!value.ok()) return 0;
  core::Result<model::local_query::Definition> d = model::local_query::Definition::read_json(value.value());
  if (!d.ok()) {
    FUZZ_CHECK(!d.error().empty(), "a refusal without a message: " << fuzz::quote_bytes(text));
    return 0;
  }
  fuzz::check_definition(text, d.value());
  return 0;
}
