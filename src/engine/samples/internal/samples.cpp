// Choosing a sample, the scratch engine that builds it and the logging of
// failed builder steps.
#include "engine/samples/internal/samples.h"

#include <cstdio>
#include <string>
#include <utility>

#include "engine/document.h"
#include "engine/engine.h"
#include "engine/executor.h"
#include "model/sheet.h"

namespace tabloom::engine {

namespace {

// Each thread has its own sink, so one installed here does not receive warnings from a build
// running on another thread.
thread_local SampleLogSink sample_log_sink;

void log_sample_warning(std::string_view message) {
  if (sample_log_sink) {
    sample_log_sink(message);
    return;
  }
  // The length is passed explicitly because a string_view need not end in a null character.
  std::fprintf(stderr, "WARN tabloom_engine::sample: %.*s\n", static_cast<int>(message.size()), message.data());
}

struct SampleKind {
  std::string_view key;
  std::string_view first_sheet;
  std::string_view title;
  bool (*builder)(Engine&);  // none: not built in this version
};

// The array order is the order in which sample_keys_text lists the keys. The sheet name must match
// the one written inside a builder: the sales pie refers to Sales!$G$4.
constexpr SampleKind kSamples[] = {
    {"budget", "Budget", "Household Budget", build_budget_sample},
    {"sales", "Sales", "Quarterly Sales Dashboard", build_sales_sample},
    {"grades", "Grades", "Gradebook", build_grades_sample},
};

const SampleKind* find_sample(std::string_view key) {
  for (const SampleKind& kind : kSamples) {
    if (kind.key == key) return &kind;
  }
  return nullptr;
}

}  // namespace

// The returned sink can be passed back in to restore it, and an empty one brings back standard
// error.
SampleLogSink set_sample_log_sink(SampleLogSink sink) { return std::exchange(sample_log_sink, std::move(sink)); }

std::string sample_title(std::string_view key) {
  const SampleKind* kind = find_sample(key);
  return std::string(kind != nullptr ? kind->title : "Sample");
}

bool is_sample_key(std::string_view key) { return find_sample(key) != nullptr; }

std::string sample_keys_text() {
  std::string text;
  for (const SampleKind& kind : kSamples) text += (text.empty() ? "" : ", ") + std::string(kind.key);
  return text;
}

bool sample_is_built(std::string_view key) {
  const SampleKind* kind = find_sample(key);
  return kind != nullptr && kind->builder != nullptr;
}

// Failure is reported by value and does not stop the build, which lets builders fold the results
// together and carry on.
bool run_sample_step(Engine& engine, std::string_view id, core::json::JsonValue params) {
  CommandResult<core::json::JsonValue> result = dispatch_command(engine, id, std::move(params));
  if (result.ok()) return true;
  log_sample_warning("sample: " + std::string(id) + " failed: " + result.error().text());
  return false;
}

bool run_sample_step_text(Engine& engine, std::string_view id, std::string_view params) {
  // Text that does not parse is logged and never dispatched.
  core::Result<core::json::JsonValue> parsed = core::json::parse(params);
  if (!parsed.ok()) {
    log_sample_warning("sample: " + std::string(id) + " failed: its parameters are not JSON");
    return false;
  }
  return run_sample_step(engine, id, std::move(parsed).value());
}

bool run_cell_set_step(Engine& engine, const std::string& cell, const std::string& input) {
  core::json::JsonValue params = core::json::JsonValue::object();
  params.set("cell", cell);
  params.set("input", input);
  return run_sample_step(engine, "cell.set", std::move(params));
}

std::optional<model::Workbook> build_sample_workbook(std::string_view key) {
  const SampleKind* kind = find_sample(key);
  if (kind == nullptr || kind->builder == nullptr) return std::nullopt;
  // A scratch engine with default preferences: the caller's engine is never touched.
  Engine scratch;
  model::Workbook workbook;  // one sheet
  // The sheet is named before the builder runs, since a builder may refer to it by name.
  workbook.sheet_mut(0)->name = std::string(kind->first_sheet);
  scratch.add_document(Document::make_new(std::move(workbook), std::nullopt, sample_title(key)));
  // One failed step rejects the whole build; the partly filled workbook goes away with the scratch
  // engine.
  if (!kind->builder(scratch)) return std::nullopt;
  const Document* doc = scratch.active_document();
  if (doc == nullptr) return std::nullopt;
  // The document belongs to the scratch engine, which is destroyed on return, so the result has to
  // be a workbook of its own.
  model::Workbook result = doc->workbook->duplicate();
  // The sample opens with A1 selected, whatever its builder selected last.
  if (model::Sheet* first = result.sheet_mut(0)) {
    first->view_active = core::CellRef{};
    first->view_ranges.clear();
  }
  return result;
}

}  // namespace tabloom::engine
