// What the form dialogs read when they open: the active sheet's sizes,
// names and settings, the rule or comment at the active cell, and the
// opener's params.
#include "gui/dialogs/catalogue/internal/prefill.h"

#include <cmath>
#include <filesystem>

#include "core/unicode.h"
#include "engine/document.h"
#include "engine/engine.h"
#include "engine/executor.h"
#include "engine/file/file_io.h"
#include "engine/file/file_open.h"
#include "formula/printer.h"
#include "gui/dialogs/catalogue/internal/quick_rule.h"
#include "gui/dialogs/rows/internal/validation_fields.h"
#include "gui/i18n/language.h"
#include "gui/i18n/message_text.h"
#include "gui/internal/params.h"
#include "gui/internal/ui_state.h"
#include "gui/views/internal/dialog_context.h"
#include "model/line_info.h"
#include "model/workbook.h"

namespace tabloom::gui::prefill {

using core::json::JsonValue;

namespace {

// Turns the workbook's state and the opener's params into the starting values, options, labels and
// title of a new dialog. Where a rule has both a default and an opener text for a key, it writes
// the default first and copies the opener's text over it, so the opener wins. Reads of sheet state
// go through this lookup, which gives null without a workbook. Rules that touch fields[0] need a
// catalogue row with at least one field. No state is kept here between calls; everything lives in
// the opening.
const model::Sheet* active_sheet(const FormOpening& o) {
  return o.document != nullptr ? o.document->workbook->active() : nullptr;
}

// A note with its English text, whose placeholders take `args` as it is
// drawn; after the fields, or before them when `first`.
void add_note(FormOpening& o, std::string text, std::vector<std::pair<std::string, std::string>> args = {},
              bool first = false) {
  DialogField note;
  note.kind = FieldKind::Note;
  note.label = std::move(text);
  note.label_args = std::move(args);
  // Inserting at the front shifts every field by one, so fields[0] is then the note, and
  // references into the vector no longer hold. A rule that needs the row's own first field must
  // use it before this call or add its note at the end.
  o.dialog.fields.insert(first ? o.dialog.fields.begin() : o.dialog.fields.end(), std::move(note));
}

std::string joined(const std::vector<std::string>& items) {
  std::string out;
  for (const std::string& s : items) {
    // The separator is written only once there is output before it: {"Jan", "Feb"} gives "Jan,
    // Feb", one item stands alone and an empty list gives "".
    if (!out.empty()) out += ", ";
    out += s;
  }
  return out;
}

// Copies the opener's texts under the keys, where it gave them.
void copy_opener_texts(FormOpening& o, std::initializer_list<std::string_view> keys) {
  for (std::string_view key : keys) {
    // A key without a text in the opener leaves the value as it was, so defaults have to be set
    // before this runs, not after.
    if (std::optional<std::string> t = text_param(o.opener, key)) o.dialog.values.set(std::string(key), *t);
  }
}

JsonValue opener_value(const FormOpening& o, std::string_view key) {
  // Keeps the value's JSON type, unlike copy_opener_texts. A missing key, or an opener that is not
  // an object, gives a default JsonValue, so setting the result replaces whatever was there even
  // when the opener said nothing.
  const JsonValue* v = o.opener.is_object() ? o.opener.find(key) : nullptr;
  return v != nullptr ? *v : JsonValue();
}

double four_decimals(float inches) {
  // Hides the noise of widening a float: 0.7f becomes about 0.69999999, times 10000 rounds to
  // 7000, and the division gives 0.7.
  return std::round(static_cast<double>(inches) * 10000.0) / 10000.0;
}

}  // namespace

void new_cell_style(FormOpening& o) {
  const std::vector<std::pair<std::string, model::Style>>* styles =
      o.document != nullptr ? &o.document->workbook->cell_styles : nullptr;
  const std::size_t n = styles != nullptr ? styles->size() : 0;
  std::size_t k = 1;
  // The n existing names can block at most n candidates, so one of the n + 1 numbers is free and
  // the loop ends by its break. Names are compared without regard to ASCII case: with "style 1"
  // and "Style 3" taken, k stops at 2. Without a workbook n is 0 and the offer is "Style 1".
  for (; k <= n + 1; ++k) {
    const std::string candidate = "Style " + std::to_string(k);
    bool taken = false;
    for (std::size_t i = 0; i < n; ++i) taken = taken || core::equals_ascii_ci((*styles)[i].first, candidate);
    if (!taken) break;
  }
  o.dialog.values.set("name", "Style " + std::to_string(k));
  o.dialog.values.set("fromCell", o.active_cell_text);
}

void merge_styles(FormOpening& o) {
  std::vector<ChoiceOption> others;
  const engine::Document* active = o.ctx.engine.active_document();
  for (const engine::Document& doc : o.ctx.engine.documents()) {
    if (active != nullptr && doc.id == active->id) continue;
    // The id keeps two workbooks with the same display name apart. The one text serves as both
    // value and label, so the option shown is the option stored.
    const std::string entry = "id:" + std::to_string(doc.id) + " \u2014 " + doc.display_name();
    others.push_back({entry, entry});
  }
  if (others.empty()) {
    // Nothing to merge from: a note, and OK only closes.
    o.dialog.fields.clear();
    o.dialog.submit_command.reset();
    o.dialog.values = JsonValue::object();
    add_note(o, "Open another workbook to merge its named cell styles into this workbook.");
    return;
  }
  // Replaces the options of the row's first field; the first other workbook is then set as the
  // value, so the choice starts on an entry that exists.
  o.dialog.fields[0].options = others;
  o.dialog.values.set("from", others.front().value);
}

// In points, as a person reads a row's height: 0.75 of a sheet unit (15 for a new sheet's row).
void row_height(FormOpening& o) {
  // A sheet implies a document, so o.document needs no second test inside. Without a sheet the
  // field keeps what the row opened it with.
  if (const model::Sheet* s = active_sheet(o)) {
    const double points = 0.75 * static_cast<double>(s->row_height(o.document->selection.active.row));
    o.dialog.values.set("points", std::round(points * 100.0) / 100.0);
  }
}

void column_width(FormOpening& o) {
  if (const model::Sheet* s = active_sheet(o)) {
    // Takes the width of the active cell's column, even when the selection spans several. The
    // result is cut to two decimals by rounding, so 8.4286 is shown as 8.43.
    const double chars = model::pixels_to_char_width(s->col_width(o.document->selection.active.col));
    o.dialog.values.set("chars", std::round(chars * 100.0) / 100.0);
  }
}

// The sheet's own standard width, so OK without an edit changes nothing.
// In characters, as Column Width shows a width.
void default_width(FormOpening& o) {
  if (const model::Sheet* s = active_sheet(o)) {
    const double chars = model::pixels_to_char_width(s->default_col_width);
    o.dialog.values.set("chars", std::round(chars * 100.0) / 100.0);
  }
}

void rename_sheet(FormOpening& o) {
  if (const model::Sheet* s = active_sheet(o)) o.dialog.values.set("name", s->name);
}

void move_sheet(FormOpening& o) {
  std::vector<std::string> names;
  if (o.document != nullptr) {
    for (const auto& sheet : o.document->workbook->sheets) names.push_back(sheet->name);
  }
  add_note(o, "Sheets: {sheets}", {{"sheets", joined(names)}});
  // Set only when the key is present: opener_value would otherwise overwrite the field's starting
  // value with a default JsonValue.
  if (o.opener.is_object() && o.opener.find("sheet") != nullptr) o.dialog.values.set("sheet", opener_value(o, "sheet"));
}

void unhide_sheet(FormOpening& o) {
  std::vector<std::string> hidden;
  // The hidden sheets come from the opener's "sheets" list, not from the workbook. Entries that
  // are not strings are skipped, and a missing list counts as empty.
  const JsonValue* list = o.opener.is_object() ? o.opener.find("sheets") : nullptr;
  if (list != nullptr && list->is_array()) {
    for (const JsonValue& v : list->items()) {
      if (v.is_string()) hidden.push_back(v.as_string());
    }
  }
  for (const std::string& s : hidden) o.dialog.fields[0].options.push_back({s, s});
  // Goes after the last field, so fields[0] stays the choice whose options were just filled.
  add_note(o, "Hidden: {sheets}", {{"sheets", joined(hidden)}});
  o.dialog.values.set("sheet", hidden.empty() ? std::string() : hidden.front());
}

void allow_edit_ranges(FormOpening& o) {
  o.dialog.values.set("range", o.selection_text);
  // The list comes from the engine command rather than from the model. If the command fails or
  // returns something other than an array, lines stays empty and the note reads as it does for a
  // sheet with no ranges.
  core::Result<JsonValue> listed = engine::execute(o.ctx.engine, "review.allowEditRanges", JsonValue::object());
  std::string lines;
  if (listed.ok() && listed.value().is_array()) {
    for (const JsonValue& e : listed.value().items()) {
      if (!lines.empty()) lines += "\n";
      // An entry titled "Input" over A1:B5 with a password gives "Input: A1:B5 (password)". The
      // unlocked flag is looked at only when there is a password.
      lines += text_param(e, "title").value_or("") + ": " + text_param(e, "range").value_or("");
      const bool password = flag_param(e, "password").value_or(false);
      if (password) lines += flag_param(e, "unlocked").value_or(false) ? " (password, unlocked)" : " (password)";
    }
  }
  if (lines.empty()) lines = "No ranges yet.";
  add_note(o, "Ranges that stay editable when the sheet is protected:\n{ranges}", {{"ranges", lines}}, true);
}

void open_password(FormOpening& o) {
  if (o.opener.is_object()) {
    // Carries all the opener's params into the values, so the submitted dialog still holds what
    // the first attempt to open was given.
    for (const JsonValue::Member& m : o.opener.members()) o.dialog.values.set(m.first, m.second);
  }
  // Must follow the copy above: a password among the opener's params would otherwise appear in the
  // field.
  o.dialog.values.set("password", std::string());
  const std::string path = text_param(o.opener, "path").value_or(text_param(o.opener, "name").value_or(""));
  std::string name = std::filesystem::path(path).filename().string();
  // The filename is empty for an empty path or one ending in a separator, and ".." is a directory,
  // so neither can name the workbook in the note. A path such as "/a/b.xlsx" gives "b.xlsx".
  if (name.empty() || name == "..") name = "This workbook";
  add_note(o, "'{name}' is protected.", {{"name", name}}, true);
}

void comment(FormOpening& o) {
  const bool threaded = flag_param(o.opener, "threaded").value_or(true);
  if (!threaded) {
    // One row serves both forms. Kind, title, submit command and label change together, since a
    // dialog with only some of them changed would show one form and submit the other. An opener
    // that does not say gets the threaded form.
    o.dialog.kind = "note";
    o.dialog.title = "New Note";
    o.dialog.submit_command = "review.newNote";
    o.dialog.fields[0].label = "Note:";
  }
  if (const model::Sheet* s = active_sheet(o)) {
    // Comments are keyed by cell, so only the active cell is looked up. A cell without one leaves
    // the text as the row opened it.
    const auto it = s->comments.find(o.document->selection.active);
    if (it != s->comments.end()) o.dialog.values.set("text", it->second.text);
  }
}

void open_link(FormOpening& o) {
  o.dialog.values.set("url", text_param(o.opener, "url").value_or(""));
  // The note is rebuilt from the current address each frame.
  o.dialog.fields[0].label.clear();
}

// The question names the workbook and how many scripts it holds.
void trust_scripts(FormOpening& o) {
  const std::size_t count = o.document != nullptr ? engine::workbook_script_count(*o.document->workbook) : 0;
  const std::string file = o.document != nullptr ? o.document->display_name() : std::string();
  DialogField& note = o.dialog.fields[0];
  note.label = count == 0 ? "{file} holds no scripts, so there is nothing to trust."
                          : "Trust the scripts of {file}? It holds {count} {count|script|scripts}, which can change "
                            "its sheets for as long as it stays open. Trust them only if you know where the workbook "
                            "came from.";
  // Both texts draw on the same arguments. Without a workbook the count is 0, so the first text is
  // chosen and the file name is empty.
  note.label_args = {{"file", file}, {"count", std::to_string(count)}};
}

// The save over the file the workbook came from names what it would lose.
void save_over_source(FormOpening& o) {
  const std::string path = text_param(o.opener, "path").value_or("");
  o.dialog.values.set("path", path);
  const std::vector<std::string> lost =
      o.document != nullptr ? engine::save_over_source_losses(*o.document, path) : std::vector<std::string>{};
  const std::string what = i18n::first_of_losses(i18n::language_or_english(o.ctx.ui_state.language), lost);
  DialogField& note = o.dialog.fields[0];
  // A single loss implies a document, because the list is empty without one; the size test
  // therefore has to come before o.document is read. With two or more losses the general text is
  // used even for an encrypted source, since it names them through {what}.
  note.label = lost.size() == 1 && o.document->source_encrypted
                   ? "{file} is encrypted, and YXO Sheets saves without encryption: saving over it would remove its "
                     "password. Save it anyway, or cancel and save the workbook under another name."
                   : "Saving over {file} would lose what YXO Sheets did not read from it ({what}). Save it anyway, "
                     "or cancel and save the workbook under another name.";
  note.label_args = {{"file", std::filesystem::path(path).filename().string()}, {"what", what}};
}

// A workbook form without macros is asked about before the VBA project is left out.
void save_without_macros(FormOpening& o) {
  const std::string path = text_param(o.opener, "path").value_or("");
  o.dialog.values.set("path", path);
  const std::optional<std::string> dropped =
      o.document != nullptr ? engine::dropped_macros_warning(*o.document, path) : std::nullopt;
  DialogField& note = o.dialog.fields[0];
  // The choice rests on the wording of the engine's warning, not on the path: a mention of ".xltx"
  // suggests the template format, while any other warning, or none, suggests the workbook format.
  // A change to that wording can change this question.
  note.label = dropped && dropped->find(".xltx") != std::string::npos
                   ? "{file} cannot hold macros: this workbook's VBA project would not be saved in it. Save it "
                     "anyway, or cancel and save as a macro-enabled template (.xltm) to keep them."
                   : "{file} cannot hold macros: this workbook's VBA project would not be saved in it. Save it "
                     "anyway, or cancel and save as a macro-enabled workbook (.xlsm) to keep them.";
  note.label_args = {{"file", std::filesystem::path(path).filename().string()}};
}

void edit_link(FormOpening& o) {
  // Every key is written, so one the opener left out becomes a default JsonValue rather than
  // keeping the row's value.
  for (std::string_view key : {"cell", "sheet", "target", "tooltip", "text"})
    o.dialog.values.set(std::string(key), opener_value(o, key));
}

void sparkline(FormOpening& o) {
  o.dialog.values.set("range", o.selection_text);
  o.dialog.values.set("location", o.active_cell_text);
  o.dialog.values.set("type", opener_value(o, "type"));
}

void chart_title(FormOpening& o) { o.dialog.values.set("chart", opener_value(o, "chart")); }

void insert_picture(FormOpening& o) {
  const std::string placement = text_param(o.opener, "placement").value_or("overCells");
  // Only "cell" selects the in-cell title; any other placement gets the other title but is still
  // stored as given.
  o.dialog.title = placement == "cell" ? "Place Picture in Cell" : "Place Picture over Cells";
  o.dialog.values.set("placement", placement);
  o.dialog.values.set("at", o.active_cell_text);
  copy_opener_texts(o, {"path", "alt"});
  // Records the sheet by its identity, not its name, so a rename while the dialog is open does not
  // change what was recorded.
  if (const model::Sheet* s = active_sheet(o)) o.dialog.origin_sheet = s->identity;
}

void texture_import(FormOpening& o) { copy_opener_texts(o, {"name", "path"}); }

// The sheet's own texts, so OK without an edit keeps them.
void header_footer(FormOpening& o) {
  if (const model::Sheet* s = active_sheet(o)) {
    o.dialog.values.set("header", s->print.header);
    o.dialog.values.set("footer", s->print.footer);
  }
}

void page_setup(FormOpening& o) {
  model::PageMargins m = model::kDefaultMargins;
  model::PageOrder order = model::PageOrder::DownThenOver;
  if (const model::Sheet* s = active_sheet(o)) {
    m = s->print.margins;
    order = s->print.page_order;
  }
  const char* keys[] = {"left", "right", "top", "bottom", "header", "footer"};
  // The keys stand in the index order of the margins array, from left at 0 to footer at 5.
  // Reordering either one alone would put a margin under the wrong key.
  for (std::size_t i = 0; i < 6; ++i) o.dialog.values.set(keys[i], four_decimals(m[i]));
  o.dialog.values.set("pageOrder", order == model::PageOrder::OverThenDown ? "overThenDown" : "downThenOver");
}

// The rows and columns the sheet repeats on every page, blank for none.
void print_titles(FormOpening& o) {
  std::string rows, cols;
  if (const model::Sheet* s = active_sheet(o)) {
    // Rows are stored from 0 with both ends included, so the pair 0 and 1 reads "$1:$2".
    if (const auto& r = s->print.title_rows) rows = "$" + std::to_string(r->first + 1) + ":$" + std::to_string(r->second + 1);
    if (const auto& c = s->print.title_cols) cols = "$" + core::column_letters(c->first) + ":$" + core::column_letters(c->second);
  }
  o.dialog.values.set("rows", rows);
  o.dialog.values.set("cols", cols);
}

void zoom(FormOpening& o) {
  if (const model::Sheet* s = active_sheet(o)) o.dialog.values.set("percent", static_cast<std::uint64_t>(s->zoom));
}

void define_name(FormOpening& o) {
  // An oldName in the opener is what marks an edit of an existing name; without it the dialog
  // defines a new one.
  const bool editing = text_param(o.opener, "oldName").has_value();
  if (editing) o.dialog.title = "Edit Name";
  JsonValue& v = o.dialog.values;
  v.set("scope", "Workbook");
  // Kept beside the editable scope so that the scope as opened is still known after the user
  // changes the field.
  v.set("scopeTextAtOpen", "Workbook");
  v.set("scopeIdentity", JsonValue());
  JsonValue refers;
  if (const model::Sheet* s = active_sheet(o)) {
    const core::RangeRef r = o.document->selection.primary_range();
    auto corner = [](core::CellRef c) { return "$" + core::column_letters(c.col) + "$" + std::to_string(c.row + 1); };
    std::string text = "=" + formula::quote_sheet_name(s->name) + "!" + corner(r.start);
    // With B2:C5 selected on a sheet named Data the text is "=Data!$B$2:$C$5". A single cell gets
    // no second corner, giving "=Data!$B$2".
    if (!(r.start == r.end)) text += ":" + corner(r.end);
    refers = JsonValue(text);
  }
  v.set("refersTo", refers);
  // Runs after the defaults, so a name being edited shows its own reference and scope instead of
  // the selection and "Workbook".
  copy_opener_texts(o, {"name", "scope", "comment", "refersTo", "oldName"});
  if (std::optional<std::string> scope = text_param(o.opener, "scope")) v.set("scopeTextAtOpen", *scope);
  // The sources are tried in order: scopeIdentity, then oldScope, then, for an edit with neither,
  // the scope itself. The chosen one fills both scopeIdentity and oldScope, so the two start out
  // equal. A new name with neither key keeps the default identity and gets no oldScope.
  if (o.opener.is_object() && o.opener.find("scopeIdentity") != nullptr) {
    v.set("scopeIdentity", opener_value(o, "scopeIdentity"));
    v.set("oldScope", opener_value(o, "scopeIdentity"));
  } else if (o.opener.is_object() && o.opener.find("oldScope") != nullptr) {
    v.set("scopeIdentity", opener_value(o, "oldScope"));
    v.set("oldScope", opener_value(o, "oldScope"));
  } else if (editing) {
    v.set("scopeIdentity", opener_value(o, "scope"));
    v.set("oldScope", opener_value(o, "scope"));
  }
}

void data_validation(FormOpening& o) {
  // Replaces the row's values and fields as a whole, so anything set on them before this point is
  // lost.
  o.dialog.values = load_data_validation_params(o.document);
  o.dialog.fields = data_validation_form("any", "between");
}

void cf_quick(FormOpening& o) {
  const std::string type =
      text_param(o.opener, "type").value_or(o.dialog.kind == "newFormattingRule" ? "expression" : "cellIs");
  if (std::optional<std::string> title = text_param(o.opener, "title")) o.dialog.title = *title;
  // The fields depend on the type, so the type has to be settled first: the opener's own, or else
  // "expression" for newFormattingRule and "cellIs" for other kinds. A missing operator is passed
  // here as an empty text.
  o.dialog.fields = quick_rule_fields(type, text_param(o.opener, "operator").value_or(""));
  o.dialog.values.set("type", type);
  o.dialog.values.set("operator", opener_value(o, "operator"));
}

void pivot_calculated_field(FormOpening& o) {
  for (std::string_view key : {"pivot", "name", "formula"}) o.dialog.values.set(std::string(key), opener_value(o, key));
}

void text_to_columns(FormOpening& o) { o.dialog.values.set("destination", o.active_cell_text); }

void data_table(FormOpening& o) {
  o.dialog.values.set("range", o.selection_text);
  // The opener's range, when given, replaces the selection set just above; the two input cells
  // stay unset unless the opener names them.
  copy_opener_texts(o, {"range", "rowInput", "columnInput"});
}

// A selected block is the list (one cell leaves the list to the command,
// which takes the region around it).
void advanced_filter(FormOpening& o) {
  // The colon tells a block from a single cell: "A1:C9" is taken as the list, "B4" is not.
  if (o.selection_text.find(':') != std::string::npos) o.dialog.values.set("range", o.selection_text);
  copy_opener_texts(o, {"range", "criteria", "copyTo"});
}

// The selected block is the first reference; the result goes to the active cell.
void consolidate(FormOpening& o) {
  if (o.selection_text.find(':') != std::string::npos) o.dialog.values.set("sourcesText", o.selection_text);
  o.dialog.values.set("destination", o.active_cell_text);
  // Comes last so that sources or a destination from the opener replace those taken from the
  // selection and the active cell.
  copy_opener_texts(o, {"sourcesText", "destination"});
}

}  // namespace tabloom::gui::prefill
