// Opening the Macros dialog, the VBA inspector and the limited runner.
#include "gui/dialogs/macros/internal/state.h"

#include <vector>

#include "core/unicode.h"
#include "engine/engine.h"
#include "gui/app/internal/app.h"
#include "gui/dialogs/macros/script_editor/internal/draft.h"
#include "gui/dialogs/macros/script_editor/internal/section.h"
#include "gui/views/internal/dialog_state.h"
#include "gui/views/internal/view_registry.h"
#include "model/digest.h"

namespace tabloom::gui {

using core::json::JsonValue;
using script_editor::text_value;

namespace {

constexpr std::size_t kPreviewCharacters = 64'000;

std::uint64_t macros_active_id(const GuiApp& app) {
  const engine::Document* doc = app.engine.active_document();
  return doc != nullptr ? doc->id : 0;
}

std::string macros_lower(std::string_view s) { return core::to_ascii_lower(s); }

// The procedure name a Sub line declares ("Public Sub Go()"), lower-cased.
std::optional<std::string> vba_sub_name(std::string_view line) {
  std::string l = macros_lower(core::trim_white_space(line));
  for (std::string_view prefix : {"public ", "private ", "friend "}) {
    if (l.starts_with(prefix)) l = l.substr(prefix.size());
  }
  if (l.starts_with("static ")) l = l.substr(7);
  if (!l.starts_with("sub ")) return std::nullopt;
  std::string_view rest = core::trim_white_space(std::string_view(l).substr(4));
  std::size_t end = 0;
  while (end < rest.size() && (std::isalnum(static_cast<unsigned char>(rest[end])) || rest[end] == '_')) ++end;
  return std::string(rest.substr(0, end));
}

std::string procedure_digest(std::string_view text) {
  return model::sha256_hex(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

std::optional<std::string> read_module_source(GuiApp& app, std::string_view module) {
  JsonValue q = JsonValue::object();
  q.set("module", module);
  core::Result<JsonValue> r = app.run_engine_command("automate.vbaSource", std::move(q));
  if (!r.ok()) return std::nullopt;
  const JsonValue* source = r.value().find("source");
  if (source == nullptr || !source->is_string()) return std::nullopt;
  return source->as_string();
}

void erase_macros_key(JsonValue& o, std::string_view key) {
  std::erase_if(o.members(), [key](const JsonValue::Member& m) { return m.first == key; });
}

}  // namespace

core::Status open_macros_dialog(GuiApp& app, const ViewRow& row, const JsonValue& params) {
  DialogState d = DialogState::custom(row.id, row.title, JsonValue::object());
  if (params.is_object()) {
    for (const JsonValue::Member& m : params.members()) {
      if (m.first != "name") d.values.set(m.first, m.second);
    }
  }
  // A dialog opened while a recording runs shows the recording's name, so
  // that stopping it from here saves it under that name.
  if (app.engine.recording && app.engine.recording_options && app.engine.recording_options->is_object()) {
    for (const char* key : {"name", "description", "shortcut"}) {
      const std::string value = text_value(*app.engine.recording_options, key);
      if (value.empty()) continue;
      const std::string field = std::string("script") + static_cast<char>(key[0] - 'a' + 'A') + (key + 1);
      if (d.values.find(field) == nullptr) d.values.set(field, value);
    }
  }
  script_editor::start_script_section(app, d);
  const engine::Document* doc = app.engine.active_document();
  if (doc != nullptr && doc->workbook->vba_project) {
    core::Result<JsonValue> listing = app.run_engine_command("automate.vbaSource", JsonValue::object());
    if (listing.ok()) {
      d.values.set("vbaListing", std::move(listing).value());
    } else {
      d.values.set("vbaStatus", listing.error());
    }
  }
  app.dialog = std::move(d);
  return core::ok_status();
}

namespace {

const JsonValue* macro_entries(const DialogState& d) {
  if (!d.result) return nullptr;
  const JsonValue* list = d.result->is_array() ? &*d.result : d.result->find("scripts");
  return list != nullptr && list->is_array() ? list : nullptr;
}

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

std::vector<std::string> vba_module_names(const DialogState& d) {
  std::vector<std::string> out;
  const JsonValue* listing = d.values.find("vbaListing");
  const JsonValue* modules = listing != nullptr && listing->is_object() ? listing->find("modules") : nullptr;
  if (modules == nullptr || !modules->is_array()) return out;
  for (const JsonValue& m : modules->items()) {
    const std::string name = text_value(m, "name");
    if (!name.empty()) out.push_back(name);
  }
  return out;
}

void pick_vba_module(GuiApp& app, DialogState& d, std::string_view module) {
  JsonValue q = JsonValue::object();
  q.set("module", module);
  core::Result<JsonValue> r = app.run_engine_command("automate.vbaSource", std::move(q));
  if (!r.ok()) {
    d.values.set("vbaStatus", r.error());
    return;
  }
  if (text_value(d.values, "vbaModule") != module) d.values.set("vbaRunOptIn", false);
  d.values.set("vbaModule", module);
  d.values.set("vbaInspect", std::move(r).value());
  erase_macros_key(d.values, "vbaStatus");
}

std::string vba_source_preview(const DialogState& d) {
  const JsonValue* inspect = d.values.find("vbaInspect");
  const std::string source = inspect != nullptr ? text_value(*inspect, "source") : std::string();
  const std::string_view cut = core::utf8_prefix(source, kPreviewCharacters);
  std::string out(cut);
  if (cut.size() < source.size()) out += "\n\xE2\x80\xA6 (preview cut at 64,000 characters)";
  return out;
}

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
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (!inside) {
      const std::optional<std::string> name = vba_sub_name(line);
      inside = name && *name == wanted;
    }
    if (inside) {
      out.append(line);
      out += '\n';
      if (macros_lower(core::trim_white_space(line)).starts_with("end sub")) return out;
    }
    start = end + 1;
  }
  if (inside) return out;
  return std::nullopt;
}

void set_vba_opt_in(GuiApp& app, DialogState& d, bool on) {
  JsonValue& p = d.values;
  erase_macros_key(p, "vbaRunReviewed");
  p.set("vbaRunOptIn", false);
  if (!on) return;
  const std::string module = text_value(p, "vbaModule");
  const std::string procedure(core::trim_white_space(text_value(p, "vbaRunProcedure")));
  const JsonValue* inspect = p.find("vbaInspect");
  const std::optional<std::string> source =
      inspect != nullptr ? vba_procedure_source(text_value(*inspect, "source"), procedure) : std::nullopt;
  if (module.empty() || procedure.empty() || !source) {
    p.set("vbaRunResult", "There is no Sub \xE2\x80\x9C" + procedure + "\xE2\x80\x9D in the module shown to review.");
    return;
  }
  JsonValue reviewed = JsonValue::object();
  reviewed.set("digest", procedure_digest(*source));
  reviewed.set("document", macros_active_id(app));
  reviewed.set("module", module);
  reviewed.set("procedure", procedure);
  p.set("vbaRunReviewed", std::move(reviewed));
  p.set("vbaRunOptIn", true);
}

void check_vba_opt_in(const GuiApp& app, DialogState& d) {
  JsonValue& p = d.values;
  if (!script_editor::flag_value(p, "vbaRunOptIn")) return;
  const JsonValue* reviewed = p.find("vbaRunReviewed");
  const bool same = reviewed != nullptr && reviewed->is_object() &&
                    script_editor::index_value(*reviewed, "document", ~0ull) == macros_active_id(app) &&
                    text_value(*reviewed, "module") == text_value(p, "vbaModule") &&
                    text_value(*reviewed, "procedure") == core::trim_white_space(text_value(p, "vbaRunProcedure"));
  if (same) return;
  p.set("vbaRunOptIn", false);
  erase_macros_key(p, "vbaRunReviewed");
}

bool vba_run_enabled(const DialogState& d) {
  return script_editor::flag_value(d.values, "vbaRunOptIn") &&
         !core::trim_white_space(text_value(d.values, "vbaRunProcedure")).empty();
}

void press_run_vba(GuiApp& app, DialogState& d) {
  check_vba_opt_in(app, d);
  JsonValue& p = d.values;
  if (!vba_run_enabled(d)) return;
  const std::string module = text_value(p, "vbaModule");
  const std::string procedure(core::trim_white_space(text_value(p, "vbaRunProcedure")));
  const std::string digest = text_value(*p.find("vbaRunReviewed"), "digest");
  set_vba_opt_in(app, d, false);  // every attempt needs a fresh opt-in
  const std::optional<std::string> source = read_module_source(app, module);
  const std::optional<std::string> now = source ? vba_procedure_source(*source, procedure) : std::nullopt;
  if (!now || procedure_digest(*now) != digest) {
    p.set("vbaRunResult",
          "The procedure's source changed since it was reviewed. Nothing was run; review it and opt in again.");
    return;
  }
  JsonValue params = JsonValue::object();
  params.set("enabled", true);
  params.set("module", module);
  params.set("procedure", procedure);
  core::Result<JsonValue> ran = with_error_text(app.run_action("automate.runVba", std::move(params)));
  if (!ran.ok()) {
    p.set("vbaRunResult", ran.error());
    return;
  }
  const std::uint64_t count = script_editor::index_value(ran.value(), "ran", 0);
  p.set("vbaRunResult", "Ran " + module + "." + procedure + ": " + std::to_string(count) +
                            " supported assignments. One Undo step is available.");
}

}  // namespace tabloom::gui
