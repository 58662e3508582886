// The local data query editor: fields, steps, saved queries and commands.
#include "gui/dialogs/local_queries/internal/state.h"

#include <charconv>
#include <cmath>
#include <iterator>
#include <memory>

#include "core/unicode.h"
#include "engine/document.h"
#include "engine/engine.h"
#include "engine/selection.h"
#include "gui/i18n/translate.h"
#include "gui/internal/refusal_text.h"
#include "gui/dialogs/host/internal/long_run.h"
#include "gui/internal/app_commands.h"
#include "gui/views/internal/dialog_context.h"
#include "gui/views/internal/dialog_state.h"
#include "gui/views/internal/view_registry.h"
#include "model/workbook.h"

namespace tabloom::gui {

using core::json::JsonValue;

namespace {

// query_refresh looks for this wording in the error text of data.refreshQuery. The two must agree:
// if the wording differed, the failure would land on the error line and the user would not be
// asked about replacing.
constexpr std::string_view kOverwrites = "would overwrite existing cells";

// Each operation's row in the step list, a template of the catalogue; the
// last one also stands for an operation the editor does not know.
struct QueryStepTemplate {
  std::string_view op;
  std::string_view key;
};
constexpr QueryStepTemplate kQueryStepTemplates[] = {
    {"trim", "{step}. Trim spaces {columns}"},          {"select", "{step}. Select columns {columns}"},
    {"rename", "{step}. Rename column {column}"},       {"filter", "{step}. Filter rows {column}"},
    {"sort", "{step}. Sort rows {column}"},             {"distinct", "{step}. Remove duplicates {columns}"},
    {"replace", "{step}. Replace value {column}"},      {"removeBlankRows", "{step}. Remove blank rows"},
};

// Splits at commas, trims each piece and drops blank ones: "Name, , Age" gives ["Name", "Age"],
// and empty text gives an empty array. A column whose name holds a comma cannot be written this
// way.
JsonValue query_columns(const std::string& text) {
  JsonValue out = JsonValue::array();
  std::size_t start = 0;
  while (start <= text.size()) {
    // With no comma left, find returns npos and the minimum turns it into the text's length. The
    // last piece then ends there, and `start` moves one past the length, which ends the loop.
    const std::size_t comma = std::min(text.find(',', start), text.size());
    const std::string piece(core::trim_white_space(std::string_view(text).substr(start, comma - start)));
    if (!piece.empty()) out.push_back(piece);
    start = comma + 1;
  }
  return out;
}

// No value means the text could not be read, while a JSON null is a valid result, the one for
// "empty". Callers must test the optional, not the JSON value inside it.
std::optional<JsonValue> query_typed_value(const LocalQueriesDialog& q) {
  const std::string text = q.match_value.value_or("");
  const std::string type = q.value_type.value_or("");
  if (type == "number") {
    double x = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), x);
    // The whole text must be a number: "12abc" stops at "a" and is refused, as are empty text and
    // a leading space. "inf" and "nan" do parse, so the finite check is what turns them away.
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
  // "text", an absent type and an unknown one all take the typed characters as they are, without
  // trimming.
  return JsonValue(text);
}

// Success stores the answer and clears the error line. Failure sets only the error line, so an
// earlier answer stays in the dialog's result.
void query_answer(DialogState& d, const core::Result<JsonValue>& r) {
  LocalQueriesDialog* q = local_queries_of(d);
  if (r.ok()) {
    d.result = r.value();
    if (q != nullptr) q->error.reset();
  } else if (q != nullptr) {
    q->error = user_error_text(r.error());
  }
}

// The parameters shared by save, refresh and delete. Refresh and delete send no definition, so
// they go by the query's name and not by the fields now in the editor.
JsonValue query_named(const DialogState& d) {
  const LocalQueriesDialog* q = local_queries_of(d);
  JsonValue p = JsonValue::object();
  p.set("name", q != nullptr ? q->name : std::string());
  return p;
}

}  // namespace

// `value` is what goes into a step and `label` is what the list shows. The lists are static, so
// the returned reference stays valid; an unknown key gets an empty list.
const std::vector<QueryOption>& query_options(std::string_view key) {
  static const std::vector<QueryOption> operation = {
      {"trim", "Trim spaces"},      {"select", "Select columns"},   {"rename", "Rename column"},
      {"filter", "Filter rows"},    {"sort", "Sort rows"},          {"distinct", "Remove duplicates"},
      {"replace", "Replace value"}, {"removeBlankRows", "Remove blank rows"}};
  static const std::vector<QueryOption> direction = {{"ascending", "Ascending"}, {"descending", "Descending"}};
  static const std::vector<QueryOption> comparison = {{"eq", "Equals"},       {"ne", "Does not equal"},
                                                      {"gt", "Greater than"}, {"gte", "At least"},
                                                      {"lt", "Less than"},    {"lte", "At most"}};
  // "Text" and "Number" name other things elsewhere (a number format's
  // category, a group of the ribbon): these are a value's kinds.
  static const std::vector<QueryOption> value_type = {{"text", "Value type|Text"},
                                                      {"number", "Value type|Number"},
                                                      {"boolean", "Value type|Boolean"},
                                                      {"empty", "Value type|Empty"}};
  static const std::vector<QueryOption> none;
  if (key == "operation") return operation;
  if (key == "direction") return direction;
  if (key == "comparison") return comparison;
  if (key == "valueType") return value_type;
  return none;
}

// The order matters: defaults from the active sheet come first, then the opener's values over
// them, and only then is the finished state moved into the dialog. With no active document the
// sheets and the range start empty.
core::Status open_local_queries_dialog(const DialogContext& ctx, const ViewRow& row, const JsonValue& params) {
  LocalQueriesDialog q;
  if (const engine::Document* doc = ctx.engine.active_document()) {
    const model::Sheet* active = doc->workbook->active();
    if (active != nullptr) {
      q.source_sheet = q.destination_sheet = active->name;
      // Of several selected ranges the last one counts; with none, the active cell stands in as a
      // range of one cell.
      const core::RangeRef primary = doc->selection.ranges.empty() ? core::RangeRef{doc->selection.active, doc->selection.active}
                                                                    : doc->selection.ranges.back();
      // A single cell is widened to the block of data around the active cell, while a larger
      // selection such as B2:D9 is taken exactly as selected.
      q.range = (primary.start == primary.end
                   ? engine::current_region(*active, doc->selection.active.row, doc->selection.active.col)
                   : primary)
                  .to_a1();
    }
  }
  // What the dialog lacks or cannot hold is left out.
  if (params.is_object()) {
    for (const JsonValue::Member& m : params.members()) {
      if (m.first != "name") (void)q.set(m.first, m.second);  // `name` is the dialog's id
    }
  }
  ctx.dialog = DialogState::custom(row.id, row.title, JsonValue::object());
  ctx.dialog->model = std::make_unique<LocalQueriesDialog>(std::move(q));
  (void)saved_query_names(ctx);  // read with the opening, not by a frame
  return core::ok_status();
}

LocalQueriesDialog* local_queries_of(DialogState& dialog) { return dialog.typed<LocalQueriesDialog>(); }
const LocalQueriesDialog* local_queries_of(const DialogState& dialog) { return dialog.typed<LocalQueriesDialog>(); }

QueryStepWords query_step_words(std::size_t index, const JsonValue& step) {
  const JsonValue* op = step.is_object() ? step.find("op") : nullptr;
  const std::string_view name = op != nullptr && op->is_string() ? std::string_view(op->as_string()) : "";
  // Preset to the last template and replaced on a match, so a missing, non-string or unknown
  // operation keeps it. Reordering the table would change that fallback.
  std::string_view key = kQueryStepTemplates[std::size(kQueryStepTemplates) - 1].key;
  for (const QueryStepTemplate& t : kQueryStepTemplates) {
    if (t.op == name) key = t.key;
  }
  std::string detail;
  // A text `column` wins over a `columns` array; entries of the array that are not text are
  // skipped.
  if (const JsonValue* c = step.is_object() ? step.find("column") : nullptr; c != nullptr && c->is_string()) {
    detail = c->as_string();
  } else if (const JsonValue* cs = step.is_object() ? step.find("columns") : nullptr; cs != nullptr && cs->is_array()) {
    for (const JsonValue& v : cs->items()) {
      if (v.is_string()) detail += (detail.empty() ? "" : ", ") + v.as_string();
    }
  }
  // The index counts from 0 and the shown number from 1. The same text fills both placeholders, so
  // a template may use either: index 0 with a trim of Name and Age reads "1. Trim spaces Name,
  // Age".
  return QueryStepWords{key, {{"step", std::to_string(index + 1)}, {"column", detail}, {"columns", detail}}};
}

std::string query_step_text(std::size_t index, const JsonValue& step) {
  const QueryStepWords words = query_step_words(index, step);
  return i18n::fill_placeholders(words.key, words.values);
}

std::string_view query_answer_key(const JsonValue& answer) {
  // "saved" is tested before "range", so an answer holding both is reported as saved.
  if (answer.is_object() && answer.find("saved") != nullptr) return "Query saved. Refresh it to load the output.";
  if (answer.is_object() && answer.find("range") != nullptr) return "Query output refreshed.";
  return "Done.";
}

std::optional<JsonValue> built_query_step(LocalQueriesDialog& q) {
  std::string op = q.operation.value_or("");
  // The operation stays absent until its row is drawn, so a step built before that is a trim, the
  // first option offered.
  if (op.empty()) op = "trim";
  const std::string column = q.column.value_or("");
  JsonValue step = JsonValue::object();
  if (op == "select" || op == "trim" || op == "distinct") {
    step.set("op", op);
    step.set("columns", query_columns(q.columns.value_or("")));
  } else if (op == "rename") {
    step.set("op", op);
    step.set("column", column);
    step.set("to", q.rename_to.value_or(""));
  } else if (op == "sort") {
    step.set("op", op);
    step.set("column", column);
    // An absent direction compares unequal to the text, so the sort is ascending by default.
    step.set("descending", q.direction == "descending");
  } else if (op == "filter" || op == "replace") {
    std::optional<JsonValue> value = query_typed_value(q);
    // Refused before anything is put into the step; the message is left here so that callers need
    // only check for a missing step.
    if (!value) {
      q.error = std::string(kQueryValueRefused);
      return std::nullopt;
    }
    step.set("op", op);
    step.set("column", column);
    if (op == "filter") {
      const std::string comparison = q.comparison.value_or("");
      step.set("comparison", comparison.empty() ? std::string("eq") : comparison);
      step.set("value", std::move(*value));
    } else {
      // In a replace step the typed value is what to look for, and its type applies to that side
      // alone: the replacement is stored as text.
      step.set("from", std::move(*value));
      step.set("to", q.replacement.value_or(""));
    }
  } else {
    step.set("op", "removeBlankRows");
  }
  return step;
}

// False has three causes: another dialog is open, the list is full, or the typed value was
// refused. Only the last sets the error line.
bool add_query_step(DialogState& d) {
  LocalQueriesDialog* q = local_queries_of(d);
  if (q == nullptr || q->steps.size() >= kMaxQuerySteps) return false;
  std::optional<JsonValue> step = built_query_step(*q);
  if (!step) return false;
  q->steps.push_back(std::move(*step));
  // The stored answer was computed for the former steps and would no longer match the list.
  d.result.reset();
  q->error.reset();
  return true;
}

void remove_query_step(DialogState& d, std::size_t index) {
  LocalQueriesDialog* q = local_queries_of(d);
  // An index past the end is ignored, since erasing there would be undefined behaviour.
  if (q == nullptr || index >= q->steps.size()) return;
  q->steps.erase(q->steps.begin() + static_cast<std::ptrdiff_t>(index));
  d.result.reset();
}

// The keys are the names LocalQueriesDialog::visit gives these fields, which lets load_saved_query
// set them back one by one. The query's name is not part of the definition; query_save sends it
// beside it.
JsonValue query_definition(const LocalQueriesDialog& q) {
  JsonValue def = JsonValue::object();
  def.set("sourceSheet", q.source_sheet);
  def.set("range", q.range);
  def.set("destinationSheet", q.destination_sheet);
  def.set("at", q.at);
  def.set("steps", dialog_json::to_json(q.steps));
  return def;
}

const std::vector<std::string>& saved_query_names(const DialogContext& ctx) {
  struct NamesCache {
    std::uint64_t document = 0, revision = 0;
    // Tells a cache that was never filled from one filled with no document open, since both have
    // id 0 and revision 0.
    bool built = false;
    std::vector<std::string> names;
  };
  static NamesCache cache;
  const engine::Document* doc = ctx.engine.active_document();
  const std::uint64_t id = doc != nullptr ? doc->id : 0, revision = doc != nullptr ? doc->revision : 0;
  if (cache.built && cache.document == id && cache.revision == revision) return cache.names;
  // The key is stored before the command runs, so a failed read leaves an empty list that is kept
  // for this revision instead of being tried again at each call. Callers hold a reference into
  // this cache, and its names change when another document or revision is read.
  cache = NamesCache{id, revision, true, {}};
  if (doc == nullptr) return cache.names;
  core::Result<JsonValue> r = ctx.commands.run_engine_command("data.listQueries", JsonValue::object());
  if (r.ok() && r.value().is_array()) {
    for (const JsonValue& v : r.value().items()) {
      if (v.is_string()) cache.names.push_back(v.as_string());
    }
  }
  return cache.names;
}

void load_saved_query(const DialogContext& ctx, DialogState& d, const std::string& name) {
  JsonValue p = JsonValue::object();
  p.set("name", name);
  core::Result<JsonValue> r = ctx.commands.run_engine_command("data.getQuery", std::move(p));
  LocalQueriesDialog* q = local_queries_of(d);
  // When the read fails, the fields, the last answer and the error line all stay as they were.
  if (q == nullptr || !r.ok() || !r.value().is_object()) return;
  for (const JsonValue::Member& m : r.value().members()) (void)q->set(m.first, m.second);
  // Set after the loop so that the requested name wins over a `name` the answer might hold.
  q->name = name;
  // The answer, the error and a pending replace question all belonged to the query that was in the
  // fields before.
  d.result.reset();
  q->error.reset();
  q->ask_replace.reset();
}

// Sends the fields as they stand, so a query can be previewed without being saved. The outcome is
// both stored in the dialog and returned.
core::Result<JsonValue> query_preview(AppCommands& commands, DialogState& d) {
  const LocalQueriesDialog* q = local_queries_of(d);
  if (q == nullptr) return core::make_error("the query editor is not open");
  JsonValue p = JsonValue::object();
  p.set("definition", query_definition(*q));
  core::Result<JsonValue> r = with_error_text(commands.run_action("data.queryPreview", std::move(p)));
  query_answer(d, r);
  return r;
}

core::Result<JsonValue> query_save(AppCommands& commands, DialogState& d) {
  const LocalQueriesDialog* q = local_queries_of(d);
  if (q == nullptr) return core::make_error("the query editor is not open");
  JsonValue p = query_named(d);
  p.set("definition", query_definition(*q));
  core::Result<JsonValue> r = with_error_text(commands.run_action("data.saveQuery", std::move(p)));
  query_answer(d, r);
  return r;
}

core::Result<JsonValue> query_refresh(AppCommands& commands, DialogState& d) {
  // A question left from an earlier refresh must not stay up while a new run decides whether to
  // ask again.
  if (LocalQueriesDialog* q = local_queries_of(d)) q->ask_replace.reset();
  // The refresh runs on a worker; the dialog stays open with its answer.
  core::Result<JsonValue> started =
      commands.start_long_run(d, "data.refreshQuery", query_named(d),
                              [](const DialogContext&, DialogState* dialog, const core::Result<JsonValue>& r) {
                                // The run may end with no dialog to hand over; there is then
                                // nothing to update.
                                if (dialog == nullptr) return true;
                                // Refused for occupied cells, the refresh raises the question and
                                // leaves the result and error line alone. Every other outcome goes
                                // through query_answer.
                                if (!r.ok() && r.error().find(kOverwrites) != std::string::npos) {
                                  // Asked first; `replace` is sent only after the user says so.
                                  if (LocalQueriesDialog* q = local_queries_of(*dialog)) q->ask_replace = true;
                                } else {
                                  query_answer(*dialog, r);
                                }
                                return true;
                              });
  // Only a failed start is recorded here. A successful one is not yet the query's answer, which
  // the callback stores when the run ends.
  if (!started.ok()) query_answer(d, started);
  return started;
}

// The user's yes to the question: it takes the question down and sends the same command with
// `replace` set.
core::Result<JsonValue> query_refresh_replace(AppCommands& commands, DialogState& d) {
  if (LocalQueriesDialog* q = local_queries_of(d)) q->ask_replace.reset();
  JsonValue p = query_named(d);
  p.set("replace", true);
  core::Result<JsonValue> started =
      commands.start_long_run(d, "data.refreshQuery", std::move(p),
                              [](const DialogContext&, DialogState* dialog, const core::Result<JsonValue>& r) {
                                // Unlike in query_refresh, a failure of any kind goes to the error
                                // line here, so the question is not raised a second time.
                                if (dialog != nullptr) query_answer(*dialog, r);
                                return true;
                              });
  if (!started.ok()) query_answer(d, started);
  return started;
}

// Apart from the error line, the editor's fields are left alone, so the deleted query's steps stay
// in view and can be saved again.
core::Result<JsonValue> query_delete(AppCommands& commands, DialogState& d) {
  core::Result<JsonValue> r = with_error_text(commands.run_action("data.deleteQuery", query_named(d)));
  query_answer(d, r);
  return r;
}

std::optional<std::string> query_replace_question(const DialogState& d) {
  const LocalQueriesDialog* q = local_queries_of(d);
  // Absent and false both mean that nothing is being asked.
  if (q == nullptr || !q->ask_replace.value_or(false)) return std::nullopt;
  return "The output of " + q->name + " would overwrite existing cells. Replace them?";
}

core::Result<JsonValue> confirm_local_queries_dialog(const DialogContext& ctx) {
  // The dialog is optional and is dereferenced below, so it must be checked first; a dialog of
  // another kind is turned away by query_preview itself.
  if (!ctx.dialog) return core::make_error("no dialog is open");
  return query_preview(ctx.commands, *ctx.dialog);
}

}  // namespace tabloom::gui
