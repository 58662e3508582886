// Opening the Macros dialog, the VBA inspector and the limited runner.
#include "gui/dialogs/macros/internal/state.h"

#include <vector>

#include "core/unicode.h"
#include "engine/document.h"
#include "engine/engine.h"
#include "gui/dialogs/macros/internal/macros_dialog.h"
#include "gui/dialogs/macros/script_editor/internal/draft.h"
#include "gui/dialogs/macros/script_editor/internal/section.h"
#include "gui/i18n/shown_text.h"
#include "gui/internal/app_commands.h"
#include "gui/views/internal/dialog_context.h"
#include "gui/views/internal/dialog_state.h"
#include "gui/views/internal/view_registry.h"
#include "model/digest.h"

namespace tabloom::gui {

using core::json::JsonValue;
using script_editor::text_value;

namespace {

// Bounds only what vba_source_preview hands back. vba_shown_source, and the procedure lookup built
// on it, work on the whole module text.
constexpr std::size_t kPreviewCharacters = 64'000;
// The "Showing 12 of {n}" message in vba_review_rows spells this number out, so the two have to
// change together.
constexpr std::size_t kReviewProcedureRows = 12;

// Gives 0 when no document is active. The opt-in code stores this value with a review and compares
// it again later to notice a switch of document.
std::uint64_t macros_active_id(const DialogContext& ctx) {
  const engine::Document* doc = ctx.engine.active_document();
  return doc != nullptr ? doc->id : 0;
}

// Folds ASCII letters only, so any other letter in a procedure name has to match in its exact
// case.
std::string macros_lower(std::string_view s) { return core::to_ascii_lower(s); }

// The procedure name a Sub line declares ("Public Sub Go()"), lower-cased.
std::optional<std::string> vba_sub_name(std::string_view line) {
  // Lower-casing comes first because the prefixes below are lower case. For example, "  Private
  // Static Sub Go(x)" becomes "private static sub go(x)", loses "private " and then "static ", and
  // yields "go".
  std::string l = macros_lower(core::trim_white_space(line));
  for (std::string_view prefix : {"public ", "private ", "friend "}) {
    if (l.starts_with(prefix)) l = l.substr(prefix.size());
  }
  // Tested after the access words because "static" follows them in a declaration.
  if (l.starts_with("static ")) l = l.substr(7);
  // A line that declares something else, such as a Function or "End Sub", gives no name, so only
  // Sub procedures can be found.
  if (!l.starts_with("sub ")) return std::nullopt;
  // This view points into the local string l, which is why the name is copied into a new string on
  // return.
  std::string_view rest = core::trim_white_space(std::string_view(l).substr(4));
  std::size_t end = 0;
  while (end < rest.size() && (std::isalnum(static_cast<unsigned char>(rest[end])) || rest[end] == '_')) ++end;
  return std::string(rest.substr(0, end));
}

// Hashes the exact bytes. Both set_vba_opt_in and press_run_vba pass text cut out by
// vba_procedure_source, so equal digests mean equal procedure text after line endings are
// normalized.
std::string procedure_digest(std::string_view text) {
  return model::sha256_hex(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

// Asks the engine for the module again instead of using the copy held in the dialog, which lets
// press_run_vba notice a change since the review. A failed command and a missing or non-string
// source both give nullopt.
std::optional<std::string> read_module_source(const DialogContext& ctx, std::string_view module) {
  JsonValue q = JsonValue::object();
  q.set("module", module);
  core::Result<JsonValue> r = ctx.commands.run_engine_command("automate.vbaSource", std::move(q));
  if (!r.ok()) return std::nullopt;
  const JsonValue* source = r.value().find("source");
  if (source == nullptr || !source->is_string()) return std::nullopt;
  return source->as_string();
}

// The runner's panel starts again: no opt-in, and no procedure (`all`) or
// no result either.
void reset_vba_runner(VbaInspectorState& vba, bool all) {
  // The chosen procedure goes in either case; `all` decides only whether the last result message
  // goes too. run_reviewed is left in place, but it has no effect while the opt-in is unset, and
  // set_vba_opt_in clears it before storing a new one.
  vba.run_opt_in.reset();
  vba.run_procedure.reset();
  if (all) vba.run_result.reset();
}

}  // namespace

JsonValue to_json(const VbaReviewed& r) {
  JsonValue out = JsonValue::object();
  out.set("digest", r.digest);
  out.set("document", r.document);
  out.set("module", r.module);
  out.set("procedure", r.procedure);
  return out;
}

// Reads the same four keys that to_json writes. The value is built in a local and moved at the
// end, so `out` is untouched when the input is not an object.
bool from_json(const JsonValue& j, VbaReviewed& out) {
  if (!j.is_object()) return false;
  VbaReviewed r;
  r.digest = text_value(j, "digest");
  r.document = script_editor::index_value(j, "document", ~0ull);
  r.module = text_value(j, "module");
  r.procedure = text_value(j, "procedure");
  out = std::move(r);
  return true;
}

JsonValue to_json(const ReplaceDraftQuestion& ask) {
  JsonValue out = JsonValue::object();
  out.set("action", ask.action);
  // The key is left out when there is no name, and from_json turns a missing or non-string name
  // back into nullopt, so the absence survives a round trip.
  if (ask.name) out.set("name", *ask.name);
  return out;
}

bool from_json(const JsonValue& j, ReplaceDraftQuestion& out) {
  if (!j.is_object()) return false;
  const JsonValue* name = j.find("name");
  out = ReplaceDraftQuestion{text_value(j, "action"),
                             name != nullptr && name->is_string() ? std::optional(name->as_string()) : std::nullopt};
  return true;
}

// Overwrites only the fields that are set: the new password becomes an empty string and the
// passwords a default JsonValue. A field that was never filled stays unset.
void MacrosDialog::clear_secrets() {
  if (inputs.new_password) inputs.new_password = "";
  if (inputs.passwords) inputs.passwords = JsonValue();
}

// Returns the dialog's own state, creating it on first use. If the model holds some other type, it
// is replaced by a fresh MacrosDialog. The reference is into an object owned by d.model and ends
// when that model is replaced.
MacrosDialog& macros_state(DialogState& d) {
  if (MacrosDialog* m = d.typed<MacrosDialog>()) return *m;
  auto made = std::make_unique<MacrosDialog>();
  // Taken before the move below, because `made` is null afterwards while the object itself stays
  // where it is.
  MacrosDialog& out = *made;
  d.model = std::move(made);
  return out;
}

// A const dialog cannot be given a new state, so one without a MacrosDialog reads as a shared
// empty one. Callers then see unset fields and need no null check.
const MacrosDialog& macros_state(const DialogState& d) {
  static const MacrosDialog none;
  const MacrosDialog* m = d.typed<MacrosDialog>();
  return m != nullptr ? *m : none;
}

core::Status open_macros_dialog(const DialogContext& ctx, const ViewRow& row, const JsonValue& params) {
  DialogState d = DialogState::custom(row.id, row.title, JsonValue::object());
  auto state = std::make_unique<MacrosDialog>();
  // The opener's values the dialog holds; what it lacks or cannot hold is left out.
  if (params.is_object()) {
    for (const JsonValue::Member& m : params.members()) {
      // The "name" parameter is skipped here and not passed to set. The result of set is dropped
      // on purpose, so one unusable parameter does not stop the dialog from opening.
      if (m.first != "name") (void)state->set(m.first, m.second);
    }
  }
  // A dialog opened while a recording runs shows the recording's name, so
  // that stopping it from here saves it under that name.
  if (ctx.engine.recording && ctx.engine.recording_options && ctx.engine.recording_options->is_object()) {
    const JsonValue& options = *ctx.engine.recording_options;
    ScriptDraftState& draft = state->draft;
    for (auto [key, field] : {std::pair{"name", &draft.name}, std::pair{"description", &draft.description},
                              std::pair{"shortcut", &draft.shortcut}}) {
      const std::string value = text_value(options, key);
      // Values from the opener were applied earlier and win: a recording option fills a draft
      // field only when that field is still unset, and an empty option fills nothing.
      if (!value.empty() && !*field) *field = value;
    }
  }
  // The state has to be in the dialog before start_script_section receives it, and `state` is null
  // from here on. The finished dialog is moved into the context last.
  d.model = std::move(state);
  // The VBA project is read only when the user asks to inspect it.
  script_editor::start_script_section(ctx, d);
  ctx.dialog = std::move(d);
  return core::ok_status();
}

namespace {

// Accepts both result shapes, a bare array or an object with a "scripts" array. The pointer leads
// into d.result and is valid only while that result is unchanged. Null means there is no list to
// show.
const JsonValue* macro_entries(const DialogState& d) {
  if (!d.result) return nullptr;
  const JsonValue* list = d.result->is_array() ? &*d.result : d.result->find("scripts");
  return list != nullptr && list->is_array() ? list : nullptr;
}

// A non-object entry, a missing key and a non-string value all give nullopt, so a malformed entry
// still becomes a row with gaps in it.
std::optional<std::string> text_member(const JsonValue& entry, std::string_view key) {
  const JsonValue* v = entry.is_object() ? entry.find(key) : nullptr;
  return v != nullptr && v->is_string() ? std::optional<std::string>(v->as_string()) : std::nullopt;
}

}  // namespace

std::vector<MacroListRow> macro_list_rows(const DialogState& d) {
  std::vector<MacroListRow> rows;
  const JsonValue* list = macro_entries(d);
  if (list == nullptr) return rows;
  for (const JsonValue& e : list->items()) {
    MacroListRow row;
    row.name = text_member(e, "name");
    // An entry without a "kind" compares unequal to "vba" and is listed as an ordinary script.
    // Steps and shortcut are read only for those.
    row.vba = text_member(e, "kind") == "vba";
    if (!row.vba) {
      row.steps = script_editor::index_value(e, "steps", 0);
      row.shortcut = text_member(e, "shortcut");
    }
    row.description = text_member(e, "description").value_or("");
    rows.push_back(std::move(row));
  }
  return rows;
}

bool lists_vba_macro(const DialogState& d) {
  for (const MacroListRow& row : macro_list_rows(d)) {
    if (row.vba) return true;
  }
  return false;
}

// Stores the reply of both forms of automate.vbaSource: without a module it is the project
// listing, with one it is that module's source and review. Each path also resets the runner, since
// a procedure chosen for the previous source may not exist in the new one.
void store_vba_source_outcome(DialogState& d, const core::Result<JsonValue>& outcome,
                              std::optional<std::string_view> module) {
  VbaInspectorState& vba = macros_state(d).vba;
  // Forgets the shown module together with the runner's opt-in and procedure, but keeps the last
  // run result.
  auto drop_module = [&vba] {
    vba.source.reset();
    vba.module.reset();
    vba.review.reset();
    reset_vba_runner(vba, false);
  };
  if (!outcome.ok()) {
    vba.error = outcome.error();
    drop_module();
    // When reading one module fails, the listing stays so that another module can be picked. Only
    // a failed listing request clears it.
    if (!module) vba.listing.reset();
    return;
  }
  vba.error.reset();
  const JsonValue& v = outcome.value();
  if (module) {
    const JsonValue* source = v.is_object() ? v.find("source") : nullptr;
    const JsonValue* review = v.is_object() ? v.find("review") : nullptr;
    // A reply without a source stores a default JsonValue, which vba_shown_source reports as no
    // source because it is not a string.
    vba.source = source != nullptr ? *source : JsonValue();
    vba.module = std::string(*module);
    vba.review = review != nullptr ? *review : JsonValue();
    reset_vba_runner(vba, true);
    return;
  }
  vba.listing = v;
  // A new listing drops the module shown before, so the user has to pick one again.
  drop_module();
}

void inspect_vba_source(AppCommands& commands, DialogState& d) {
  store_vba_source_outcome(d, commands.run_engine_command("automate.vbaSource", JsonValue::object()), std::nullopt);
}

// Entries without a usable name are left out, because the name is what pick_vba_module sends to
// the engine. With no listing the result is empty.
std::vector<std::string> vba_module_names(const DialogState& d) {
  std::vector<std::string> out;
  const std::optional<JsonValue>& listing = macros_state(d).vba.listing;
  const JsonValue* modules = listing && listing->is_object() ? listing->find("modules") : nullptr;
  if (modules == nullptr || !modules->is_array()) return out;
  for (const JsonValue& m : modules->items()) {
    const std::string name = text_value(m, "name");
    if (!name.empty()) out.push_back(name);
  }
  return out;
}

void pick_vba_module(AppCommands& commands, DialogState& d, std::string_view module) {
  JsonValue q = JsonValue::object();
  q.set("module", module);
  store_vba_source_outcome(d, commands.run_engine_command("automate.vbaSource", std::move(q)), module);
}

std::optional<std::string> vba_shown_source(const DialogState& d) {
  const std::optional<JsonValue>& source = macros_state(d).vba.source;
  if (!source || !source->is_string()) return std::nullopt;
  return source->as_string();
}

VbaPreview vba_source_preview(const DialogState& d) {
  const std::optional<std::string> source = vba_shown_source(d);
  if (!source) return {};
  const std::string_view cut = core::utf8_prefix(*source, kPreviewCharacters);
  // The flag is true when the cut dropped something, which tells the caller that the preview is
  // incomplete.
  return VbaPreview{std::string(cut), cut.size() < source->size()};
}

namespace {

// Falls back to `otherwise` for a missing or null value. Other non-string values are written as
// JSON, so a line number 12 reads "12".
std::string review_text(const JsonValue& o, std::string_view key, std::string_view otherwise) {
  const JsonValue* v = o.is_object() ? o.find(key) : nullptr;
  if (v == nullptr || v->is_null()) return std::string(otherwise);
  return v->is_string() ? v->as_string() : core::json::to_string(*v);
}

bool review_flag(const JsonValue& review, std::string_view key) {
  const JsonValue* v = review.find(key);
  return v != nullptr && v->is_bool() && v->as_bool();
}

// Returns a reference either into `review` or to a shared empty list, so `review` has to outlive
// its use.
const std::vector<JsonValue>& review_list(const JsonValue& review, std::string_view key) {
  static const std::vector<JsonValue> none;
  const JsonValue* v = review.find(key);
  return v != nullptr && v->is_array() ? v->items() : none;
}

}  // namespace

// Turns the engine's review into display rows in a fixed order: heading and disclaimer,
// procedures, then indicators. A review that is not an object gives no rows at all, not even the
// disclaimer.
std::vector<VbaReviewRow> vba_review_rows(const JsonValue& review) {
  using Look = VbaReviewRow::Look;
  std::vector<VbaReviewRow> rows;
  if (!review.is_object()) return rows;
  rows.push_back({Look::Heading, i18n::tr("Static VBA review (heuristic; not a safety assessment)")});
  rows.push_back({Look::Plain, i18n::tr("This static review is heuristic and does not prove whether code is safe or "
                                        "unsafe. YXO Sheets never runs project or event procedures automatically.")});
  const std::vector<JsonValue>& procedures = review_list(review, "procedureLocations");
  if (procedures.empty()) {
    rows.push_back({Look::Weak, i18n::tr("No recognized event or auto-run procedure names found in this module.")});
  } else {
    rows.push_back({Look::Plain, i18n::tr("Recognized event and auto-run procedures")});
    for (std::size_t i = 0; i < procedures.size() && i < kReviewProcedureRows; ++i) {
      const JsonValue& at = procedures[i];
      rows.push_back({Look::Plain, i18n::tr_args("{name} \xE2\x80\x94 {kind}, line {line}",
                                                 {{"name", review_text(at, "name", "(unnamed)")},
                                                  {"kind", review_text(at, "kind", "procedure")},
                                                  {"line", review_text(at, "line", "0")}})});
    }
    // With 15 procedures, 12 rows are listed and this line reports 12 of 15. With exactly 12 it is
    // not added.
    if (procedures.size() > kReviewProcedureRows) {
      rows.push_back({Look::Weak, i18n::tr_args("Showing 12 of {n} recognized procedures.",
                                                {{"n", std::to_string(procedures.size())}})});
    }
  }
  // Separate from the row limit above: this reports that the review itself was cut short, even
  // when few procedures are listed.
  if (review_flag(review, "procedureLocationsTruncated"))
    rows.push_back({Look::Weak, i18n::tr("Procedure findings are truncated; more matches may exist.")});
  const std::vector<JsonValue>& indicators = review_list(review, "indicatorLocations");
  if (indicators.empty()) {
    rows.push_back({Look::Weak, i18n::tr("No likely-sensitive identifier indicators found in this module.")});
  } else {
    rows.push_back({Look::Plain, i18n::tr("Likely-sensitive identifier indicators (review manually)")});
    for (const JsonValue& entry : indicators) {
      std::string lines;
      std::size_t line_count = 0;
      for (const JsonValue& line : review_list(entry, "lines")) {
        // Joins the line numbers with commas: 3, 8 and 15 become "3, 8, 15" with a count of 3,
        // which the text uses to choose between "line" and "lines".
        lines += (lines.empty() ? "" : ", ") + (line.is_string() ? line.as_string() : core::json::to_string(line));
        ++line_count;
      }
      const std::vector<std::pair<std::string, std::string>> args = {{"name", review_text(entry, "name", "(unknown)")},
                                                                     {"lines", lines},
                                                                     {"count", std::to_string(line_count)}};
      rows.push_back(
          {Look::Plain, review_flag(entry, "truncated")
                            ? i18n::tr_args("{name} \xE2\x80\x94 {count|line|lines} {lines} (line list truncated)", args)
                            : i18n::tr_args("{name} \xE2\x80\x94 {count|line|lines} {lines}", args)});
    }
  }
  if (review_flag(review, "proceduresTruncated"))
    rows.push_back({Look::Weak, i18n::tr("Procedure names are truncated; more declarations may exist.")});
  return rows;
}

// Cuts one Sub out of a module, from its declaration through its "End Sub" line, ignoring ASCII
// case in the name. If a name is declared twice, the first one is taken. An empty name gives
// nullopt.
std::optional<std::string> vba_procedure_source(std::string_view source, std::string_view procedure) {
  const std::string wanted = macros_lower(core::trim_white_space(procedure));
  if (wanted.empty()) return std::nullopt;
  std::string out;
  bool inside = false;
  std::size_t start = 0;
  while (start <= source.size()) {
    std::size_t end = source.find('\n', start);
    if (end == std::string_view::npos) end = source.size();
    std::string_view line = source.substr(start, end - start);
    // Dropping the carriage return, and ending each kept line with a plain newline, makes CRLF and
    // LF copies of a procedure give the same text and therefore the same digest.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (!inside) {
      const std::optional<std::string> name = vba_sub_name(line);
      inside = name && *name == wanted;
    }
    if (inside) {
      out.append(line);
      out += '\n';
      // Compared as a prefix, so "End Sub" followed by a trailing remark also closes the
      // procedure.
      if (macros_lower(core::trim_white_space(line)).starts_with("end sub")) return out;
    }
    start = end + 1;
  }
  // A Sub without an "End Sub" yields everything up to the end of the module.
  if (inside) return out;
  return std::nullopt;
}

// Ties the opt-in to what is shown now: the procedure's digest, the document, the module and the
// procedure name. Turning it on first clears any earlier approval, so a failed attempt leaves it
// off.
void set_vba_opt_in(const DialogContext& ctx, DialogState& d, bool on) {
  VbaInspectorState& vba = macros_state(d).vba;
  vba.run_reviewed.reset();
  vba.run_opt_in = false;
  if (!on) return;
  const std::string module = vba.module.value_or("");
  const std::string procedure(core::trim_white_space(vba.run_procedure.value_or("")));
  const std::optional<std::string> shown = vba_shown_source(d);
  const std::optional<std::string> source = shown ? vba_procedure_source(*shown, procedure) : std::nullopt;
  if (module.empty() || procedure.empty() || !source) {
    // The reason appears in the place of a run result, and the opt-in stays false.
    vba.run_result = "There is no Sub \xE2\x80\x9C" + procedure + "\xE2\x80\x9D in the module shown to review.";
    return;
  }
  vba.run_reviewed = VbaReviewed{procedure_digest(*source), macros_active_id(ctx), module, procedure};
  vba.run_opt_in = true;
}

// Withdraws the opt-in when the document, module or procedure is no longer the reviewed one. The
// names are compared with case, so changing "Go" to "go" also withdraws it. The source text is not
// compared here; press_run_vba does that.
void check_vba_opt_in(const DialogContext& ctx, DialogState& d) {
  VbaInspectorState& vba = macros_state(d).vba;
  if (!vba.run_opt_in.value_or(false)) return;
  const std::optional<VbaReviewed>& reviewed = vba.run_reviewed;
  const bool same = reviewed && reviewed->document == macros_active_id(ctx) &&
                    reviewed->module == vba.module.value_or("") &&
                    reviewed->procedure == core::trim_white_space(vba.run_procedure.value_or(""));
  if (same) return;
  vba.run_opt_in = false;
  vba.run_reviewed.reset();
}

// Reads the stored flag without comparing it to the reviewed record, so check_vba_opt_in has to
// run first for the answer to be current.
bool vba_run_enabled(const DialogState& d) {
  const VbaInspectorState& vba = macros_state(d).vba;
  return vba.run_opt_in.value_or(false) && !core::trim_white_space(vba.run_procedure.value_or("")).empty();
}

// Runs the reviewed procedure only if the engine's present source still matches the digest taken
// at opt-in. The order is check, copy what is needed, withdraw the opt-in, read the source again,
// compare, run.
void press_run_vba(const DialogContext& ctx, DialogState& d) {
  check_vba_opt_in(ctx, d);
  if (!vba_run_enabled(d)) return;
  VbaInspectorState& vba = macros_state(d).vba;
  const std::string module = vba.module.value_or("");
  const std::string procedure(core::trim_white_space(vba.run_procedure.value_or("")));
  // Copied before the opt-in is withdrawn, because that clears run_reviewed. Without a record the
  // digest is empty, equals no SHA-256 hex string, and nothing is run.
  const std::string digest = vba.run_reviewed ? vba.run_reviewed->digest : std::string();
  set_vba_opt_in(ctx, d, false);  // every attempt needs a fresh opt-in
  const std::optional<std::string> source = read_module_source(ctx, module);
  const std::optional<std::string> now = source ? vba_procedure_source(*source, procedure) : std::nullopt;
  // Also taken when the module cannot be read or no longer contains the procedure, so those cases
  // show the same message and stop here.
  if (!now || procedure_digest(*now) != digest) {
    vba.run_result =
        "The procedure's source changed since it was reviewed. Nothing was run; review it and opt in again.";
    return;
  }
  JsonValue params = JsonValue::object();
  params.set("enabled", true);
  params.set("module", module);
  params.set("procedure", procedure);
  // The opt-in is already gone at this point, so a failed run also needs a new one before the next
  // try.
  core::Result<JsonValue> ran = with_error_text(ctx.commands.run_action("automate.runVba", std::move(params)));
  if (!ran.ok()) {
    vba.run_result = ran.error();
    return;
  }
  const std::uint64_t count = script_editor::index_value(ran.value(), "ran", 0);
  vba.run_result = "Ran " + module + "." + procedure + ": " + std::to_string(count) +
                   " supported assignments. One Undo step is available.";
}

}  // namespace tabloom::gui
