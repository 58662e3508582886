// The built-in sample workbooks: each is built on a private scratch engine
// by replaying ordinary engine commands, and only the finished workbook
// leaves it, so none of the build's steps reaches the caller's journal or
// undo history.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/json.h"
#include "model/workbook.h"

namespace tabloom::engine {

class Engine;

// "Household Budget", "Quarterly Sales Dashboard", "Gradebook"; "Sample" for any other key.
std::string sample_title(std::string_view key);
// The key names a sample (byte for byte: "Budget" is not one).
bool is_sample_key(std::string_view key);
// The sample keys, joined by ", ": "budget, sales, grades".
std::string sample_keys_text();
// The sample of the key has a builder in this version.
bool sample_is_built(std::string_view key);
// The sample workbook of the key, or none for an unknown key, a sample not
// built in this version or a build with a failed step (each failure is
// logged as a warning).
std::optional<model::Workbook> build_sample_workbook(std::string_view key);

// Runs one builder step through the executor; a failure is logged as
// "sample: {id} failed: {error}" and gives false.
bool run_sample_step(Engine& engine, std::string_view id, core::json::JsonValue params);
// run_sample_step with the parameters written as JSON text.
bool run_sample_step_text(Engine& engine, std::string_view id, std::string_view params);
// Types the input into the cell of the active sheet through cell.set.
bool run_cell_set_step(Engine& engine, const std::string& cell, const std::string& input);

// The builders: they work on the engine's active document and give true only
// when every step succeeded. Every step runs even after a failure.
bool build_budget_sample(Engine& engine);
bool build_sales_sample(Engine& engine);
bool build_grades_sample(Engine& engine);

// Where sample warnings go (target tabloom_engine::sample): standard error
// unless a sink is installed on this thread. Returns the previous sink.
using SampleLogSink = std::function<void(std::string_view message)>;
SampleLogSink set_sample_log_sink(SampleLogSink sink);

}  // namespace tabloom::engine
