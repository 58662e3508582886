// The form dialogs as one table: per kind its title, submit command, fields
// (key, English label, widget, options) and the params it opens with, plus
// a prefill rule for what it reads from the workbook or the opener. One
// renderer draws every row (the generic form); the fields are bound to the
// submit command's typed parameters, which give them their bounds and
// whether they are required.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"
#include "core/result.h"
#include "gui/views/internal/dialog_state.h"

namespace tabloom::engine {
struct Document;
}

namespace tabloom::gui {

struct DialogContext;
struct ViewRow;

struct OptionRow {
  std::string_view value;
  std::string_view label;
};

struct FieldRow {
  FieldKind kind = FieldKind::Text;
  std::string_view key;
  std::string_view label;  // a Note's text
  std::span<const OptionRow> options{};
};

// What a prefill rule is given: the new dialog (its fields, params and
// title may be changed), the opener's params and the active document.
struct FormOpening {
  const DialogContext& ctx;
  const engine::Document* document;  // none without a workbook
  const core::json::JsonValue& opener;
  DialogState& dialog;
  std::string selection_text;    // the selection's current area, "" without a workbook
  std::string active_cell_text;  // the active cell, "" without a workbook
};

struct FormRow {
  std::string_view kind;
  std::string_view title;
  std::string_view submit;  // empty: OK only closes
  std::span<const FieldRow> fields;
  std::string_view params = "{}";  // the params at opening, as JSON
  void (*prefill)(FormOpening& opening) = nullptr;
};

// Every form dialog, in the order of the menus that open them.
std::span<const FormRow> form_catalogue();
const FormRow* find_form_row(std::string_view kind);

// The fields of a row, bound to the command's parameter specs.
std::vector<DialogField> fields_of(std::span<const FieldRow> rows, std::string_view submit);

// The text a Note field shows. The Open Hyperlink warning is rebuilt from
// the address as it is now, with control and bidirectional characters
// shown as escapes, so what is confirmed is exactly what is shown.
std::string note_text(const DialogState& dialog, const DialogField& field);
// The same as an English template and the values for its placeholders, so
// the template can be translated as it is drawn, and a value shown as it
// is on its own below the text (the address to open): kept out of the
// sentence, so no translation has to carry the blank line before it.
struct NoteParts {
  std::string text;
  std::vector<std::pair<std::string, std::string>> args;
  std::string value_below;
};
NoteParts note_parts(const DialogState& dialog, const DialogField& field);
// Whether OK may open the dialog's link: only the schemes the link check
// allows, checked again at OK.
bool open_link_allowed(const DialogState& dialog);

// Builds the row's dialog into the dialog slot.
core::Status open_form_row(const DialogContext& ctx, const FormRow& row, const core::json::JsonValue& opener);
// The registry rows of the catalogue.
std::vector<ViewRow> catalogue_views();

}  // namespace tabloom::gui
