// Insert Function's list, filter and OK.
#include "gui/dialogs/insert_function/internal/state.h"

#include <algorithm>
#include <map>
#include <memory>

#include "core/unicode.h"
#include "engine/document.h"
#include "engine/engine.h"
#include "formula/language.h"
#include "gui/i18n/language.h"
#include "gui/state/internal/edit_session.h"
#include "gui/dialogs/data_tools/internal/data_tools.h"
#include "gui/editor/internal/formula_language.h"
#include "gui/internal/app_commands.h"
#include "gui/internal/ui_state.h"
#include "gui/views/internal/dialog_context.h"
#include "gui/views/internal/dialog_model.h"
#include "gui/views/internal/dialog_state.h"
#include "gui/views/internal/view_registry.h"

namespace tabloom::gui {

using core::json::JsonValue;

namespace {

// The filter stops scanning at this many matches, so a later match is reached only by typing a
// narrower search.
constexpr std::size_t kMaxRows = 300;

// A non-object, a missing key and a value that is not a string all read as empty text, so one
// malformed entry yields blank fields instead of failing the whole list.
std::string function_entry_text(const JsonValue& object, std::string_view key) {
  const JsonValue* v = object.is_object() ? object.find(key) : nullptr;
  return v != nullptr && v->is_string() ? v->as_string() : std::string();
}

// Searched in any letter case, accented and non-Latin letters too.
std::string function_lowered(std::string_view text) { return core::to_lower_full(text); }

// One list per interface language (its names are in the language's formula
// language, its descriptions in the language); the catalogue is the same
// for every dialog.
struct RowCache {
  // Adding a language to a std::map leaves references to its other entries valid, which matters
  // because insert_function_rows hands out references into it.
  std::map<i18n::Language, std::vector<FunctionRow>> by_language;
};
RowCache& row_cache() {
  static RowCache cache;
  return cache;
}

}  // namespace

core::Status open_insert_function_dialog(const DialogContext& ctx, const ViewRow& row, const JsonValue&) {
  // The search text, the highlighted row and the function list are the host's own members.
  DialogState d = DialogState::custom(row.id, row.title, JsonValue::object());
  d.model = std::make_unique<ValuelessDialog>();
  // insert_function_rows creates the entry tested here. Later openings in that language therefore
  // carry no result and draw on the cached rows. Both places must derive the key through
  // language_or_english, or they would address different entries.
  if (!row_cache().by_language.contains(i18n::language_or_english(ctx.ui_state.language))) {
    engine::CommandResult<JsonValue> list = ctx.commands.run_action("formulas.functions", JsonValue::object());
    // A failed read becomes an empty array, and the dialog still opens.
    d.result = list.ok() ? list.value() : JsonValue::array();
  }
  // The largest size_t stands for "no row highlighted"; insert_function_ok's range check rejects
  // it like any other index past the end.
  d.list_index = static_cast<std::size_t>(-1);
  ctx.dialog = std::move(d);
  return core::ok_status();
}

const std::vector<FunctionRow>& insert_function_rows(const UiState& ui, const DialogState& d) {
  const formula::FormulaLanguage lang = formula_language_for(ui.language);
  const i18n::Language language = i18n::language_or_english(ui.language);
  std::vector<FunctionRow>& rows = row_cache().by_language[language];
  // Filled rows are returned untouched, so the answer is converted once per language. Without an
  // array to convert, the list is returned as it is.
  if (!rows.empty() || !d.result || !d.result->is_array()) return rows;
  for (const JsonValue& entry : d.result->items()) {
    FunctionRow r;
    r.name = function_entry_text(entry, "name");
    r.shown = std::string(formula::localize_function_name(lang, r.name));
    if (r.shown.empty()) r.shown = r.name;
    r.category = function_entry_text(entry, "category");
    // The lookup goes by the canonical name, hence English rather than `lang`; the entry's own
    // description stands in when there is no localized one.
    r.description = localized_function_description(r.name, formula::FormulaLanguage::English, language)
                        .value_or(function_entry_text(entry, "description"));
    // Lowered once here so that filtering on each change of the search text need not convert every
    // row again.
    r.lower_shown = function_lowered(r.shown);
    r.lower_description = function_lowered(r.description);
    rows.push_back(std::move(r));
  }
  return rows;
}

// Returns positions in `rows`, not copies. The dialog's list_index counts within this result, so
// it must be mapped through it to reach a row.
std::vector<std::size_t> filter_function_rows(const std::vector<FunctionRow>& rows, const std::string& search) {
  const std::string needle = function_lowered(search);
  std::vector<std::size_t> out;
  for (std::size_t i = 0; i < rows.size() && out.size() < kMaxRows; ++i) {
    // An empty search matches every row, giving the first 300.
    if (needle.empty() || rows[i].lower_shown.find(needle) != std::string::npos ||
        rows[i].lower_description.find(needle) != std::string::npos)
      out.push_back(i);
  }
  return out;
}

std::string function_syntax(const UiState& ui, const FunctionRow& row) {
  // Without a known signature, a row shown as SUM gives "SUM()".
  return localized_function_signature(row.name, formula_language_for(ui.language)).value_or(row.shown + "()");
}

core::Result<JsonValue> insert_function_ok(const DialogContext& ctx, DialogState& d) {
  const std::vector<FunctionRow>& rows = insert_function_rows(ctx.ui_state, d);
  // Filters again with the dialog's search text to turn the highlighted position into a row: if
  // the filter gives {4, 9, 12}, list_index 1 means rows[9].
  const std::vector<std::size_t> shown = filter_function_rows(rows, d.search);
  if (d.list_index >= shown.size()) return JsonValue();
  const FunctionRow& row = rows[shown[d.list_index]];
  std::string name = row.name;
  if (const engine::Document* doc = ctx.engine.active_document()) {
    name = display_function_name(row.name, formula_language_for(ctx.ui_state.language), *doc->workbook,
                                 doc->workbook->active_sheet);
  }
  std::string text = "=" + name + "(";
  // The text of a formula being typed is carried over whole: "=A1+" becomes "=A1+SUM(". Editor
  // text that does not start with "=" is not kept, and the edit starts with "=SUM(".
  if (ctx.editing.cell_editor && ctx.editing.cell_editor->text.starts_with("="))
    text = ctx.editing.cell_editor->text + name + "(";
  ctx.commands.begin_cell_edit(text, false);
  return JsonValue(text);
}

core::Result<JsonValue> confirm_insert_function_dialog(const DialogContext& ctx) {
  return confirm_tool_dialog(ctx, insert_function_ok);
}

std::string function_entry_text(const FunctionRow& row) {
  std::string out = row.shown;
  std::size_t chars = 0;
  // Counts UTF-8 characters by skipping continuation bytes (binary 10xxxxxx), so an accented
  // letter stored in two bytes takes one place in the padding.
  for (const char c : out) chars += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
  // The test also keeps the unsigned subtraction from wrapping. "SUM" gets 15 spaces here and one
  // more below; a name of 18 or more characters gets just that one.
  if (chars < 18) out.append(18 - chars, ' ');
  return out + " " + row.category;
}

}  // namespace tabloom::gui
