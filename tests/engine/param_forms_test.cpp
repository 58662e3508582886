// What every command's handler is handed, checked over every typed
// parameter of the registry (found by walking the rows' specs and their
// members): a whole number written as 3.0 or 3e0 for an integer or a sheet
// index arrives as the integer 3, a fraction for an integer the executor
// checks is refused with the parameter's name, and a path holding a NUL is refused before any
// handler runs. The rows are the registry's own, with handlers that only
// record what they were given.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/json.h"
#include "engine/engine.h"
#include "engine/executor.h"
#include "engine/registry.h"

namespace tabloom::engine {
namespace param_forms_test {
namespace {

using core::json::JsonValue;
using core::json::Number;

// A parameter of a command: the specs from the command's own down to it.
struct SpecAt {
  std::string command;
  std::vector<const ParamSpec*> chain;

  const ParamSpec& spec() const { return *chain.back(); }
  // As messages name it: "count", "keys.order", "items[0].path".
  std::string where() const {
    std::string out(chain.front()->name);
    for (std::size_t i = 1; i < chain.size(); ++i) {
      out += chain[i - 1]->type == ParamType::Array ? "[0]." : ".";
      out += chain[i]->name;
    }
    return out;
  }
  // The command's parameters holding `value` at this place.
  JsonValue params_with(JsonValue value) const {
    for (std::size_t i = chain.size(); i-- > 1;) {
      JsonValue object = JsonValue::object();
      object.set(std::string(chain[i]->name), std::move(value));
      if (chain[i - 1]->type == ParamType::Array) {
        value = JsonValue::array();
        value.push_back(std::move(object));
      } else {
        value = std::move(object);
      }
    }
    JsonValue params = JsonValue::object();
    params.set(std::string(chain.front()->name), std::move(value));
    return params;
  }
  // What a handler was handed at this place; null when it is not there.
  const JsonValue* find_in(const JsonValue& params) const {
    const JsonValue* v = params.find(chain.front()->name);
    for (std::size_t i = 1; v != nullptr && i < chain.size(); ++i) {
      if (v->is_array()) v = v->items().empty() ? nullptr : &v->items().front();
      v = v != nullptr ? v->find(chain[i]->name) : nullptr;
    }
    return v;
  }
};

void collect(const std::string& command, std::vector<const ParamSpec*> chain,
             const std::function<bool(const ParamSpec&)>& wanted, std::vector<SpecAt>& out) {
  if (wanted(*chain.back())) out.push_back(SpecAt{command, chain});
  for (const ParamSpec& member : chain.back()->members) {
    std::vector<const ParamSpec*> deeper = chain;
    deeper.push_back(&member);
    collect(command, std::move(deeper), wanted, out);
  }
}

std::vector<SpecAt> specs_where(const std::function<bool(const ParamSpec&)>& wanted) {
  std::vector<SpecAt> out;
  for (const CommandDescriptor& command : command_registry()) {
    for (const ParamSpec& spec : command.param_specs) collect(std::string(command.id), {&spec}, wanted, out);
  }
  return out;
}

thread_local std::optional<JsonValue> t_handed;

CommandResult<JsonValue> record(Engine&, const JsonValue& params) {
  t_handed = params;
  return JsonValue();
}

// The registry's rows, always available, needing nothing, recording what
// their handlers are handed.
std::vector<CommandDescriptor> recording_rows() {
  std::vector<CommandDescriptor> rows(command_registry().begin(), command_registry().end());
  for (CommandDescriptor& row : rows) {
    row.enabled = enabled_always;
    row.handler = record;
    for (ParamSpec& spec : row.param_specs) spec.required = false;
  }
  return rows;
}

// A whole number the ParamSpec's bounds allow, 3 where they allow it.
double whole_within(const ParamSpec& spec) {
  double v = 3;
  if (spec.min) v = std::max(v, std::ceil(*spec.min));
  if (spec.max) v = std::min(v, std::floor(*spec.max));
  return v;
}

std::string number_text(double v) { return std::to_string(static_cast<long long>(v)); }

class ParamForms : public ::testing::Test {
 protected:
  std::vector<SpecAt> integers =
      specs_where([](const ParamSpec& s) { return s.type == ParamType::Integer || s.type == ParamType::Sheet; });
  std::vector<SpecAt> paths = specs_where([](const ParamSpec& s) { return s.type == ParamType::Path; });
  std::vector<CommandDescriptor> rows = recording_rows();
  ScopedCommandRegistryOverride registry{rows};
  Engine engine;

  void SetUp() override {
    engine.new_workbook();
    t_handed.reset();
  }

  CommandResult<JsonValue> run(const SpecAt& at, std::string_view value_json) {
    t_handed.reset();
    const core::Result<JsonValue> value = core::json::parse(value_json);
    EXPECT_TRUE(value.ok()) << value_json;
    return dispatch_command(engine, at.command, at.params_with(value.ok() ? value.value() : JsonValue()));
  }
};

bool named(const std::vector<SpecAt>& specs, std::string_view command) {
  return std::any_of(specs.begin(), specs.end(), [&](const SpecAt& s) { return s.command == command; });
}

TEST_F(ParamForms, WholeNumbersWithAFractionOrExponentReachHandlersAsIntegers) {
  ASSERT_TRUE(named(integers, "home.insertRows"));
  ASSERT_TRUE(named(integers, "edit.undo"));
  for (const SpecAt& at : integers) {
    SCOPED_TRACE(at.command + " " + at.where());
    const double v = whole_within(at.spec());
    std::vector<std::string> forms = {number_text(v) + ".0", number_text(v) + "e0", number_text(v * 10) + "e-1"};
    // A sheet index names no sheet when negative.
    const bool negative_allowed = (!at.spec().min || *at.spec().min <= -v) && at.spec().name != "sheet";
    if (negative_allowed && v > 0) forms.push_back("-" + number_text(v) + ".0");
    for (const std::string& form : forms) {
      SCOPED_TRACE(form);
      const CommandResult<JsonValue> r = run(at, form);
      ASSERT_TRUE(r.ok()) << r.error().text();
      ASSERT_TRUE(t_handed.has_value());
      const JsonValue* handed = at.find_in(*t_handed);
      ASSERT_NE(handed, nullptr);
      ASSERT_TRUE(handed->is_number());
      EXPECT_NE(handed->as_number().kind, Number::Kind::F64);
      EXPECT_EQ(handed->as_number().as_f64(), form.front() == '-' ? -v : v);
    }
  }
}

TEST_F(ParamForms, AFractionForAnIntegerIsRefusedWithItsName) {
  for (const SpecAt& at : integers) {
    // Members, and parameters their handlers check, are refused in the handlers' own words.
    if (at.chain.size() != 1 || at.spec().type != ParamType::Integer || at.spec().handler_checks) continue;
    SCOPED_TRACE(at.command + " " + at.where());
    const double v = whole_within(at.spec());
    const std::string fraction = number_text(v) + ".5";
    const CommandResult<JsonValue> r = run(at, at.spec().max && v + 0.5 > *at.spec().max ? number_text(v - 1) + ".5"
                                                                                         : fraction);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().kind(), CommandError::Kind::InvalidParams);
    EXPECT_TRUE(r.error().message().starts_with("`" + at.where() + "` must be a whole number")) << r.error().text();
    EXPECT_FALSE(t_handed.has_value());
  }
}

TEST_F(ParamForms, APathHoldingANulIsRefusedBeforeAnyHandler) {
  for (std::string_view command : {"file.saveAs", "file.exportPdf", "file.open", "insert.picture"})
    ASSERT_TRUE(named(paths, command)) << command;
  for (const SpecAt& at : paths) {
    SCOPED_TRACE(at.command + " " + at.where());
    for (std::string_view path : {R"("keep.xlsx\u0000.csv")", R"("\u0000")", R"("/tmp/x\u0000")"}) {
      const CommandResult<JsonValue> r = run(at, path);
      ASSERT_FALSE(r.ok()) << path;
      EXPECT_EQ(r.error().kind(), CommandError::Kind::InvalidParams);
      EXPECT_EQ(r.error().message(), "`" + at.where() + "` holds a NUL character; no file has such a name");
      EXPECT_FALSE(t_handed.has_value());
    }
    // The same path without the NUL reaches the handler as given.
    ASSERT_TRUE(run(at, R"("keep.xlsx.csv")").ok());
    ASSERT_TRUE(t_handed.has_value());
    EXPECT_EQ(at.find_in(*t_handed)->as_string(), "keep.xlsx.csv");
  }
}

}  // namespace
}  // namespace param_forms_test
}  // namespace tabloom::engine
