// The local data query editor: fields, steps, saved queries and commands.
#include "gui/dialogs/local_queries/internal/state.h"

#include <charconv>
#include <cmath>

#include "core/unicode.h"
#include "engine/engine.h"
#include "engine/selection.h"
#include "gui/app/internal/app.h"
#include "gui/app/internal/control_methods.h"
#include "gui/dialogs/data_tools/internal/data_tools.h"
#include "gui/dialogs/host/internal/long_run.h"
#include "gui/views/internal/dialog_state.h"
#include "gui/views/internal/view_registry.h"
#include "model/workbook.h"

namespace tabloom::gui {

using core::json::JsonValue;

namespace {

constexpr std::string_view kOverwrites = "would overwrite existing cells";

std::string query_op_label(std::string_view op) {
  for (const QueryOption& o : query_options("operation")) {
    if (o.value == op) return std::string(o.label);
  }
  return "Remove blank rows";
}

JsonValue query_columns(const std::string& text) {
  JsonValue out = JsonValue::array();
  std::size_t start = 0;
  while (start <= text.size()) {
    const std::size_t comma = std::min(text.find(',', start), text.size());
    const std::string piece(core::trim_white_space(std::string_view(text).substr(start, comma - start)));
    if (!piece.empty()) out.push_back(piece);
    start = comma + 1;
  }
  return out;
}

std::optional<JsonValue> query_typed_value(const DialogState& d) {
  const std::string text = tool_text(d, "matchValue");
  const std::string type = tool_text(d, "valueType");
  if (type == "number") {
    double x = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), x);
    if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(x)) return std::nullopt;
    return JsonValue(x);
  }
  if (type == "boolean") {
    const std::string lower = core::to_ascii_lower(text);
    if (lower == "true") return JsonValue(true);
    if (lower == "false") return JsonValue(false);
    return std::nullopt;
  }
  if (type == "empty") return JsonValue();
  return JsonValue(text);
}

void query_answer(DialogState& d, const core::Result<JsonValue>& r) {
  if (r.ok()) {
    d.result = r.value();
    erase_tool_value(d, "error");
  } else {
    d.values.set("error", user_error_text(r.error()));
  }
}

JsonValue query_named(const DialogState& d) {
  JsonValue p = JsonValue::object();
  p.set("name", tool_text(d, "name"));
  return p;
}

}  // namespace

const std::vector<QueryOption>& query_options(std::string_view key) {
  static const std::vector<QueryOption> operation = {
      {"trim", "Trim spaces"},      {"select", "Select columns"},   {"rename", "Rename column"},
      {"filter", "Filter rows"},    {"sort", "Sort rows"},          {"distinct", "Remove duplicates"},
      {"replace", "Replace value"}, {"removeBlankRows", "Remove blank rows"}};
  static const std::vector<QueryOption> direction = {{"ascending", "Ascending"}, {"descending", "Descending"}};
  static const std::vector<QueryOption> comparison = {{"eq", "Equals"},       {"ne", "Does not equal"},
                                                      {"gt", "Greater than"}, {"gte", "At least"},
                                                      {"lt", "Less than"},    {"lte", "At most"}};
  static const std::vector<QueryOption> value_type = {
      {"text", "Text"}, {"number", "Number"}, {"boolean", "Boolean"}, {"empty", "Empty"}};
  static const std::vector<QueryOption> none;
  if (key == "operation") return operation;
  if (key == "direction") return direction;
  if (key == "comparison") return comparison;
  if (key == "valueType") return value_type;
  return none;
}

core::Status open_local_queries_dialog(GuiApp& app, const ViewRow& row, const JsonValue& params) {
  JsonValue values = JsonValue::object();
  values.set("name", "Query1");
  std::string sheet, range;
  if (const engine::Document* doc = app.engine.active_document()) {
    const model::Sheet* active = doc->workbook->active();
    if (active != nullptr) {
      sheet = active->name;
      const core::RangeRef primary = doc->selection.ranges.empty() ? core::RangeRef{doc->selection.active, doc->selection.active}
                                                                    : doc->selection.ranges.back();
      range = (primary.start == primary.end
                   ? engine::current_region(*active, doc->selection.active.row, doc->selection.active.col)
                   : primary)
                  .to_a1();
    }
  }
  values.set("sourceSheet", sheet);
  values.set("range", range);
  values.set("destinationSheet", sheet);
  values.set("at", "J1");
  values.set("steps", JsonValue::array());
  if (params.is_object()) {
    for (const JsonValue::Member& m : params.members()) {
      if (m.first != "name") values.set(m.first, m.second);  // `name` is the dialog's id
    }
  }
  app.dialog = DialogState::custom(row.id, row.title, values);
  (void)saved_query_names(app);  // read with the opening, not by a frame
  return core::ok_status();
}

std::vector<JsonValue> query_steps(const DialogState& d) {
  const JsonValue* s = d.values.find("steps");
  return s != nullptr && s->is_array() ? s->items() : std::vector<JsonValue>{};
}

std::string query_step_text(std::size_t index, const JsonValue& step) {
  const JsonValue* op = step.is_object() ? step.find("op") : nullptr;
  std::string detail;
  if (const JsonValue* c = step.is_object() ? step.find("column") : nullptr; c != nullptr && c->is_string()) {
    detail = c->as_string();
  } else if (const JsonValue* cs = step.is_object() ? step.find("columns") : nullptr; cs != nullptr && cs->is_array()) {
    for (const JsonValue& v : cs->items()) {
      if (v.is_string()) detail += (detail.empty() ? "" : ", ") + v.as_string();
    }
  }
  return std::to_string(index + 1) + ". " + query_op_label(op != nullptr && op->is_string() ? op->as_string() : "") +
         " " + detail;
}

std::optional<JsonValue> built_query_step(DialogState& d) {
  std::string op = tool_text(d, "operation");
  if (op.empty()) op = "trim";
  JsonValue step = JsonValue::object();
  if (op == "select" || op == "trim" || op == "distinct") {
    step.set("op", op);
    step.set("columns", query_columns(tool_text(d, "columns")));
  } else if (op == "rename") {
    step.set("op", op);
    step.set("column", tool_text(d, "column"));
    step.set("to", tool_text(d, "renameTo"));
  } else if (op == "sort") {
    step.set("op", op);
    step.set("column", tool_text(d, "column"));
    step.set("descending", tool_text(d, "direction") == "descending");
  } else if (op == "filter" || op == "replace") {
    std::optional<JsonValue> value = query_typed_value(d);
    if (!value) {
      d.values.set("error", "Enter a valid value for the selected type.");
      return std::nullopt;
    }
    step.set("op", op);
    step.set("column", tool_text(d, "column"));
    if (op == "filter") {
      step.set("comparison", tool_text(d, "comparison").empty() ? std::string("eq") : tool_text(d, "comparison"));
      step.set("value", std::move(*value));
    } else {
      step.set("from", std::move(*value));
      step.set("to", tool_text(d, "replacement"));
    }
  } else {
    step.set("op", "removeBlankRows");
  }
  return step;
}

bool add_query_step(DialogState& d) {
  std::vector<JsonValue> steps = query_steps(d);
  if (steps.size() >= kMaxQuerySteps) return false;
  std::optional<JsonValue> step = built_query_step(d);
  if (!step) return false;
  steps.push_back(std::move(*step));
  JsonValue array = JsonValue::array();
  for (JsonValue& s : steps) array.push_back(std::move(s));
  d.values.set("steps", std::move(array));
  d.result.reset();
  erase_tool_value(d, "error");
  return true;
}

void remove_query_step(DialogState& d, std::size_t index) {
  std::vector<JsonValue> steps = query_steps(d);
  if (index >= steps.size()) return;
  steps.erase(steps.begin() + static_cast<std::ptrdiff_t>(index));
  JsonValue array = JsonValue::array();
  for (JsonValue& s : steps) array.push_back(std::move(s));
  d.values.set("steps", std::move(array));
  d.result.reset();
}

JsonValue query_definition(const DialogState& d) {
  JsonValue def = JsonValue::object();
  for (const char* key : {"sourceSheet", "range", "destinationSheet", "at"}) def.set(key, tool_text(d, key));
  const JsonValue* steps = d.values.find("steps");
  def.set("steps", steps != nullptr && steps->is_array() ? *steps : JsonValue::array());
  return def;
}

const std::vector<std::string>& saved_query_names(GuiApp& app) {
  struct NamesCache {
    std::uint64_t document = 0, revision = 0;
    bool built = false;
    std::vector<std::string> names;
  };
  static NamesCache cache;
  const engine::Document* doc = app.engine.active_document();
  const std::uint64_t id = doc != nullptr ? doc->id : 0, revision = doc != nullptr ? doc->revision : 0;
  if (cache.built && cache.document == id && cache.revision == revision) return cache.names;
  cache = NamesCache{id, revision, true, {}};
  if (doc == nullptr) return cache.names;
  core::Result<JsonValue> r = app.run_engine_command("data.listQueries", JsonValue::object());
  if (r.ok() && r.value().is_array()) {
    for (const JsonValue& v : r.value().items()) {
      if (v.is_string()) cache.names.push_back(v.as_string());
    }
  }
  return cache.names;
}

void load_saved_query(GuiApp& app, DialogState& d, const std::string& name) {
  JsonValue p = JsonValue::object();
  p.set("name", name);
  core::Result<JsonValue> r = app.run_engine_command("data.getQuery", std::move(p));
  if (!r.ok() || !r.value().is_object()) return;
  for (const JsonValue::Member& m : r.value().members()) d.values.set(m.first, m.second);
  d.values.set("name", name);
  d.result.reset();
  erase_tool_value(d, "error");
  erase_tool_value(d, "askReplace");
}

core::Result<JsonValue> query_preview(GuiApp& app, DialogState& d) {
  JsonValue p = JsonValue::object();
  p.set("definition", query_definition(d));
  core::Result<JsonValue> r = with_error_text(app.run_action("data.queryPreview", std::move(p)));
  query_answer(d, r);
  return r;
}

core::Result<JsonValue> query_save(GuiApp& app, DialogState& d) {
  JsonValue p = query_named(d);
  p.set("definition", query_definition(d));
  core::Result<JsonValue> r = with_error_text(app.run_action("data.saveQuery", std::move(p)));
  query_answer(d, r);
  return r;
}

core::Result<JsonValue> query_refresh(GuiApp& app, DialogState& d) {
  erase_tool_value(d, "askReplace");
  // The refresh runs on a worker; the dialog stays open with its answer.
  core::Result<JsonValue> started =
      start_long_run(app, d, "data.refreshQuery", query_named(d),
                     [](GuiApp&, DialogState* dialog, const core::Result<JsonValue>& r) {
                       if (dialog == nullptr) return true;
                       if (!r.ok() && r.error().find(kOverwrites) != std::string::npos) {
                         // Asked first; `replace` is sent only after the user says so.
                         dialog->values.set("askReplace", true);
                       } else {
                         query_answer(*dialog, r);
                       }
                       return true;
                     });
  if (!started.ok()) query_answer(d, started);
  return started;
}

core::Result<JsonValue> query_refresh_replace(GuiApp& app, DialogState& d) {
  erase_tool_value(d, "askReplace");
  JsonValue p = query_named(d);
  p.set("replace", true);
  core::Result<JsonValue> started = start_long_run(app, d, "data.refreshQuery", std::move(p),
                                                   [](GuiApp&, DialogState* dialog, const core::Result<JsonValue>& r) {
                                                     if (dialog != nullptr) query_answer(*dialog, r);
                                                     return true;
                                                   });
  if (!started.ok()) query_answer(d, started);
  return started;
}

core::Result<JsonValue> query_delete(GuiApp& app, DialogState& d) {
  core::Result<JsonValue> r = with_error_text(app.run_action("data.deleteQuery", query_named(d)));
  query_answer(d, r);
  return r;
}

std::optional<std::string> query_replace_question(const DialogState& d) {
  if (!tool_flag(d, "askReplace", false)) return std::nullopt;
  return "The output of " + tool_text(d, "name") + " would overwrite existing cells. Replace them?";
}

core::Result<JsonValue> confirm_local_queries_dialog(GuiApp& app) {
  if (!app.dialog) return core::make_error("no dialog is open");
  return query_preview(app, *app.dialog);
}

}  // namespace tabloom::gui
